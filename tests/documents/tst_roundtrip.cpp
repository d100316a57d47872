// Workbooks the engine writes, read back by a real spreadsheet program: LibreOffice converts
// them to CSV and the values are compared. Templates re-saved by LibreOffice are filled as well.
// LibreOffice is started twice for the whole test (each start costs seconds): once to re-save
// the templates, once to convert every result.
#include "documents/exportxlsmodel.h"
#include "documents/templates.h"
#include "support/csv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The index of the first row whose first field is `text`, or -1.
int rowStarting(const Csv &csv, const QString &text)
{
    // Scans rows in order and returns the first match. Empty rows are skipped so that `[0]` is
    // never read past the end. Later rows that start with the same text are never reached.
    for (int i = 0; i < csv.size(); ++i)
        if (!csv[i].isEmpty() && csv[i][0] == text)
            return i;
    return -1;
}

// One record of the Opis table. The fields are bound in this order to the POZ, NUMEAF, ADRESAAF
// and ROL columns in initTestCase.
struct Household
{
    int poz;
    QString name, address, rol;
};

// Builds the same 30 records on every call, so initTestCase can insert them and
// volumeIndexListsEveryHousehold can compare against a fresh copy.
QList<Household> households()
{
    const QStringList names{"Popescu Ion", "Ionescu Maria", "Ștefănescu Vasile",
                            "Țurcanu Ana", "Bîrsan Petru",  "Dumitrescu Elena"};
    QList<Household> list;
    // Each value is derived from i. For i = 1 the name is names[1 % 6] plus the number, "Ionescu
    // Maria 1", the address is "Str. Morii nr. 3" and the rol is "R101". For i = 6 the name is
    // "Popescu Ion 6".
    for (int i = 1; i <= 30; ++i)
        list << Household{i, QStringLiteral("%1 %2").arg(names[i % names.size()]).arg(i),
                          QStringLiteral("Str. Morii nr. %1").arg(i * 3), QStringLiteral("R%1").arg(100 + i)};
    return list;
}

} // namespace

// All writing and both LibreOffice runs happen in initTestCase. Each test slot only reads the CSV
// files those runs leave in m_dir.
class TestRoundTrip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void volumeIndexListsEveryHousehold_data();
    void volumeIndexListsEveryHousehold();
    void datesShowAsDates();
    void formulasOfTheTemplateFollowTheFilledRows();
    void totalsModelFillsSheetBySheet();

private:
    // Converts all given files in one LibreOffice process. It returns false on timeout or a
    // nonzero exit code and keeps the process output in m_failure.
    bool soffice(const QStringList &files, const QString &format, const QString &outDir);
    // Reads the CSV of one sheet of one result. It returns an empty Csv when that file is absent,
    // which the tests catch with isEmpty or a failed row lookup.
    Csv csv(const QString &result, const QString &sheet);

    // Holds the subfolders carried, resaved, out and csv and the LibreOffice profile. It lives as
    // long as the test object.
    QTemporaryDir m_dir;
    QString m_program;
    QSqlDatabase m_db;
    QString m_failure;
};

