/*
 * Checks the chapter catalogue against the database schema and against fixed expectations. The
 * catalogue is the shared instance that describes each chapter's pages, grid columns, rows,
 * formulas and table columns. Helpers in the anonymous namespace put the register's written
 * formulas and the catalogue's families into forms that can be compared. weightsOf maps each row
 * to its net sign, and reachedColumns lists every table column the families name. Most tests are
 * data-driven by chapter id, and several reuse catalogueMatchesSchema_data for the full list of
 * ids. The rest check single chapters whose rows, codes, kinds and labels are known one by one.
 */
#include "chapters/catalogue.h"
#include "db/schema.h"

#include <QMap>
#include <QSet>
#include <QtTest>

namespace {

const ChapterCatalogue &cat()
{
    // Every test reads the one shared catalogue through this shorthand.
    return ChapterCatalogue::instance();
}

// The chapter ids in the order the catalogue lists its chapters. chaptersAndPages compares the
// catalogue against this list, and catalogueMatchesSchema_data turns each id into a data row.
const QStringList ChapterIds = {"2a", "2c", "3", "4a", "4b", "4c",  "5a",  "5b", "5c",
                                "5d", "6",  "7", "8",  "9",  "10a", "10b", "11"};

// The weight of every row in a formula written the register's way: "02 + 08 + 13 + ... + 22",
// "46 + ... + 75 - 57". A row added counts 1, a row subtracted -1.
QMap<int, int> weightsOf(const QString &text)
{
    QMap<int, int> weights;
    // A sign stays in force for every number that follows, until the next "+" or "-" token; "..."
    // does not change it.
    int sign = 1;
    int last = 0;
    // After "...", the next number covers every row from the one after the last number up to
    // itself, not just its own row.
    bool range = false;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == "+") {
            sign = 1;
        } else if (token == "-") {
            sign = -1;
        } else if (token == "...") {
            range = true;
        } else {
            const int row = token.toInt();
            // Worked example for "46 + ... + 75 - 57": 46 gets +1, the range then gives rows 47 to
            // 75 +1 each, and the final "- 57" adds -1 to row 57, which nets 0.
            for (int k = range ? last + 1 : row; k <= row; ++k)
                weights[k] += sign;
            range = false;
            last = row;
        }
    }
    // Rows whose additions and subtractions cancel, such as 57 above, are dropped, so the map
    // lists only the rows that count. This matches the Formula side, which keeps only nonzero
    // weights.
    weights.removeIf([](const auto &entry) { return entry.value() == 0; });
    return weights;
}

QMap<int, int> weightsOf(const Formula &f, int rowCount)
{
    QMap<int, int> weights;
    // Asks the formula for the weight of each row from 1 to rowCount and keeps the nonzero ones,
    // so the result compares key by key with the parsed text.
    for (int row = 1; row <= rowCount; ++row)
        if (f.weight(row) != 0)
            weights[row] = f.weight(row);
    return weights;
}

QList<int> computedRows(const Chapter &c)
{
    QList<int> rows;
    // Computed rows are gathered in the order of c.rows; computedRowsAreTheColouredRows compares
    // them in that order.
    for (const ChapterRow &r : c.rows)
        if (r.isComputed())
            rows << r.number;
    return rows;
}

// Every table column the catalogue reaches through its families.
QStringList reachedColumns(const Chapter &c)
{
    QStringList names;
    // Names come row by row, and within a row in the order the catalogue lists its families.
    // Per-row families therefore interleave: the first family's column for row 1, then the next
    // family's for row 1, then row 2.
    for (int row = 1; row <= c.rowCount(); ++row) {
        for (const ValueFamily &f : c.families) {
            if (f.naming == ColumnNaming::PerYear) {
                // A per-year family names its year columns 1 to yearColumns once, at row 1, rather
                // than once per row.
                if (row == 1)
                    for (int p = 1; p <= f.yearColumns; ++p)
                        names << c.columnName(f.name, row, p);
            } else if (f.naming == ColumnNaming::PerRow || row == 1) {
                names << c.columnName(f.name, row);
            }
        }
    }
    // Columns outside the families are appended last; the in-order check in catalogueMatchesSchema
    // relies on this when it cuts them off the end.
    return names + c.otherColumns;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chaptersAndPages();
    void pageTexts_data();
    void pageTexts();
    void pageTitlesNameTheirTables();
    void catalogueMatchesSchema_data();
    void catalogueMatchesSchema();
    void gridColumnsMatchFamilies_data();
    void gridColumnsMatchFamilies();
    void headerTitles_data();
    void headerTitles();
    void formulas_data();
    void formulas();
    void computedRowsAreTheColouredRows_data();
    void computedRowsAreTheColouredRows();
    void computeOrderRespectsDependencies_data();
    void computeOrderRespectsDependencies();
    void raisesNameEnteredRows();
    void computedCells();
    void rowCodes_data();
    void rowCodes();
    void columnNames_data();
    void columnNames();
    void labels_data();
    void labels();
    void chapter11RowKinds();
    void landCategoriesMapToChapter2a();
};

