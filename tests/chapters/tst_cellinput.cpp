/*
 * Data-driven Qt tests for the chapter-grid input rules. FilterKey judges a single keystroke,
 * MayEditCell decides whether a cell may be edited at all, and NormaliseCell turns typed text into
 * the kept text plus an optional message. CellText and SetCell convert between the integer values
 * stored in a ChapterData and the strings the grid shows. Every test looks a chapter up by id in
 * the ChapterCatalogue singleton and addresses cells by grid column and zero-based grid row, while
 * ChapterData families are addressed by one-based row.
 */
#include "chapters/catalogue.h"
#include "chapters/cellinput.h"
#include "chapters/chapterdata.h"

#include <QtTest>

namespace {

// Returns the catalogue's chapter for an id by dereferencing the pointer the catalogue hands back;
// the tests pass only ids they expect the catalogue to hold.
const Chapter &chapter(const QString &id)
{
    return *ChapterCatalogue::instance().chapter(id);
}

// Fixed current year passed to NormaliseCell, so the construction-year rows give the same verdict
// whatever the clock says; 2027 already counts as a year to come.
constexpr int ThisYear = 2026;

} // namespace

// Each test slot pairs with a _data slot that fills a table, and QtTest runs the test once per
// table row with the values fetched by column name.
class TestCellInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keystrokes_data();
    void keystrokes();
    void editPermission_data();
    void editPermission();
    void normalisation_data();
    void normalisation();
    void cellsShowStoredValues_data();
    void cellsShowStoredValues();
    void enteredTextIsStoredByKind();
};

// Each row names a chapter, a cell and one key, with the expected acceptance and message. Refusals
// come either silently (letters, minus, quotes, code or unit columns) or with the computed-cell
// message on total rows and columns. Digits and points are accepted only where the column kind
// allows, for example a point in an ares column but not in a hectares one.
void TestCellInput::keystrokes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    // Expected message whenever a digit or point lands in an automatically computed row or column.
    const QString computed = "Aceasta linie/coloana se calculeaza automat !!";
    QTest::newRow("letter") << "2a" << 4 << 0 << "a" << false << "";
    QTest::newRow("minus") << "2a" << 5 << 0 << "-" << false << "";
    QTest::newRow("digit in an entered row") << "2a" << 4 << 0 << "5" << true << "";
    QTest::newRow("2a total row") << "2a" << 4 << 9 << "5" << false << computed;
    QTest::newRow("2a total column") << "2a" << 2 << 0 << "5" << false << computed;
    // A key refused for its kind gets no computed-cell message, even in a computed row.
    QTest::newRow("letter in a total row is silent") << "2a" << 4 << 9 << "x" << false << "";
    // Row 8 of 2a refuses a hectares digit with its own message, while the ares column of the same
    // row accepts the digit.
    QTest::newRow("gardens in hectares")
        << "2a" << 4 << 8 << "2" << false << "Gradinile familiale nu pot fi mai mari de 15 ari !";
    QTest::newRow("gardens in ares") << "2a" << 5 << 8 << "2" << true << "";
    QTest::newRow("point in ares") << "2a" << 5 << 0 << "." << true << "";
    QTest::newRow("point in hectares") << "2a" << 10 << 0 << "." << false << "";
    QTest::newRow("forest owner") << "2c" << 0 << 0 << "x" << true << "";
    QTest::newRow("forest owner quote") << "2c" << 0 << 0 << "\"" << false << "";
    QTest::newRow("forest unit blank") << "2c" << 3 << 4 << " " << true << "";
    QTest::newRow("forest code column") << "2c" << 1 << 0 << "1" << false << "";
    QTest::newRow("3 row 01 from 2a") << "3" << 2 << 0 << "1" << false << computed;
    QTest::newRow("3 row 17") << "3" << 3 << 16 << "1" << false << computed;
    QTest::newRow("3 lease row") << "3" << 2 << 2 << "1" << true << "";
    QTest::newRow("4a row 150") << "4a" << 3 << 149 << "1" << false << computed;
    QTest::newRow("4b point") << "4b" << 2 << 1 << "." << true << "";
    QTest::newRow("4c total") << "4c" << 2 << 0 << "." << false << computed;
    QTest::newRow("5b trees point") << "5b" << 4 << 3 << "." << false << "";
    // The point is accepted here even though NormaliseCell later keeps only the whole part, as the
    // "5a whole part" row shows.
    QTest::newRow("5a point, truncated when accepted") << "5a" << 2 << 2 << "." << true << "";
    QTest::newRow("6 row 25") << "6" << 2 << 24 << "1" << false << computed;
    QTest::newRow("7 point") << "7" << 2 << 2 << "." << false << "";
    QTest::newRow("7 row 62 entered") << "7" << 3 << 61 << "4" << true << "";
    QTest::newRow("8 end row") << "8" << 3 << 78 << "4" << false << computed;
    QTest::newRow("9 point") << "9" << 2 << 0 << "." << false << "";
    QTest::newRow("10a point kg") << "10a" << 3 << 0 << "." << true << "";
    QTest::newRow("10b total column") << "10b" << 2 << 2 << "1" << false << computed;
    QTest::newRow("10b row 15") << "10b" << 4 << 14 << "1" << false << computed;
    QTest::newRow("10b point") << "10b" << 5 << 2 << "." << true << "";
    QTest::newRow("11 area point") << "11" << 3 << 0 << "." << true << "";
    QTest::newRow("11 material point") << "11" << 3 << 1 << "." << false << "";
    QTest::newRow("11 year point") << "11" << 3 << 11 << "." << false << "";
    QTest::newRow("11 remarks") << "11" << 4 << 0 << "?" << true << "";
    QTest::newRow("11 remarks quote") << "11" << 4 << 0 << "\"" << false << "";
    QTest::newRow("11 unit column") << "11" << 2 << 0 << "1" << false << "";
}

