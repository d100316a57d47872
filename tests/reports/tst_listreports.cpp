// The report menu's lists on a small commune, each read back from its workbook by LibreOffice
// and compared with the rows written here.
#include "reports/accountinglists.h"
#include "reports/listfixture.h"
#include "reports/paidlist.h"
#include "reports/personlists.h"
#include "reports/registerlists.h"
#include "support/testfolders.h"

#include <QtTest>

using Rows = QList<QStringList>;

// Every slot works on one commune built once in initTestCase, sharing its database rather than
// building its own. Report tests check the progress description right after writing, then read the
// workbook back through LibreOffice and compare rows.
class TestListReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rolOrdersNumbersFirstThenTexts_data();
    void rolOrdersNumbersFirstThenTexts();
    void paidNameParts_data();
    void paidNameParts();
    void populationRegister_data();
    void populationRegister();
    void personsByBirthDate();
    void familiesByNumberOfMembers();
    void accountingCumulat();
    void accountingLandAndBuildings();
    void repertoar();
    void streetRegisters();
    void propertyTitles();
    void paidDwellings();

private:
    // The sheet of a report's workbook; empty (with the reason) when LibreOffice cannot read it.
    Csv sheet(const std::optional<ReportFile> &done, const QString &name);
    // The data rows written from the marked row of the template on, cut to the given columns
    // (0-based), at most `count` of them.
    Rows rows(const Csv &sheet, Template t, const QList<int> &columns, int count);

    // Created in initTestCase and kept for all slots.
    std::unique_ptr<TestContext> m_t;
    // Holds the progress description last reported, which several tests check right after a write.
    std::unique_ptr<RecordedProgress> m_progress;
    // Holds one numbered folder per conversion; rows() also passes its path to MarkedRow.
    QTemporaryDir m_dir;
    ListCommune m_c;
    // Reason the last sheet read came back empty, printed by READ_SHEET.
    QString m_why;
    // Numbers the conversion folders so that each read gets a new one.
    int m_converted = 0;
};

void TestListReports::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    m_progress = std::make_unique<RecordedProgress>();
    AppContext &ctx = m_t->ctx;
    m_c = MakeListCommune(ctx);
    // h3's second member carries a trailing true. He is left out of the population register and is
    // not counted among persons born in 1970–1980, yet his family still counts two members.
    AddPerson(ctx, m_c.h1, 2011, 1, "POPESCU", "I", "ION", "1", "1970-01-01");
    AddPerson(ctx, m_c.h1, 2011, 2, "POPESCU", "I", "ANA", "2", "2005-06-15");
    AddPerson(ctx, m_c.h2, 2011, 1, "ANTON", "M", "MARIA", "2", "1975-02-02");
    AddPerson(ctx, m_c.h3, 2011, 1, "BRAD", "V", "VASILE", "1", "1980-03-03");
    AddPerson(ctx, m_c.h3, 2011, 2, "BRAD", "V", "DAN", "1", "1978-07-07", true);
    AddPerson(ctx, m_c.h4, 2011, 1, "CONSTANTIN", "P", "PAUL", "1", "1965-04-04");
    AddPerson(ctx, m_c.h6, 2011, 1, "ZAHARIA", "Z", "ZENO", "1", "1955-05-05");
    AddPerson(ctx, m_c.h1, 2012, 1, "POPESCU", "I", "ION", "1", "1970-01-01"); // another year

    // Land is stored in square metres and shown as hectares with four decimals. h1's INTRA rows 1
    // and 9 make 10000 + 2500 = 12500, shown as 1.2500, and its EXTRA row 2 of 30000 shows as
    // 3.0000. h5's 20000 shows as 2.0000.
    SetChapter(ctx, m_c.h1, 2011, "2a", {{"INTRA", 1, 10000}, {"INTRA", 9, 2500}, {"EXTRA", 2, 30000}});
    SetChapter(ctx, m_c.h2, 2011, "2a", {{"INTRA", 1, 5000}});
    SetChapter(ctx, m_c.h5, 2011, "2a", {{"EXTRA", 3, 20000}});
    // Chapter 11 areas are stored in hundredths. S1 12050 shows as 120.50 with year 1990 and
    // material 3. S4 8000 shows as 80.00 with year 2001, and h5's S7 50000 as 500.00 with year
    // 2005. h4's 2012 row must not show.
    SetChapter(ctx, m_c.h1, 2011, "11",
               {{"S", 1, 12050}, {"S", 2, 3}, {"S", 3, 1990}, {"S", 4, 8000}, {"S", 5, 1}, {"S", 6, 2001}});
    SetChapter(ctx, m_c.h4, 2011, "11", {{"S", 1, 9000}, {"S", 2, 2}, {"S", 3, 1975}});
    SetChapter(ctx, m_c.h5, 2011, "11", {{"S", 7, 50000}, {"S", 8, 4}, {"S", 9, 2005}});
    SetChapter(ctx, m_c.h4, 2012, "11", {{"S", 1, 1}});

    const QString parcel = "INSERT INTO Cap2b (IDID, ANUL, RAND, ACT, NRACT, DATAELIB, SUPIN, SUPEX) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    // Parcels of one title are summed: h1's two on TP 101 give SUPIN 5000 (0.5000) and SUPEX 10000
    // + 2500 (1.2500) on one line. h5's contract has no date, and h2's 2012 parcel must stay out.
    ctx.db.exec(parcel, {m_c.h1, 2011, 1, "TP", "101", "2005-05-05", 5000, 10000});
    ctx.db.exec(parcel, {m_c.h1, 2011, 2, "TP", "101", "2005-05-05", 0, 2500});
    ctx.db.exec(parcel, {m_c.h5, 2011, 1, "CONTRACT", "7", QVariant(), 0, 20000});
    ctx.db.exec(parcel, {m_c.h2, 2012, 1, "TP", "5", QVariant(), 1, 1});
}