void TestCatalogue::chaptersAndPages()
{
    QStringList ids;
    for (const Chapter &c : cat().chapters())
        ids << c.id;
    QCOMPARE(ids, ChapterIds);

    // There are 20 pages in all. The loop walks every page number from FirstPage to LastPage, and
    // each of them must exist and lead back to itself through its chapter id.
    QCOMPARE(cat().pages().size(), 20);
    for (int page = ChapterCatalogue::FirstPage; page <= ChapterCatalogue::LastPage; ++page) {
        const ChapterPage *p = cat().page(page);
        QVERIFY2(p, qPrintable(QString::number(page)));
        QCOMPARE(cat().pageOfChapter(p->chapter), p);
        const Chapter *c = cat().chapterOfPage(page);
        // Only grid pages belong to a chapter; a parcel list or a text page gives no chapter.
        if (p->control != PageControl::Grid) {
            QVERIFY(!c);
            continue;
        }
        QVERIFY(c);
        QCOMPARE(c->page, page);
        QCOMPARE(c->id, p->chapter);
        QCOMPARE(c->table, p->table);
        QCOMPARE(c->grid, p->controlName);
        // Table lookup takes the upper-cased table name and grid lookup takes the control name;
        // both must return the very same chapter object.
        QCOMPARE(cat().chapterOfTable(c->table.toUpper()), c);
        QCOMPARE(cat().chapterOfGrid(c->grid), c);
        // A chapter is year-bound exactly when its page keeps one record per year.
        QCOMPARE(c->yearBound, p->shape == RecordShape::OnePerYear);
    }
    // Pages 3 and 24 lie outside the catalogue's pages.
    QVERIFY(!cat().page(3));
    QVERIFY(!cat().page(24));
    QVERIFY(!cat().chapterOfPage(5));  // parcels: a list, not a grid
    QVERIFY(!cat().chapterOfPage(22)); // chapters 12 and 13: text
    // Chapter 2b has a page but no grid chapter: its page is the parcel list.
    QCOMPARE(cat().pageOfChapter("2b")->control, PageControl::ParcelList);
    QCOMPARE(cat().pageOfChapter("13")->controlName, QStringLiteral("Cap13R"));
    // Chapter ids match regardless of case. "12" has a text page but no chapter.
    QCOMPARE(cat().chapter("10B"), cat().chapter("10b"));
    QVERIFY(!cat().chapter("12"));
}

void TestCatalogue::pageTexts_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("title");
    QTest::addColumn<QString>("note");
    // A title is a list of printed lines; chapter 8's title spans two lines, and the others here
    // have one.
    QTest::newRow("2a") << 4 << "Cap.2a - Terenuri in proprietate"
                        << QStringList{"Cap. 2 a) - Terenuri aflate in proprietate"} << "";
    QTest::newRow("4b") << 9 << "Cap.4b - Supraf.cultivata in sere si solarii"
                        << QStringList{"Cap. 4 b) - Suprafata cultivata in sere si solarii pe raza "
                                       "localitatii"}
                        << "";
    QTest::newRow("7") << 16 << "Cap.7 - Animale domestice si/sau salbatice"
                       << QStringList{"Cap. 7 - Animale domestice si/sau salbatice crescute in "
                                      "captivitate in conditiile legii."}
                       << "Situatia la inceputul semestrului.";
    QTest::newRow("8") << 17 << "Cap.8 - Evolutia efectivelor de animale"
                       << QStringList{"Cap. 8 - Evolutia efectivelor de animale, in cursul anului, "
                                      "aflate in prop.gospodariilor/exploatatiilor",
                                      "agricole fara pers.juridica, cu domiciliul stabil in "
                                      "localitate si/sau in prop.unitatilor cu pers.juridica"}
                       << "";
    QTest::newRow("9") << 18 << "Cap.9 - Utilaje, instal.pt.agric.si silvicultura"
                       << QStringList{"Cap. 9 - Utilaje, instalatii pentru agricultura si "
                                      "silvicultura, mijloace de transport cu tract.animala si "
                                      "mecanica"}
                       << "";
    QTest::newRow("12") << 22 << "Cap.12 - Modificari sit.jur. a terenului"
                        << QStringList{"Cap. 12 - Modificari efectuate cu privire la situatia "
                                       "juridica a terenului"}
                        << "";
}

void TestCatalogue::pageTexts()
{
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QStringList, title);
    QFETCH(QString, note);
    const ChapterPage *p = cat().page(page);
    QVERIFY(p);
    QCOMPARE(p->button, button);
    QCOMPARE(p->title, title);
    QCOMPARE(p->note, note);
    // None of these pages carries a legend; chapter 11's page does, and pageTitlesNameTheirTables
    // checks it.
    QVERIFY(p->legend.isEmpty());
}

// Each page title is "Cap. <n> - " followed by the title the table list gives its table.
void TestCatalogue::pageTitlesNameTheirTables()
{
    for (const ChapterPage &p : cat().pages()) {
        // TableNames and TableTitles are parallel lists, so the position of the page's table in
        // one picks its title in the other. A table missing from TableNames fails here.
        const int index = int(TableNames.indexOf(p.table.toUpper()));
        QVERIFY2(index >= 0, qPrintable(p.table));
        // A title spread over several lines is joined with single blanks before it is compared.
        const QString title = p.title.join(QLatin1Char(' '));
        QVERIFY2(title.startsWith("Cap. ") && title.endsWith(" - " + TableTitles.at(index)),
                 qPrintable(title));
    }
    const ChapterPage *cap11 = cat().pageOfChapter("11");
    const QStringList legend = {"*) Cod material constructie: 1 = beton armat sau prefabricate din beton,  "
                                "2 = caramida, piatra sau inlocuitori",
                                "3 = lemn (barne, bile,etc)  4 = paianta, chirpici   5 = alte materiale"};
    // The legend keeps its lines, including the runs of blanks inside them, exactly as given.
    QCOMPARE(cap11->legend, legend);
}

