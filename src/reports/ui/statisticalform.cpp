/*
 * Builds the statistical report for the selected year from the administrative identity and opens
 * it. A temp RTF work file and a "RapStat" base path in the temp folder go to
 * BuildStatisticalForm. Database and RTF exceptions, and an empty result, become messages under
 * the report title.
 */
#include "reports/ui/statisticalform.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "documents/rtfreplace.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "files/documents.h"
#include "files/tempfiles.h"
#include "reports/statform.h"

#include <QApplication>
#include <QDir>

void ShowStatisticalForm(AppContext &ctx)
{
    const QString title = QStringLiteral("Raport Statistic");
    const QString work = TempFileName(ctx.folders, QStringLiteral("Statistic"), QStringLiteral(".rtf"));
    if (work.isEmpty()) {
        Mesaj(title, QStringLiteral("Nu am voie sa scriu in Windows\\Temp !"), BtnOk, MsgError);
        return;
    }
    const AdminIdentity identity = ReadAdminIdentity(ctx.settings);
    // The county name is looked up from the stored county code; a code absent from CountyNames
    // gives an empty name.
    const StatFormHeading heading{identity.comuna, identity.cfe, CountyNames.value(identity.judet),
                                  identity.judet};
    const QString base = QDir(ctx.folders.tempFolder()).filePath(QStringLiteral("RapStat"));
    QString document;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        document = BuildStatisticalForm(ctx.db, heading, ctx.selectedYear.toInt(), work, base);
    } catch (const SqlError &e) {
        // The cursor is restored and any progress window hidden before the message, so the dialog
        // is not covered.
        QApplication::restoreOverrideCursor();
        HideProgress();
        Mesaj(title,
              QStringLiteral("Datele raportului nu au putut fi citite; nu s-a scris nimic.\r") + e.message(),
              BtnOk, MsgError);
        return;
    } catch (const RtfError &e) {
        QApplication::restoreOverrideCursor();
        HideProgress();
        Mesaj(title, QStringLiteral("Raportul nu a putut fi scris: ") + QString::fromStdString(e.what()),
              BtnOk, MsgError);
        return;
    }
    QApplication::restoreOverrideCursor();
    // An empty result with no exception means the template or the document could not be created in
    // the temp folder.
    if (document.isEmpty()) {
        Mesaj(title,
              QStringLiteral("Nu am putut scrie raportul in ") +
                  QDir::toNativeSeparators(ctx.folders.tempFolder()) +
                  QStringLiteral(" (modelul sau documentul nu a putut fi creat)."),
              BtnOk, MsgError);
        return;
    }
    ShowDocument(document);
}
