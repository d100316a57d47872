/*
 * Renders the messages and preview windows of two imports: a DBF parcel import through
 * ImportRotarexim and a workbook import through ImportFromModel. Source files are written into
 * temporary folders, and FolderAnswer answers every chooser with a fixed path. MessageShots saves
 * each message dialog and answers it, and the modal preview is caught, saved and has its import
 * button clicked, so each import runs to its end unattended. Sinks live in blocks so that one
 * run's sinks are gone before the next run installs its own.
 */
#include "../households/householdfixture.h"
#include "captioned.h"
#include "exchange/ui/importpreview.h"
#include "exchange/ui/importxls.h"
#include "feedback/ui/choosers.h"
#include "feedback/ui/messagedialog.h"
#include "screenregistry.h"
#include "support/dbfwriter.h"
#include "support/modelworkbook.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"
#include "text/cp1250.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Every message of the import in the message dialog, saved in turn.
class MessageShots : public MessageSink
{
public:
    // Installs itself as the message sink and restores the previous one when destroyed, as
    // QuestionShots does.
    MessageShots(const QString &outDir, const QString &stem)
        : m_outDir(outDir), m_stem(stem), m_previous(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~MessageShots() override { SetMessageSink(m_previous); }
    int show(const QString &title, const QString &text, int buttons, int kind) override
    {
        TErori dialog;
        dialog.prepare(title, text, buttons, kind);
        // arg(m_outDir, m_stem) fills %1 and %2 and leaves %3 for the count, so the third message
        // of stem x is saved as x3.png.
        SaveWithCaption(&dialog, QStringLiteral("%1/%2%3.png").arg(m_outDir, m_stem).arg(++m_count));
        // Ok when no Yes is offered.
        return (buttons & BtnYes) ? ResYes : ResOk; // a question is answered Yes
    }

private:
    QString m_outDir, m_stem;
    MessageSink *m_previous;
    int m_count = 0;
};

class FolderAnswer : public ChooserSink
{
public:
    // The destructor clears the sink instead of restoring a previous one, so instances must not
    // overlap. Each screen ends the block's chooser before creating the next one.
    explicit FolderAnswer(const QString &folder) : m_folder(folder) { SetChooserSink(this); }
    ~FolderAnswer() override { SetChooserSink(nullptr); }
    // Folder and open-file choosers both return m_folder as chosen and report success.
    bool chooseFolder(const QString &, const QString &, QString *chosen) override
    {
        *chosen = m_folder;
        return true;
    }
    bool chooseOpenFile(const QString &, const QString &, const QString &, QString *chosen) override
    {
        *chosen = m_folder;
        return true;
    }
    // A save-file chooser reports failure and leaves chosen untouched.
    bool chooseSaveFile(const QString &, const QString &, const QString &, QString *) override
    {
        return false;
    }

private:
    QString m_folder;
};

// Builds one DBF record: a leading space byte, then nine fields padded to the widths listed in
// writeRotarexim. Fields 0, 7 and 8 (ID_INTRARE, SUPIN, SUPEX) are encoded as Latin-1 and padded
// with the number flag set, while the text fields go through Cp1250::encode. v must hold at least
// nine values.
QByteArray parcelRecord(const QStringList &v)
{
    const int lengths[] = {8, 40, 20, 30, 15, 10, 10, 10, 10};
    QByteArray r(1, ' ');
    for (int i = 0; i < 9; ++i) {
        const bool number = i == 0 || i >= 7;
        r += DbfWriter::pad(number ? v[i].toLatin1() : Cp1250::encode(v[i]), lengths[i], number);
    }
    return r;
}

void writeRotarexim(const QString &folder, const QList<qint64> &households)
{
    // Widths here must match lengths[] in parcelRecord, field for field.
    const QList<DbfWriter::Field> fields = {
        {"ID_INTRARE", 'N', 8, 0},  {"MENTIUNI", 'C', 40, 0},   {"DENUMIREPA", 'C', 20, 0},
        {"CAT_FOLOSI", 'C', 30, 0}, {"NR_CADASTR", 'C', 15, 0}, {"NR_BLOC_FI", 'C', 10, 0},
        {"NR_TOPO", 'C', 10, 0},    {"SUPIN", 'N', 10, 0},      {"SUPEX", 'N', 10, 0}};
    QList<QByteArray> records;
    // Two parcels per household, followed after the loop by one extra record with ID_INTRARE 999.
    for (qint64 id : households) {
        records << parcelRecord(
            {QString::number(id), "", "LUNCA", "Teren arabil", "", "B7", "12", "0", "2500"});
        records << parcelRecord(
            {QString::number(id), "", "DEAL", "Pasuni naturale", "", "B9", "3", "0", "7000"});
    }
    records << parcelRecord({"999", "", "X", "Fanete", "", "", "", "0", "100"});
    DbfWriter::writeFile(QDir(folder).filePath("Cap2b.dbf"), DbfWriter::table(4, fields, records));
    // idg2.dbf holds a single ID_INTRARE value of 1.
    DbfWriter::writeFile(
        QDir(folder).filePath("idg2.dbf"),
        DbfWriter::table(4, {{"ID_INTRARE", 'N', 8, 0}}, {QByteArray(" ") + DbfWriter::pad("1", 8, true)}));
}

} // namespace

