/*
 * Tests that rows of the earlier chapter layout are converted into the current one. Each
 * Cap*FromOld call takes pairs of earlier row and values and returns a ChapterData, which is read
 * back by column name and row. The tests check that totals are recomputed from their parts rather
 * than copied, and that areas are scaled. Name text is split into surname, initial and full form,
 * and mention text is broken into fixed-length lines. Each data-driven slot has a _data method
 * that declares columns and rows, and a matching method that QFETCHes them.
 */
#include "exchange/oldchapters.h"

#include <QtTest>

class TestOldChapters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cropsComputeEveryTotalPotatoesIncluded();
    void landRowsMoveAndTotalsFollow();
    void usageRowsAddUp();
    void animalsMachineryAndBuildings();
    void details();
    void names_data();
    void names();
    void mentions_data();
    void mentions();
};

// Earlier crops: cereals 500 (-> 2), triticale-like 900 (-> 27 and 28), sugar beet 1000 (-> 23),
// potatoes 3000 (-> 26), tobacco 300 (-> 38) within other industrial plants 700 (-> 37), and the
// rows 151 and 152. The root crops' total must count the potatoes, and so must 150 and 153.
void TestOldChapters::cropsComputeEveryTotalPotatoesIncluded()
{
    const ChapterData d = Cap4aFromOld(
        {{1, 500}, {11, 900}, {16, 1000}, {20, 3000}, {17, 300}, {18, 700}, {34, 100}, {32, 200}, {33, 7}});
    // Every crop value sits in column S, so the lambda only varies the row.
    const auto s = [&](int row) { return d.value("S", row); };
    QCOMPARE(s(2), qint64(500));
    QCOMPARE(s(1), qint64(500));
    QCOMPARE(s(27), qint64(900));
    QCOMPARE(s(28), qint64(900));
    QCOMPARE(s(23), qint64(1000));
    QCOMPARE(s(26), qint64(3000));
    // Root crops total 22 is 1000 + 3000: earlier sugar beet lands in 23 and potatoes in 26, with
    // nothing in 24 or 25.
    QCOMPARE(s(22), qint64(4000)); // (23+24+25+26)
    QCOMPARE(s(38), qint64(300));
    // Row 39 takes the earlier total of 700 minus the tobacco it contains: 700 - 300 = 400.
    QCOMPARE(s(39), qint64(400)); // the rest of the earlier total
    QCOMPARE(s(37), qint64(700));
    // Grand total 150 adds the group totals 1 (500), 22 (4000), 27 (900) and 37 (700), which is
    // 6100.
    QCOMPARE(s(150), qint64(500 + 4000 + 900 + 700));
    QCOMPARE(s(151), qint64(100));
    QCOMPARE(s(152), qint64(200));
    // Row 153 is 150 plus rows 151 and 152: 6100 + 100 + 200 = 6400.
    QCOMPARE(s(153), qint64(6100 + 100 + 200));
    qint64 all = 0; // earlier row 33 has no new row
    // Only non-computed rows are summed, so each input value is counted once and the totals are
    // left out.
    for (int row = 1; row <= d.chapter().rowCount(); ++row)
        all += d.chapter().row(row)->isComputed() ? 0 : s(row);
    // The 7 of earlier row 33 is absent from the expected sum because nothing receives it.
    QCOMPARE(all, qint64(500 + 900 + 1000 + 3000 + 300 + 400 + 100 + 200)); // 27 is computed from 28
}