Csv TestListReports::sheet(const std::optional<ReportFile> &done, const QString &name)
{
    // A missing result or an empty path leaves nothing to read; m_why is set so READ_SHEET can
    // report it.
    if (!done || done->path.isEmpty()) {
        m_why = "no workbook was written";
        return {};
    }
    // BRAZDA_DOCUMENTS_OUT keeps the filled workbooks for a look at them.
    if (const QString keep = qEnvironmentVariable("BRAZDA_DOCUMENTS_OUT"); !keep.isEmpty())
        QFile::copy(done->path, QDir(keep).filePath(name + ".xlsx"));
    // Each conversion writes into a fresh numbered folder under m_dir, so the files of one read
    // never mix with those of an earlier one.
    const QString folder = m_dir.filePath(QString::number(++m_converted));
    QDir().mkpath(folder);
    const auto sheets = SheetsThroughLibreOffice(done->path, {name}, folder, &m_why);
    return sheets.value(name);
}

Rows TestListReports::rows(const Csv &sheet, Template t, const QList<int> &columns, int count)
{
    Rows out;
    // MarkedRow gives the 1-based sheet row of the first data row, hence first - 1 as the 0-based
    // index; when first is not positive the list stays empty. Cells past the end read as empty
    // strings, so asking for one row more than was written checks that the list ends.
    const int first = MarkedRow(t, m_dir.path());
    for (int r = first - 1; first > 0 && out.size() < count; ++r) {
        QStringList cells;
        for (int c : columns)
            cells << sheet.value(r).value(c);
        out << cells;
    }
    return out;
}

// A macro because QSKIP and QFAIL must return from the test function itself. An empty sheet fails
// the test when soffice is on the path, since the converter was there and the workbook was still
// unreadable. It is only skipped when soffice is absent.
#define READ_SHEET(var, done, name)                                                                          \
    const Csv var = sheet(done, name);                                                                       \
    if (var.isEmpty()) {                                                                                     \
        if (!QStandardPaths::findExecutable("soffice").isEmpty())                                            \
            QFAIL(qPrintable(m_why));                                                                        \
        QSKIP(qPrintable(m_why));                                                                            \
    }

void TestListReports::rolOrdersNumbersFirstThenTexts_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QStringList>("ordered");
    // Roles that are numbers compare by value, so "9" comes before "12" and "100". Anything else
    // follows, so "A7" comes last. In the third row " 5 " still counts as 5 despite its spaces,
    // and the rest follow in text order, the empty role first.
    QTest::newRow("numbers as numbers") << QStringList{"12", "9", "100"} << QStringList{"9", "12", "100"};
    QTest::newRow("a text after the numbers") << QStringList{"A7", "12", "9"} << QStringList{"9", "12", "A7"};
    QTest::newRow("blanks and texts")
        << QStringList{"", " 5 ", "7/2", "B", "5a"} << QStringList{" 5 ", "", "5a", "7/2", "B"};
}

