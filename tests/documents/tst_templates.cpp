/*
 * Checks the workbook templates the engine writes itself. Each list template must carry exactly
 * its expected markers and A4 one-page-wide print settings with repeated titles. Filling its
 * repeated row with two records must leave no marker behind and keep the rows below. The totals
 * model is checked sheet by sheet for its placeholders, and the empty import model for its sheet
 * names, header lines and column counts. A last test covers the start-up extraction of six
 * templates into a folder, including which files a rewrite keeps and which it restores.
 */
#include "documents/exportxlsmodel.h"
#include "documents/templates.h"
#include "documents/workbookfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Template)

namespace {

// Example: range("#ST", 3) gives #ST1, #ST2, #ST3. A last below 1 gives an empty list.
QStringList range(const QString &family, int last)
{
    QStringList l;
    for (int n = 1; n <= last; ++n)
        l << family + QString::number(n);
    return l;
}

// The families vary slowest. For example, {"#INTRA", "#EXTRA"} with {1, 2} gives #INTRA1, #INTRA2,
// #EXTRA1, #EXTRA2.
QStringList numbered(const QStringList &families, std::initializer_list<int> numbers)
{
    QStringList l;
    for (const QString &f : families)
        for (int n : numbers)
            l << f + QString::number(n);
    return l;
}

// Gives 2 × 11 = 22 land markers. Buildings gives 16 markers, since 14, 16 and 17 are left out.
const QStringList Land = numbered({"#INTRA", "#EXTRA"}, {1, 2, 3, 5, 8, 11, 12, 13, 14, 15, 16});
const QStringList Buildings = numbered({"#S"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 18, 19});

// Every text of a sheet that reads as a marker or placeholder, in normal form, sorted.
QStringList markersOf(Workbook &book)
{
    QStringList found;
    // Only texts starting with '#', '%' or '[' after NormalMarker are kept. Sorting makes the
    // result independent of cell order.
    book.forEachText([&](int, int, std::string_view text) {
        const QString t =
            TExportXLSModel::NormalMarker(QString::fromUtf8(text.data(), qsizetype(text.size())));
        if (t.startsWith('#') || t.startsWith('%') || t.startsWith('['))
            found << t;
    });
    found.sort();
    return found;
}

// Passes the expected lists through NormalMarker too, so they can be written in any form the
// templates use and still compare equal to markersOf.
QStringList normal(QStringList markers)
{
    for (QString &m : markers)
        m = TExportXLSModel::NormalMarker(m);
    markers.sort();
    return markers;
}

QString writeTemplate(const QTemporaryDir &dir, Template t)
{
    const QString path = dir.filePath(TemplateFileName(t));
    // An empty path tells the caller the template could not be written.
    if (!WriteTemplate(t, path))
        return {};
    return path;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Returns an empty array for an unreadable file, so a comparison fails instead of the test
    // crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsCarryExactlyTheirMarkers_data();
    void listsCarryExactlyTheirMarkers();
    void repeatedRowsFillCompletely_data();
    void repeatedRowsFillCompletely();
    void totalsCarryAPlaceholderPerChapterValue();
    void emptyModelHasTheSheetsTheImportReads();
    void startUpWritesTheSixTemplates();
};

void TestTemplates::listsCarryExactlyTheirMarkers_data()
{
    QTest::addColumn<Template>("which");
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<QString>("orientation");

    QTest::newRow("Opis") << Template::Opis << QStringList{"#LOCALIT", "#TIP",    "#VOLUM",    "#DBF",
                                                           "#POZ",     "#NUMEAF", "#ADRESAAF", "#ROL"}
                          << "portrait";
    QTest::newRow("EviPop") << Template::EviPop
                            << QStringList{"#Localitatea", "#Sex",     "#DataNasterii", "#DBF",   "%NRCRT",
                                           "#NUMEP",       "#CNP",     "#DATAN",        "#POZ",   "#Volum",
                                           "#Localit",     "#Strada1", "#Nr1",          "#Bloc1", "#Scara1",
                                           "#Etaj1",       "#Apart1"}
                            << "landscape";
    QTest::newRow("Alonja") << Template::Alonja
                            << QStringList{"#GOSPODARIA", "#DBF",   "#TARLA",   "#RAND",    "#BHI",
                                           "#BAI",        "#BHE",   "#BAE",     "#NRTARLA", "#NRCAD",
                                           "#CATEG",      "#BLOCF", "#MENTIUNI"}
                            << "landscape";
    QTest::newRow("RapC1") << Template::RapC1
                           << QStringList{"#LOCALITATEA", "#TIPUL",   "#VOLUMUL", "#POZITIA", "#NUMEAF",
                                          "#DBF",         "#RAND",    "#CNP",     "#CODSEX",  "#DENUM",
                                          "#COD",         "#DATANAF", "#DECEDAT"}
                           << "landscape";
    QTest::newRow("RapC2b") << Template::RapC2b
                            << QStringList{"#LOCALITATEA", "#TIPUL",     "#VOLUMUL", "#POZITIA", "#DBF",
                                           "#RAND",        "#TARLA",     "#NRTARLA", "#NRPARC",  "#NRCAD",
                                           "#BLOCF",       "#CATEGTXT",  "#SUPIN",   "#SUPEX",   "#ACT",
                                           "#NRACT",       "#DATAELIBT", "#VECN",    "#VECS",    "#VECE",
                                           "#VECV"}
                            << "landscape";
    QTest::newRow("ModelParc") << Template::ModelParc
                               << QStringList{"#DBF",    "%NRCRT", "#LOCALIT", "#TIPRA",   "#VOLUM",
                                              "#POZ",    "#ROL",   "#NUME1",   "#TARLA",   "#NRTARLA",
                                              "#NRPARC", "#NRCAD", "#BLOCF",   "#CATEGS",  "#SUPINC",
                                              "#SUPEXC", "#ACTNR", "#ACTDATA", "#ARENDAT", "#VECN",
                                              "#VECS",   "#VECE",  "#VECV"}
                               << "landscape";
    QTest::newRow("ModList") << Template::ModList
                             << QStringList{"#DBF",   "%NRCRT", "#LOCALIT", "#TIPRA",  "#VOLUM",  "#POZ",
                                            "#ROL",   "#NUME",  "#CNP",     "#STRADA", "#NR",     "#BLOC",
                                            "#SCARA", "#ETAJ",  "#APART",   "#VAL1",   "[TITLU1]"}
                             << "landscape";
    QTest::newRow("ModRap") << Template::ModRap << QStringList{"#DBF",   "%NRCRT", "#LOCALIT", "#TIPRA",
                                                               "#VOLUM", "#POZ",   "#NUME",    "#CNP"}
                            << "portrait";
    QTest::newRow("NrMem") << Template::NrMem
                           << QStringList{"#ANULX", "#DBF", "%NRCRT", "#LOCALIT", "#NRM", "#NRFAM"}
                           << "portrait";
    QTest::newRow("ListaPers") << Template::ListaPers
                               << QStringList{"#NASCUTE", "#DBF", "%NRCRT", "#LOCALIT", "#VOLUM",
                                              "#POZ",     "#ROL", "#NUME1", "#NRP"}
                               << "portrait";
    QTest::newRow("NomStradal") << Template::NomStradal
                                << QStringList{"#LOCALITATEA", "#DBF",    "%NRCRT", "#Localit",
                                               "#TIPRA",       "#STRADA", "#NR",    "#NUME"}
                                << "portrait";
    QTest::newRow("NomStradal2") << Template::NomStradal2 << QStringList{"#LOCALITATEA", "#DBF",    "%NRCRT",
                                                                         "#Localit",     "#STRADA", "#NRLOC"}
                                 << "portrait";
    QTest::newRow("Contab") << Template::Contab
                            << QStringList{"#DBF", "#LOCALIT", "#ROL", "#NUMEP", "#CNP"} + Land + Buildings
                            << "landscape";
    QTest::newRow("CCT") << Template::Cct
                         << QStringList{"#DBF", "#LOCALIT", "#TIPRA", "#VOLUM",  "#POZ",
                                        "#ROL", "#NUMEP",   "#CNP",   "#ADRESA", "#DOMICILIUL"} +
                                Land
                         << "landscape";
    QTest::newRow("CCC") << Template::Ccc
                         << QStringList{"#DBF", "#LOCALIT", "#TIPRA", "#VOLUM",  "#POZ",
                                        "#ROL", "#NUMEP",   "#CNP",   "#ADRESA", "#DOMICILIUL"} +
                                Buildings
                         << "landscape";
    QTest::newRow("BordTit") << Template::BordTit
                             << QStringList{"#DBF",  "%NRCRT", "#LOCALIT", "#TIPRA",    "#VOLUM", "#POZ",
                                            "#NUME", "#ACT",   "#NRACT",   "#DATAELIB", "#SUPIN", "#SUPEX"}
                             << "landscape";
    // This template carries no marker, and it is also left out of the repeated-row test.
    QTest::newRow("Paid") << Template::Paid << QStringList{} << "landscape";
    QTest::newRow("Verificare") << Template::Verificare
                                << QStringList{"#ANULX", "#LOCALITATI", "#DBF",   "%NRCRT", "#LOCALIT",
                                               "#TIPRA", "#VOLUM",      "#POZ",   "#NUME",  "#GRAVITATE",
                                               "#COD",   "#REGULA",     "#VALORI"}
                                << "landscape";
}

void TestTemplates::listsCarryExactlyTheirMarkers()
{
    QFETCH(Template, which);
    QFETCH(QStringList, markers);
    QFETCH(QString, orientation);
    QTemporaryDir dir;
    const QString path = writeTemplate(dir, which);
    QVERIFY(!path.isEmpty());
    Workbook book;
    book.open(path);
    // List templates have a single sheet, so markersOf sees all their markers.
    QCOMPARE(book.sheetCount(), 1);
    QCOMPARE(markersOf(book), normal(markers));

    // Printed as a town-hall list: A4, one page wide, its header rows on every page.
    pugi::xml_document sheet;
    ParsePart(sheet, path, "xl/worksheets/sheet1.xml");
    const pugi::xml_node ws = sheet.child("worksheet");
    QCOMPARE(QString(ws.child("pageSetup").attribute("paperSize").value()), "9");
    QCOMPARE(QString(ws.child("pageSetup").attribute("orientation").value()), orientation);
    QCOMPARE(QString(ws.child("pageSetup").attribute("fitToWidth").value()), "1");
    QCOMPARE(QString(ws.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").value()), "1");
    pugi::xml_document wb;
    ParsePart(wb, path, "xl/workbook.xml");
    bool titles = false;
    // _xlnm.Print_Titles is the defined name that holds the rows repeated on every printed page.
    for (pugi::xml_node n : wb.child("workbook").child("definedNames").children("definedName"))
        titles = titles || std::string(n.attribute("name").value()) == "_xlnm.Print_Titles";
    QVERIFY(titles);
}

void TestTemplates::repeatedRowsFillCompletely_data()
{
    QTest::addColumn<Template>("which");
    // Covers the templates with a repeated row marked by #DBF.
    for (Template t : {Template::Opis, Template::EviPop, Template::Alonja, Template::RapC1, Template::RapC2b,
                       Template::ModelParc, Template::ModList, Template::ModRap, Template::NrMem,
                       Template::ListaPers, Template::NomStradal, Template::NomStradal2, Template::Contab,
                       Template::Cct, Template::Ccc, Template::BordTit})
        QTest::newRow(qPrintable(TemplateFileName(t))) << t;
}

// A record with a field for every marker of the repeated row leaves no marker in the filled
// rows, and the rows under the table (totals) follow.
void TestTemplates::repeatedRowsFillCompletely()
{
    QFETCH(Template, which);
    QTemporaryDir dir;
    const QString path = writeTemplate(dir, which);
    Workbook book;
    book.open(path);
    // Tracks the row of the #DBF cell, which is the repeated row.
    int marked = 0;
    QStringList fields;
    book.forEachText([&](int row, int, std::string_view text) {
        if (TExportXLSModel::NormalMarker(QString::fromUtf8(text.data(), qsizetype(text.size()))) == "#DBF")
            marked = row;
    });
    QVERIFY(marked > 0);
    // Taken before filling. Two records in place of the one marked row must add exactly one row.
    const int rowsBefore = book.lastRow();
    auto textsOfRow = [](Workbook &b, int wanted) {
        QStringList texts;
        b.forEachText([&](int row, int, std::string_view text) {
            if (row == wanted)
                texts << QString::fromUtf8(text.data(), qsizetype(text.size()));
        });
        return texts;
    };
    // Texts of the first row under the table, which after filling must reappear one row lower.
    const QStringList below = textsOfRow(book, marked + 1);
    // Each '#' field of the marked row, except #DBF, becomes a column. For example, "#POZ" becomes
    // 'x' AS "POZ". '%' markers get no column, so the model must fill those itself.
    book.forEachText([&](int row, int, std::string_view text) {
        const QString t = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
        if (row == marked && t.startsWith('#') && t.toUpper() != "#DBF")
            fields << QStringLiteral("'x' AS \"%1\"").arg(t.mid(1));
    });
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "t");
    db.setDatabaseName(":memory:");
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        // UNION ALL of two identical selects yields exactly two records.
        QVERIFY(q.exec("SELECT " + fields.join(", ") + " UNION ALL SELECT " + fields.join(", ")));
        TExportXLSModel model(dir.path());
        QVERIFY(model.OpenModel(path));
        model.FillRows(q);
        Workbook &filled = model.XCell();
        QCOMPARE(filled.lastRow(), rowsBefore + 1);
        filled.forEachText([&](int row, int col, std::string_view text) {
            // A filled row may only hold "x", empty cells, or texts that do not look like markers.
            if (row == marked || row == marked + 1)
                QVERIFY2(text == "x" || text.empty() || (text[0] != '#' && text[0] != '%'),
                         qPrintable(QStringLiteral("%1,%2: %3")
                                        .arg(row)
                                        .arg(col)
                                        .arg(QString::fromUtf8(text.data(), qsizetype(text.size())))));
        });
        // The rows under the table, such as totals, follow the filled rows unchanged.
        QCOMPARE(textsOfRow(filled, marked + 2), below);
    }
    // The query and model are destroyed with the block above before the connection is removed.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("t");
}

void TestTemplates::totalsCarryAPlaceholderPerChapterValue()
{
    QTemporaryDir dir;
    const QString path = writeTemplate(dir, Template::Total);
    Workbook book;
    book.open(path);
    // The 17 sheets in their order, each with its name and placeholders. For example, range("#ST",
    // 166) means #ST1 to #ST166.
    const QList<std::pair<QString, QStringList>> sheets = {
        {"Rezumat",
         {"[Primaria]", "[Judetul]", "[Localitatea]", "[TipRA]", "[ANUL]", "%NRCRT", "#LOCALIT", "#TIPRA",
          "#VOLUM", "#NRPOZ", "#DBF"}},
        {"Cap.2a)", range("#LOCT", 18) + range("#INTRAT", 18) + range("#EXTRAT", 18)},
        {"Cap.3", range("#ST", 17)},
        {"Cap.4a)", range("#ST", 166)},
        {"Cap.4b)", range("#ST", 15)},
        {"Cap.4c)", range("#ST", 17)},
        {"Cap.5a)", range("#RT", 23) + range("#TT", 23)},
        {"Cap.5b)", range("#ST", 27) + range("#NT", 27)},
        {"Cap.5c)", range("#ST", 5)},
        {"Cap.5d)", range("#ST", 13)},
        {"Cap.6", range("#ST", 25)},
        {"Cap.7", range("#SEMIT", 72) + range("#SEMIIT", 72)},
        {"Cap.8", range("#SEMIT", 79) + range("#SEMIIT", 79)},
        {"Cap.9", range("#NT", 61)},
        {"Cap.10a)", range("#ST", 8) + range("#CT", 8)},
        {"Cap.10b)", range("#TST", 20) + range("#TCT", 20) + range("#AZST", 20) + range("#AZCT", 20) +
                         range("#FOST", 20) + range("#FOCT", 20) + range("#POST", 20) + range("#POCT", 20)},
        {"Cap.11", range("#T", 12) + range("#S", 12)},
    };
    QCOMPARE(book.sheetCount(), int(sheets.size()));
    for (int i = 0; i < sheets.size(); ++i) {
        // Sheets are counted from 1.
        book.setActiveSheet(i + 1);
        QCOMPARE(book.sheetName(i + 1), sheets[i].first);
        QStringList expected = sheets[i].second;
        // i starts at 0, so i >= 2 means the third sheet onward.
        if (i >= 2)
            expected << "[ANUL]"; // chapter sheets 3 to 17 show the year
        QCOMPARE(markersOf(book), normal(expected));
    }
}

void TestTemplates::emptyModelHasTheSheetsTheImportReads()
{
    QTemporaryDir dir;
    const QString path = writeTemplate(dir, Template::Model2010);
    Workbook book;
    book.open(path);
    // The 23 sheets must appear in exactly this order.
    const QStringList names{"VOLUME", "IDENTIFICARE", "CAP1",   "CAP2A",  "CAP2B", "CAP2C", "CAP3", "CAP4A",
                            "CAP4B",  "CAP4C",        "CAP5A",  "CAP5B",  "CAP5C", "CAP5D", "CAP6", "CAP7",
                            "CAP8",   "CAP9",         "CAP10A", "CAP10B", "CAP11", "CAP12", "CAP13"};
    QStringList found;
    for (int i = 1; i <= book.sheetCount(); ++i)
        found << book.sheetName(i);
    QCOMPARE(found, names);
    // Columns of the sheets read, and the line their headers are on (data begins below).
    const struct
    {
        int sheet, headerLine, columns;
    } read[] = {{1, 1, 7}, {2, 2, 54}, {3, 1, 15}, {4, 1, 59}, {21, 1, 24}};
    for (const auto &r : read) {
        book.setActiveSheet(r.sheet);
        QCOMPARE(book.lastColumn(), r.columns);
        QStringList headers;
        for (int c = 1; c <= r.columns; ++c) {
            QVERIFY2(!book.cellText(r.headerLine, c).isEmpty(),
                     qPrintable(QStringLiteral("%1 col %2").arg(r.sheet).arg(c)));
            headers << book.cellText(r.headerLine, c);
        }
        // No two headers of a sheet may be equal.
        QCOMPARE(QSet<QString>(headers.begin(), headers.end()).size(),
                 headers.size()); // errors name the column
        QCOMPARE(book.lastRow(), r.sheet == 1 || r.sheet == 3 || r.sheet == 21 ? 1 : 2);
    }
}

void TestTemplates::startUpWritesTheSixTemplates()
{
    QTemporaryDir dir;
    // Extraction must produce exactly these six files and nothing else.
    QVERIFY(ExtractTemplates(dir.path()));
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, QStringList({"Alonja.xlsx", "EviPop.xlsx", "ModelOpis.xlsx", "ModelTotal.xlsx",
                                 "RapC1.xlsx", "RapC2b.xlsx"}));
    QFile resource(":/modelt/opis");
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray carried = resource.readAll();

