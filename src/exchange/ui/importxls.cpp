#include "exchange/ui/importxls.h"

#include "context/appcontext.h"
#include "documents/templates.h"
#include "exchange/rotareximimport.h"
#include "exchange/ui/importpreview.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "feedback/ui/choosers.h"
#include "files/documents.h"
#include "history/changelog.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {
const QString RotareximTitle = QStringLiteral("Import Rotarexim");
}

TImportXLS::TImportXLS(AppContext &ctx, QWidget *parent) : m_ctx(ctx), m_parent(parent)
{
}

bool TImportXLS::ChooseRotareximFolder(QString *folder)
{
    QString chosen = QDir::rootPath();
    if (!ChooseFolder(QStringLiteral("Indicati CSV Rotarexim"), chosen))
        return false;
    while (chosen.size() > 1 && (chosen.endsWith(QLatin1Char('\\')) || chosen.endsWith(QLatin1Char('/'))))
        chosen.chop(1);
    if (!IsRotareximFolder(chosen)) {
        Mesaj(RotareximTitle, QStringLiteral("Date Rotarexim incorecte!\rLipseste Intrari.dbf!"), BtnOk,
              MsgError);
        return false;
    }
    *folder = chosen;
    return true;
}

bool TImportXLS::RunRotareximImport(const QString &folder)
{
    QList<RotareximParcel> parcels;
    QString error;
    if (!ReadRotareximParcels(folder, &parcels, &error)) {
        Mesaj(RotareximTitle, error + QStringLiteral("\rNu s-a preluat nicio parcela."), BtnOk, MsgError);
        return false;
    }
    RotareximOutcome preview;
    try {
        preview = PreviewRotareximImport(m_ctx.db, parcels);
    } catch (const SqlError &e) {
        Mesaj(RotareximTitle, QStringLiteral("Datele registrului nu pot fi citite!\r") + e.message(), BtnOk,
              MsgError);
        return false;
    }
    TImportPreview window(m_parent);
    window.prepare(RotareximTitle,
                   preview.taken > 0 ? QStringLiteral("Parcelele se adauga la Cap.2b, anul 2010:")
                                     : QStringLiteral("Nu este nicio parcela noua de preluat."),
                   preview.lines());
    window.ImportBut->setEnabled(preview.taken > 0);
    if (!window.Confirm())
        return false;

    RotareximOutcome done;
    SetProgressText(QStringLiteral("Pun Parcelele..."));
    SetProgressMaximum(preview.taken);
    ShowProgress();
    try {
        done = ImportRotareximParcels(m_ctx.db, parcels);
    } catch (const SqlError &e) {
        HideProgress();
        Mesaj(RotareximTitle,
              QStringLiteral("Importul nu s-a putut face; parcelele registrului au ramas ca inainte.\r") +
                  e.message(),
              BtnOk, MsgError);
        return false;
    }
    HideProgress();
    try {
        WriteLog(m_ctx, QStringLiteral("Import Rotarexim: %1 parcele.").arg(done.taken));
    } catch (const SqlError &) {
        // the parcels are written; a history entry that fails does not undo them
    }
    Mesaj(RotareximTitle, QStringLiteral("Gata!\r") + done.lines().join(QLatin1Char('\r')), BtnOk,
          MsgInformation);
    return done.taken > 0;
}

void TImportXLS::ImportRotarexim()
{
    QString folder;
    if (ChooseRotareximFolder(&folder))
        RunRotareximImport(folder);
}

void TImportXLS::ShowEmptyModel()
{
    const QString path = QDir(m_ctx.folders.DataFolder).filePath(TemplateFileName(Template::Model2010));
    if (!QFileInfo::exists(path) && !WriteTemplate(Template::Model2010, path)) {
        Mesaj(QStringLiteral("Model Excel"),
              QStringLiteral("Modelul nu a putut fi scris in dosarul de date!\r") +
                  QDir::toNativeSeparators(path),
              BtnOk, MsgError);
        return;
    }
    ShowDocument(path);
}