// Before, the role was read as an integer by the database: one role such as "A7" made the
// whole extract fail, and text order put "12" before "9".
void TestListReports::rolOrdersNumbersFirstThenTexts()
{
    QFETCH(QStringList, roles);
    QFETCH(QStringList, ordered);
    QStringList sorted = roles;
    // Orders by kind, then by number within a kind, then by text; stable_sort leaves fully equal
    // roles in their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        const RolKey ka = RolSortKey(a), kb = RolSortKey(b);
        if (ka.kind != kb.kind)
            return ka.kind < kb.kind;
        if (ka.number != kb.number)
            return ka.number < kb.number;
        return a < b;
    });
    QCOMPARE(sorted, ordered);
}

void TestListReports::paidNameParts_data()
{
    QTest::addColumn<QString>("nume1");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("first");
    // PaidNameParts keeps the surname as written and upper-cases the first name, dropping an
    // initial that ends in a dot; two first names stay together. A single word becomes the
    // surname, upper-cased, with an empty first name.
    QTest::newRow("surname, initial, first name") << "Popescu I. Ion"
                                                  << "Popescu"
                                                  << "ION";
    QTest::newRow("two first names") << "POP A. Ana Maria"
                                     << "POP"
                                     << "ANA MARIA";
    QTest::newRow("no initial") << "Pop Ana"
                                << "Pop"
                                << "ANA";
    QTest::newRow("one word") << "Pop"
                              << "POP"
                              << "";
}

void TestListReports::paidNameParts()
{
    QFETCH(QString, nume1);
    QFETCH(QString, surname);
    QFETCH(QString, first);
    const auto parts = PaidNameParts(nume1);
    QCOMPARE(parts.first, surname);
    QCOMPARE(parts.second, first);
}

void TestListReports::populationRegister_data()
{
    QTest::addColumn<QString>("locality");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<Rows>("expected");
    // Nr., name, birth date, locality, volume, position, street, number.
    QTest::newRow("everybody up to today")
        << "" << 0 << EviPopFirstDate()
        << Rows{{"1", "ANTON M. MARIA", "02.02.1975", "Deal", "1", "2", "Lunga", "5"},
                {"2", "BRAD V. VASILE", "03.03.1980", "Deal", "1", "3", "Scurta", "1"},
                {"3", "POPESCU I. ANA", "15.06.2005", "Deal", "1", "1", "Lunga", "3"},
                {"4", "POPESCU I. ION", "01.01.1970", "Deal", "1", "1", "Lunga", "3"},
                {"5", "CONSTANTIN P. PAUL", "04.04.1965", "Vale", "1", "1", "Morii", "2"}};
    QTest::newRow("women of Deal")
        << "Deal" << 2 << EviPopFirstDate()
        << Rows{{"1", "ANTON M. MARIA", "02.02.1975", "Deal", "1", "2", "Lunga", "5"},
                {"2", "POPESCU I. ANA", "15.06.2005", "Deal", "1", "1", "Lunga", "3"}};
    // The start date is inclusive: POPESCU ION, born 1970-01-01, is listed, while CONSTANTIN
    // (1965) and the flagged DAN are not.
    QTest::newRow("born from 1970")
        << "" << 1 << QDate(1970, 1, 1)
        << Rows{{"1", "BRAD V. VASILE", "03.03.1980", "Deal", "1", "3", "Scurta", "1"},
                {"2", "POPESCU I. ION", "01.01.1970", "Deal", "1", "1", "Lunga", "3"}};
}