void TestCatalogue::catalogueMatchesSchema_data()
{
    QTest::addColumn<QString>("id");
    // Each chapter id becomes one data row named after the id.
    for (const QString &id : ChapterIds)
        QTest::newRow(qPrintable(id)) << id;
}

// Every column the catalogue names exists in the chapter's table with a type that fits its kind,
// and every value column of the table is reached: no row lost, none invented.
void TestCatalogue::catalogueMatchesSchema()
{
    QFETCH(QString, id);
    const Chapter *c = cat().chapter(id);
    QVERIFY(c);
    const TableDef *table = FindTable(c->table);
    QVERIFY(table);

    const QStringList reached = reachedColumns(*c);
    // Putting the names into a set and comparing sizes shows that no column is reached twice.
    QCOMPARE(QSet<QString>(reached.begin(), reached.end()).size(), reached.size());
    for (const QString &name : reached)
        QVERIFY2(table->column(name), qPrintable(c->table + "." + name));

    QStringList valueColumns = table->columnNames();
    // The key columns are not values. Once they are removed, the sorted value columns must equal
    // the sorted reached ones, so the catalogue neither misses a column nor invents one.
    for (const QString &key : {"IDID", "ANUL", "RAND"})
        valueColumns.removeAll(key);
    QStringList sortedReached = reached;
    sortedReached.sort();
    valueColumns.sort();
    QCOMPARE(sortedReached, valueColumns);

    // Families interleave in the table in the order the catalogue lists them.
    if (c->families.first().naming == ColumnNaming::PerRow) {
        QStringList inTableOrder = table->columnNames().mid(2);
        inTableOrder = inTableOrder.mid(0, inTableOrder.size() - c->otherColumns.size());
        QCOMPARE(reached.mid(0, reached.size() - c->otherColumns.size()), inTableOrder);
    }

    for (const ValueFamily &f : c->families) {
        for (int row = 1; row <= c->rowCount(); ++row) {
            // Year position 1 names the first year column of a per-year family. Families of other
            // kinds ignore the position, as the 2c cases in columnNames_data show, so one call
            // serves every family.
            const ColumnDef *col = table->column(c->columnName(f.name, row, 1));
            const bool text = c->kindAt(f.name, row) == ValueKind::FreeText;
            // Free text is stored as Char and every other kind as Decimal, whatever the row.
            QCOMPARE(col->type, text ? ColumnType::Char : ColumnType::Decimal);
        }
    }
}

void TestCatalogue::gridColumnsMatchFamilies_data()
{
    // Reuses the full list of chapter ids.
    catalogueMatchesSchema_data();
}

void TestCatalogue::gridColumnsMatchFamilies()
{
    QFETCH(QString, id);
    const Chapter *c = cat().chapter(id);
    // In every chapter, column 0 holds the row labels and column 1 the row code, titled "cod".
    QCOMPARE(c->columns.at(1).role, ColumnRole::Code);
    QCOMPARE(c->columns.at(1).title, QStringLiteral("cod"));
    for (int i = 0; i < c->columns.size(); ++i) {
        const GridColumn &col = c->columns.at(i);
        // Each column's index field equals its position in the list, so a grid column number can
        // be used both ways.
        QCOMPARE(col.index, i);
        if (col.role != ColumnRole::Value)
            continue;
        // Each value column must belong to a family, and that family must list the column among
        // its grid columns.
        const ValueFamily *f = c->familyOfColumn(i);
        QVERIFY2(f, qPrintable(col.family));
        QVERIFY(f->gridColumns.contains(i));
    }
    for (const ValueFamily &f : c->families) {
        const bool area = f.kind == ValueKind::AreaHaAri;
        // An area family takes two grid columns, hectares and then ares right beside it. Every
        // other family takes one column that shows the whole value.
        QCOMPARE(f.gridColumns.size(), area ? 2 : 1);
        const AreaPart first = area ? AreaPart::Hectare : AreaPart::Whole;
        QCOMPARE(c->column(f.gridColumns.first())->part, first);
        if (area) {
            QCOMPARE(f.gridColumns.at(1), f.gridColumns.at(0) + 1);
            QCOMPARE(c->column(f.gridColumns.at(1))->part, AreaPart::Are);
        }
        // Each family named in sumOf must exist in the same chapter.
        for (const QString &part : f.sumOf)
            QVERIFY2(c->family(part), qPrintable(part));
    }
}

