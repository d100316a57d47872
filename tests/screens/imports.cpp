#include "../households/householdfixture.h"
#include "exchange/ui/importpreview.h"
#include "exchange/ui/importxls.h"
#include "feedback/ui/choosers.h"
#include "feedback/ui/messagedialog.h"
#include "screenregistry.h"
#include "support/dbfwriter.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"
#include "text/cp1250.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The window with the caption painted above it, as the desktop's title bar shows it.
void saveCaptioned(QWidget *w, const QString &path)
{
    w->show();
    QApplication::processEvents();
    const QPixmap body = w->grab();
    const int bar = 28;
    QPixmap canvas(body.width(), body.height() + bar);
    canvas.fill(QColor(0x2b, 0x4f, 0x81));
    QPainter p(&canvas);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(10, 0, body.width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.drawPixmap(0, bar, body);
    p.end();
    canvas.save(path);
}

// Every message of the import in the message dialog, saved in turn.
class MessageShots : public MessageSink
{
public:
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
        saveCaptioned(&dialog, QStringLiteral("%1/%2%3.png").arg(m_outDir, m_stem).arg(++m_count));
        return ResOk;
    }

private:
    QString m_outDir, m_stem;
    MessageSink *m_previous;
    int m_count = 0;
};

class FolderAnswer : public ChooserSink
{
public:
    explicit FolderAnswer(const QString &folder) : m_folder(folder) { SetChooserSink(this); }
    ~FolderAnswer() override { SetChooserSink(nullptr); }
    bool chooseFolder(const QString &, const QString &, QString *chosen) override
    {
        *chosen = m_folder;
        return true;
    }
    bool chooseOpenFile(const QString &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    bool chooseSaveFile(const QString &, const QString &, const QString &, QString *) override
    {
        return false;
    }

private:
    QString m_folder;
};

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
    const QList<DbfWriter::Field> fields = {
        {"ID_INTRARE", 'N', 8, 0},  {"MENTIUNI", 'C', 40, 0},   {"DENUMIREPA", 'C', 20, 0},
        {"CAT_FOLOSI", 'C', 30, 0}, {"NR_CADASTR", 'C', 15, 0}, {"NR_BLOC_FI", 'C', 10, 0},
        {"NR_TOPO", 'C', 10, 0},    {"SUPIN", 'N', 10, 0},      {"SUPEX", 'N', 10, 0}};
    QList<QByteArray> records;
    for (qint64 id : households) {
        records << parcelRecord(
            {QString::number(id), "", "LUNCA", "Teren arabil", "", "B7", "12", "0", "2500"});
        records << parcelRecord(
            {QString::number(id), "", "DEAL", "Pasuni naturale", "", "B9", "3", "0", "7000"});
    }
    records << parcelRecord({"999", "", "X", "Fanete", "", "", "", "0", "100"});
    DbfWriter::writeFile(QDir(folder).filePath("Cap2b.dbf"), DbfWriter::table(4, fields, records));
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
        QTemporaryDir empty;
        FolderAnswer chooser(empty.path());
        MessageShots shots(outDir, "imports_rotarexim_refused");
        imports.ImportRotarexim();
    }
    FolderAnswer chooser(source.path());
    MessageShots shots(outDir, "imports_rotarexim_summary");
    auto preview = WhenModal([&outDir](QWidget *w) {
        saveCaptioned(w, outDir + "/imports_rotarexim_preview.png");
        qobject_cast<TImportPreview *>(w)->ImportBut->click();
    });
    imports.ImportRotarexim();
}