// Only the first character of key is filtered; every row supplies exactly one character.
void TestCellInput::keystrokes()
{
    QFETCH(QString, id);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    const KeyVerdict v = FilterKey(chapter(id), column, row, key.at(0));
    QCOMPARE(v.accepted, accepted);
    QCOMPARE(v.message, message);
}

// With autoLease true, rows 03 and 10 of chapter 3 are refused with the lease message; row 03 is
// editable when it is false; row 04 stays editable with it on; row 09 is refused silently with it
// off. Label and code columns are never editable in these rows.
void TestCellInput::editPermission_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("autoLease");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("message");
    const QString lease = "Suprafata calculata automat din Cap.2b)! Setare din Administrare!";
    QTest::newRow("3 row 03 automatic") << "3" << 2 << 2 << true << false << lease;
    QTest::newRow("3 row 10 automatic") << "3" << 3 << 9 << true << false << lease;
    QTest::newRow("3 row 03 by hand") << "3" << 2 << 2 << false << true << "";
    QTest::newRow("3 row 04") << "3" << 2 << 3 << true << true << "";
    QTest::newRow("3 row 09") << "3" << 2 << 8 << false << false << "";
    QTest::newRow("2a total column") << "2a" << 3 << 0 << false << false << "";
    QTest::newRow("label") << "4a" << 0 << 1 << false << false << "";
    QTest::newRow("code") << "4a" << 1 << 1 << false << false << "";
    QTest::newRow("forest owner") << "2c" << 0 << 19 << false << true << "";
}

void TestCellInput::editPermission()
{
    QFETCH(QString, id);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, autoLease);
    QFETCH(bool, allowed);
    QFETCH(QString, message);
    // MayEditCell returns the same KeyVerdict as FilterKey, so accepted here means the cell may be
    // edited at all.
    const KeyVerdict v = MayEditCell(chapter(id), column, row, autoLease);
    QCOMPARE(v.accepted, allowed);
    QCOMPARE(v.message, message);
}