void TestCatalogue::headerTitles_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<int>("lines");
    // "|" separates the lines of a header title, and the line count matches the most segments any
    // title has: three in 2a, as in "Situat in|Localitate|ha". A blank segment, as in "Extravilan|
    // |ha", keeps that line empty for the column. The kinds string lists each family as name:kind
    // in catalogue order.
    QTest::newRow("2a") << "2a"
                        << QStringList{"Categoria de teren",
                                       "cod",
                                       "Total||ha",
                                       "Total||ari",
                                       "Situat in|Localitate|ha",
                                       "Situat in|Localitate|ari",
                                       "Situat in|Alte local.|ha",
                                       "Situat in|Alte local.|ari",
                                       "Intravilan||ha",
                                       "Intravilan||ari",
                                       "Extravilan| |ha",
                                       "Extravilan| |ari"}
                        << "TOT:AreaHaAri LOC:AreaHaAri ALTE:AreaHaAri INTRA:AreaHaAri "
                           "EXTRA:AreaHaAri"
                        << 3;
    QTest::newRow("2c") << "2c"
                        << QStringList{"Proprietar",
                                       "cod",
                                       "Unitatea|de productie|(u.p.)",
                                       "Unitatea|amenajistica|(u.a. )",
                                       "Suprafata|Totala|ha",
                                       "Suprafata|Totala|ari",
                                       "Suprafata|in grupa II, > 20 ani|ha",
                                       "Suprafata|in grupa II, > 20 ani|ari"}
                        << "PROPRIET:FreeText UP:FreeText UA:FreeText TOTAL:AreaHaAri S:AreaHaAri" << 3;
    // Chapter 3's label column has an empty title and a one-line header.
    QTest::newRow("3") << "3" << QStringList{"", "cod", "ha", "ari"} << "S:AreaHaAri" << 1;
    QTest::newRow("4c") << "4c" << QStringList{"Cultura", "cod", "metri patrati"} << "S:SquareMetres" << 1;
    QTest::newRow("5a") << "5a" << QStringList{"Specia", "cod", "pomi de rod", "pomi tineri"}
                        << "R:WholeNumber T:WholeNumber" << 1;
    QTest::newRow("5b") << "5b" << QStringList{"Specia", "cod", "Suprafata|ha", "Suprafata|ari", "Nr.pomi"}
                        << "S:AreaHaAri N:WholeNumber" << 2;
    QTest::newRow("8") << "8"
                       << QStringList{"Specia / categoria de animale", "cod", "capete|sem. I",
                                      "capete|sem. II"}
                       << "SEMI:WholeNumber SEMII:WholeNumber" << 2;
    QTest::newRow("9") << "9" << QStringList{"Denumirea", "cod", "bucati"} << "N:WholeNumber" << 1;
    QTest::newRow("10a") << "10a" << QStringList{"Denumire", "cod", "Suprafata|hectare", "Cantitatea|Kg"}
                         << "S:Hectares C:Kilograms" << 2;
    // Chapter 10b has the deepest header, four lines, from titles such as "din
    // care:|Azotoase|Supraf.|ha".
    QTest::newRow("10b") << "10b"
                         << QStringList{"Denumire",
                                        "cod",
                                        "Total|Supraf.|ha",
                                        "Total|Cant.|Kg",
                                        "din care:|Azotoase|Supraf.|ha",
                                        "din care:|Azotoase|Cant.|Kg",
                                        "din care:|Fosfatice|Supraf.|ha",
                                        "din care:|Fosfatice|Cant.|Kg",
                                        "din care:|Potasice|Supraf.|ha",
                                        "din care:|Potasice|Cant.|Kg"}
                         << "TS:Hectares TC:Kilograms AZS:Hectares AZC:Kilograms FOS:Hectares "
                            "FOC:Kilograms POS:Hectares POC:Kilograms"
                         << 4;
    QTest::newRow("11") << "11" << QStringList{"Denumire", "cod", "U.M.", "", "Observatii"}
                        << "S:SquareMetres DET:FreeText" << 1;
}

void TestCatalogue::headerTitles()
{
    QFETCH(QString, id);
    QFETCH(QStringList, titles);
    QFETCH(QString, kinds);
    QFETCH(int, lines);
    const Chapter *c = cat().chapter(id);
    QStringList actual;
    for (const GridColumn &col : c->columns)
        actual << col.title;
    QCOMPARE(actual, titles);
    QStringList actualKinds;
    for (const ValueFamily &f : c->families)
        actualKinds << f.name + ":" + ValueKindName(f.kind);
    QCOMPARE(actualKinds.join(' '), kinds);
    // headerLineCount must agree with the expected depth of the titles.
    QCOMPARE(c->headerLineCount(), lines);
    // The label column's title is the first grid column's title.
    QCOMPARE(c->labelTitle(), titles.first());
}

