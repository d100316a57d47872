/*
 * Tests Workbook, an .xlsx reader and editor, against packages built by the fixture helpers. Each
 * test writes a FixtureBook with WriteFixture, opens it, reads or changes it, saves it, and checks
 * the saved file either through a second Workbook or directly as XML via ParsePart and PartOf. The
 * helpers in the anonymous namespace pull cells, merge ranges and defined names out of a saved
 * file, so row moves can be checked against the raw markup rather than only through Workbook's own
 * reading. listBook supplies the small list sheet most tests start from. Data-driven tests pair a
 * _data function with the test of the same name.
 */
#include "documents/workbook.h"
#include "documents/workbookfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

// Lets Workbook::Access be a QTest column type and be fetched with QFETCH in the damaged-file
// test.
Q_DECLARE_METATYPE(Workbook::Access)

namespace {

// One saved cell's raw strings, compared as text against what the test expects.
struct SavedCell
{
    // pugixml gives an empty string for a missing attribute or child, so an unstyled cell has an
    // empty style and a cell without a formula has an empty formula.
    std::string style, type, value, formula;
};

// The cells of a saved sheet as the file holds them, by name ("B5").
std::map<std::string, SavedCell> savedCells(const QString &path, int sheet = 1)
{
    pugi::xml_document doc;
    // The worksheet part is picked by its number in the package path, so sheet 2 reads sheet2.xml.
    // This is how the cross-sheet formula test reaches the second sheet.
    ParsePart(doc, path, "xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
    std::map<std::string, SavedCell> cells;
    for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) {
            // Reads v and f as text without converting them, so a shifted formula such as
            // SUM(C3:C7) is compared exactly as written.
            SavedCell s{c.attribute("s").value(), c.attribute("t").value(), c.child("v").text().get(),
                        c.child("f").text().get()};
            // For an inline string only the first t directly under is is taken, which is enough
            // for the single-run texts the row tests check.
            if (s.type == "inlineStr")
                s.value = c.child("is").child("t").text().get();
            // Keyed by the r attribute, so a later cell with the same reference replaces an
            // earlier one.
            cells[c.attribute("r").value()] = s;
        }
    return cells;
}

// Reads merges from the first sheet only. They are sorted because the saved order is not fixed,
// and the expected lists in the row tests are given sorted.
QStringList savedMerges(const QString &path)
{
    pugi::xml_document doc;
    ParsePart(doc, path, "xl/worksheets/sheet1.xml");
    QStringList merges;
    for (pugi::xml_node m : doc.child("worksheet").child("mergeCells").children("mergeCell"))
        merges << QString::fromUtf8(m.attribute("ref").value());
    merges.sort();
    return merges;
}

// Returns the text of the first defined name with that name, or an empty string when there is
// none, whatever its localSheetId.
QString definedName(const QString &path, const char *name)
{
    pugi::xml_document doc;
    ParsePart(doc, path, "xl/workbook.xml");
    for (pugi::xml_node n : doc.child("workbook").child("definedNames").children("definedName"))
        if (std::string(n.attribute("name").value()) == name)
            return QString::fromUtf8(n.text().get());
    return {};
}

// A list with a merged title, a header row repeated on every page, one data row with a merged
// pair of cells, a total under it and a merged note; a page break, a conditional format.
FixtureBook listBook()
{
    // Shared strings are indexed from 0 in this order. So A1 shows Titlu, row 3 is the header
    // Nr/Nume/Suma, B4 shows Ana, D4 shows x, B5 shows Total and A6 shows Nota.
    FixtureBook b;
    b.shared = {"<t>Titlu</t>", "<t>Nr</t>",    "<t>Nume</t>", "<t>Suma</t>",
                "<t>Ana</t>",   "<t>Total</t>", "<t>Nota</t>", "<t>x</t>"};
    // Row 2 is left out on purpose, so inserting at row 2 puts a copy above the header. The E4
    // cell is styled but empty, so the D4:E4 merge keeps its style when it is copied.
    b.sheets.push_back(
        {"Lista",
         "<dimension ref=\"A1:E6\"/><sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
         "<row r=\"3\" ht=\"30\" customHeight=\"1\"><c r=\"A3\" s=\"1\" t=\"s\"><v>1</v></c>"
         "<c r=\"B3\" s=\"1\" t=\"s\"><v>2</v></c><c r=\"C3\" s=\"1\" t=\"s\"><v>3</v></c></row>"
         "<row r=\"4\" spans=\"1:5\"><c r=\"A4\" s=\"2\"><v>1</v></c><c r=\"B4\" s=\"2\" t=\"s\"><v>4</v></c>"
         "<c r=\"C4\" s=\"2\"><v>10</v></c><c r=\"D4\" s=\"2\" t=\"s\"><v>7</v></c><c r=\"E4\" "
         "s=\"2\"/></row>"
         "<row r=\"5\"><c r=\"B5\" t=\"s\"><v>5</v></c><c r=\"C5\"><f>SUM(C3:C4)</f><v>10</v></c></row>"
         "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>6</v></c></row>"
         "</sheetData>"
         "<mergeCells count=\"3\"><mergeCell ref=\"A1:C1\"/><mergeCell ref=\"D4:E4\"/>"
         "<mergeCell ref=\"A6:C6\"/></mergeCells>"
         "<conditionalFormatting sqref=\"C4:C5\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
         "operator=\"greaterThan\"><formula>$C$4</formula></cfRule></conditionalFormatting>"
         "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/>"
         "<pageSetup paperSize=\"9\" orientation=\"landscape\"/>"
         "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"5\" max=\"16383\" "
         "man=\"1\"/></rowBreaks>"});
    // The print area and print titles are the references that row moves must rewrite. A deleted
    // header row turns the titles into #REF!.
    b.definedNames =
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'Lista'!$A$1:$E$6</definedName>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'Lista'!$3:$3</definedName>";
    return b;
}

} // namespace

