// Localities and names in the reports come in Romanian order (letters with diacritics after
// their base letter, both spellings of Ș and Ț alike, capitals and small letters alike), not in
// the byte order SQL gives. Read back from the saved workbooks.
#include "documents/workbook.h"
#include "households/householdfixture.h"
#include "reports/listfixture.h"
#include "reports/registerlists.h"
#include "reports/totals.h"
#include "support/testfolders.h"

#include <QtTest>

namespace {

// The texts of the list as they stand in the workbook's first sheet, row by row.
QStringList shownInOrder(const QString &path, const QStringList &texts)
{
    Workbook book;
    book.open(path);
    // Scans the cells row by row and, within a row, column by column, so the order collected is
    // the order shown. Cells whose text is not one of the entered texts are ignored.
    QStringList seen;
    for (int r = 1; r <= book.lastRow(); ++r)
        for (int c = 1; c <= book.lastColumn(); ++c) {
            const QString text = book.cellText(r, c);
            if (texts.contains(text))
                seen << text;
        }
    return seen;
}

} // namespace

// Each slot fills a fresh context with the entered texts, writes one report and compares the order
// read back; all three share one data table.
class TestRomanianOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void localitiesAndNames_data();
    void localitiesInTheTotalsSummary();
    // The three tests reuse one data table, so the same orders are checked in the totals summary
    // and in both repertoar columns.
    void localitiesInTheTotalsSummary_data() { localitiesAndNames_data(); }
    void localitiesInTheRepertoar();
    void localitiesInTheRepertoar_data() { localitiesAndNames_data(); }
    void namesInTheRepertoar();
    void namesInTheRepertoar_data() { localitiesAndNames_data(); }
};

void TestRomanianOrder::localitiesAndNames_data()
{
    QTest::addColumn<QStringList>("entered");
    QTest::addColumn<QStringList>("expected");
    // "\u015E" is Ş with a cedilla, "\u0218" Ș with a comma below (likewise Ţ / Ț).
    QTest::newRow("diacritics after their letter")
        << QStringList{"VALEA MARE",
                       "\u015ETEF\u0102NE\u015ETI",
                       "ARINI",
                       "\u021AIG\u0102NE\u0218TI",
                       "TURCENI",
                       "SAT",
                       "\u0102LBE\u0218TI",
                       "BUDA"}
        << QStringList{"ARINI",   "\u0102LBE\u0218TI",        "BUDA",      "SAT", "\u015ETEF\u0102NE\u015ETI",
                       "TURCENI", "\u021AIG\u0102NE\u0218TI", "VALEA MARE"};
    // Ş with a cedilla and Ș with a comma sort as one letter after S, so ȘANȚ, ŞOIMU and
    // ȘTEFĂNEȘTI order by the letters that follow: A, O, T.
    QTest::newRow("cedilla and comma alike")
        << QStringList{"\u015EOIMU", "\u0218TEF\u0102NE\u0218TI", "SUSENI", "\u0218AN\u021A", "TOPOLOG"}
        << QStringList{"SUSENI", "\u0218AN\u021A", "\u015EOIMU", "\u0218TEF\u0102NE\u0218TI", "TOPOLOG"};
    // Case is ignored and Î follows I, so the lowercase "vale" still sorts last, after the Î
    // entry.
    QTest::newRow("capitals and small letters alike")
        << QStringList{"vale", "Deal", "ARINI", "\u00CEnsur\u0103\u021Bei", "Izvoare"}
        << QStringList{"ARINI", "Deal", "Izvoare", "\u00CEnsur\u0103\u021Bei", "vale"};
}

void TestRomanianOrder::localitiesInTheTotalsSummary()
{
    QFETCH(QStringList, entered);
    QFETCH(QStringList, expected);
    TestContext t;
    RecordedProgress progress;
    for (const QString &locality : entered)
        MakeVolume(t.ctx, Vol(locality, 1, 1), {1});
    TExportXLSModel engine(t.ctx.folders.ProgramFolder);
    const auto done =
        BuildTotals(t.ctx.db, engine, t.ctx.folders.DataFolder, {"TOPALU", "Prahova"}, {}, 2011, false);
    QVERIFY(done);
    QCOMPARE(shownInOrder(done->path, entered), expected);
}

void TestRomanianOrder::localitiesInTheRepertoar()
{
    QFETCH(QStringList, entered);
    QFETCH(QStringList, expected);
    TestContext t;
    RecordedProgress progress;
    for (const QString &locality : entered) {
        QList<qint64> ids;
        MakeVolume(t.ctx, Vol(locality, 1, 1), {1}, &ids);
        // Every household gets the same identity, so only the locality can decide the order.
        SetIdentity(t.ctx, ids.first(), "1", "POPESCU ION", "Str. Lunga", "1", "1700101000011");
    }
    TExportXLSModel engine(t.ctx.folders.ProgramFolder);
    const auto done = WriteRepertoar(t.ctx.db, engine, t.ctx.folders.tempFolder(), false);
    QVERIFY(done);
    QCOMPARE(shownInOrder(done->path, entered), expected);
}

void TestRomanianOrder::namesInTheRepertoar()
{
    QFETCH(QStringList, entered);
    QFETCH(QStringList, expected);
    TestContext t;
    RecordedProgress progress;
    QList<int> positions;
    for (int p = 1; p <= entered.size(); ++p)
        positions << p;
    QList<qint64> ids;
    MakeVolume(t.ctx, Vol("DEAL", 1, 1), positions, &ids);
    for (int i = 0; i < entered.size(); ++i)
        SetIdentity(t.ctx, ids.at(i), QString::number(i + 1), entered.at(i), "Str. Lunga", "1",
                    "1700101000011");
    TExportXLSModel engine(t.ctx.folders.ProgramFolder);
    const auto done = WriteRepertoar(t.ctx.db, engine, t.ctx.folders.tempFolder(), false);
    QVERIFY(done);
    QCOMPARE(shownInOrder(done->path, entered), expected);
}

QTEST_MAIN(TestRomanianOrder)
#include "tst_romanianorder.moc"