// Each row gives the text typed into a cell and the text NormaliseCell should keep, plus any
// message. Ares are truncated to two decimals (12.345 to 12.34) and capped at 99.99, while 10a
// hectares and the 11 area round (1.555 to 1.56, 12.345 to 12.35). Zero and unreadable input are
// kept as empty text.
void TestCellInput::normalisation_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");
    QTest::newRow("ares truncated") << "2a" << 5 << 0 << "12.345"
                                    << "12.34"
                                    << "";
    QTest::newRow("ares at most 99.99") << "2a" << 7 << 3 << "250"
                                        << "99.99"
                                        << "";
    QTest::newRow("ares shown with two decimals") << "3" << 3 << 4 << "7"
                                                  << "7.00"
                                                  << "";
    QTest::newRow("zero is empty") << "4a" << 3 << 1 << "0"
                                   << ""
                                   << "";
    QTest::newRow("unreadable is empty") << "4a" << 2 << 1 << "."
                                         << ""
                                         << "";
    QTest::newRow("hectares whole") << "2a" << 4 << 0 << "12"
                                    << "12"
                                    << "";
    // Garden ares above 15 are clamped to 15.00 with a message, but a value within the limit keeps
    // its typed form, 12.5 rather than 12.50.
    QTest::newRow("gardens above 15 ares") << "2a" << 5 << 8 << "16"
                                           << "15.00"
                                           << "Gradinile familiale au maxim 15 ari !";
    QTest::newRow("gardens as typed") << "2a" << 5 << 8 << "12.5"
                                      << "12.5"
                                      << "";
    QTest::newRow("10a hectares rounded") << "10a" << 2 << 0 << "1.555"
                                          << "1.56"
                                          << "";
    QTest::newRow("10a kilograms") << "10a" << 3 << 0 << "1.555"
                                   << "1.555"
                                   << "";
    // Kilogram columns of 10b are padded to three decimals, and an all-zero entry such as 0.00 is
    // kept empty.
    QTest::newRow("10b kilograms three decimals") << "10b" << 9 << 3 << "2"
                                                  << "2.000"
                                                  << "";
    QTest::newRow("10b zero") << "10b" << 8 << 3 << "0.00"
                              << ""
                              << "";
    // Forest hectares keep only the whole part (3.7 to 3), and forest ares share the 99.99 cap.
    QTest::newRow("forest hectares whole part") << "2c" << 4 << 0 << "3.7"
                                                << "3"
                                                << "";
    QTest::newRow("forest ares capped") << "2c" << 7 << 0 << "150"
                                        << "99.99"
                                        << "";
    // Text columns of 2c trim both ends, collapse runs of spaces to one and turn double quotes
    // into single quotes; the 11 remarks column, by contrast, keeps text exactly as typed.
    QTest::newRow("forest owner cleaned") << "2c" << 0 << 0 << "  ION   \"POP\"  "
                                          << "ION 'POP'"
                                          << "";
    QTest::newRow("forest unit cleaned") << "2c" << 3 << 0 << " u.a.  7 "
                                         << "u.a. 7"
                                         << "";
    // 4b truncates like the ares columns but drops trailing zeros, so 12.50 is kept as 12.5.
    QTest::newRow("4b truncated shortest") << "4b" << 2 << 1 << "12.345"
                                           << "12.34"
                                           << "";
    QTest::newRow("4b trailing zeros dropped") << "4b" << 2 << 1 << "12.50"
                                               << "12.5"
                                               << "";
    QTest::newRow("4c whole") << "4c" << 2 << 1 << "7"
                              << "7"
                              << "";
    QTest::newRow("5a whole part") << "5a" << 2 << 2 << "3.9"
                                   << "3"
                                   << "";
    QTest::newRow("7 heads") << "7" << 3 << 3 << "12"
                             << "12"
                             << "";
    // A material code of 6 is emptied with no message, while 3 is kept.
    QTest::newRow("11 material beyond 5") << "11" << 3 << 1 << "6"
                                          << ""
                                          << "";
    QTest::newRow("11 material") << "11" << 3 << 4 << "3"
                                 << "3"
                                 << "";
    QTest::newRow("11 year too early") << "11" << 3 << 2 << "999"
                                       << ""
                                       << "Anul constructiei gresit la linia 3!";
    QTest::newRow("11 year to come") << "11" << 3 << 11 << QString::number(ThisYear + 1) << ""
                                     << "Anul constructiei gresit la linia 12!";
    QTest::newRow("11 year") << "11" << 3 << 5 << "1990"
                             << "1990"
                             << "";
    // An empty year is not an error and carries no message.
    QTest::newRow("11 year empty") << "11" << 3 << 5 << ""
                                   << ""
                                   << "";
    QTest::newRow("11 area") << "11" << 3 << 0 << "12.345"
                             << "12.35"
                             << "";
    QTest::newRow("11 remarks as typed") << "11" << 4 << 0 << "  casa  noua "
                                         << "  casa  noua "
                                         << "";
}

void TestCellInput::normalisation()
{
    QFETCH(QString, id);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    // Text and message are compared separately, so a clamped value must also carry its message.
    const CellEntry e = NormaliseCell(chapter(id), column, row, typed, ThisYear);
    QCOMPARE(e.text, kept);
    QCOMPARE(e.message, message);
}