bool TestRoundTrip::soffice(const QStringList &files, const QString &format, const QString &outDir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Gives LibreOffice its own profile inside the temporary folder, passed as a file URL, so both
    // runs start from the same fresh profile.
    QStringList args{"-env:UserInstallation=" + QUrl::fromLocalFile(m_dir.filePath("profile")).toString(),
                     "--headless",
                     "--norestore",
                     "--convert-to",
                     format,
                     "--outdir",
                     outDir};
    p.start(m_program, args + files);
    // Waits at most 180000 ms, which is three minutes. Because the channels are merged, readAll
    // returns stdout and stderr together for the failure message.
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        m_failure = QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

Csv TestRoundTrip::csv(const QString &result, const QString &sheet)
{
    // Expects the conversion at the end of initTestCase to have written one file per sheet, named
    // after the result and the sheet.
    QFile f(m_dir.filePath("csv/" + result + "-" + sheet + ".csv"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseCsv(QString::fromUtf8(f.readAll()));
}

void TestRoundTrip::initTestCase()
{
    m_program = QStandardPaths::findExecutable("soffice");
    if (m_program.isEmpty()) {
        // With CI=true a missing program fails the run. Elsewhere the whole test case is skipped.
        if (qEnvironmentVariable("CI") == "true")
            QFAIL(
                "LibreOffice (soffice) is missing; scripts/install-deps.sh installs libreoffice-calc-nogui");
        QSKIP("LibreOffice (soffice) is not installed");
    }
    QDir root(m_dir.path());
    for (const char *sub : {"carried", "resaved", "out", "csv"})
        QVERIFY(root.mkpath(sub));
    // Writes the four templates the fills below need into carried/.
    for (Template t : {Template::Opis, Template::EviPop, Template::RapC2b, Template::Total})
        QVERIFY(WriteTemplate(t, m_dir.filePath("carried/" + TemplateFileName(t))));
    // Only ModelOpis and ModelTotal are re-saved. As a result, Opis is filled from both its
    // carried and its re-saved form, and the totals model only from the re-saved one.
    QVERIFY2(soffice({m_dir.filePath("carried/ModelOpis.xlsx"), m_dir.filePath("carried/ModelTotal.xlsx")},
                     "xlsx:Calc MS Excel 2007 XML", m_dir.filePath("resaved")),
             qPrintable(m_failure));

    // Uses a named in-memory connection, so it cannot clash with a default connection.
    // cleanupTestCase removes it by the same name.
    m_db = QSqlDatabase::addDatabase("QSQLITE", "roundtrip");
    m_db.setDatabaseName(":memory:");
    QVERIFY(m_db.open());
    QSqlQuery ddl(m_db);
    QVERIFY(ddl.exec("CREATE TABLE Opis (POZ INTEGER, NUMEAF TEXT, ADRESAAF TEXT, ROL TEXT)"));
    QVERIFY(ddl.exec(
        "CREATE TABLE Pop (NUMEP TEXT, CNP TEXT, DATAN DATE, POZ INTEGER, VOLUM INTEGER, LOCALIT TEXT)"));
    QVERIFY(ddl.exec("CREATE TABLE Parcele (RAND TEXT, TARLA TEXT, NRTARLA TEXT, NRPARC TEXT, NRCAD TEXT, "
                     "BLOCF TEXT, CATEGTXT TEXT, SUPIN INTEGER, SUPEX INTEGER)"));
    QVERIFY(ddl.exec("CREATE TABLE Vol (LOCALIT TEXT, TIPRA INTEGER, VOLUM INTEGER, NRPOZ INTEGER)"));
    for (const Household &h : households()) {
        QSqlQuery q(m_db);
        q.prepare("INSERT INTO Opis VALUES (?, ?, ?, ?)");
        for (const QVariant &v : QVariantList{h.poz, h.name, h.address, h.rol})
            q.addBindValue(v);
        QVERIFY(q.exec());
    }
    QSqlQuery ins(m_db);
    // The third person has an empty CNP and a NULL birth date. It shows how missing values come
    // out in the converted sheet.
    QVERIFY(
        ins.exec("INSERT INTO Pop VALUES ('Pop Ion', '1500301123456', '1950-03-01', 12, 2, 'Valea Mare'), "
                 "('Ana Maria', '6010229123456', '2001-02-28', 3, 1, 'Deal'), "
                 "('Fara Data', '', NULL, 7, 1, 'Deal')"));
    // Areas are in square metres. The template's formulas turn them into hectares, as checked in
    // formulasOfTheTemplateFollowTheFilledRows.
    QVERIFY(ins.exec("INSERT INTO Parcele VALUES ('01', 'La Moara', '', '', '', '', 'arabil', 12500, 0), "
                     "('02', 'Sub Deal', '12', '', '', '', 'pasune', 5000, 20000)"));
    QVERIFY(ins.exec(
        "INSERT INTO Vol VALUES ('Valea Mare', 1, 1, 100), ('Valea Mare', 1, 2, 120), ('Deal', 3, 1, 5)"));

    TExportXLSModel model(m_dir.filePath("out"));
    auto save = [&](const QString &name) {
        // Renames whatever file SaveAndOpen produced to a fixed name, so each CSV gets a
        // predictable prefix.
        const QString saved = model.SaveAndOpen(false).path;
        QVERIFY(QFile::rename(saved, m_dir.filePath("out/" + name + ".xlsx")));
    };
    // Runs the same fill once per template form, producing opis-carried.xlsx and
    // opis-resaved.xlsx.
    for (const QString &from : {QStringLiteral("carried"), QStringLiteral("resaved")}) {
        QVERIFY(model.OpenModel(m_dir.filePath(from + "/ModelOpis.xlsx")));
        model.SetCellsText("#LOCALIT", "Valea Mare");
        model.SetCellsText("#TIP", "1");
        model.SetCellsNumber("#VOLUM", 4);
        QSqlQuery q(m_db);
        QVERIFY(q.exec("SELECT * FROM Opis ORDER BY POZ"));
        // FillRows is given a query already on its first record. This check also proves the result
        // is not empty.
        QVERIFY(q.next());
        model.FillRows(q);
        save("opis-" + from);
    }
    {
        QVERIFY(model.OpenModel(m_dir.filePath("carried/EviPop.xlsx")));
        model.SetCellsText("#LOCALITATEA", "* indiferent *");
        QSqlQuery q(m_db);
        // "Deal" sorts before "Valea Mare", and within Deal "Ana Maria" sorts before "Fara Data".
        // That gives the row order datesShowAsDates expects.
        QVERIFY(q.exec("SELECT * FROM Pop ORDER BY LOCALIT, NUMEP"));
        QVERIFY(q.next());
        model.FillRows(q);
        save("evipop");
    }
    {
        QVERIFY(model.OpenModel(m_dir.filePath("carried/RapC2b.xlsx")));
        QSqlQuery q(m_db);
        QVERIFY(q.exec("SELECT * FROM Parcele ORDER BY RAND"));
        QVERIFY(q.next());
        model.FillRows(q);
        save("parcele");
    }
    {
        QVERIFY(model.OpenModel(m_dir.filePath("resaved/ModelTotal.xlsx")));
        // The summary placeholders and rows go to sheet 1. The chapter value and the year go to
        // sheet 3. Sheet 1 is selected again before saving.
        model.SelectSheet(1);
        model.SetCellsText("[Primaria]", "COMUNA VALEA MARE");
        model.SetCellsText("[ANUL]", "2012");
        QSqlQuery q(m_db);
        // The DESC order puts the two Valea Mare volumes (1 with 100 positions, 2 with 120) before
        // Deal (5), matching the rows checked in totalsModelFillsSheetBySheet.
        QVERIFY(q.exec("SELECT * FROM Vol ORDER BY LOCALIT DESC, VOLUM"));
        QVERIFY(q.next());
        model.FillRows(q);
        model.SelectSheet(3);
        model.SetCellsDecimal("#ST1", 12.3456);
        model.SetCellsText("[ANUL]", "2012");
        model.SelectSheet(1);
        save("total");
    }
    // Every workbook in out/ is converted in this single second LibreOffice run.
    QStringList results = QDir(m_dir.filePath("out")).entryList({"*.xlsx"});
    for (QString &r : results)
        r = m_dir.filePath("out/" + r);
    QVERIFY2(soffice(results, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                     m_dir.filePath("csv")),
             qPrintable(m_failure));
}

void TestRoundTrip::cleanupTestCase()
{
    // The handle is closed and dropped before removeDatabase. Qt warns about a connection that is
    // removed while a QSqlDatabase copy of it is still alive.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase("roundtrip");
}

void TestRoundTrip::volumeIndexListsEveryHousehold_data()
{
    QTest::addColumn<QString>("result");
    QTest::newRow("carried template") << "opis-carried";
    QTest::newRow("template saved by LibreOffice") << "opis-resaved";
}

void TestRoundTrip::volumeIndexListsEveryHousehold()
{
    QFETCH(QString, result);
    const Csv sheet = csv(result, "Opis");
    QVERIFY(!sheet.isEmpty());
    // The filled locality is in the heading row, and the filled volume is two rows below it.
    const int heading = rowStarting(sheet, "Localitatea:");
    QVERIFY(heading >= 0);
    QVERIFY(sheet[heading].contains("Valea Mare"));
    QVERIFY(sheet[heading + 2].contains("4"));
    // rowStarting returns the column-number row, because it lies above the first record, whose POZ
    // is also "1".
    const int first = rowStarting(sheet, "1") + 1; // under the row of column numbers
    const QList<Household> expected = households();
    // Checks that all 30 records fit in the sheet before indexing into it.
    QVERIFY(first + expected.size() <= sheet.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QStringList &row = sheet[first + i];
        QCOMPARE(row.mid(0, 4), QStringList({QString::number(expected[i].poz), expected[i].name,
                                             expected[i].address, expected[i].rol}));
        QCOMPARE(row.value(4), QString()); // the row marker is gone
    }
    // Any field that still starts with '#' would be a marker the fill left behind.
    for (const QStringList &row : sheet)
        for (const QString &field : row)
            QVERIFY2(!field.startsWith('#'), qPrintable(field));
}

void TestRoundTrip::datesShowAsDates()
{
    const Csv sheet = csv("evipop", "Populatie");
    const int first = rowStarting(sheet, "1") + 1;
    // rowStarting returns -1 when nothing matches, which makes first 0, so this check catches a
    // missing column-number row.
    QVERIFY(first > 0);
    // The columns are row number, name, CNP, birth date, locality, volume and position. The date
    // '2001-02-28' shows as "28.02.2001", and the NULL date leaves an empty field.
    QCOMPARE(sheet[first].mid(0, 7),
             QStringList({"1", "Ana Maria", "6010229123456", "28.02.2001", "Deal", "1", "3"}));
    QCOMPARE(sheet[first + 1].mid(0, 7), QStringList({"2", "Fara Data", "", "", "Deal", "1", "7"}));
    QCOMPARE(sheet[first + 2].mid(0, 7),
             QStringList({"3", "Pop Ion", "1500301123456", "01.03.1950", "Valea Mare", "2", "12"}));
}

void TestRoundTrip::formulasOfTheTemplateFollowTheFilledRows()
{
    // The parcel model shows the square metres it receives in hectares and totals them.
    const Csv sheet = csv("parcele", "Cap2b");
    const int first = rowStarting(sheet, "1") + 1;
    QVERIFY(first > 0);
    // 12500 m² shows as 1.2500 ha and 5000 m² as 0.5000 ha. A SUPEX of 0 leaves the field empty,
    // while 20000 m² shows as 2.0000 ha.
    QCOMPARE(sheet[first].mid(0, 9), QStringList({"01", "La Moara", "", "", "", "", "arabil", "1.2500", ""}));
    QCOMPARE(sheet[first + 1].mid(0, 9),
             QStringList({"02", "Sub Deal", "12", "", "", "", "pasune", "0.5000", "2.0000"}));
    // The total row below the two filled rows sums 1.2500 + 0.5000 = 1.7500 and keeps 2.0000 for
    // the second column.
    QCOMPARE(sheet[first + 2].mid(6, 3), QStringList({"TOTAL", "1.7500", "2.0000"}));
}

void TestRoundTrip::totalsModelFillsSheetBySheet()
{
    const Csv summary = csv("total", "Rezumat");
    QVERIFY(!summary.isEmpty());
    QCOMPARE(summary[0].value(0), QStringLiteral("COMUNA VALEA MARE"));
    const int first = rowStarting(summary, "1");
    QVERIFY(first > 0);
    // The columns are row number, locality, TIPRA, volume and position count. The second row,
    // Valea Mare volume 2 with 120, is not checked.
    QCOMPARE(summary[first].mid(0, 5), QStringList({"1", "Valea Mare", "1", "1", "100"}));
    QCOMPARE(summary[first + 2].mid(0, 5), QStringList({"3", "Deal", "3", "1", "5"}));
    QCOMPARE(summary[first + 3].value(0), QStringLiteral("TOTAL POZITII"));
    // The total row follows the three filled rows and sums 100 + 120 + 5 = 225.
    QCOMPARE(summary[first + 3].value(4), QStringLiteral("225"));
    const Csv chapter3 = csv("total", "Cap.3");
    const int year = rowStarting(chapter3, "Anul");
    QVERIFY(year > 0);
    QCOMPARE(chapter3[year].value(1), QStringLiteral("2012"));
    const int row1 = rowStarting(chapter3, "Suprafata agricola in proprietate Cap.2a, cod 10");
    QVERIFY(row1 > 0);
    // The value set through SetCellsDecimal keeps its four decimals and appears next to "01".
    QCOMPARE(chapter3[row1].mid(1, 2), QStringList({"01", "12.3456"}));
}

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
