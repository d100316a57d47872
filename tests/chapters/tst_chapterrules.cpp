/*
 * Table tests for ApplyChapterRules, the step that brings a chapter's computed and dependent cells
 * in line after one cell is edited. A chapter's ChapterData is filled from a compact
 * "FAMILY:row=value" text, the rules run for the edited grid column and zero-based row, and the
 * values and warnings that come back are compared with what is expected. Only the values named in
 * the expected text are checked, so each case states just the cells its rule touches. A second
 * test fills every number cell of every catalogue chapter and checks that each computed row then
 * equals its own formula.
 */
#include "chapters/catalogue.h"
#include "chapters/chapterrules.h"

#include <QtTest>

namespace {

// Values written as "FAMILY:row=value" in stored units, separated by blanks: "LOC:1=20000".
void put(ChapterData &d, const QString &values)
{
    // "LOC:1=20000" sets family LOC, one-based row 1, to 20000 stored units; the row number is
    // taken between the colon and the equals sign.
    for (const QString &token : values.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int colon = int(token.indexOf(QLatin1Char(':')));
        const int equals = int(token.indexOf(QLatin1Char('=')));
        d.setValue(token.left(colon), token.mid(colon + 1, equals - colon - 1).toInt(),
                   token.mid(equals + 1).toLongLong());
    }
}

// Every value that differs from `expected` (same notation), as "FAMILY:row=actual".
QStringList mismatches(const ChapterData &d, const QString &expected)
{
    // Only the cells that differ are returned, each with its actual value, so a failed comparison
    // with an empty list shows what the rules produced.
    QStringList wrong;
    for (const QString &token : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int colon = int(token.indexOf(QLatin1Char(':')));
        const int equals = int(token.indexOf(QLatin1Char('=')));
        const QString family = token.left(colon);
        const int row = token.mid(colon + 1, equals - colon - 1).toInt();
        const qint64 actual = d.value(family, row);
        if (actual != token.mid(equals + 1).toLongLong())
            wrong << QStringLiteral("%1:%2=%3").arg(family).arg(row).arg(actual);
    }
    return wrong;
}

} // namespace

class TestChapterRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void everyComputedRowFollowsItsFormula();
};