void TestOldChapters::landRowsMoveAndTotalsFollow()
{
    // Earlier row 8 carries 99999 in every column; its new row 10 is a total, so this value must
    // be ignored.
    const ChapterData d = Cap2aFromOld(
        {{1, 4000, 3000, 1000, 500}, {9, 200, 200, 0, 0}, {8, 99999, 1, 1, 1}, {6, 50, 50, 0, 0}});
    // Formats one row as its five column values joined by spaces, so each comparison covers a
    // whole row.
    const auto row = [&](int r) {
        QStringList v;
        for (const char *f : {"TOT", "LOC", "ALTE", "INTRA", "EXTRA"})
            v << QString::number(d.value(QString::fromLatin1(f), r));
        return v.join(' ');
    };
    // EXTRA is LOC minus INTRA here: 3000 - 500 = 2500. Rows 7, 10 and 18 follow the same rule.
    QCOMPARE(row(1), QStringLiteral("4000 3000 1000 500 2500"));
    QCOMPARE(row(7), QStringLiteral("50 50 0 0 50"));
    // Earlier row 9 shows up unchanged in both new rows 11 and 12.
    QCOMPARE(row(11), QStringLiteral("200 200 0 0 200"));
    QCOMPARE(row(12), QStringLiteral("200 200 0 0 200"));
    // Row 10 is row 1 plus row 7: 4000 + 50 in TOT, and 2500 + 50 in EXTRA.
    QCOMPARE(row(10), QStringLiteral("4050 3050 1000 500 2550")); // computed, not the earlier 99999
    QCOMPARE(row(17), QStringLiteral("200 200 0 0 200"));
    // Row 18 adds row 10 and row 17: 4050 + 200 = 4250 in TOT.
    QCOMPARE(row(18), QStringLiteral("4250 3250 1000 500 2750"));
}

void TestOldChapters::usageRowsAddUp()
{
    const ChapterData d =
        Cap3FromOld({{1, 1000}, {5, 100}, {6, 50}, {11, 30}, {12, 20}, {14, 999}, {15, 999}});
    // Earlier rows 5 and 6 add up into row 7 (100 + 50), and row 2 repeats that sum.
    QCOMPARE(d.value("S", 7), qint64(150));
    QCOMPARE(d.value("S", 2), qint64(150));
    // Earlier rows 11 and 12 add up to 50 in row 14, which row 9 repeats.
    QCOMPARE(d.value("S", 14), qint64(50));
    QCOMPARE(d.value("S", 9), qint64(50));
    // Row 17 is row 1 plus row 2 minus row 9: 1000 + 150 - 50.
    QCOMPARE(d.value("S", 17), qint64(1000 + 150 - 50));
    QCOMPARE(d.value("S", 16), qint64(0)); // earlier rows 14 and 15 are not taken
}

void TestOldChapters::animalsMachineryAndBuildings()
{
    // Earlier row 2 feeds R7 and R2, earlier row 3 feeds R12 and R8, and earlier row 12 feeds T22.
    // The totals in row 1 are then R = 7 + 4 and T = 3.
    const ChapterData trees = Cap5aFromOld({{2, 7}, {12, 3}, {3, 4}});
    QCOMPARE(trees.value("R", 7), qint64(7));
    QCOMPARE(trees.value("R", 2), qint64(7));
    QCOMPARE(trees.value("R", 12), qint64(4));
    QCOMPARE(trees.value("R", 8), qint64(4));
    QCOMPARE(trees.value("T", 22), qint64(3));
    QCOMPARE(trees.value("R", 1), qint64(11));
    QCOMPARE(trees.value("T", 1), qint64(3));

    // Sub-rows of earlier row 14 are given as fractional keys such as 14.1.
    const ChapterData animals = Cap7FromOld({{2, 4}, {3, 2}, {14.1, 5}, {14.5, 8}, {17, 9}});
    const auto semi = [&](int row) { return animals.value("SEMI", row); };
    // Earlier row 2 (4) lands in 20 and 19, and earlier row 3 (2) in 18. Their sum of 6 then
    // appears in 17, 11 and 1, while row 2 stays 0.
    QCOMPARE(semi(20), qint64(4));
    QCOMPARE(semi(19), qint64(4));
    QCOMPARE(semi(18), qint64(2));
    QCOMPARE(semi(17), qint64(6));
    QCOMPARE(semi(11), qint64(6));
    QCOMPARE(semi(2), qint64(0));
    QCOMPARE(semi(1), qint64(6));
    // Earlier sub-row 14.1 (5) fills rows 31 and 26, and earlier row 17 (9) fills 39 and 37.
    QCOMPARE(semi(31), qint64(5));
    QCOMPARE(semi(26), qint64(5));
    QCOMPARE(semi(39), qint64(9));
    QCOMPARE(semi(37), qint64(9));
    // The second animal column is left at 0 when only SEMI values are given.
    QCOMPARE(animals.value("SEMII", 1), qint64(0));

    // Earlier rows 2 and 3 merge into N2 (1 + 2). Rows 14 and 42 move to 21 and 57, and row 50
    // keeps its number.
    const ChapterData machines = Cap9FromOld({{2, 1}, {3, 2}, {14, 5}, {42, 6}, {50, 7}});
    QCOMPARE(machines.value("N", 2), qint64(3));
    QCOMPARE(machines.value("N", 21), qint64(5));
    QCOMPARE(machines.value("N", 57), qint64(6));
    QCOMPARE(machines.value("N", 50), qint64(7));
}