// Each row stores an integer in a family row and checks what one grid column shows. In 2a, 102500
// shows 10 in hectares column 4 and 25.00 in ares column 5, so hectares are stored times 10000 and
// ares times 100. 700 shows an empty hectares cell because its whole part is zero.
void TestCellInput::cellsShowStoredValues_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("row");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::newRow("area ha") << "2a"
                             << "LOC" << 1 << qint64(102500) << 4 << "10";
    QTest::newRow("area ari") << "2a"
                              << "LOC" << 1 << qint64(102500) << 5 << "25.00";
    QTest::newRow("area without hectares") << "2a"
                                           << "LOC" << 1 << qint64(700) << 4 << "";
    // -15000 in column 2 of chapter 3 shows -1, keeping the sign.
    QTest::newRow("negative area") << "3"
                                   << "S" << 17 << qint64(-15000) << 2 << "-1";
    // Other kinds scale by their decimals: 1250 shows 12.50, 155 shows 1.55 and 1555 shows 1.555.
    // Heads and material codes show the integer as is, and zero shows empty.
    QTest::newRow("square metres") << "4b"
                                   << "S" << 2 << qint64(1250) << 2 << "12.50";
    QTest::newRow("hectares") << "10a"
                              << "S" << 2 << qint64(155) << 2 << "1.55";
    QTest::newRow("kilograms") << "10a"
                               << "C" << 2 << qint64(1555) << 3 << "1.555";
    QTest::newRow("heads") << "7"
                           << "SEMII" << 3 << qint64(12) << 3 << "12";
    QTest::newRow("material") << "11"
                              << "S" << 2 << qint64(3) << 3 << "3";
    QTest::newRow("building area") << "11"
                                   << "S" << 1 << qint64(12050) << 3 << "120.50";
    QTest::newRow("zero") << "9"
                          << "N" << 1 << qint64(0) << 2 << "";
}

// Checks the shown text, then rebuilds the family in a fresh ChapterData by feeding each grid
// column's shown text back through SetCell. The result must equal the stored value. Family rows
// are one-based, hence row - 1 for the grid.
void TestCellInput::cellsShowStoredValues()
{
    QFETCH(QString, id);
    QFETCH(QString, family);
    QFETCH(int, row);
    QFETCH(qint64, stored);
    QFETCH(int, column);
    QFETCH(QString, shown);
    ChapterData d(chapter(id));
    d.setValue(family, row, stored);
    QCOMPARE(CellText(d, column, row - 1), shown);
    // What a cell shows stores the same value again.
    ChapterData again(chapter(id));
    const ValueFamily *f = chapter(id).family(family);
    // Every column of the family is written, not just the tested one. In 2a one value spans the
    // hectares and ares cells, and SetCell on one of them replaces only its own part.
    for (int c : f->gridColumns)
        SetCell(again, c, row - 1, CellText(d, c, row - 1));
    QCOMPARE(again.value(family, row), stored);
}

// SetCell writes into the family according to the column's kind, replacing only the part that cell
// shows.
void TestCellInput::enteredTextIsStoredByKind()
{
    ChapterData d(chapter("2a"));
    d.setValue("LOC", 1, 102500);
    // 102500 with ares set to 30 becomes 10*10000 + 30*100 = 103000.
    SetCell(d, 5, 0, "30");
    QCOMPARE(d.value("LOC", 1), qint64(103000)); // the ari cell changes, the hectares stay
    // Setting hectares to 2 keeps the 30 ares: 2*10000 + 30*100 = 23000.
    SetCell(d, 4, 0, "2");
    QCOMPARE(d.value("LOC", 1), qint64(23000));

    // In 11, the area row stores hundredths (12.35 to 1235), the year row stores the year as
    // typed, and the remarks column goes to the DET text family. Columns 0 to 2 give fixed label,
    // code and unit texts.
    ChapterData c11(chapter("11"));
    SetCell(c11, 3, 0, "12.35");
    SetCell(c11, 3, 2, "1990");
    SetCell(c11, 4, 0, "casa");
    SetCell(c11, 3, 1, "2.5"); // not a whole number: stores 0
    QCOMPARE(c11.value("S", 1), qint64(1235));
    QCOMPARE(c11.value("S", 3), qint64(1990));
    QCOMPARE(c11.value("S", 2), qint64(0));
    QCOMPARE(c11.text("DET", 1), QStringLiteral("casa"));
    QCOMPARE(CellText(c11, 0, 0), QStringLiteral("a) Suprafata construita"));
    QCOMPARE(CellText(c11, 1, 0), QStringLiteral("01"));
    QCOMPARE(CellText(c11, 2, 0), QStringLiteral("m.p."));

    // Kilogram cells of 10b store thousandths, so 1.555 in grid row 2 becomes 1555 in family AZC
    // row 3.
    ChapterData c10b(chapter("10b"));
    SetCell(c10b, 5, 2, "1.555");
    QCOMPARE(c10b.value("AZC", 3), qint64(1555));
}

// Generates a main that runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(TestCellInput)
#include "tst_cellinput.moc"