    // The clerk's change to the index model lasts; the totals model is always the carried one.
    const QString opis = dir.filePath("ModelOpis.xlsx");
    Workbook book;
    book.open(opis);
    // Edits A1 of the index model and overwrites the totals model with foreign bytes, then checks
    // which change survives the next call.
    book.setText(1, 1, QStringLiteral("PRIMARIA COMUNEI VALEA MARE"));
    book.save(opis);
    QFile total(dir.filePath("ModelTotal.xlsx"));
    QVERIFY(total.open(QIODevice::WriteOnly));
    total.write("schimbat");
    total.close();
    // The call returns the index model's path, keeps the edit and puts the totals model back to
    // the expected bytes.
    QCOMPARE(ModelOpisForEditing(dir.path()), opis);
    book.open(opis);
    QCOMPARE(book.cellText(1, 1), QStringLiteral("PRIMARIA COMUNEI VALEA MARE"));
    QCOMPARE(fileBytes(dir.filePath("ModelTotal.xlsx")), carried);

    // Neither call creates the missing folder "lipsa", so both fail.
    QVERIFY(!WriteTemplate(Template::Opis, dir.filePath("lipsa/ModelOpis.xlsx")));
    QVERIFY(!ExtractTemplates(dir.filePath("lipsa")));
}

QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