void TestListReports::populationRegister()
{
    QFETCH(QString, locality);
    QFETCH(int, sex);
    QFETCH(QDate, from);
    QFETCH(Rows, expected);
    // Sex 0 takes both sexes, 1 men and 2 women, matching the codes given to AddPerson; the fifth
    // value is "* indiferent *" when no locality is chosen.
    EviPopRequest r{
        locality, sex, from, QDate(2020, 12, 31), locality.isEmpty() ? "* indiferent *" : locality, "sexul"};
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const auto done = WriteEviPop(m_t->ctx.db, engine, m_t->ctx.folders.DataFolder, r, 2011, false);
    QCOMPARE(m_progress->description, QString("Calculez Lista..."));
    READ_SHEET(s, done, "Populatie");
    const Rows after{{"", "", "", "", "", "", "", ""}};
    // One row past the expected ones is read and must be blank, so nothing follows the last
    // person.
    QCOMPARE(rows(s, Template::EviPop, {0, 1, 3, 4, 5, 6, 7, 8}, int(expected.size()) + 1), expected + after);
    // The heading prints the birth period as dd.MM.yyyy - dd.MM.yyyy; which form appears depends
    // on the data row's start date.
    bool heading = false;
    for (const QStringList &line : s)
        heading =
            heading || line.contains("31.12.1899 - 31.12.2020") || line.contains("01.01.1970 - 31.12.2020");
    QVERIFY(heading);
}

void TestListReports::personsByBirthDate()
{
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    // Only households with someone born between 1970-01-01 and 1980-12-31 are listed, with the
    // number of such persons. BRAD's flagged 1978-born member is not counted. CONSTANTIN (1965)
    // gets no row, which the check for a fourth row numbered "4" confirms.
    const auto done = WriteListaPers(m_t->ctx.db, engine, m_t->ctx.folders.tempFolder(), QDate(1970, 1, 1),
                                     QDate(1980, 12, 31), 2011, false);
    READ_SHEET(s, done, "Persoane");
    // Nr., locality, volume, position, role, head of household, persons born in the period.
    QCOMPARE(rows(s, Template::ListaPers, {0, 1, 2, 3, 4, 5, 6}, 3),
             (Rows{{"1", "Deal", "1", "1", "12", "POPESCU I. ION", "1"},
                   {"2", "Deal", "1", "2", "9", "ANTON M. MARIA", "1"},
                   {"3", "Deal", "1", "3", "A7", "BRAD V. VASILE", "1"}}));
    QVERIFY(rows(s, Template::ListaPers, {0}, 4).value(3).value(0) != "4");
}

void TestListReports::familiesByNumberOfMembers()
{
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const auto done = WriteNrMem(m_t->ctx.db, engine, m_t->ctx.folders.tempFolder(), 2011, false);
    READ_SHEET(s, done, "Familii");
    // Every member counts, the deceased too; the cancelled position as well.
    QCOMPARE(rows(s, Template::NrMem, {0, 1, 2, 3}, 3),
             (Rows{{"1", "Deal", "1", "2"}, {"2", "Deal", "2", "2"}, {"3", "Vale", "1", "1"}}));
}

void TestListReports::accountingCumulat()
{
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const auto done = WriteAccountingExtract(m_t->ctx.db, engine, m_t->ctx.folders.tempFolder(),
                                             AccountingExtract::Cumulat, 2011, false);
    QCOMPARE(m_progress->description, QString("Creez Raportul..."));
    // The working table Contab is gone after the extract.
    QVERIFY(!m_t->ctx.db.tableExists("Contab"));
    // The rows below run by locality, then by role with numbers first: Deal 9, 12, 40, A7, then
    // Vale 3. ANTON's 5000 m² is 0.5000, POPESCU's rows 01 + 09 make 1.2500, and SC AGRO's 20000
    // m² make 2.0000; the sixth row must be blank.
    READ_SHEET(s, done, "Cumulat");
    // Locality, role, name; arable in and out (rows 01 + 09), pastures, hay fields; building a).
    QCOMPARE(
        rows(s, Template::Contab, {0, 1, 2, 4, 5, 6, 7, 8, 9, 26, 27, 28}, 6),
        (Rows{{"Deal", "9", "ANTON M. MARIA", "0.5000", "", "", "", "", "", "", "", ""},
              {"Deal", "12", "POPESCU I. ION", "1.2500", "", "", "3.0000", "", "", "120.50", "1990", "3"},
              {"Deal", "40", "SC AGRO SRL", "", "", "", "", "", "2.0000", "", "", ""},
              {"Deal", "A7", "BRAD V. VASILE", "", "", "", "", "", "", "", "", ""},
              {"Vale", "3", "CONSTANTIN P. PAUL", "", "", "", "", "", "", "90.00", "1975", "2"},
              {"", "", "", "", "", "", "", "", "", "", "", ""}}));
}

