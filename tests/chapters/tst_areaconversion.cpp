/*
 * Checks the conversion, in both directions, between an area in square metres and the two text
 * cells a grid shows: hectares and ares. areaToCells runs each case forward and also reads the
 * cells back through AreaFromCells, so every row of its data must round-trip exactly. cellsToArea
 * checks only the reading of typed cells, including empty, unreadable, padded and over-precise
 * input. A hectare is 10,000 square metres and an are is 100, so the ari cell holds the square
 * metres below a hectare divided by 100, with two decimals.
 */
#include "chapters/areaconversion.h"

#include <QtTest>

class TestAreaConversion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void areaToCells_data();
    void areaToCells();
    void cellsToArea_data();
    void cellsToArea();
};

void TestAreaConversion::areaToCells_data()
{
    QTest::addColumn<qint64>("squareMetres");
    QTest::addColumn<QString>("ha");
    QTest::addColumn<QString>("ari");
    // Worked example: 102500 is 10 × 10000 plus 2500, and 2500 square metres are 25 ares, shown as
    // "25.00".
    QTest::newRow("10 ha 25 ari") << qint64(102500) << "10"
                                  << "25.00";
    QTest::newRow("1 ha 50 ari") << qint64(15000) << "1"
                                 << "50.00";
    QTest::newRow("7 ari") << qint64(700) << ""
                           << "7.00";
    QTest::newRow("just below a hectare") << qint64(9999) << ""
                                          << "99.99";
    // A part that is zero shows as an empty cell, not as "0". An exact hectare leaves ari empty,
    // and an area below a hectare leaves ha empty; zero leaves both empty.
    QTest::newRow("one hectare") << qint64(10000) << "1"
                                 << "";
    QTest::newRow("one square metre") << qint64(1) << ""
                                      << "0.01";
    QTest::newRow("zero") << qint64(0) << ""
                          << "";
    // 123456789 splits into 12345 hectares (123450000 square metres) and 6789 square metres, which
    // is 67.89 ares.
    QTest::newRow("large") << qint64(123456789) << "12345"
                           << "67.89";
    // Chapter 3 row 17 (used area) goes below zero when more is given than held.
    QTest::newRow("negative") << qint64(-15000) << "-1"
                              << "-50.00";
    // With no whole hectare the sign moves onto the ari cell, since the empty ha cell cannot carry
    // it.
    QTest::newRow("negative ares only") << qint64(-50) << ""
                                        << "-0.50";
}

void TestAreaConversion::areaToCells()
{
    QFETCH(qint64, squareMetres);
    QFETCH(QString, ha);
    QFETCH(QString, ari);
    const AreaCells cells = AreaToCells(squareMetres);
    QCOMPARE(cells.ha, ha);
    QCOMPARE(cells.ari, ari);
    // What a grid shows reads back as the same area.
    QCOMPARE(AreaFromCells(cells.ha, cells.ari), squareMetres);
}

void TestAreaConversion::cellsToArea_data()
{
    QTest::addColumn<QString>("ha");
    QTest::addColumn<QString>("ari");
    QTest::addColumn<qint64>("squareMetres");
    // Reading accepts an ari cell written without decimals as well as one with two decimals.
    QTest::newRow("10 ha 25 ari") << "10"
                                  << "25" << qint64(102500);
    QTest::newRow("1 ha 50.00 ari") << "1"
                                    << "50.00" << qint64(15000);
    QTest::newRow("7 ari, empty ha") << ""
                                     << "7.00" << qint64(700);
    QTest::newRow("both empty") << ""
                                << "" << qint64(0);
    // 0.29 is 0.28999... in binary: it must still give 29 square metres.
    QTest::newRow("binary fraction") << ""
                                     << "0.29" << qint64(29);
    QTest::newRow("0.57 ari") << ""
                              << "0.57" << qint64(57);
    // Digits beyond hundredths of an are are dropped, not rounded. 12.345 ares gives 1234 square
    // metres, and 99.999 gives 9999 rather than reaching a full hectare.
    QTest::newRow("truncated, not rounded") << ""
                                            << "12.345" << qint64(1234);
    QTest::newRow("99.999 ari truncated") << ""
                                          << "99.999" << qint64(9999);
    // A cell that does not read as a number counts as zero, so only the other cell contributes:
    // "abc" hectares with 5 ares gives 500.
    QTest::newRow("unreadable ha") << "abc"
                                   << "5" << qint64(500);
    QTest::newRow("unreadable ari") << "2"
                                    << "x" << qint64(20000);
    // Blanks around a value are ignored: 2 hectares give 20000 and 1.5 ares give 150, 20150 in
    // all.
    QTest::newRow("blanks around") << " 2 "
                                   << " 1.5 " << qint64(20150);
    // The hectare cell may carry a fraction: 1.5 hectares give 15000 square metres.
    QTest::newRow("fractional ha") << "1.5"
                                   << "" << qint64(15000);
    // A hectare value too large for any column counts as nothing, which leaves only the 3 ares,
    // that is 300 square metres.
    QTest::newRow("beyond any column") << "1e300"
                                       << "3" << qint64(300);
}

void TestAreaConversion::cellsToArea()
{
    QFETCH(QString, ha);
    QFETCH(QString, ari);
    QFETCH(qint64, squareMetres);
    QCOMPARE(AreaFromCells(ha, ari), squareMetres);
}

QTEST_GUILESS_MAIN(TestAreaConversion)
#include "tst_areaconversion.moc"