// Each private slot is one QtTest case. The slots whose names end in _data supply the rows for the
// slot of the same name.
class TestWorkbook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsEveryCellForm_data();
    void readsEveryCellForm();
    void rowMovesCarryTheSheetAlong_data();
    void rowMovesCarryTheSheetAlong();
    void fillAppendsCopiesAndMovesTheRestOnce();
    void sharedFormulasMoveAsTheirOwn();
    void textsSurviveWritingAndReading_data();
    void textsSurviveWritingAndReading();
    void untouchedPartsAreKeptAsTheyWere();
    void largeSheetsAreReadWhole_data();
    void largeSheetsAreReadWhole();
    void readAccessHoldsOneSheetAndChangesNothing();
    void damagedFilesRaiseAClearError_data();
    void damagedFilesRaiseAClearError();
    void operationsNeedAnOpenWorkbook();
};

void TestWorkbook::readsEveryCellForm_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QVariant>("expected");
    // Every case runs twice, once with unprefixed elements and once with an x: namespace prefix on
    // every sheet element, so the reader is shown to go by local names.
    for (const QString prefix : {QString(), QStringLiteral("x:")}) {
        const QString p = prefix.isEmpty() ? QStringLiteral("plain ") : QStringLiteral("prefixed ");
        QTest::newRow(qPrintable(p + "shared string"))
            << prefix << "A1" << QVariant(QStringLiteral("#LOCALIT"));
        QTest::newRow(qPrintable(p + "rich text runs"))
            << prefix << "B1" << QVariant(QStringLiteral("Nume si prenume"));
        QTest::newRow(qPrintable(p + "inline string"))
            << prefix << "C1" << QVariant(QStringLiteral("Strada Mare"));
        QTest::newRow(qPrintable(p + "formula text")) << prefix << "D1" << QVariant(QStringLiteral("ab"));
        QTest::newRow(qPrintable(p + "number")) << prefix << "E1" << QVariant(12.5);
        QTest::newRow(qPrintable(p + "truth value")) << prefix << "F1" << QVariant(true);
        QTest::newRow(qPrintable(p + "error")) << prefix << "G1" << QVariant(QStringLiteral("#N/A"));
        // Shared string 3 stores a_x000D_b. The reader must turn that escape into a carriage
        // return.
        QTest::newRow(qPrintable(p + "escaped line break"))
            << prefix << "H1" << QVariant(QStringLiteral("a\rb"));
        QTest::newRow(qPrintable(p + "styled empty")) << prefix << "I1" << QVariant();
        // Row 2's two cells have no r attribute, so they take A2 and B2 in order. B2 then shows
        // shared string 4.
        QTest::newRow(qPrintable(p + "cells without r"))
            << prefix << "B2" << QVariant(QStringLiteral("#POZ"));
        // The row without r follows row 2, so it becomes row 3. The next row, explicitly r="5",
        // must still land on 5.
        QTest::newRow(qPrintable(p + "row without r")) << prefix << "A3" << QVariant(7.0);
        QTest::newRow(qPrintable(p + "after a row without r"))
            << prefix << "A5" << QVariant(QStringLiteral("sfarsit"));
        QTest::newRow(qPrintable(p + "missing cell")) << prefix << "Z9" << QVariant();
    }
}