// column and row give the edited cell in grid terms: a zero-based row and a grid column (4 is 2a's
// locality hectares). gardens is the family gardens area passed in from chapter 2a's row 9.
void TestChapterRules::rules_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<qint64>("gardens");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("messages");

    // 20000 + 10000 gives TOT1 = 30000, and outside the built-up zone follows as 30000 - 5000 =
    // 25000. Row 10 sums the locality column, and row 18 sums the totals.
    QTest::newRow("2a locality edited: outside the built-up zone follows")
        << "2a"
        << "LOC:1=20000 ALTE:1=10000 INTRA:1=5000" << 4 << 0 << qint64(0)
        << "TOT:1=30000 INTRA:1=5000 EXTRA:1=25000 TOT:10=30000 LOC:10=20000 TOT:18=30000" << QStringList();
    // When column 11, the outside part, is the one edited, the inside part is the one recomputed:
    // 30000 - 10000 = 20000.
    QTest::newRow("2a outside edited: inside follows")
        << "2a"
        << "LOC:1=20000 ALTE:1=10000 INTRA:1=5000 EXTRA:1=10000" << 11 << 0 << qint64(0)
        << "TOT:1=30000 INTRA:1=20000 EXTRA:1=10000 EXTRA:10=10000" << QStringList();
    // An inside part larger than the row total is cut to that total, 5000, and the outside part
    // becomes 0.
    QTest::newRow("2a inside edited beyond the total")
        << "2a"
        << "LOC:2=5000 INTRA:2=9000 EXTRA:2=300" << 8 << 1 << qint64(0) << "TOT:2=5000 INTRA:2=5000 EXTRA:2=0"
        << QStringList();
    QTest::newRow("2a gardens grow inside the built-up zone")
        << "2a"
        << "LOC:9=1000 INTRA:9=200 EXTRA:9=300" << 5 << 8 << qint64(0) << "TOT:9=1000 INTRA:9=700 EXTRA:9=300"
        << QStringList();
    // The outside part is cut to the new total of 200, leaving nothing inside.
    QTest::newRow("2a gardens smaller than their outside part")
        << "2a"
        << "LOC:9=200 EXTRA:9=300" << 5 << 8 << qint64(0) << "TOT:9=200 INTRA:9=0 EXTRA:9=200"
        << QStringList();
    QTest::newRow("2a vineyards raised to what they hold")
        << "2a"
        << "LOC:4=2000 TOT:4=2000 INTRA:4=2000 LOC:5=3000" << 5 << 4 << qint64(0)
        << "TOT:5=3000 EXTRA:5=3000 TOT:4=3000 LOC:4=3000 INTRA:4=0 EXTRA:4=3000 LOC:10=3000 TOT:18=3000"
        << QStringList();
    QTest::newRow("2a forests raised")
        << "2a"
        << "LOC:12=4000" << 4 << 11 << qint64(0) << "TOT:11=4000 LOC:11=4000 TOT:17=4000 TOT:18=4000 TOT:10=0"
        << QStringList();
    // S2 follows S4 and S9 follows S10. S17 = S1 + S2 - S9 = 10000 + 2000 - 50000 = -38000, a
    // negative result that also produces the warning.
    QTest::newRow("3 totals and a negative row 17")
        << "3"
        << "S:1=10000 S:4=2000 S:10=50000" << 3 << 9 << qint64(0) << "S:2=2000 S:9=50000 S:17=-38000"
        << QStringList{"Randul 17 este incorect!!"};
    // Row 56 is raised to row 57's 5000 before rows 45, 150 and 153 are summed, so those totals
    // include 5000 and not 2000.
    QTest::newRow("4a cornichons raise the cucumbers before the totals")
        << "4a"
        << "S:56=2000 S:57=5000 S:2=100" << 3 << 56 << qint64(0)
        << "S:56=5000 S:45=5000 S:1=100 S:150=5100 S:153=5100" << QStringList();
    QTest::newRow("4a total of totals") << "4a"
                                        << "S:84=100 S:101=200 S:145=5" << 3 << 100 << qint64(0)
                                        << "S:83=100 S:100=200 S:82=300 S:150=305 S:153=305" << QStringList();
    QTest::newRow("4b cornichons") << "4b"
                                   << "S:8=100 S:9=300 S:14=50" << 2 << 8 << qint64(0) << "S:8=300 S:1=300"
                                   << QStringList();
    // In 4c the cap of 150000 stored units is reported as 1500 mp. With gardens at 0, a second
    // warning says the total differs from 2a.
    QTest::newRow("4c above 1500 m2")
        << "4c"
        << "S:2=160000" << 2 << 1 << qint64(0) << "S:2=150000 S:1=150000"
        << QStringList{"Totalul gradinii familiale poate fi maxim 1500 mp!",
                       "Suprafata totala difera de cea de la Cap.2a), cod 9 = 0 mp!"};
    QTest::newRow("4c above 1500 m2, as in 2a")
        << "4c"
        << "S:2=160000" << 2 << 1 << qint64(1500) << "S:2=150000 S:1=150000"
        << QStringList{"Totalul gradinii familiale poate fi maxim 1500 mp!"};
    QTest::newRow("4c differs from 2a")
        << "4c"
        << "S:3=20000 S:5=30050" << 2 << 4 << qint64(500) << "S:1=50050"
        << QStringList{"Suprafata totala difera de cea de la Cap.2a), cod 9 = 500 mp!"};
    // Rows 6 and 7 are both capped at 150000, so the total stays within the limit even though row
    // 7 alone was above it.
    QTest::newRow("4c cornichons counted through the cucumbers")
        << "4c"
        << "S:6=100000 S:7=160000" << 2 << 6 << qint64(1500) << "S:6=150000 S:7=150000 S:1=150000"
        << QStringList{"Totalul gradinii familiale poate fi maxim 1500 mp!"};
    // Row 2 would have to go negative to keep the total under the cap, so it stops at 0 and the
    // total remains 200000.
    QTest::newRow("4c never below 0")
        << "4c"
        << "S:2=10000 S:3=200000" << 2 << 1 << qint64(1500) << "S:2=0 S:3=200000 S:1=200000"
        << QStringList{"Totalul gradinii familiale poate fi maxim 1500 mp!",
                       "Suprafata totala difera de cea de la Cap.2a), cod 9 = 1500 mp!"};
    QTest::newRow("5a") << "5a"
                        << "R:3=2 R:9=3 R:13=1 T:23=7" << 2 << 2 << qint64(0)
                        << "R:2=2 R:8=3 R:1=6 T:1=0 T:23=7" << QStringList();
    QTest::newRow("5b") << "5b"
                        << "S:3=100 N:3=10 S:25=20 N:26=4" << 2 << 2 << qint64(0) << "S:2=100 S:1=120 N:1=14"
                        << QStringList();
    QTest::newRow("5c") << "5c"
                        << "S:2=100 S:3=50 S:4=7" << 2 << 1 << qint64(0) << "S:1=150" << QStringList();
    QTest::newRow("5d") << "5d"
                        << "S:2=100 S:5=50 S:6=7" << 2 << 1 << qint64(0) << "S:1=150" << QStringList();
    QTest::newRow("6") << "6"
                       << "S:2=100 S:20=40 S:21=50" << 2 << 1 << qint64(0) << "S:1=100 S:25=150"
                       << QStringList();
    QTest::newRow("7 raised rows count in the totals")
        << "7"
        << "SEMI:3=2 SEMI:4=5 SEMII:49=3" << 2 << 3 << qint64(0)
        << "SEMI:3=5 SEMI:2=5 SEMI:1=5 SEMII:48=3 SEMII:45=3 SEMII:37=3" << QStringList();
    QTest::newRow("7 poultry") << "7"
                               << "SEMI:63=2 SEMI:64=3 SEMI:69=9" << 2 << 62 << qint64(0) << "SEMI:62=9"
                               << QStringList();
    // Row 9 comes out as 2 - 5 = -3 and row 79 as 1 - 2 = -1; each negative end row gives its own
    // warning.
    QTest::newRow("8 negative end rows")
        << "8"
        << "SEMI:1=2 SEMI:5=5 SEMII:72=1 SEMII:76=2" << 2 << 4 << qint64(0) << "SEMI:9=-3 SEMII:79=-1"
        << QStringList{"Valoare anormala la Randul 9 !!", "Valoare anormala la Randul 79 !!"};
    QTest::newRow("9 no rule") << "9"
                               << "N:1=4" << 2 << 0 << qint64(0) << "N:1=4" << QStringList();
    // Rows 7 and 8 sum into row 6, both surface and quantity. Row 1 holds a surface with no
    // quantity, which the warning reports.
    QTest::newRow("10a herbicides and missing quantities")
        << "10a"
        << "S:1=200 S:7=100 C:7=500 S:8=50 C:8=200" << 2 << 0 << qint64(0) << "S:6=150 C:6=700"
        << QStringList{"La linia 1 lipseste Suprafata sau cantitatea!"};
    // Across a row, TC adds up the quantity columns: 1000 + 2000 = 3000. This flows up into rows 2
    // and 1, while the surface total TS3 stays 0.
    QTest::newRow("10b quantity edited") << "10b"
                                         << "AZC:3=1000 FOC:3=2000 AZS:3=40" << 5 << 2 << qint64(0)
                                         << "TC:3=3000 TC:2=3000 TC:1=3000 TS:3=0 AZS:1=40" << QStringList();
    QTest::newRow("10b surface edited") << "10b"
                                        << "AZS:16=100 POS:16=50" << 4 << 15 << qint64(0)
                                        << "TS:16=150 TS:15=150 TS:1=150 POS:1=50" << QStringList();
    QTest::newRow("2c total at least group II") << "2c"
                                                << "S:1=5000 TOTAL:1=1000 S:2=9000" << 6 << 0 << qint64(0)
                                                << "TOTAL:1=5000 TOTAL:2=0" << QStringList();
}

