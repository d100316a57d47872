/*
 * Drives three menu actions over the shared AppContext: a Rotarexim parcel import, a replacement
 * of the register from an Excel model, and opening the empty model. Both imports follow the same
 * order: choose the source, read it, compute a preview, and show it in TImportPreview. Only on the
 * clerk's confirmation do they write, with progress shown around the write. SqlError from reading
 * or writing is caught here and turned into a message, and the method returns false. The Run
 * methods take a path directly, so they can be called without the chooser.
 */
#include "exchange/ui/importxls.h"

#include "context/appcontext.h"
#include "documents/templates.h"
#include "exchange/modelimport.h"
#include "exchange/restore.h"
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
const QString ModelTitle = QStringLiteral("Import Baza din Excel");
const QString WarningTitle = QStringLiteral("Preluare date din XLS");

// Converts square metres to hectares with four decimals; 12345 m² gives 1.2345.
QString hectares(qint64 squareMetres)
{
    return QString::number(double(squareMetres) / 10000, 'f', 4);
}

QString figuresLine(const ModelLocalityFigures &f)
{
    return f.locality +
           QStringLiteral(": %1 volume, %2 pozitii, %3 membri, %4 parcele, Cap.2a %5 ha, Cap.11 %6 valori")
               .arg(f.volumes)
               .arg(f.positions)
               .arg(f.members)
               .arg(f.parcels)
               .arg(hectares(f.area))
               .arg(f.cap11);
}

// What the model brings against what the data hold now, for the selected year.
QStringList previewFigures(const ModelPreview &p, const QStringList &notes, const QString &year)
{
    // Lists the imported figures first, then the current ones, then the notes, then the count of
    // differing households; an empty current list is shown as a single "nicio gospodarie" line.
    QStringList lines{QStringLiteral("Din model (anul %1):").arg(year)};
    for (const ModelLocalityFigures &f : p.imported)
        lines << QStringLiteral("   ") + figuresLine(f);
    lines << QStringLiteral("Datele curente, care se inlocuiesc (pastrate in DataBAK):");
    for (const ModelLocalityFigures &f : p.current)
        lines << QStringLiteral("   ") + figuresLine(f);
    if (p.current.isEmpty())
        lines << QStringLiteral("   nicio gospodarie");
    for (const QString &note : notes)
        lines << note;
    if (!p.differences.isEmpty())
        lines << QStringLiteral("Gospodarii care difera de datele curente: %1").arg(p.differences.size());
    return lines;
}
} // namespace

TImportXLS::TImportXLS(AppContext &ctx, QWidget *parent) : m_ctx(ctx), m_parent(parent)
{
}

bool TImportXLS::ChooseRotareximFolder(QString *folder)
{
    QString chosen = QDir::rootPath();
    if (!ChooseFolder(QStringLiteral("Indicati CSV Rotarexim"), chosen))
        return false;
    // Strips trailing separators but keeps a one-character path such as "/"; e.g. "C:/data//"
    // becomes "C:/data".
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
    // The preview and the later import both work from the parcels list read once above.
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
    // When nothing new is found, Import is disabled, so the only way out is cancelling and Confirm
    // returns false.
    window.ImportBut->setEnabled(preview.taken > 0);
    if (!window.Confirm())
        return false;

    RotareximOutcome done;
    SetProgressText(QStringLiteral("Pun Parcelele..."));
    // The bar's maximum is the preview's count; the number actually written is reported from done.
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
    // The summary lines are joined with \r, the line separator used by every message in this file.
    Mesaj(RotareximTitle, QStringLiteral("Gata!\r") + done.lines().join(QLatin1Char('\r')), BtnOk,
          MsgInformation);
    // True only when at least one parcel was written, even though the clerk confirmed.
    return done.taken > 0;
}

void TImportXLS::ImportRotarexim()
{
    QString folder;
    if (ChooseRotareximFolder(&folder))
        RunRotareximImport(folder);
}

bool TImportXLS::ChooseModelFile(QString *file)
{
    QString chosen;
    if (!ChooseOpenFile(QStringLiteral("Indicati fisierul XLS"), m_ctx.folders.DataFolder,
                        QStringLiteral("Fisier XLS (*.xls *.xlsx)"), chosen))
        return false;
    *file = chosen;
    return true;
}