BRAZDA_SCREEN(rotareximScreens, "Rotarexim import: refusal, preview and summary")
{
    TestContext t;
    QList<qint64> ids;
    MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2, 3}, &ids);
    QTemporaryDir source;
    writeRotarexim(source.path(), ids);
    TImportXLS imports(t.ctx);
    {
        // Pointing the chooser at an empty temporary folder gives the run without source files.
        // Both sinks end with the block before the real run.
        QTemporaryDir empty;
        FolderAnswer chooser(empty.path());
        MessageShots shots(outDir, "imports_rotarexim_refused");
        imports.ImportRotarexim();
    }
    FolderAnswer chooser(source.path());
    MessageShots shots(outDir, "imports_rotarexim_summary");
    // The callback assumes the modal widget is a TImportPreview. The returned object is kept in
    // preview until the screen ends.
    auto preview = WhenModal([&outDir](QWidget *w) {
        SaveWithCaption(w, outDir + "/imports_rotarexim_preview.png");
        qobject_cast<TImportPreview *>(w)->ImportBut->click();
    });
    imports.ImportRotarexim();
}

BRAZDA_SCREEN(modelImportScreens, "Model import: warnings, preview, summary and a bad cell")
{
    TestContext t;
    MakeVolume(t.ctx, Vol("MORII", 1, 1), {1, 2});
    QTemporaryDir dir;
    const QString model = dir.filePath("model.xlsx");
    ModelLines lines;
    lines.sheets[1] = {{"1", "Morii", "Morii", 1, "12345", 1, 10}, {"2", "Lunca", "Lunca", 1, "", 2, 10}};
    lines.sheets[2] = {{"MORII", 1, 1, 1, 1}, {"MORII", 1, 1, 3, 2}, {"LUNCA", 1, 2, 1, 3}};
    lines.sheets[3] = {{"MORII", 1, 1, 1, 1, "Popescu", "I", "ion", "1800101221144", 1, 1, "cap", "", "", ""},
                       {"MORII", 1, 1, 3, 1, "Ionescu", "", "ana", "1800101221145", 2, 1, "cap", "", "", ""},
                       {"LUNCA", 1, 2, 1, 1, "Marin", "", "vasile", "", 1, 1, "cap", "", "", ""}};
    // The year comes from the context's selected year.
    lines.sheets[4] = {{"MORII", 1, 1, 1, t.ctx.selectedYear.toInt(), 1.5, 1.5, 0}};
    WriteModel(model, lines);
    TImportXLS imports(t.ctx);
    {
        FolderAnswer chooser(model);
        MessageShots shots(outDir, "imports_model_message");
        // The warnings come first, in message dialogs: the preview is waited for.
        QTimer preview;
        QObject::connect(&preview, &QTimer::timeout, [&] {
            if (auto *w = qobject_cast<TImportPreview *>(QApplication::activeModalWidget());
                w && w->isVisible()) {
                preview.stop();
                SaveWithCaption(w, outDir + "/imports_model_preview.png");
                w->ImportBut->click();
            }
        });
        preview.start(10);
        imports.ImportFromModel();
    }
    lines.set(1, 1, 4, 6); // a register type that does not exist
    // The model is rewritten with the changed cell. The first run's sinks have ended, so this run
    // installs fresh ones under the badcell stem.
    WriteModel(model, lines);
    FolderAnswer chooser(model);
    MessageShots shots(outDir, "imports_model_badcell");
    imports.ImportFromModel();
}