void TestWorkbook::readsEveryCellForm()
{
    QFETCH(QString, prefix);
    QFETCH(QString, cell);
    QFETCH(QVariant, expected);
    const std::string p = prefix.toStdString();
    // Builds each element name with the test row's prefix, so the same body serves both the plain
    // and the prefixed case.
    auto el = [&](const std::string &name) { return p + name; };
    // As Excel and LibreOffice write them, and as other programs do (cells and rows without
    // their place, a namespace prefix).
    const std::string body =
        "<" + el("sheetData") + ">" + "<" + el("row") + " r=\"1\">" + "<" + el("c") + " r=\"A1\" t=\"s\"><" +
        el("v") + ">0</" + el("v") + "></" + el("c") + ">" + "<" + el("c") + " r=\"B1\" t=\"s\"><" + el("v") +
        ">1</" + el("v") + "></" + el("c") + ">" + "<" + el("c") + " r=\"C1\" t=\"inlineStr\"><" + el("is") +
        "><" + el("t") + ">Strada Mare</" + el("t") + "></" + el("is") + "></" + el("c") + ">" + "<" +
        el("c") + " r=\"D1\" t=\"str\"><" + el("f") + ">\"a\"&amp;\"b\"</" + el("f") + "><" + el("v") +
        ">ab</" + el("v") + "></" + el("c") + ">" + "<" + el("c") + " r=\"E1\"><" + el("v") + ">12.5</" +
        el("v") + "></" + el("c") + ">" + "<" + el("c") + " r=\"F1\" t=\"b\"><" + el("v") + ">1</" + el("v") +
        "></" + el("c") + ">" + "<" + el("c") + " r=\"G1\" t=\"e\"><" + el("v") + ">#N/A</" + el("v") +
        "></" + el("c") + ">" + "<" + el("c") + " r=\"H1\" t=\"s\"><" + el("v") + ">3</" + el("v") + "></" +
        el("c") + ">" + "<" + el("c") + " r=\"I1\" s=\"2\"/>" + "</" + el("row") + ">" + "<" + el("row") +
        " r=\"2\"><" + el("c") + " t=\"s\"><" + el("v") + ">2</" + el("v") + "></" + el("c") + ">" + "<" +
        el("c") + " t=\"s\"><" + el("v") + ">4</" + el("v") + "></" + el("c") + "></" + el("row") + ">" +
        "<" + el("row") + "><" + el("c") + "><" + el("v") + ">7</" + el("v") + "></" + el("c") + "></" +
        el("row") + ">" + "<" + el("row") + " r=\"5\"><" + el("c") + " r=\"A5\" t=\"inlineStr\"><" +
        el("is") + "><" + el("r") + "><" + el("t") + ">sfar</" + el("t") + "></" + el("r") + "><" + el("r") +
        "><" + el("t") + ">sit</" + el("t") + "></" + el("r") + "></" + el("is") + "></" + el("c") + "></" +
        el("row") + ">" + "</" + el("sheetData") + ">";
    FixtureBook b;
    // String 1 has two bold and plain runs plus a phonetic rPh. Only the runs are joined, which
    // gives "Nume si prenume". The phonetic text must be left out.
    b.shared = {"<t xml:space=\"preserve\">#LOCALIT</t>",
                "<r><rPr><b/></rPr><t xml:space=\"preserve\">Nume </t></r><r><t>si prenume</t></r>"
                "<rPh sb=\"0\" eb=\"1\"><t>fonetic</t></rPh>",
                "<t>ignorat</t>", "<t>a_x000D_b</t>", "<t>#POZ</t>"};
    // The third field passes the prefix to the fixture writer, so the worksheet's root elements
    // carry the same prefix as the body.
    b.sheets.push_back({"Foaie1", body, p});
    QTemporaryDir dir;
    const QString path = dir.filePath("forme.xlsx");
    WriteFixture(path, b);

    int row = 0, col = 0;
    // ParseCellName gives 1-based row and column numbers. For example, H1 gives row 1, column 8.
    QVERIFY(ParseCellName(cell.toStdString(), &row, &col));
    Workbook book;
    // The same Workbook object is reopened in both modes. Edit comes last on purpose: the later
    // save is refused under Read access, as readAccessHoldsOneSheetAndChangesNothing shows.
    for (const Workbook::Access access : {Workbook::Access::Read, Workbook::Access::Edit}) {
        book.open(path, access);
        QCOMPARE(book.cell(row, col), expected);
        // The highest row is 5 because of the explicit r="5", even though only four row elements
        // exist.
        QCOMPARE(book.lastRow(), 5);
        QCOMPARE(book.lastColumn(), 8); // I1 is empty, only styled
    }

    // Saved and read again, every value is the same.
    book.save(dir.filePath("copie.xlsx"));
    // Reopening the copy checks that the writer emits every value form in a way the reader takes
    // back unchanged, including the reconstructed cell positions.
    Workbook again;
    again.open(dir.filePath("copie.xlsx"));
    QCOMPARE(again.cell(row, col), expected);
}