void TImportXLS::ImportFromModel()
{
    QString file;
    if (ChooseModelFile(&file))
        RunModelImport(file);
}

bool TImportXLS::RunModelImport(const QString &file)
{
    // The first warning is only informational; the second, a Yes/No, is the one that can stop the
    // import before the file is read.
    Mesaj(WarningTitle,
          QStringLiteral("ATENTIE!\rMomentan importul se face pana la Cap.2b)!\rIn curand vor fi preluate si "
                         "celelalte capitole."),
          BtnOk, MsgWarning);
    if (Mesaj(WarningTitle,
              QStringLiteral(
                  "ATENTIE!\rSe sterg toate datele definitiv si se inlocuiesc cu cele din XLS!\rContinuam?"),
              BtnYesNo, MsgWarning) != ResYes)
        return false;

    // Every failure before replace reports the current data as unchanged, because only replace
    // touches them.
    ModelImport import(m_ctx);
    if (!import.build(file)) {
        const QString error = import.error();
        // These two exact error texts are shown under a different title; any other error uses
        // ModelTitle.
        const bool refused = error == QLatin1String("Fisierul indicat este deschis deja!") ||
                             error == QLatin1String("Fisierul indicat nu contine 23 de pagini!");
        Mesaj(refused ? QStringLiteral("Import din Excel") : ModelTitle,
              error + QStringLiteral("\rDatele curente au ramas neschimbate."), BtnOk, MsgError);
        return false;
    }
    ModelPreview preview;
    try {
        preview = import.preview();
    } catch (const SqlError &e) {
        Mesaj(ModelTitle,
              QStringLiteral("Datele nu pot fi comparate!\r") + e.message() +
                  QStringLiteral("\rDatele curente au ramas neschimbate."),
              BtnOk, MsgError);
        return false;
    }
    QList<QStringList> rows;
    // Each difference becomes one row, in the order of the four headers below: place, what,
    // current, imported.
    for (const ModelDifference &d : preview.differences)
        rows << QStringList{d.place, d.what, d.current, d.imported};
    TImportPreview window(m_parent);
    window.prepare(ModelTitle, QStringLiteral("Datele curente se inlocuiesc cu cele din model:"),
                   previewFigures(preview, import.notes(), m_ctx.selectedYear),
                   {QStringLiteral("Gospodaria"), QStringLiteral("Diferenta"), QStringLiteral("Acum"),
                    QStringLiteral("Din model")},
                   rows);
    if (!window.Confirm())
        return false;

    SetProgressText(QStringLiteral("Inlocuiesc datele..."));
    ShowProgress();
    // replace can fail after the database was already swapped; databaseReplaced tells the two
    // failures apart below.
    const bool replaced = import.replace();
    HideProgress();
    if (replaced) {
        Mesaj(ModelTitle, QStringLiteral("Importul s-a efectuat cu succes!"), BtnOk, MsgInformation);
        return true;
    }
    if (import.databaseReplaced())
        Mesaj(
            ModelTitle,
            QStringLiteral("Baza de date a fost inlocuita cu cea din model, dar importul nu s-a incheiat: ") +
                import.error() + QStringLiteral("\rDatele anterioare sunt pastrate in ") +
                QDir::toNativeSeparators(PreviousDataFolder(m_ctx)) +
                QStringLiteral(".\rVa rog sa porniti programul din nou !"),
            BtnOk, MsgError);
    else
        Mesaj(ModelTitle, import.error() + QStringLiteral("\rDatele curente au ramas neschimbate."), BtnOk,
              MsgError);
    // Also true on a failure after the database was replaced, so the caller treats the data as
    // changed; the message asks the clerk to restart.
    return import.databaseReplaced();
}

void TImportXLS::ShowEmptyModel()
{
    const QString path = QDir(m_ctx.folders.DataFolder).filePath(TemplateFileName(Template::Model2010));
    // An existing file is opened as it is. The template is written only when the file is missing,
    // and a write failure stops before opening.
    if (!QFileInfo::exists(path) && !WriteTemplate(Template::Model2010, path)) {
        Mesaj(QStringLiteral("Model Excel"),
              QStringLiteral("Modelul nu a putut fi scris in dosarul de date!\r") +
                  QDir::toNativeSeparators(path),
              BtnOk, MsgError);
        return;
    }
    ShowDocument(path);
}
