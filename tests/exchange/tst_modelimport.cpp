#include "documents/workbook.h"
#include "exchange/ui/importxls.h"
#include "files/documents.h"
#include "support/testfolders.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestModelImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyModelIsWrittenWhenMissingAndOpened();
};

void TestModelImport::emptyModelIsWrittenWhenMissingAndOpened()
{
    TestContext t;
    ScriptedMessages messages;
    QStringList opened;
    SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    const QString path = QDir(t.ctx.folders.DataFolder).filePath("Model2010.xlsx");
    QFile::remove(path);
    TImportXLS imports(t.ctx);
    imports.ShowEmptyModel();
    QCOMPARE(opened, QStringList{path});
    QVERIFY(messages.shown.isEmpty());
    {
        Workbook book;
        book.open(path);
        QStringList names;
        for (int s = 1; s <= book.sheetCount(); ++s)
            names << book.sheetName(s);
        const QStringList expected = {"VOLUME", "IDENTIFICARE", "CAP1",  "CAP2A", "CAP2B", "CAP2C",
                                      "CAP3",   "CAP4A",        "CAP4B", "CAP4C", "CAP5A", "CAP5B",
                                      "CAP5C",  "CAP5D",        "CAP6",  "CAP7",  "CAP8",  "CAP9",
                                      "CAP10A", "CAP10B",       "CAP11", "CAP12", "CAP13"};
        QCOMPARE(names, expected);
    }

    // A model the clerk has begun filling is opened as it is, never written over.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("begun");
    f.close();
    imports.ShowEmptyModel();
    QCOMPARE(opened.size(), 2);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("begun"));
    SetDocumentOpener({});
}

QTEST_MAIN(TestModelImport)
#include "tst_modelimport.moc"