void TestWorkbook::rowMovesCarryTheSheetAlong_data()
{
    // The numbers are passed in order to insertRowCopies or deleteRows. For example, "insert 4 2 7
    // 2" copies rows 4 and 5 twice at row 7.
    QTest::addColumn<QString>("operation"); // "insert first count at times" or "delete first count"
    QTest::addColumn<QStringList>("merges");
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("totalCell");
    QTest::addColumn<QString>("totalFormula");
    QTest::addColumn<QString>("conditional");
    QTest::addColumn<QString>("pageBreak");
    QTest::addColumn<QStringList>("styledText"); // cell=text with style 2, copied from row 4

    // Row 4 copied three times at row 4 gives data rows 4 to 7. The total moves from 5 to 8 and
    // the note from 6 to 9. Because the insertion falls inside C3:C4, the sum grows to C3:C7. The
    // conditional range and the page break shift by 3.
    QTest::newRow("three copies of the data row over it")
        << "insert 4 1 4 3" << QStringList{"A1:C1", "A9:C9", "D4:E4", "D5:E5", "D6:E6", "D7:E7"}
        << "'Lista'!$3:$3"
        << "'Lista'!$A$1:$E$9"
        << "C8"
        << "SUM(C3:C7)"
        << "C7:C8"
        << "8" << QStringList{"B4=Ana", "B5=Ana", "B6=Ana", "B7=Ana", "D6=x"};
    // Inserting at row 2 pushes everything from row 2 down by one. The header becomes row 4, so
    // the print titles follow to $4:$4, and the copy carries its D2:E2 merge and the text Ana.
    QTest::newRow("a copy above the header row")
        << "insert 4 1 2 1" << QStringList{"A1:C1", "A7:C7", "D2:E2", "D5:E5"} << "'Lista'!$4:$4"
        << "'Lista'!$A$1:$E$7"
        << "C6"
        << "SUM(C4:C5)"
        << "C5:C6"
        << "6" << QStringList{"B2=Ana", "B5=Ana"};
    // Rows 4 and 5 are copied twice below the list, to rows 7 and 8 and to rows 9 and 10. The
    // copied total's SUM(C3:C4) moves with its copy: by 5 rows at row 10, giving SUM(C8:C9). The
    // print area and the original rows stay where they are.
    QTest::newRow("copies of two rows below the list")
        << "insert 4 2 7 2" << QStringList{"A1:C1", "A6:C6", "D4:E4", "D7:E7", "D9:E9"} << "'Lista'!$3:$3"
        << "'Lista'!$A$1:$E$6"
        << "C10"
        << "SUM(C8:C9)"
        << "C4:C5"
        << "5" << QStringList{"B4=Ana", "B7=Ana", "B9=Ana"};
    // Deleting row 4 removes its merge and shrinks SUM(C3:C4) to C3:C3. C5 moves up to C4, so the
    // conditional range C4:C5 becomes the single cell C4.
    QTest::newRow("the data row deleted") << "delete 4 1" << QStringList{"A1:C1", "A5:C5"} << "'Lista'!$3:$3"
                                          << "'Lista'!$A$1:$E$5"
                                          << "C4"
                                          << "SUM(C3:C3)"
                                          << "C4"
                                          << "4" << QStringList{};
    // The print titles named only the deleted row 3, so they become #REF!. The sum keeps C3
    // because C4 has moved up into it.
    QTest::newRow("the header row deleted")
        << "delete 3 1" << QStringList{"A1:C1", "A5:C5", "D3:E3"} << "'Lista'!#REF!"
        << "'Lista'!$A$1:$E$5"
        << "C4"
        << "SUM(C3:C3)"
        << "C3:C4"
        << "4" << QStringList{"B3=Ana"};
}

void TestWorkbook::rowMovesCarryTheSheetAlong()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, merges);
    QFETCH(QString, titles);
    QFETCH(QString, area);
    QFETCH(QString, totalCell);
    QFETCH(QString, totalFormula);
    QFETCH(QString, conditional);
    QFETCH(QString, pageBreak);
    QFETCH(QStringList, styledText);
    QTemporaryDir dir;
    const QString in = dir.filePath("lista.xlsx"), out = dir.filePath("mutat.xlsx");
    WriteFixture(in, listBook());
    Workbook book;
    book.open(in);
    // The operation string gives the call and its numbers, split on spaces. "delete" rows pass
    // only a first row and a count.
    const QStringList op = operation.split(' ');
    if (op[0] == "insert")
        book.insertRowCopies(op[1].toInt(), op[2].toInt(), op[3].toInt(), op[4].toInt());
    else
        book.deleteRows(op[1].toInt(), op[2].toInt());
    book.save(out);

    // Every part of the saved file is checked independently: merges, defined names, formulas,
    // conditional ranges, page breaks and copied styles.
    QCOMPARE(savedMerges(out), merges);
    QCOMPARE(definedName(out, "_xlnm.Print_Titles"), titles);
    QCOMPARE(definedName(out, "_xlnm.Print_Area"), area);
    const auto cells = savedCells(out);
    QCOMPARE(QString::fromStdString(cells.at(totalCell.toStdString()).formula), totalFormula);
    // The sheet is parsed separately from savedCells, because the conditional formatting, page
    // break and page setup live outside sheetData.
    pugi::xml_document sheet;
    ParsePart(sheet, out, "xl/worksheets/sheet1.xml");
    const pugi::xml_node ws = sheet.child("worksheet");
    QCOMPARE(QString::fromUtf8(ws.child("conditionalFormatting").attribute("sqref").value()), conditional);
    QCOMPARE(QString::fromUtf8(ws.child("rowBreaks").child("brk").attribute("id").value()), pageBreak);
    for (const QString &expected : styledText) {
        const QStringList parts = expected.split('=');
        // cells.at throws if the expected cell was not written, so a missing copy fails the test
        // instead of comparing empty strings.
        const SavedCell &c = cells.at(parts[0].toStdString());
        QCOMPARE(QString::fromStdString(c.style), QStringLiteral("2"));
        int row = 0, col = 0;
        ParseCellName(parts[0].toStdString(), &row, &col);
        Workbook again;
        // Texts are checked through a fresh Workbook, because the saved cells may hold
        // shared-string indexes rather than the text.
        again.open(out);
        QCOMPARE(again.cellText(row, col), parts[1]);
    }
    // The cached results are stale now: the spreadsheet program recomputes on opening, and
    // the workbook keeps its page set-up.
    pugi::xml_document wb;
    ParsePart(wb, out, "xl/workbook.xml");
    QCOMPARE(QString::fromUtf8(wb.child("workbook").child("calcPr").attribute("fullCalcOnLoad").value()),
             "1");
    QCOMPARE(QString::fromUtf8(ws.child("pageSetup").attribute("orientation").value()), "landscape");
}

