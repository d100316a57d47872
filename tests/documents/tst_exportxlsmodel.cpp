/*
 * Tests TExportXLSModel, which fills a spreadsheet template through its Workbook. OpenModel loads
 * the template, and SetCellsText and SetCellsNumber replace cells whose whole text is a marker.
 * FillRows copies the last marked row once per record, taken from a query or a list of records.
 * SaveAndOpen writes the result under the first free RapN.xlsx name in the program folder, passes
 * it to the document opener and closes the model. Templates are built in memory as FixtureBook
 * parts and written with WriteFixture, while Data keeps the records in an in-memory SQLite table
 * on a named Qt SQL connection.
 */
#include "documents/exportxlsmodel.h"
#include "documents/workbookfixture.h"
#include "files/documents.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A template: title markers in rows 1 and 2, the repeated row 5 with styled markers, a text
// under it in row 6.
FixtureBook reportTemplate(const std::string &workbookPr = {})
{
    // Cells refer to these shared strings by index in <v>: index 3 is "%NRCRT" in A5, and index 10
    // is "dupa lista" in A6.
    FixtureBook b;
    b.shared = {"<t xml:space=\"preserve\">  #localit </t>",
                "<t>#LOCALITATEA</t>",
                "<t>#TIP</t>",
                "<t>%NRCRT</t>",
                "<t>#Nume</t>",
                "<t>#SUMA</t>",
                "<t>#DATAN</t>",
                "<t>#COD</t>",
                "<t>#NECUNOSCUT</t>",
                "<t>#DBF</t>",
                "<t>dupa lista</t>"};
    // Row 5 carries styles 2 and 3 on its marker cells. G5 holds "#DBF", which the fill empties in
    // each copy, while F5's "#NECUNOSCUT" matches no query field.
    b.sheets.push_back(
        {"Raport",
         "<sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
         "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c></row>"
         "<row r=\"5\"><c r=\"A5\" s=\"2\" t=\"s\"><v>3</v></c><c r=\"B5\" s=\"2\" t=\"s\"><v>4</v></c>"
         "<c r=\"C5\" s=\"2\" t=\"s\"><v>5</v></c><c r=\"D5\" s=\"3\" t=\"s\"><v>6</v></c>"
         "<c r=\"E5\" s=\"2\" t=\"s\"><v>7</v></c><c r=\"F5\" s=\"2\" t=\"s\"><v>8</v></c>"
         "<c r=\"G5\" t=\"s\"><v>9</v></c></row>"
         "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>10</v></c></row>"
         "</sheetData>"});
    b.workbookPr = workbookPr;
    return b;
}

// Owns one in-memory SQLite connection for the lifetime of the object, and removes it again when
// destroyed.
class Data
{
public:
    // The counter gives each Data a connection name of its own, so two instances never share or
    // replace a connection.
    Data() : m_name(QStringLiteral("raport%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        // The defaults let inserts that give only NUME and SUMA satisfy NOT NULL, while DATAN is
        // left free to be NULL.
        exec("CREATE TABLE T (NUME TEXT NOT NULL DEFAULT '', SUMA INTEGER NOT NULL DEFAULT 0, DATAN DATE, "
             "COD TEXT NOT NULL DEFAULT '')");
    }
    ~Data()
    {
        // The QSqlDatabase handle here is a temporary, so no copy of it is alive when
        // removeDatabase runs on the next line.
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        QVERIFY(q.prepare(sql));
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    void add(const QString &nume, qint64 suma, const QVariant &datan, const QString &cod)
    {
        exec(QStringLiteral("INSERT INTO T (NUME, SUMA, DATAN, COD) VALUES (?, ?, ?, ?)"),
             {nume, suma, datan, cod});
    }
    // Rows come back in insertion order; passing forwardOnly as false lets a test seek and then
    // check the query's position afterwards.
    QSqlQuery query(bool forwardOnly = true)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.setForwardOnly(forwardOnly);
        q.exec(QStringLiteral("SELECT NUME, SUMA, DATAN, COD FROM T ORDER BY rowid"));
        return q;
    }

private:
    QString m_name;
    static inline int s_count = 0;
};

// Every text of the sheet that still reads as one of the markers the fill handles.
QStringList leftMarkers(Workbook &book)
{
    QStringList left;
    book.forEachText([&](int row, int col, std::string_view text) {
        // NormalMarker brings a text to the form the fill compares, so the template's "#Nume"
        // counts as "#NUME"; each leftover is reported as "row,col marker".
        const QString t =
            TExportXLSModel::NormalMarker(QString::fromUtf8(text.data(), qsizetype(text.size())));
        if (t == "#DBF" || t == "%NRCRT" || t == "#NUME" || t == "#SUMA" || t == "#DATAN" || t == "#COD")
            left << QStringLiteral("%1,%2 %3").arg(row).arg(col).arg(t);
    });
    return left;
}

} // namespace

class TestExportXlsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fillsTheRepeatedRowOncePerRecord();
    void emptyQueryRemovesTheMarkedRow_data();
    void emptyQueryRemovesTheMarkedRow();
    void fillStartsAtTheCurrentRecord();
    void lastMarkedRowIsTheRepeatedOne();
    void datesFollowTheWorkbookDateSystem();
    void longFillsLetTheWindowBreathe();
    void markersMatchWholeCellsWithoutCase_data();
    void markersMatchWholeCellsWithoutCase();
    void resultsTakeTheFirstFreeName_data();
    void resultsTakeTheFirstFreeName();
    void noFreeNameIsReported();
    void missingTemplateFillsNothing();
    void damagedTemplateRaises();
};

void TestExportXlsModel::fillsTheRepeatedRowOncePerRecord()
{
    QTemporaryDir dir;
    WriteFixture(dir.filePath("model.xlsx"), reportTemplate());
    Data data;
    // COD "0" is text, which the fill keeps, whereas a numeric 0 and an empty text are left empty,
    // as the expected rows below show.
    data.add("Pop Ion", 12, "1950-03-01", "0");
    data.add("Ana", 0, QVariant(), "A1");
    data.add("Zeta", 5, "2001-12-31", "");
    TExportXLSModel model(dir.path());
    QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
    QSqlQuery q = data.query();
    // FillRows starts from the record the query stands on, so the query is first moved onto row
    // one.
    QVERIFY(q.next());
    model.FillRows(q);
    Workbook &book = model.XCell();

    // Rows 5 to 7 hold the records, the former row 6 is row 8, no handled marker is left.
    QCOMPARE(book.cellText(8, 1), QStringLiteral("dupa lista"));
    QCOMPARE(book.lastRow(), 8);
    QCOMPARE(leftMarkers(book), QStringList());
    // In columns A to F, %NRCRT becomes the running number 1 to 3 and dates become day serials,
    // 18323 being 1 March 1950 in the 1900 system. F keeps "#NECUNOSCUT", because no query field
    // has that name.
    const QVariantList expected[] = {
        {1.0, "Pop Ion", 12.0, 18323.0, "0", "#NECUNOSCUT"},       // 1 March 1950; a text "0" stays
        {2.0, "Ana", QVariant(), QVariant(), "A1", "#NECUNOSCUT"}, // a number 0 and no date: empty
        {3.0, "Zeta", 5.0, 37256.0, QVariant(), "#NECUNOSCUT"}};   // an empty text: empty
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            QCOMPARE(book.cell(5 + r, 1 + c), expected[r][c]);
    QCOMPARE(book.cell(5, 7), QVariant()); // the "#DBF" cell of each copy

    // With false no opener is called; Rap0.xlsx is the first free name in the folder.
    const ReportFile saved = model.SaveAndOpen(false);
    QCOMPARE(saved.path, dir.filePath("Rap0.xlsx"));
    QVERIFY(!model.modelOpen());
    // Written in a working folder of the run and moved in whole: nothing else is left.
    QCOMPARE(QDir(dir.path()).entryList({"Rap0.xlsx*"}, QDir::Files | QDir::Hidden),
             QStringList{"Rap0.xlsx"});
    // The working folder Temp may hold no subfolder of this run once the result has been moved
    // out.
    QCOMPARE(QDir(dir.filePath("Temp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    // Copies keep the row's styles, the emptied cells included.
    pugi::xml_document sheet;
    // Reads the saved package's sheet XML directly, so the raw style index s of one cell in each
    // copy can be checked.
    ParsePart(sheet, saved.path, "xl/worksheets/sheet1.xml");
    QString styles;
    for (pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c"))
            if (std::string(c.attribute("r").value()) == "C6" ||
                std::string(c.attribute("r").value()) == "D7")
                styles += QStringLiteral("%1=%2 ").arg(c.attribute("r").value(), c.attribute("s").value());
    QCOMPARE(styles, QStringLiteral("C6=2 D7=3 "));
}

void TestExportXlsModel::emptyQueryRemovesTheMarkedRow_data()
{
    QTest::addColumn<bool>("readFirst");
    QTest::newRow("from the query") << false;
    QTest::newRow("from rows read and ordered") << true;
}

void TestExportXlsModel::emptyQueryRemovesTheMarkedRow()
{
    QFETCH(bool, readFirst);
    QTemporaryDir dir;
    WriteFixture(dir.filePath("model.xlsx"), reportTemplate());
    Data data;
    TExportXLSModel model(dir.path());
    QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
    QSqlQuery q = data.query();
    // Both forms of FillRows must treat no records alike: marked row 5 is deleted and row 6 moves
    // up.
    if (readFirst)
        model.FillRows(QList<QSqlRecord>());
    else
        model.FillRows(q);
    QCOMPARE(model.XCell().cellText(5, 1), QStringLiteral("dupa lista"));
    QCOMPARE(model.XCell().lastRow(), 5);
    QCOMPARE(leftMarkers(model.XCell()), QStringList());
}

void TestExportXlsModel::fillStartsAtTheCurrentRecord()
{
    QTemporaryDir dir;
    WriteFixture(dir.filePath("model.xlsx"), reportTemplate());
    Data data;
    for (const char *name : {"unu", "doi", "trei", "patru"})
        data.add(name, 1, QVariant(), "");
    TExportXLSModel model(dir.path());
    QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
    QSqlQuery q = data.query(false);
    // seek(1) puts the query on "doi", so three records fill rows 5 to 7 and "unu" is left out.
    QVERIFY(q.seek(1));
    model.FillRows(q);
    QCOMPARE(model.XCell().cellText(5, 2), QStringLiteral("doi"));
    QCOMPARE(model.XCell().cellText(7, 2), QStringLiteral("patru"));
    QCOMPARE(model.XCell().cellText(8, 1), QStringLiteral("dupa lista"));
    QCOMPARE(q.at(), 1); // a query that can go back is where it stood
}

void TestExportXlsModel::lastMarkedRowIsTheRepeatedOne()
{
    QTemporaryDir dir;
    FixtureBook b = reportTemplate();
    b.shared.push_back("<t>#DBF</t>");
    // Inserts a row 3 with "#Nume" and "#DBF" markers before row 5; 11 is the length of "<row
    // r=\"5\">", which the replacement writes back after the new row.
    b.sheets[0].body.replace(
        b.sheets[0].body.find("<row r=\"5\">"), 11,
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>4</v></c><c r=\"B3\" t=\"s\"><v>11</v></c></row>"
        "<row r=\"5\">");
    WriteFixture(dir.filePath("model.xlsx"), b);
    Data data;
    data.add("Ion", 3, QVariant(), "");
    TExportXLSModel model(dir.path());
    QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
    QSqlQuery q = data.query();
    model.FillRows(q);
    QCOMPARE(model.XCell().cellText(5, 2), QStringLiteral("Ion"));
    // Only the last marked row is repeated, so row 3 keeps its "#Nume" text.
    QCOMPARE(model.XCell().cellText(3, 1), QStringLiteral("#Nume")); // not the repeated row
    QCOMPARE(model.XCell().cell(3, 2), QVariant());                  // its marker emptied all the same
}

void TestExportXlsModel::datesFollowTheWorkbookDateSystem()
{
    QTemporaryDir dir;
    // With date1904 set, day serials count from 1904, 1462 fewer than the 1900 system gives for
    // the same date.
    WriteFixture(dir.filePath("model.xlsx"), reportTemplate("date1904=\"1\""));
    Data data;
    data.add("Ion", 1, "1950-03-01", "1899-12-31"); // a text field that is a date before 1904 stays text
    TExportXLSModel model(dir.path());
    QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
    QSqlQuery q = data.query();
    model.FillRows(q);
    QCOMPARE(model.XCell().cell(5, 4), QVariant(18323.0 - 1462));
    QCOMPARE(model.XCell().cell(5, 5), QVariant(QStringLiteral("1899-12-31")));
}

void TestExportXlsModel::longFillsLetTheWindowBreathe()
{
    QTemporaryDir dir;
    WriteFixture(dir.filePath("model.xlsx"), reportTemplate());
    Data data;
    // A recursive CTE inserts 1000 rows, named P1 to P1000, each with SUMA equal to its number.
    data.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
              "INSERT INTO T (NUME, SUMA) SELECT 'P' || i, i FROM n");
    TExportXLSModel model(dir.path());
    int calls = 0;
    model.setProgressHook([&] { ++calls; });
    QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
    QSqlQuery q = data.query();
    model.FillRows(q);
    // Record 1000 lands in row 5 + 999 = 1004, whose column C holds SUMA.
    QCOMPARE(model.XCell().cell(1004, 3), QVariant(1000.0));
    QVERIFY2(calls >= 3, qPrintable(QString::number(calls)));
    // InsertRowCopy(5) duplicates row 5 below itself, so P1 appears in rows 5 and 6 and "dupa
    // lista" moves from row 1005 to row 1006.
    model.InsertRowCopy(5);
    QCOMPARE(model.XCell().cellText(6, 2), QStringLiteral("P1"));
    QCOMPARE(model.XCell().cellText(5, 2), QStringLiteral("P1"));
    QCOMPARE(model.XCell().cellText(1006, 1), QStringLiteral("dupa lista"));
}

void TestExportXlsModel::markersMatchWholeCellsWithoutCase_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("column"); // of row 1: A "  #localit ", B "#LOCALITATEA"
    QTest::addColumn<bool>("filled");
    // A marker matches only a whole cell, after trimming and ignoring case: "#LOCALIT" matches "
    // #localit " but not "#LOCALITATEA", and "#LOCAL" matches neither.
    QTest::newRow("lower case with blanks around") << "#LOCALIT" << 1 << true;
    QTest::newRow("a longer marker is another") << "#LOCALIT" << 2 << false;
    QTest::newRow("the longer one itself") << "#localitatea" << 2 << true;
    QTest::newRow("marker given with blanks") << " #Localit  " << 1 << true;
    QTest::newRow("a shorter marker is another") << "#LOCAL" << 1 << false;
}

void TestExportXlsModel::markersMatchWholeCellsWithoutCase()
{
    QFETCH(QString, marker);
    QFETCH(int, column);
    QFETCH(bool, filled);
    QTemporaryDir dir;
    WriteFixture(dir.filePath("model.xlsx"), reportTemplate());
    TExportXLSModel model(dir.path());
    QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
    const QString before = model.XCell().cellText(1, column);
    model.SetCellsText(marker, QStringLiteral("Valea Mare"));
    QCOMPARE(model.XCell().cellText(1, column), filled ? QStringLiteral("Valea Mare") : before);
    // "#tip" finds "#TIP" in A2, and the cell then holds a number rather than text.
    model.SetCellsNumber(QStringLiteral("#tip"), 4);
    QCOMPARE(model.XCell().cell(2, 1), QVariant(4.0));
}

void TestExportXlsModel::resultsTakeTheFirstFreeName_data()
{
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<QStringList>("names");
    // Each row gives what lies in the program folder beforehand and the names taken by two saves
    // in a row: a folder or a lock file makes Rap0 unavailable, while a closed Rap0.xlsx is simply
    // replaced.
    QTest::newRow("a folder that cannot be deleted") << "Rap0.xlsx/" << QStringList{"Rap1.xlsx", "Rap2.xlsx"};
    QTest::newRow("open in LibreOffice") << ".~lock.Rap0.xlsx#" << QStringList{"Rap1.xlsx", "Rap2.xlsx"};
    QTest::newRow("an old result, closed") << "Rap0.xlsx" << QStringList{"Rap0.xlsx", "Rap1.xlsx"};
}

void TestExportXlsModel::resultsTakeTheFirstFreeName()
{
    QFETCH(QString, inTheWay);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    WriteFixture(dir.filePath("model.xlsx"), reportTemplate());
    const QString program = dir.filePath("program");
    QVERIFY(QDir().mkpath(program));
    if (inTheWay.endsWith('/')) {
        QVERIFY(QDir(program).mkpath(inTheWay));
    } else {
        QFile f(QDir(program).filePath(inTheWay));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ocupat");
    }
    // The spreadsheet program keeps what it opened: LibreOffice's lock file beside it.
    QStringList opened;
    // The opener records each name it is handed and leaves a lock file beside it, so the second
    // save must avoid the name the first save opened.
    SetDocumentOpener([&](const QString &path) {
        const QFileInfo info(path);
        opened << info.fileName();
        QFile lock(info.dir().filePath(".~lock." + info.fileName() + "#"));
        return lock.open(QIODevice::WriteOnly);
    });
    TExportXLSModel model(program);
    QStringList saved;
    // When Rap0 is free, the first save takes it and its lock sends the second save to Rap1; when
    // Rap0 is blocked, the two saves take Rap1 and Rap2.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
        model.SetCellsText("#TIP", QString::number(i));
        const ReportFile r = model.SaveAndOpen(true);
        QVERIFY(r.opened);
        saved << QFileInfo(r.path).fileName();
        Workbook check;
        // Reopening each result confirms that A2 holds the value written during its own run.
        check.open(r.path);
        QCOMPARE(check.cellText(2, 1), QString::number(i));
    }
    // Clears the global opener so that later tests meet the default.
    SetDocumentOpener({});
    QCOMPARE(saved, names);
    QCOMPARE(opened, names);
}

void TestExportXlsModel::noFreeNameIsReported()
{
    QTemporaryDir dir;
    WriteFixture(dir.filePath("model.xlsx"), reportTemplate());
    // Folders named Rap0.xlsx to Rap100.xlsx occupy all 101 candidate names.
    for (int m = 0; m <= 100; ++m)
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Rap%1.xlsx").arg(m)));
    QStringList opened;
    SetDocumentOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    TExportXLSModel model(dir.path());
    QVERIFY(model.OpenModel(dir.filePath("model.xlsx")));
    try {
        model.SaveAndOpen(true);
        QFAIL("no error raised");
    } catch (const WorkbookError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Nu exista niciun nume liber pentru raport (Rap0..Rap100.xlsx) in %1.")
                     .arg(QDir::toNativeSeparators(dir.path())));
    }
    SetDocumentOpener({});
    // SaveAndOpen threw, yet nothing was opened and the model is closed all the same.
    QVERIFY(opened.isEmpty());
    QVERIFY(!model.modelOpen());
    // On a closed model, SaveAndOpen returns an empty path.
    QCOMPARE(model.SaveAndOpen(true).path, QString()); // closed: nothing more happens
}

void TestExportXlsModel::missingTemplateFillsNothing()
{
    QTemporaryDir dir;
    Data data;
    data.add("Ion", 1, QVariant(), "");
    TExportXLSModel model(dir.path());
    // A missing template makes OpenModel return false, and every later call must then do nothing
    // and write no file.
    QVERIFY(!model.OpenModel(dir.filePath("lipsa.xlsx")));
    model.SelectSheet(1);
    model.SetCellsText("#TIP", "1");
    QSqlQuery q = data.query();
    model.FillRows(q);
    model.InsertRowCopy(1);
    QCOMPARE(model.SaveAndOpen(true).path, QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestExportXlsModel::damagedTemplateRaises()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("model.xlsx"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes begin with the zip local-header signature but hold no valid archive, so opening
    // must throw WorkbookError rather than return false.
    f.write("PK\x03\x04 nu este o arhiva");
    f.close();
    TExportXLSModel model(dir.path());
    QVERIFY_THROWS_EXCEPTION(WorkbookError, model.OpenModel(dir.filePath("model.xlsx")));
    QVERIFY(!model.modelOpen());
}

QTEST_GUILESS_MAIN(TestExportXlsModel)
#include "tst_exportxlsmodel.moc"