void TestCatalogue::formulas_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("formula");
    // Each data row is named "<id> row <n>", so a failure names the chapter and row.
    const auto add = [](const QString &id, int row, const QString &formula) {
        QTest::addRow("%s row %d", qPrintable(id), row) << id << row << formula;
    };
    add("2a", 10, "01 + 02 + 03 + 04 + 07 + 09");
    add("2a", 17, "11 + 13 + 14 + 15 + 16");
    add("2a", 18, "10 + 17");
    add("3", 2, "03 + 04 + 05 + 06 + 07 + 08");
    add("3", 9, "10 + 11 + 12 + 13 + 14 + 15");
    // A subtraction: row 17 of chapter 3 is 01 plus 02 less 09. With every row's value equal to
    // its number, it evaluates to 1 + 2 - 9 = -6.
    add("3", 17, "01 + 02 - 09");
    add("4a", 1, "02 + ... + 17");
    add("4a", 18, "19 + 20 + 21");
    add("4a", 22, "23 + 24 + 25 + 26");
    add("4a", 27, "28 + 29");
    add("4a", 30, "31 + ... + 36");
    add("4a", 37, "38 + 39");
    add("4a", 40, "41 + ... + 44");
    // Row 57 is first included by the range and then subtracted, so its net weight is 0 and it is
    // not among the formula's weights.
    add("4a", 45, "46 + ... + 75 - 57");
    add("4a", 76, "77 + ... + 81");
    add("4a", 82, "83 + 100 + 104 + 108 + 111 + 118 + 121 + 126 + 141");
    add("4a", 83, "84 + ... + 99");
    add("4a", 100, "101 + 102 + 103");
    add("4a", 104, "105 + 106 + 107");
    add("4a", 108, "109 + 110");
    add("4a", 111, "112 + ... + 117");
    add("4a", 118, "119 + 120");
    add("4a", 121, "122 + ... + 125");
    add("4a", 126, "127 + ... + 140");
    add("4a", 141, "142 + 143 + 144");
    // Row 150 of 4a sums other total rows, such as 01, 18 and 82, as well as the entered rows 145
    // to 149. The computed ones must come before it in computeOrder.
    add("4a", 150, "01 + 18 + 22 + 27 + 30 + 37 + 40 + 45 + 76 + 82 + 145 + 146 + 147 + 148 + 149");
    add("4a", 153, "150 + 151 + 152");
    add("4a", 155, "156 + ... + 163");
    add("4a", 164, "165 + 166");
    add("4b", 1, "02 + ... + 13 - 09");
    add("4c", 1, "02 + ... + 17 - 07");
    // A range may follow single rows: 02, then 08, then 13 through 22.
    add("5a", 1, "02 + 08 + 13 + ... + 22");
    add("5a", 2, "03 + ... + 07");
    add("5a", 8, "09 + ... + 12");
    add("5b", 1, "02 + 08 + 13 + ... + 22 + 25 + 26");
    add("5b", 2, "03 + ... + 07");
    add("5b", 8, "09 + ... + 12");
    add("5c", 1, "02 + 03");
    add("5d", 1, "02 + 03 + 04 + 05");
    add("6", 1, "02 + ... + 19");
    add("6", 25, "01 + 21 + 22 + 23 + 24");
    add("7", 1, "02 + 08 + 11 + 22");
    add("7", 2, "03 + 05");
    add("7", 8, "09 + 10");
    add("7", 11, "12 + 17");
    add("7", 12, "13 + 15 + 16");
    add("7", 17, "18 + 19");
    add("7", 19, "20 + 21");
    add("7", 22, "23 + 24 + 25");
    add("7", 26, "27 + ... + 31");
    add("7", 32, "33 + ... + 36");
    add("7", 37, "38 + 39 + 41 + 45");
    add("7", 41, "42 + 43 + 44");
    add("7", 45, "46 + 47 + 48");
    add("8", 9, "01 + 02 + 03 + 04 - 05 - 06 - 07 - 08");
    add("8", 17, "10 + 11 + 12 - 13 - 14 - 15 - 16");
    add("8", 26, "18 + 19 + 20 + 21 - 22 - 23 - 24 - 25");
    add("8", 35, "27 + 28 + 29 + 30 - 31 - 32 - 33 - 34");
    add("8", 44, "36 + 37 + 38 + 39 - 40 - 41 - 42 - 43");
    add("8", 53, "45 + 46 + 47 + 48 - 49 - 50 - 51 - 52");
    add("8", 62, "54 + 55 + 56 + 57 - 58 - 59 - 60 - 61");
    add("8", 71, "63 + 64 + 65 + 66 - 67 - 68 - 69 - 70");
    // Unlike the other totals of chapter 8, row 79 subtracts only three rows.
    add("8", 79, "72 + 73 + 74 + 75 - 76 - 77 - 78");
    add("10b", 1, "02 + 15");
    add("10b", 2, "03 + ... + 14");
    add("10b", 15, "16 + ... + 20");
}

void TestCatalogue::formulas()
{
    QFETCH(QString, id);
    QFETCH(int, row);
    QFETCH(QString, formula);
    const Chapter *c = cat().chapter(id);
    const ChapterRow *r = c->row(row);
    QVERIFY(r && r->formula);
    // Comparing weight maps ignores the order and the range shorthand in which the operands are
    // written.
    QCOMPARE(weightsOf(*r->formula, c->rowCount()), weightsOf(formula));
    // Every row counts once at most: a sum never adds the same row twice.
    for (int operand : r->formula->operands())
        QVERIFY(qAbs(r->formula->weight(operand)) == 1);
    // Evaluated over rows whose value is their number, the formula gives the weighted sum.
    qint64 expected = 0;
    const QMap<int, int> weights = weightsOf(formula);
    for (auto it = weights.begin(); it != weights.end(); ++it)
        expected += qint64(it.key()) * it.value();
    QCOMPARE(r->formula->evaluate([](int k) { return qint64(k); }), expected);
}