void TestWorkbook::fillAppendsCopiesAndMovesTheRestOnce()
{
    QTemporaryDir dir;
    const QString in = dir.filePath("lista.xlsx"), out = dir.filePath("plin.xlsx");
    WriteFixture(in, listBook());
    Workbook book;
    book.open(in);
    {
        // The fill starts at row 4, and the first add returns row 4 itself: copy i goes to row
        // 3+i. The template row is therefore the first of the 1000 rows, not an extra one.
        Workbook::RowFill fill = book.beginRowFill(4);
        for (int i = 1; i <= 1000; ++i) {
            Workbook::RowCopy &copy = fill.add();
            QCOMPARE(copy.row(), 3 + i);
            copy.setNumber(1, i);
            copy.setText(2, QStringLiteral("Persoana %1").arg(i));
        }
        // The workbook refuses other calls while a fill is open. The fill is scoped in a block and
        // finished before the workbook is used again.
        QVERIFY_THROWS_EXCEPTION(WorkbookError, book.lastRow()); // no other work while filling
        fill.finish();
    }
    // 1000 rows from row 4 end at row 1003. The rows below move once by 999: the total goes from 5
    // to 1004 and the note from 6 to 1005.
    QCOMPARE(book.cellText(1003, 2), QStringLiteral("Persoana 1000"));
    QCOMPARE(book.cell(1003, 3), QVariant(10.0));              // the copied row's other values stay
    QCOMPARE(book.cellText(1004, 2), QStringLiteral("Total")); // the row below the filled ones
    QCOMPARE(book.lastRow(), 1005);
    book.save(out);
    const auto cells = savedCells(out);
    // The total's range grows with the filled rows, from SUM(C3:C4) to SUM(C3:C1003).
    QCOMPARE(QString::fromStdString(cells.at("C1004").formula), QStringLiteral("SUM(C3:C1003)"));
    QCOMPARE(definedName(out, "_xlnm.Print_Area"), QStringLiteral("'Lista'!$A$1:$E$1005"));
    const QStringList merges = savedMerges(out);
    // 1002 merges are expected: the title merge, one D:E merge for each of the 1000 rows and the
    // note merge.
    QCOMPARE(merges.size(), 1002); // the title, one per copy, the note
    QVERIFY(merges.contains("D1003:E1003"));
    QVERIFY(merges.contains("A1005:C1005"));
}

// Excel writes a column of like formulas once, the other cells naming the first one.
void TestWorkbook::sharedFormulasMoveAsTheirOwn()
{
    QTemporaryDir dir;
    FixtureBook b;
    // B1 holds the shared formula for B1:B3. B2 and B3 refer to it only by si="0" and carry no
    // text of their own.
    b.sheets.push_back(
        {"Foaie1",
         "<sheetData>"
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" "
         "si=\"0\">A1*2</f><v>2</v></c></row>"
         "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
         "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c></row>"
         "</sheetData>"});
    WriteFixture(dir.filePath("a.xlsx"), b);
    Workbook book;
    book.open(dir.filePath("a.xlsx"));
    // Deleting row 1 removes the cell that held the shared text. The remaining cells must still
    // get their own formulas, shifted to their new rows: B2's A2*2 becomes A1*2 in B1.
    book.deleteRows(1);
    // Copying row 2 to row 3 shifts its formula by one row, giving A3*2.
    book.insertRowCopies(2, 1, 3, 1);
    book.save(dir.filePath("b.xlsx"));
    const auto cells = savedCells(dir.filePath("b.xlsx"));
    QCOMPARE(QString::fromStdString(cells.at("B1").formula), QStringLiteral("A1*2"));
    QCOMPARE(QString::fromStdString(cells.at("B2").formula), QStringLiteral("A2*2"));
    QCOMPARE(QString::fromStdString(cells.at("B3").formula), QStringLiteral("A3*2")); // the copy of row 2
    // No shared formula remains in the saved sheet. Every moved cell is written with its own
    // formula text.
    QVERIFY(PartOf(dir.filePath("b.xlsx"), "xl/worksheets/sheet1.xml").find("shared") == std::string::npos);
}

void TestWorkbook::textsSurviveWritingAndReading_data()
{
    QTest::addColumn<QString>("text");
    // Each text is set on cell B2, saved and read back. The rows cover markup, surrounding and
    // single blanks, line breaks and tabs, a control character, text that already looks like an
    // _x...._ escape, and letters outside ASCII.
    QTest::newRow("markup characters") << QStringLiteral("<a href=\"x\">&amp; 'b'</a>");
    QTest::newRow("blanks around") << QStringLiteral("  doi  ");
    QTest::newRow("a single blank") << QStringLiteral(" ");
    QTest::newRow("line breaks and tab") << QStringLiteral("rand 1\nrand 2\r\n\tcapat");
    // A control character has to be escaped in the saved XML, and the escape-like row after it
    // must survive without being decoded into another character.
    QTest::newRow("control character") << QStringLiteral("a\x01"
                                                         "b");
    QTest::newRow("escape-like text") << QStringLiteral("cod _x0041_ ramane");
    QTest::newRow("Romanian letters") << QStringLiteral("Ștefănescu Ion, Țăndărei, Bîrlad");
    QTest::newRow("outside the basic plane") << QString::fromUtf8("casă 🏠");
}