// Each row's gardens value reaches the rules through RuleInputs; every other input is left at its
// default.
void TestChapterRules::rules()
{
    QFETCH(QString, id);
    QFETCH(QString, before);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(qint64, gardens);
    QFETCH(QString, after);
    QFETCH(QStringList, messages);
    ChapterData d(*ChapterCatalogue::instance().chapter(id));
    put(d, before);
    RuleInputs inputs;
    inputs.familyGardens = gardens;
    const QStringList shown = ApplyChapterRules(d, {column, row}, inputs);
    QCOMPARE(mismatches(d, after), QStringList());
    QCOMPARE(shown, messages);
}

// After the rules every computed row equals its formula, whatever was entered.
void TestChapterRules::everyComputedRowFollowsItsFormula()
{
    // Each catalogue chapter is tried on its own data, so every chapter's computeOrder is covered.
    for (const Chapter &c : ChapterCatalogue::instance().chapters()) {
        ChapterData d(c);
        // (row * 37 + f * 11) % 23 gives values from 0 to 22 that change from cell to cell, enough
        // to catch a formula that reads the wrong row. Free-text families hold no numbers and are
        // skipped.
        for (int f = 0; f < c.families.size(); ++f)
            if (c.families.at(f).kind != ValueKind::FreeText)
                for (int row = 1; row <= c.rowCount(); ++row)
                    d.setValueAt(f, row, (row * 37 + f * 11) % 23);
        // Any edited cell will do, since every computed row is checked; {2, 1} is simply a cell
        // that exists in every chapter.
        ApplyChapterRules(d, {2, 1}, {});
        for (int f = 0; f < c.families.size(); ++f) {
            if (c.families.at(f).kind == ValueKind::FreeText)
                continue;
            for (int row : c.computeOrder) {
                // The formula is evaluated over the data after the rules, so the check also
                // catches a row computed before the rows it depends on.
                const qint64 expected = c.row(row)->formula->evaluate([&](int r) { return d.valueAt(f, r); });
                QVERIFY2(
                    d.valueAt(f, row) == expected,
                    qPrintable(QStringLiteral("%1 %2 row %3").arg(c.id, c.families.at(f).name).arg(row)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestChapterRules)
#include "tst_chapterrules.moc"