void TestCatalogue::computedRowsAreTheColouredRows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QList<int>>("rows");
    // Computed rows are listed in row order, as computedRows reads them. Chapters 2c, 9, 10a and
    // 11 have none.
    QTest::newRow("2a") << "2a" << QList<int>{10, 17, 18};
    QTest::newRow("2c") << "2c" << QList<int>{};
    QTest::newRow("3") << "3" << QList<int>{1, 2, 9, 17};
    // Chapter 4a's list matches the rows that have formulas in formulas_data. It includes 83,
    // which is itself an operand of row 82.
    QTest::newRow("4a") << "4a" << QList<int>{1,   18,  22,  27,  30,  37,  40,  45,  76,  82,  83, 100,
                                              104, 108, 111, 118, 121, 126, 141, 150, 153, 155, 164};
    QTest::newRow("4b") << "4b" << QList<int>{1};
    QTest::newRow("4c") << "4c" << QList<int>{1};
    QTest::newRow("5a") << "5a" << QList<int>{1, 2, 8};
    QTest::newRow("5b") << "5b" << QList<int>{1, 2, 8};
    QTest::newRow("5c") << "5c" << QList<int>{1};
    QTest::newRow("5d") << "5d" << QList<int>{1};
    QTest::newRow("6") << "6" << QList<int>{1, 25};
    QTest::newRow("7") << "7" << QList<int>{1, 2, 8, 11, 12, 17, 19, 22, 26, 32, 37, 41, 45};
    QTest::newRow("8") << "8" << QList<int>{9, 17, 26, 35, 44, 53, 62, 71, 79};
    QTest::newRow("9") << "9" << QList<int>{};
    QTest::newRow("10a") << "10a" << QList<int>{};
    QTest::newRow("10b") << "10b" << QList<int>{1, 2, 15};
    QTest::newRow("11") << "11" << QList<int>{};
}

void TestCatalogue::computedRowsAreTheColouredRows()
{
    QFETCH(QString, id);
    QFETCH(QList<int>, rows);
    QCOMPARE(computedRows(*cat().chapter(id)), rows);
}

void TestCatalogue::computeOrderRespectsDependencies_data()
{
    catalogueMatchesSchema_data();
}

// Each computed row is evaluated once, after every computed row it reads.
void TestCatalogue::computeOrderRespectsDependencies()
{
    QFETCH(QString, id);
    const Chapter *c = cat().chapter(id);
    QList<int> withFormula;
    for (const ChapterRow &r : c->rows)
        if (r.formula)
            withFormula << r.number;
    QList<int> order = c->computeOrder;
    // After sorting, computeOrder must equal the formula rows in row order, so it holds each
    // formula row exactly once and nothing else.
    std::sort(order.begin(), order.end());
    QCOMPARE(order, withFormula);
    for (int i = 0; i < c->computeOrder.size(); ++i) {
        const ChapterRow *r = c->row(c->computeOrder.at(i));
        // Example: in 4a, row 82 reads row 83, which is itself computed, so 83 must come earlier
        // in computeOrder even though its number is higher.
        for (int operand : r->formula->operands()) {
            QVERIFY(c->row(operand));
            // A formula never reads its own row.
            QVERIFY(operand != r->number);
            if (c->row(operand)->formula)
                QVERIFY2(c->computeOrder.indexOf(operand) < i,
                         qPrintable(QString("%1 before %2").arg(operand).arg(r->number)));
        }
    }
}

void TestCatalogue::raisesNameEnteredRows()
{
    // Counting the rules over all chapters lets the final check fail if no chapter has any rule at
    // all.
    int rules = 0;
    for (const Chapter &c : cat().chapters()) {
        for (const RaiseRule &rule : c.raises) {
            ++rules;
            // A rule's row and each of its targets are entered rows, never computed ones, and no
            // rule targets its own row.
            QVERIFY(c.row(rule.row) && !c.row(rule.row)->isComputed());
            for (int part : rule.to)
                QVERIFY(c.row(part) && !c.row(part)->isComputed() && part != rule.row);
        }
    }
    QCOMPARE(cat().chapter("7")->raises.size(), 10);
    // The ninth rule of chapter 7 (index 8) runs from row 62 to rows 63 through 68; the tenth has
    // the single target 69.
    const RaiseRule poultry = cat().chapter("7")->raises.at(8);
    QCOMPARE(poultry.row, 62);
    QCOMPARE(poultry.to, QList<int>({63, 64, 65, 66, 67, 68}));
    QCOMPARE(cat().chapter("7")->raises.at(9).to, QList<int>({69}));
    // Chapter 2a's first rule reaches rows 5 and 6, and chapter 10a's first rule starts from row
    // 6; chapter 9 has no rules.
    QCOMPARE(cat().chapter("2a")->raises.first().to, QList<int>({5, 6}));
    QCOMPARE(cat().chapter("10a")->raises.first().row, 6);
    QVERIFY(cat().chapter("9")->raises.isEmpty());
    QVERIFY(rules > 0);
}