void TestWorkbook::textsSurviveWritingAndReading()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    WriteFixture(dir.filePath("a.xlsx"), listBook());
    Workbook book;
    book.open(dir.filePath("a.xlsx"));
    // Cell (2,2) lies in row 2, which listBook leaves empty, so the write creates a new row and
    // cell.
    book.setText(2, 2, text);
    book.save(dir.filePath("b.xlsx"));
    Workbook again;
    again.open(dir.filePath("b.xlsx"));
    QCOMPARE(again.cellText(2, 2), text);
}

void TestWorkbook::untouchedPartsAreKeptAsTheyWere()
{
    QTemporaryDir dir;
    FixtureBook b = listBook();
    // A second sheet refers to Lista!C4, so inserting rows in Lista must also change its formula.
    b.sheets.push_back(
        {"Alta", "<sheetData><row r=\"1\"><c r=\"A1\"><f>Lista!C4*2</f><v>20</v></c></row></sheetData>"});
    // The extra parts give the package content Workbook has no reason to touch, plus a calculation
    // chain that row moves make stale.
    b.extra = {{"xl/theme/theme1.xml",
                "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"/>"},
               {"xl/calcChain.xml",
                "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<c r=\"C5\" i=\"1\"/></calcChain>"},
               {"docProps/custom.xml", "<Properties>nimic de schimbat</Properties>"}};
    b.extraTypes =
        "<Override PartName=\"/xl/calcChain.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>";
    b.extraWorkbookRels =
        "<Relationship Id=\"rC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/calcChain\" Target=\"calcChain.xml\"/>";
    const QString in = dir.filePath("a.xlsx"), out = dir.filePath("b.xlsx");
    WriteFixture(in, b);
    Workbook book;
    book.open(in);
    // Row operations act on the active sheet. After reading sheet 2 the test switches back to
    // sheet 1 before inserting.
    book.setActiveSheet(2);
    QCOMPARE(book.cell(1, 1), QVariant(20.0));
    book.setActiveSheet(1);
    // Two copies of row 4 are inserted at row 4. The last row goes from 6 to 8, and Lista!C4
    // becomes Lista!C6.
    book.insertRowCopies(4, 1, 4, 2);
    book.save(out);

    // These parts must be byte for byte equal to the input. Edits are limited to the sheets,
    // workbook, content types and relationships.
    for (const char *part :
         {"xl/styles.xml", "xl/sharedStrings.xml", "xl/theme/theme1.xml", "docProps/custom.xml"})
        QCOMPARE(PartOf(out, part), PartOf(in, part));
    // The other sheet's formula follows the rows of the sheet it names.
    QCOMPARE(QString::fromStdString(savedCells(out, 2).at("A1").formula), QStringLiteral("Lista!C6*2"));
    // The calculation chain lists cells by place and went stale: it is gone with its references.
    QVERIFY(!HasPart(out, "xl/calcChain.xml"));
    // The content-type override and the workbook relationship that named the calculation chain
    // must both go with it, or the package would point to a missing part.
    QVERIFY(PartOf(out, "[Content_Types].xml").find("calcChain") == std::string::npos);
    QVERIFY(PartOf(out, "xl/_rels/workbook.xml.rels").find("calcChain") == std::string::npos);
    const std::string dimension = PartOf(out, "xl/worksheets/sheet1.xml");
    // The dimension element is rewritten to the new extent, A1:E8.
    QVERIFY(dimension.find("<dimension ref=\"A1:E8\"/>") != std::string::npos);
}

void TestWorkbook::largeSheetsAreReadWhole_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain") << QString();
    QTest::newRow("prefixed") << QStringLiteral("x:");
}