void TestOldChapters::details()
{
    // Rows 1 and 13 are multiplied by 100 (12.5 becomes 1250, 2 becomes 200) while row 2 keeps its
    // 3 unscaled. In the text, double blanks are collapsed and double quotes become single quotes.
    const ChapterData d = Cap11FromOld({{1, 12.5, "casa  \"veche\""}, {2, 3, "x"}, {13, 2, ""}});
    QCOMPARE(d.value("S", 1), qint64(1250));
    QCOMPARE(d.value("S", 2), qint64(3));
    QCOMPARE(d.value("S", 13), qint64(200));
    QCOMPARE(d.text("DET", 1), QStringLiteral("casa 'veche'"));
    QCOMPARE(OldArea(1, 25.5), qint64(12550));
}

// Surnames come out in upper case and given names in title case. An initial keeps only its first
// letter, and full() rebuilds the name with a stop after the initial.
void TestOldChapters::names_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("full");
    QTest::newRow("initial with a stop") << "ALBU I. ANA"
                                         << "ALBU"
                                         << "I"
                                         << "ALBU I. Ana";
    QTest::newRow("one word") << "ionescu"
                              << "IONESCU"
                              << ""
                              << "IONESCU";
    QTest::newRow("no initial") << "pop ion vasile"
                                << "POP"
                                << ""
                                << "POP Ion Vasile";
    QTest::newRow("two-letter initial") << "MARIN GH. ION"
                                        << "MARIN"
                                        << "G"
                                        << "MARIN G. Ion";
    // A short middle word with no stop is still taken as the initial, and a stop at the end of the
    // last word stays in place.
    QTest::newRow("stop after a short word") << "DUMA AL DAN."
                                             << "DUMA"
                                             << "A"
                                             << "DUMA A. Dan.";
}

void TestOldChapters::names()
{
    QFETCH(QString, text);
    QFETCH(QString, surname);
    QFETCH(QString, initial);
    QFETCH(QString, full);
    const OldName n = SplitOldName(text);
    QCOMPARE(n.surname, surname);
    QCOMPARE(n.initial, initial);
    QCOMPARE(n.full(), full);
}

// A line break becomes a tilde, and a tilde is also appended at the end, so "casa noua\r\nsura"
// gives 15 characters.
void TestOldChapters::mentions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QString>("first");
    // The 249 characters plus the final tilde make 250, cut into lines of 120, 120 and 10 when
    // there is no blank to break at.
    QTest::newRow("no break character") << QString(249, 'A') << QList<int>{120, 120, 10} << QString(120, 'A');
    QTest::newRow("lines joined") << "casa noua\r\nsura" << QList<int>{15} << "casa noua~sura~";
    const QString words = QString(100, 'B') + " " + QString(50, 'C');
    // 100 + 1 + 50 characters plus the tilde make 152. The cut falls right after the blank, giving
    // 101 and 51.
    QTest::newRow("cut after a blank") << words << QList<int>{101, 51} << QString(100, 'B') + " ";
}

void TestOldChapters::mentions()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, lengths);
    QFETCH(QString, first);
    const QStringList lines = OldMentionLines(text);
    QList<int> got;
    // Only the line lengths and the first line are compared, which fixes where every cut falls.
    for (const QString &l : lines)
        got << int(l.size());
    QCOMPARE(got, lengths);
    QCOMPARE(lines.first(), first);
}

QTEST_MAIN(TestOldChapters)
#include "tst_oldchapters.moc"