void TestCatalogue::computedCells()
{
    // isComputedCell takes the grid column first and the row second.
    const Chapter *c2a = cat().chapter("2a");
    // Both TOT columns are computed in every row, entered rows included, because TOT is the sum of
    // LOC and ALTE.
    QVERIFY(c2a->isComputedCell(2, 1));   // TOT ha, an entered row
    QVERIFY(c2a->isComputedCell(3, 5));   // TOT ari
    QVERIFY(!c2a->isComputedCell(4, 1));  // LOC ha
    // LOC is entered in ordinary rows but computed in the formula rows 10, 17 and 18.
    QVERIFY(c2a->isComputedCell(4, 10));  // LOC in a total row
    QVERIFY(!c2a->isComputedCell(0, 10)); // the label column is no value
    QVERIFY(!c2a->isComputedCell(2, 19)); // no such row
    QCOMPARE(c2a->family("TOT")->sumOf, QStringList({"LOC", "ALTE"}));

    const Chapter *c3 = cat().chapter("3");
    QVERIFY(c3->isComputedCell(2, 1));
    QVERIFY(!c3->isComputedCell(2, 3)); // left to the lease setting
    // Rows 3 and 10 of chapter 3 are marked as coming from the parcels; row 4 is not.
    QVERIFY(c3->row(3)->fromParcels && c3->row(10)->fromParcels && !c3->row(4)->fromParcels);
    // Row 1 of chapter 3 takes its value from chapter 2a, row 10, family LOC.
    QVERIFY(c3->row(1)->source);
    QCOMPARE(c3->row(1)->source->chapter, QStringLiteral("2a"));
    QCOMPARE(c3->row(1)->source->row, 10);
    QCOMPARE(c3->row(1)->source->family, QStringLiteral("LOC"));

    const Chapter *c10b = cat().chapter("10b");
    // In 10b, grid column 3 is TC, a sum of AZC, FOC and POC, and so computed; column 4 is AZS,
    // which is entered.
    QVERIFY(c10b->isComputedCell(3, 4));  // TC
    QVERIFY(!c10b->isComputedCell(4, 4)); // AZS
    QCOMPARE(c10b->family("TS")->sumOf, QStringList({"AZS", "FOS", "POS"}));
    QCOMPARE(c10b->family("TC")->sumOf, QStringList({"AZC", "FOC", "POC"}));
}

void TestCatalogue::rowCodes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("code");
    // A code has at least two digits: row 1 is "01", and from row 10 upward the number is written
    // as is, three digits from 100 on.
    QTest::newRow("first") << "4a" << 1 << "01";
    QTest::newRow("ten") << "4a" << 10 << "10";
    QTest::newRow("99") << "4a" << 99 << "99";
    QTest::newRow("100") << "4a" << 100 << "100";
    QTest::newRow("last of 4a") << "4a" << 166 << "166";
    QTest::newRow("forest row") << "2c" << 20 << "20";
    QTest::newRow("last of 8") << "8" << 79 << "79";
}

void TestCatalogue::rowCodes()
{
    QFETCH(QString, id);
    QFETCH(int, row);
    QFETCH(QString, code);
    QCOMPARE(RowCode(row), code);
    // The free RowCode function and each row's stored code must agree, and row(n) must return the
    // row numbered n.
    QCOMPARE(cat().chapter(id)->row(row)->code, code);
    QCOMPARE(cat().chapter(id)->row(row)->number, row);
}

void TestCatalogue::columnNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("yearPosition");
    QTest::addColumn<QString>("column");
    // Column names, unlike row codes, carry no leading zero: row 7 of S is S7.
    QTest::newRow("no leading zero") << "4a"
                                     << "S" << 7 << 0 << "S7";
    QTest::newRow("three digits") << "4a"
                                  << "S" << 166 << 0 << "S166";
    QTest::newRow("LOC10") << "2a"
                           << "LOC" << 10 << 0 << "LOC10";
    // A family name matches regardless of case, and the column name is written in upper case.
    QTest::newRow("family case") << "2a"
                                 << "extra" << 18 << 0 << "EXTRA18";
    QTest::newRow("second half-year") << "8"
                                      << "SEMII" << 79 << 0 << "SEMII79";
    QTest::newRow("remarks") << "11"
                             << "DET" << 19 << 0 << "DET19";
    // A row beyond the chapter, row 0 or a family the chapter lacks gives an empty name.
    QTest::newRow("row beyond the chapter") << "4a"
                                            << "S" << 167 << 0 << "";
    QTest::newRow("row 0") << "3"
                           << "S" << 0 << 0 << "";
    QTest::newRow("unknown family") << "3"
                                    << "N" << 1 << 0 << "";
    // In forest chapter 2c, PROPRIET and TOTAL are single columns, named without row or year
    // whatever position is given. S is per year: positions 3 and 5 give S3 and S5, while 0 and 6
    // give an empty name.
    QTest::newRow("forest owner") << "2c"
                                  << "PROPRIET" << 5 << 0 << "PROPRIET";
    QTest::newRow("forest total") << "2c"
                                  << "TOTAL" << 20 << 3 << "TOTAL";
    QTest::newRow("forest third year") << "2c"
                                       << "S" << 1 << 3 << "S3";
    QTest::newRow("forest fifth year") << "2c"
                                       << "S" << 20 << 5 << "S5";
    QTest::newRow("forest without year") << "2c"
                                         << "S" << 1 << 0 << "";
    QTest::newRow("forest sixth year") << "2c"
                                       << "S" << 1 << 6 << "";
}

void TestCatalogue::columnNames()
{
    QFETCH(QString, id);
    QFETCH(QString, family);
    QFETCH(int, row);
    QFETCH(int, yearPosition);
    QFETCH(QString, column);
    QCOMPARE(cat().chapter(id)->columnName(family, row, yearPosition), column);
}