// A sheet far larger than the pieces its rows are read in: every row arrives, whatever stands
// between and inside them (markup characters in attribute values, comments and CDATA holding
// tags, rows out of order and given twice, cells given twice).
void TestWorkbook::largeSheetsAreReadWhole()
{
    QFETCH(QString, prefix);
    const std::string p = prefix.toStdString();
    // Every text is an inline string, so the reading does not depend on the shared-string table.
    auto cellXml = [&](const std::string &ref, const std::string &text) {
        return "<" + p + "c r=\"" + ref + "\" t=\"inlineStr\"><" + p + "is><" + p + "t>" + text + "</" + p +
               "t></" + p + "is></" + p + "c>";
    };
    const int rows = 6000;
    std::string body = "<" + p + "sheetData>";
    // Rows 6000 down to 5991 come first, so the reader must accept rows out of order.
    for (int r = rows; r > rows - 10; --r) // the last rows first
        body += "<" + p + "row r=\"" + std::to_string(r) + "\">" + cellXml("B" + std::to_string(r), "sus") +
                "</" + p + "row>";
    for (int r = 1; r <= rows - 10; ++r) {
        const std::string n = std::to_string(r);
        // The note attribute holds > and / inside its value, so a reader that looks for tag ends
        // by character alone would cut the row short.
        body += "<" + p + "row r=\"" + n + "\" note=\"a>b/\">" + "<" + p + "c r=\"A" + n + "\"><" + p + "v>" +
                n + "</" + p + "v></" + p + "c>" + cellXml("B" + n, "rand " + n) + "</" + p + "row>";
        // A comment holding a closing sheetData tag and a row tag is added after every 97th row.
        // Both must be skipped as comment text.
        if (r % 97 == 0)
            body += "<!-- </" + p + "sheetData> <" + p + "row> -->";
    }
    // Row 3 is given a second time. Its new C3 holds a CDATA section with closing tags that must
    // be read as text, and D3 appears twice, the later value "apoi" winning.
    body += "<" + p + "row r=\"3\">" + cellXml("C3", "<![CDATA[</" + p + "row></" + p + "sheetData>]]>") +
            cellXml("D3", "intai") + cellXml("D3", "apoi") + "</" + p + "row>";
    body += "</" + p + "sheetData><" + p + "mergeCells count=\"1\"><" + p + "mergeCell ref=\"A1:B1\"/></" +
            p + "mergeCells>";
    FixtureBook b;
    b.sheets.push_back({"Mare", body, p});
    QTemporaryDir dir;
    const QString path = dir.filePath("mare.xlsx");
    WriteFixture(path, b);
    // The sheet part must exceed 4 * 64 * 1024 bytes, 262144, so the test really covers a sheet
    // read in several pieces.
    QVERIFY(PartOf(path, "xl/worksheets/sheet1.xml").size() > 4 * 64 * 1024);

    // Both access modes must read the same content, since Read and Edit may load a sheet in
    // different ways.
    for (const Workbook::Access access : {Workbook::Access::Read, Workbook::Access::Edit}) {
        Workbook book;
        book.open(path, access);
        QCOMPARE(book.lastRow(), rows);
        for (int r = 1; r <= rows - 10; ++r) {
            QCOMPARE(book.cell(r, 1), QVariant(double(r)));
            QCOMPARE(book.cellText(r, 2), QStringLiteral("rand %1").arg(r));
        }
        for (int r = rows - 9; r <= rows; ++r)
            QCOMPARE(book.cellText(r, 2), QStringLiteral("sus"));
        QCOMPARE(book.cellText(3, 3), QStringLiteral("</%1row></%1sheetData>").arg(prefix));
        QCOMPARE(book.cellText(3, 4), QStringLiteral("apoi"));
        // The repeated row 3 adds C3 and D3 to the first row 3. Its earlier B3 is not dropped.
        QCOMPARE(book.cellText(3, 2), QStringLiteral("rand 3")); // the row given again adds to it
    }

    // Written back, the rows and what follows them are the sheet's.
    Workbook book;
    book.open(path);
    // One edit is made so the sheet is rewritten, not copied through unchanged.
    book.setText(1, 3, QStringLiteral("nou"));
    book.save(dir.filePath("copie.xlsx"));
    Workbook again;
    again.open(dir.filePath("copie.xlsx"), Workbook::Access::Read);
    QCOMPARE(again.lastRow(), rows);
    QCOMPARE(again.cellText(rows - 20, 2), QStringLiteral("rand %1").arg(rows - 20));
    QCOMPARE(again.cellText(1, 3), QStringLiteral("nou"));
    // The merge element after sheetData is written back with the sheet's own prefix, so the
    // content after the rows survives the rewrite.
    QVERIFY(PartOf(dir.filePath("copie.xlsx"), "xl/worksheets/sheet1.xml")
                .find("<" + p + "mergeCell ref=\"A1:B1\"/>") != std::string::npos);
}

// An import reads sheet after sheet: a sheet let go is read again when asked for, and nothing
// can be changed or written.
void TestWorkbook::readAccessHoldsOneSheetAndChangesNothing()
{
    QTemporaryDir dir;
    FixtureBook b = listBook();
    b.sheets.push_back({"Alta", "<sheetData><row r=\"2\"><c r=\"B2\"><v>42</v></c></row></sheetData>"});
    WriteFixture(dir.filePath("a.xlsx"), b);
    Workbook book;
    book.open(dir.filePath("a.xlsx"), Workbook::Access::Read);
    // Two rounds switch between the sheets. Each switch may drop the other sheet, so the second
    // round shows that a sheet let go is read again with the same values.
    for (int round = 0; round < 2; ++round) {
        book.setActiveSheet(1);
        QCOMPARE(book.cellText(4, 2), QStringLiteral("Ana"));
        QCOMPARE(book.lastRow(), 6);
        book.setActiveSheet(2);
        QCOMPARE(book.cell(2, 2), QVariant(42.0));
        QCOMPARE(book.lastRow(), 2);
    }
    // Under Read access every change, row operation, fill and save throws WorkbookError.
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.setText(1, 1, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.setNumber(1, 1, 1));
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.insertRowCopies(1, 1, 2));
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.deleteRows(1));
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.beginRowFill(1));
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.save(dir.filePath("b.xlsx")));
    // The refused save must not leave even a partial file behind.
    QVERIFY(!QFile::exists(dir.filePath("b.xlsx")));
    // The workbook stays usable for reading after the refused calls.
    QCOMPARE(book.cell(2, 2), QVariant(42.0));
}