void TestListReports::accountingLandAndBuildings()
{
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const auto land = WriteAccountingExtract(m_t->ctx.db, engine, m_t->ctx.folders.tempFolder(),
                                             AccountingExtract::Terenuri, 2011, false);
    // Three rows are read, in role order; SC AGRO has only EXTRA land, so its arable-inside cell
    // is empty.
    READ_SHEET(s, land, "Terenuri");
    // Locality, type, volume, position, role, name, address, domicile, arable inside.
    QCOMPARE(
        rows(s, Template::Cct, {0, 1, 2, 3, 4, 5, 7, 8, 9}, 3),
        (Rows{{"Deal", "1", "1", "2", "9", "ANTON M. MARIA", "str.Lunga nr.5 bl. sc. et. ap.", "", "0.5000"},
              {"Deal", "1", "1", "1", "12", "POPESCU I. ION", "str.Lunga nr.3 bl. sc. et. ap.", "", "1.2500"},
              {"Deal", "3", "2", "1", "40", "SC AGRO SRL", "str.Garii nr.10 bl. sc. et. ap.", "", ""}}));
    const auto buildings = WriteAccountingExtract(m_t->ctx.db, engine, m_t->ctx.folders.tempFolder(),
                                                  AccountingExtract::Constructii, 2011, false);
    // Households without buildings are listed too, with empty cells, in role order. The 8000
    // stored in hundredths shows as 80.00 for building b), and h5's 50000 as 500.00 for building
    // c).
    READ_SHEET(b, buildings, "Constructii");
    // Role, name, building a) area, year, material; building b) area; building c) area.
    QCOMPARE(rows(b, Template::Ccc, {4, 5, 9, 10, 11, 12, 15}, 5),
             (Rows{{"9", "ANTON M. MARIA", "", "", "", "", ""},
                   {"12", "POPESCU I. ION", "120.50", "1990", "3", "80.00", ""},
                   {"40", "SC AGRO SRL", "", "", "", "", "500.00"},
                   {"A7", "BRAD V. VASILE", "", "", "", "", ""},
                   {"3", "CONSTANTIN P. PAUL", "90.00", "1975", "2", "", ""}}));
}

void TestListReports::repertoar()
{
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const auto done = WriteRepertoar(m_t->ctx.db, engine, m_t->ctx.folders.tempFolder(), false);
    QCOMPARE(m_progress->description, QString("Creez Repertoarul..."));
    READ_SHEET(s, done, "Repertoar");
    // Each household appears once with its personal or fiscal code; the cancelled position does
    // not appear, and a blank row ends the list.
    QCOMPARE(rows(s, Template::ModRap, {0, 1, 2, 3, 4, 5, 6}, 6),
             (Rows{{"1", "Deal", "1", "1", "2", "ANTON M. MARIA", "2750202000022"},
                   {"2", "Deal", "1", "1", "3", "BRAD V. VASILE", "1800303000033"},
                   {"3", "Deal", "1", "1", "1", "POPESCU I. ION", "1700101000011"},
                   {"4", "Vale", "1", "1", "1", "CONSTANTIN P. PAUL", "1650404000044"},
                   {"5", "Deal", "3", "2", "1", "SC AGRO SRL", "RO123456"},
                   {"", "", "", "", "", "", ""}}));
}

void TestListReports::streetRegisters()
{
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const auto byHouseholds =
        WriteStreetRegister(m_t->ctx.db, engine, m_t->ctx.folders.tempFolder(), "VALEA MARE", false, false);
    QCOMPARE(m_progress->description, QString("Creez Nomenclatorul..."));
    READ_SHEET(s, byHouseholds, "Gospodarii");
    // Localities and streets are upper-cased here, and the town-hall name passed in must appear
    // somewhere in the sheet.
    QCOMPARE(rows(s, Template::NomStradal, {0, 1, 2, 3, 4, 5}, 5),
             (Rows{{"1", "DEAL", "1", "LUNGA", "3", "POPESCU I. ION"},
                   {"2", "DEAL", "1", "LUNGA", "5", "ANTON M. MARIA"},
                   {"3", "DEAL", "1", "SCURTA", "1", "BRAD V. VASILE"},
                   {"4", "VALE", "1", "MORII", "2", "CONSTANTIN P. PAUL"},
                   {"5", "DEAL", "3", "GARII", "10", "SC AGRO SRL"}}));
    bool townHall = false;
    for (const QStringList &line : s)
        townHall = townHall || line.contains("VALEA MARE");
    QVERIFY(townHall);

    // With the flag after the name set, each street of a locality gets one row with its household
    // count: Deal's Lunga holds h1 and h2, hence 2.
    const auto byStreets =
        WriteStreetRegister(m_t->ctx.db, engine, m_t->ctx.folders.tempFolder(), "VALEA MARE", true, false);
    READ_SHEET(t, byStreets, "Strazi");
    QCOMPARE(rows(t, Template::NomStradal2, {0, 1, 2, 3}, 4), (Rows{{"1", "DEAL", "GARII", "1"},
                                                                    {"2", "DEAL", "LUNGA", "2"},
                                                                    {"3", "DEAL", "SCURTA", "1"},
                                                                    {"4", "VALE", "MORII", "1"}}));
}

