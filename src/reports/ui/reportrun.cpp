/*
 * Runs one list report through a caller-supplied work function handed a fresh engine. The wait
 * cursor is shown for the duration, and database or workbook exceptions become error messages
 * under the report title. A missing result also becomes an error message, and a saved file that no
 * program opened becomes a warning. It returns the work's result, or none when it failed.
 */
#include "reports/ui/reportrun.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "documents/workbookerror.h"
#include "feedback/messages.h"
#include "feedback/progress.h"

#include <QApplication>
#include <QDir>

std::optional<ReportFile>
RunListReport(AppContext &ctx, const QString &title,
              const std::function<std::optional<ReportFile>(TExportXLSModel &engine)> &work, bool opens)
{
    TExportXLSModel engine(ctx.folders.ProgramFolder);
    // The fill lets the window repaint and move; the clerk's clicks wait for the end.
    engine.setProgressHook([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    std::optional<ReportFile> done;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        done = work(engine);
    } catch (const SqlError &e) {
        // The cursor is restored and progress hidden before the message, so the dialog is not
        // covered by the wait cursor or a progress window the work may have opened.
        QApplication::restoreOverrideCursor();
        HideProgress();
        Mesaj(title,
              QStringLiteral("Lista nu a putut fi facuta; datele nu au fost schimbate.\r") + e.message(),
              BtnOk, MsgError);
        return std::nullopt;
    } catch (const WorkbookError &e) {
        QApplication::restoreOverrideCursor();
        HideProgress();
        Mesaj(title, e.message(), BtnOk, MsgError);
        return std::nullopt;
    }
    QApplication::restoreOverrideCursor();
    // No result with no exception means the list template could not be written or read in the temp
    // folder.
    if (!done) {
        Mesaj(title,
              QStringLiteral("Modelul listei nu a putut fi scris sau citit in ") +
                  QDir::toNativeSeparators(ctx.folders.tempFolder()) +
                  QStringLiteral(". Nu s-a scris nimic."),
              BtnOk, MsgError);
        return std::nullopt;
    }
    // When opens is false, or nothing was saved, no open-failure warning is given.
    if (opens && !done->path.isEmpty() && !done->opened)
        Mesaj(title,
              QStringLiteral("Lista a fost salvata in ") + QDir::toNativeSeparators(done->path) +
                  QStringLiteral(", dar nu s-a gasit un program care sa o deschida."),
              BtnOk, MsgWarning);
    return done;
}