void TestCatalogue::labels_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::newRow("2a 01") << "2a" << 1 << "Teren arabil (incl. sere si solarii)";
    QTest::newRow("2a 18") << "2a" << 18 << "SUPRAFATA TOTALA cod (10+17)";
    QTest::newRow("3 01") << "3" << 1 << "Suprafata agricola in proprietate Cap.2a, cod 10";
    QTest::newRow("3 16") << "3" << 16 << "din randul 09, la unitati cu pers.juridica";
    QTest::newRow("4a 30") << "4a" << 30 << "Plante oleaginoase - total (exclusiv samanta) cod (31+...+36))";
    QTest::newRow("4a 108") << "4a" << 108 << "d) Plante textile pt.samanta - total  cod (109+110)";
    QTest::newRow("4a 125") << "4a" << 125
                            << "Alte plante medicinale, aromarice si condimente pentru samanta";
    QTest::newRow("4a 166") << "4a" << 166 << "- alte culturi modificate genetic";
    QTest::newRow("4c 10") << "4c" << 10 << "Dovlecii";
    QTest::newRow("5b 21") << "5b" << 21 << "Casatani";
    QTest::newRow("5b 26") << "5b" << 26 << "Liivezi in declin";
    QTest::newRow("5c 05") << "5c" << 5 << "Alte plantati pomicole aflate in teren agricol";
    QTest::newRow("7 15") << "7" << 15 << "- reformati  (pentru sacrificare)";
    QTest::newRow("7 33") << "7" << 33 << "din care :capre";
    QTest::newRow("7 40") << "7" << 40 << "din care  tineret de crescatorii (2-4 luni)";
    QTest::newRow("7 72") << "7" << 72 << "Familii de albine";
    QTest::newRow("8 53") << "8" << 53 << "Cabaline existente la sf semestrului (36+...+39-40...-43)";
    QTest::newRow("8 71") << "8" << 71
                          << "Alte animale domestice si/sau salbatice crescute in captivitate in "
                             "conditiile legii, ce fac obiectul inscrierii in registru agricol "
                             "existente la sfarsitul semestrului (63+...+66-67...-70)";
    QTest::newRow("9 18") << "9" << 18 << "Semanatori cu tractiune mecanica pt paoiase - simple";
    QTest::newRow("9 61") << "9" << 61 << "Alte mori";
    QTest::newRow("10a 07") << "10a" << 7 << "- grau";
    QTest::newRow("10b 20") << "10b" << 20 << "Alte culturi permanente";
    QTest::newRow("11 02") << "11" << 2 << "Cod material construcitii";
    // Chapter 2c's rows carry no labels.
    QTest::newRow("2c") << "2c" << 1 << "";
}

void TestCatalogue::labels()
{
    QFETCH(QString, id);
    QFETCH(int, row);
    QFETCH(QString, label);
    // The label is compared exactly, with its spelling and inner blanks as stored.
    QCOMPARE(cat().chapter(id)->row(row)->label, label);
    // No label carries the indentation blanks of the printed grid, and none is missing.
    for (const ChapterRow &r : cat().chapter(id)->rows) {
        // Every label is stored already trimmed, and only chapter 2c has empty labels.
        QCOMPARE(r.label, r.label.trimmed());
        QCOMPARE(r.label.isEmpty(), id == "2c");
    }
}

void TestCatalogue::chapter11RowKinds()
{
    const Chapter *c = cat().chapter("11");
    QString kinds;
    QString units;
    for (int row = 1; row <= c->rowCount(); ++row) {
        // Each row's S kind becomes one letter: A for square metres, M for material code, Y for
        // build year, and ? for anything else, so the whole chapter can be compared as one string.
        const ValueKind kind = c->kindAt("S", row);
        kinds += kind == ValueKind::SquareMetres   ? 'A'
                 : kind == ValueKind::MaterialCode ? 'M'
                 : kind == ValueKind::BuildYear    ? 'Y'
                                                   : '?';
        // Units become m for "m.p.", x for "x", and ? for anything else.
        units += c->row(row)->unit == "m.p." ? 'm' : c->row(row)->unit == "x" ? 'x' : '?';
        // DET is free text in every row, whatever kind S has there.
        QCOMPARE(c->kindAt("DET", row), ValueKind::FreeText);
    }
    // Chapter 11 has 19 rows: four groups of area, material code and build year, then seven area
    // rows. In each group the code and year rows have the unit "x". FISIER is the only column
    // outside the families.
    QCOMPARE(kinds, QStringLiteral("AMYAMYAMYAMYAAAAAAA"));
    QCOMPARE(units, QStringLiteral("mxxmxxmxxmxxmmmmmmm"));
    QCOMPARE(c->otherColumns, QStringList({"FISIER"}));
}

void TestCatalogue::landCategoriesMapToChapter2a()
{
    const Chapter *c = cat().chapter("2a");
    QList<int> rows;
    for (int category = 1; category <= LandCategories.size(); ++category) {
        // Categories are numbered from 1, while LandCategories is indexed from 0, hence category -
        // 1 below.
        const int row = Cap2aRowOfCategory(category);
        rows << row;
        // The row label begins with the category's own name.
        QVERIFY2(c->row(row)->label.startsWith(LandCategories.at(category - 1)),
                 qPrintable(c->row(row)->label));
        // Each category maps to an entered row, never to one of the total rows 10, 17 or 18.
        QVERIFY(!c->row(row)->isComputed());
    }
    QCOMPARE(rows, QList<int>({1, 2, 3, 4, 7, 9, 11, 13, 14, 15, 16}));
    // Category 0 and 12, one past the eleven categories, both map to row 0.
    QCOMPARE(Cap2aRowOfCategory(0), 0);
    QCOMPARE(Cap2aRowOfCategory(12), 0);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