void TestListReports::propertyTitles()
{
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const auto done = WriteBordTit(m_t->ctx.db, engine, m_t->ctx.folders.ProgramFolder, 2011, false);
    QCOMPARE(m_progress->description, QString("Prelucrez..."));
    // The template copy is not left behind in the program folder after the write.
    QVERIFY(!QFileInfo::exists(
        QDir(m_t->ctx.folders.ProgramFolder).filePath(TemplateFileName(Template::BordTit))));
    READ_SHEET(s, done, "Titluri");
    // One line per title: h1's two parcels on TP 101 share one line dated 05.05.2005, while SC
    // AGRO's contract has no date and no SUPIN, so those cells stay empty.
    QCOMPARE(
        rows(s, Template::BordTit, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 2),
        (Rows{{"1", "Deal", "1", "1", "1", "POPESCU I. ION", "TP", "101", "05.05.2005", "0.5000", "1.2500"},
              {"2", "Deal", "3", "2", "1", "SC AGRO SRL", "CONTRACT", "7", "", "", "2.0000"}}));
}

void TestListReports::paidDwellings()
{
    TExportXLSModel engine(m_t->ctx.folders.ProgramFolder);
    const auto done = WritePaid(m_t->ctx.db, engine, m_t->ctx.folders.ProgramFolder,
                                {"Prahova", "VALEA MARE", true}, 2011, false);
    QCOMPARE(m_progress->description, QString("Generez raport PAID ..."));
    READ_SHEET(s, done, "PAID");
    // Two dwellings of one household are numbered one after the other.
    Rows shown;
    // This sheet is read from fixed rows 1 to 4, not from a marked template row; the column list
    // skips cells that are not checked.
    for (int r = 1; r <= 4; ++r) {
        QStringList cells;
        for (int c : {0, 1, 3, 4, 5, 6, 8, 9, 14, 15, 16, 17, 18, 19, 21, 22, 23})
            cells << s.value(r).value(c);
        shown << cells;
    }
    // A legal person's whole name fills the surname cell, and its first name, personal code and
    // domicile cells stay empty. POPESCU's two dwellings carry 120.50/1990 and 80.00/2001 from
    // chapter 11.
    QCOMPARE(
        shown,
        (Rows{{"1", "B", "RURAL CASA", "Prahova", "VALEA MARE", "Deal", "Lunga", "3", "120.50", "1990",
               "PERSOANA FIZICA", "POPESCU", "ION", "1700101000011", "Prahova", "VALEA MARE", "Deal"},
              {"2", "A", "RURAL CASA", "Prahova", "VALEA MARE", "Deal", "Lunga", "3", "80.00", "2001",
               "PERSOANA FIZICA", "POPESCU", "ION", "1700101000011", "Prahova", "VALEA MARE", "Deal"},
              {"3", "A", "RURAL CASA", "Prahova", "VALEA MARE", "Vale", "Morii", "2", "90.00", "1975",
               "PERSOANA FIZICA", "CONSTANTIN", "PAUL", "1650404000044", "Prahova", "VALEA MARE", "Vale"},
              {"4", "B", "RURAL CASA", "Prahova", "VALEA MARE", "Deal", "Garii", "10", "500.00", "2005",
               "PERSOANA JURIDICA", "SC AGRO SRL", "", "", "", "", "Deal"}}));
    // The cell below the fourth dwelling is empty, so no further dwelling was written.
    QVERIFY(s.value(5).value(0).isEmpty());
}

QTEST_MAIN(TestListReports)
#include "tst_listreports.moc"