void TestWorkbook::damagedFilesRaiseAClearError_data()
{
    QTest::addColumn<QByteArray>("content");
    // When sheetXml is not empty, the content column is ignored and the good package gets its
    // first worksheet replaced instead.
    QTest::addColumn<QString>("sheetXml"); // a worksheet part replacing the good one, or empty
    QTest::addColumn<QString>("message");
    QTest::addColumn<Workbook::Access>("access");

    QTemporaryDir dir;
    WriteFixture(dir.filePath("bun.xlsx"), listBook());
    QFile good(dir.filePath("bun.xlsx"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    // One byte is changed with XOR, so the file stays the same size while its data no longer
    // matches.
    QByteArray flipped = bytes;
    flipped[60] = char(flipped[60] ^ 0x5A); // inside the first entry's data
    for (const Workbook::Access access : {Workbook::Access::Edit, Workbook::Access::Read}) {
        const QString tag =
            access == Workbook::Access::Edit ? QStringLiteral("edit: ") : QStringLiteral("read: ");
        // Each damage case runs under both access modes. The expected text must appear in the
        // error message, case-insensitively.
        QTest::newRow(qPrintable(tag + "empty file"))
            << QByteArray() << QString() << "nu este un registru de calcul .xlsx" << access;
        QTest::newRow(qPrintable(tag + "plain text"))
            << QByteArray("Nume;Prenume\nPop;Ion\n") << QString() << ".xlsx" << access;
        QTest::newRow(qPrintable(tag + "old Excel 97 file"))
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + QByteArray(600, '\0')) << QString() << ".xlsx"
            << access;
        // An empty expected text matches any message, so for a cut or corrupted file only the file
        // name is required.
        QTest::newRow(qPrintable(tag + "cut short"))
            << bytes.left(bytes.size() / 2) << QString() << "" << access;
        QTest::newRow(qPrintable(tag + "corrupted data")) << flipped << QString() << "" << access;
        // A worksheet cut off mid-row and a chartsheet in the worksheet's place must both be
        // reported as a bad sheet, not as a bad package.
        QTest::newRow(qPrintable(tag + "sheet is not XML")) << QByteArray() << "<worksheet><sheetData><row>"
                                                            << "foaia" << access;
        QTest::newRow(qPrintable(tag + "sheet is another kind of part")) << QByteArray() << "<chartsheet/>"
                                                                         << "foaia" << access;
    }
}

void TestWorkbook::damagedFilesRaiseAClearError()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, sheetXml);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("stricat.xlsx");
    if (sheetXml.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    } else {
        FixtureBook b = listBook();
        WriteFixture(path, b);
        // The package is rewritten entry by entry, so only the worksheet part differs from the
        // good fixture.
        std::vector<PackageEntry> parts = ReadPackage(path);
        for (PackageEntry &e : parts)
            if (e.name == "xl/worksheets/sheet1.xml")
                e.data = sheetXml.toStdString();
        WritePackage(path, parts);
    }
    QFETCH(Workbook::Access, access);
    Workbook book;
    try {
        book.open(path, access);
        // open alone may not read the sheet, so lastRow forces the read. Any failure surfaces
        // before QFAIL.
        book.lastRow(); // the sheet is read when first used
        QFAIL("no error raised");
    } catch (const WorkbookError &e) {
        QVERIFY2(e.message().contains(message, Qt::CaseInsensitive), qPrintable(e.message()));
        // Every error must name the file. Here it is stricat.xlsx, which the test chose.
        QVERIFY2(e.message().contains("stricat.xlsx"), qPrintable(e.message()));
    }
}

void TestWorkbook::operationsNeedAnOpenWorkbook()
{
    Workbook book;
    QVERIFY(!book.isOpen());
    // A workbook that is not open has no sheets, and reading, writing and saving throw.
    QCOMPARE(book.sheetCount(), 0);
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.cell(1, 1));
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.setText(1, 1, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.save(QStringLiteral("/tmp/nimic.xlsx")));
    QTemporaryDir dir;
    WriteFixture(dir.filePath("a.xlsx"), listBook());
    book.open(dir.filePath("a.xlsx"));
    // listBook has only one sheet, so sheet 2 is out of range.
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.setActiveSheet(2));
    // Rows are numbered from 1, so row 0 is rejected.
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.setNumber(0, 1, 1));
    // The folder lipsa was never created, so the save fails and must raise WorkbookError rather
    // than fail quietly.
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.save(dir.filePath("lipsa/b.xlsx")));
    book.close();
    // After close, the workbook is back in its unopened state and refuses reads again.
    QVERIFY_THROWS_EXCEPTION(WorkbookError, book.lastRow());
}

// Runs the tests without a GUI application object. The moc output included below provides the slot
// meta-data QtTest needs.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
