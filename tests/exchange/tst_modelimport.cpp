/*
 * Tests importing a filled Excel model of the register into the data. Each test builds the model
 * as lines per sheet and writes it to a temporary workbook, which one test also resaves with
 * LibreOffice. ModelImport reads it in two steps: build, then replace; its work folder is expected
 * gone once the object is destroyed. Each test starts from a TestContext holding a household the
 * model lacks. A fingerprint of the tables, taken before and after, shows that refused or failed
 * imports change nothing. The TImportXLS window is driven by scripted message answers and a
 * WhenModal callback that acts on the modal preview.
 */
#include "db/schema.h"
#include "documents/workbook.h"
#include "documents/xlsbook.h"
#include "exchange/modelimport.h"
#include "exchange/restore.h"
#include "exchange/ui/importpreview.h"
#include "exchange/ui/importxls.h"
#include "files/documents.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "support/modelworkbook.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <QtTest>

// QtTest case: each private slot runs as a test, and each `_data` slot supplies the rows its
// namesake is run with, one run per row.
class TestModelImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyModelIsWrittenWhenMissingAndOpened();
    void filledModelReplacesTheData_data();
    void filledModelReplacesTheData();
    void badCellStopsAndLeavesTheData_data();
    void badCellStopsAndLeavesTheData();
    void wrongWorkbookIsRefused_data();
    void wrongWorkbookIsRefused();
    void previewShowsFiguresAndDifferences();
    void windowWarnsPreviewsAndGivesUpOrImports();
};

namespace {

const QString ValidCnp = QStringLiteral("1800101221144"); // a man born 01.01.1980
const QString WrongCnp = QStringLiteral("1800101221145"); // control digit wrong

// Lines per sheet, keyed by the sheet's place in the workbook: 1 VOLUME, 2 IDENTIFICARE, 3 CAP1, 4
// CAP2A, 21 CAP11. Localities are spelled "brazda", "Brazda" and "BRAZDA" so the tests can check
// that they are matched and upper-cased.
ModelLines filledModel()
{
    ModelLines m;
    // VOLUME: two volumes read, a third that gets no position and is dropped.
    m.sheets[1] = {{"1", "Brazda", "Brazda", 1, "12345", 1, 10},
                   {"2", "Sat", "sat nou", 2, "", 3, 5},
                   {"3", "Brazda", "BRAZDA", 1, "12345", 2, 10}};
    // Locality, type, volume and position come first, then 7 (read back as ROL), street and
    // number. Padding to 13 cells puts CNP and county in the 14th and 15th cells, which come back
    // as CNP1 and JUD2.
    QVariantList first{"brazda", 1, 1, 1, 7, "Str. Mare", "12"};
    while (first.size() < 13)
        first << QVariant();
    first << ValidCnp << "Iasi";
    // These lines are BRAZDA volume 1 position 2 and Sat Nou volume 3 position 4. No line names
    // BRAZDA volume 2, so the third VOLUME line has no position.
    m.sheets[2] = {first, {"BRAZDA", 1, 1, 2, 0}, {"Sat Nou", 2, 3, 4, 0}};
    // CAP1: two heads and a wife in the selected year; a wrong code only noted.
    m.sheets[3] = {
        {"BRAZDA", 1, 1, 1, 1, "popescu", "i", "ion vasile", ValidCnp, 2, 1, "cap", "", "prima", ""},
        {"BRAZDA", 1, 1, 1, 2, "Popescu", "", "maria", "", 2, 2, "sotia lui", "15.03.1952", "", "da"},
        {"BRAZDA", 1, 1, 2, 1, "ionescu", "", "ana", WrongCnp, 2, 1, "cap", "", "", ""},
        {"Sat Nou", 2, 3, 4, 1, "agro", "", "srl", "", 1, 1, "cap", "", "", ""}};
    // CAP2A for 2011: arable 1.5 ha (1 in the locality), pasture 0.2, garden 0.1, buildings 0.05.
    QVariantList land{"BRAZDA", 1, 1, 1, 2011};
    // Each of the 18 row codes gets three cells: total, in the locality and elsewhere. Only code 1
    // has land elsewhere, so its cells are 1.5, 1.0 and 0.5. Index 0 of total is never read
    // because k starts at 1.
    for (int k = 1; k <= 18; ++k) {
        const double total[] = {0, 1.5, 0.2, 0, 0, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 0.05, 0, 0, 0, 0};
        const double elsewhere = k == 1 ? 0.5 : 0;
        land << total[k] << total[k] - elsewhere << elsewhere;
    }
    m.sheets[4] = {land};
    // CAP11 for 2012: an area and the first building's material and year.
    QVariantList equipment{"BRAZDA", 1, 1, 2, 2012, 120.5, 3, 1980, 0, 0, 0, 0,
                           0,        0, 0, 0, 0,    0,     0, 0,    0, 0, 0, 7};
    m.sheets[21] = {equipment};
    return m;
}

// The data a test starts with: one household the model does not hold, with its settings.
qint64 addCurrentHousehold(AppContext &ctx, const QString &locality, int position, const QString &name)
{
    // Creates one volume of capacity 10 starting at position 1 and a single position row for the
    // given position. The name is then written to NUME1, so a caller can give a name that differs
    // from the model's.
    VolumeValues v;
    v.locality = locality;
    v.type = 1;
    v.volume = 1;
    v.capacity = 10;
    v.firstPosition = 1;
    const qint64 idvol = VolumeStore(ctx).AddVolume(v);
    const qint64 idid = CreatePositionRows(ctx, idvol, position, 0, "0");
    ctx.db.exec("UPDATE Identificare SET NUME1 = ? WHERE IDID = ?", {name, idid});
    return idid;
}

// Row counts of five tables, then every NUME1 in IDID order, joined with '|'. Equal strings show
// that no household was added, removed or renamed and that the chapter row counts stayed the same.
QString dataFingerprint(Database &db)
{
    QStringList parts;
    for (const char *table : {"Volume", "Identificare", "Cap1", "Cap2a", "Cap11"})
        parts << QString::number(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt());
    QSqlQuery names = db.query("SELECT NUME1 FROM Identificare ORDER BY IDID");
    while (names.next())
        parts << names.value(0).toString();
    return parts.join('|');
}

// A copy of the workbook as LibreOffice saves it; empty when LibreOffice is not installed.
QString savedByLibreOffice(const QString &xlsx, const QString &folder, const QString &filter)
{
    // The executable is looked up on the search path; without it the caller skips the row instead
    // of failing.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        return {};
    QProcess p;
    // A profile inside the temporary folder keeps the headless conversion apart from any profile
    // of the user. Output goes to a separate out folder, so converting xlsx to xlsx does not
    // overwrite the source.
    p.start(soffice, {"-env:UserInstallation=file://" + folder + "/profile", "--headless", "--convert-to",
                      filter, "--outdir", folder + "/out", xlsx});
    // Waits at most 180000 ms (three minutes); a conversion still running then counts as failed.
    if (!p.waitForFinished(180000))
        return {};
    // The filter's part before ':' is the extension: "xls:MS Excel 97" gives folder/out/model.xls.
    const QString ext = filter.section(':', 0, 0);
    const QString out = folder + "/out/" + QFileInfo(xlsx).completeBaseName() + "." + ext;
    return QFileInfo::exists(out) ? out : QString();
}

// Shorthand for one value from a query, used for counts and concatenated columns.
QVariant one(Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.scalar(sql, values);
}

} // namespace

void TestModelImport::emptyModelIsWrittenWhenMissingAndOpened()
{
    TestContext t;
    ScriptedMessages messages;
    QStringList opened;
    // Records paths instead of opening them. The opener is reset with an empty one at the end.
    SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    const QString path = QDir(t.ctx.folders.DataFolder).filePath("Model2010.xlsx");
    // Removed first, so the first call must write the model itself.
    QFile::remove(path);
    TImportXLS imports(t.ctx);
    imports.ShowEmptyModel();
    // A single open of that path and no message: writing the missing model is silent.
    QCOMPARE(opened, QStringList{path});
    QVERIFY(messages.shown.isEmpty());
    {
        Workbook book;
        book.open(path);
        QStringList names;
        // Sheets are numbered from 1. These 23 names in this order are also the numbering
        // filledModel uses, where CAP11 is 21.
        for (int s = 1; s <= book.sheetCount(); ++s)
            names << book.sheetName(s);
        const QStringList expected = {"VOLUME", "IDENTIFICARE", "CAP1",  "CAP2A", "CAP2B", "CAP2C",
                                      "CAP3",   "CAP4A",        "CAP4B", "CAP4C", "CAP5A", "CAP5B",
                                      "CAP5C",  "CAP5D",        "CAP6",  "CAP7",  "CAP8",  "CAP9",
                                      "CAP10A", "CAP10B",       "CAP11", "CAP12", "CAP13"};
        QCOMPARE(names, expected);
    }

    // A model the clerk has begun filling is opened as it is, never written over.
    QFile f(path);
    // Five bytes that are no workbook stand for a model already begun. The second call must open
    // it again and leave its bytes unchanged.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("begun");
    f.close();
    imports.ShowEmptyModel();
    QCOMPARE(opened.size(), 2);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("begun"));
    SetDocumentOpener({});
}

void TestModelImport::filledModelReplacesTheData_data()
{
    // An empty format reads the workbook as WriteModel wrote it; otherwise the text is an
    // "extension:filter" pair for LibreOffice.
    QTest::addColumn<QString>("format");
    QTest::newRow("xlsx as the program writes it") << "";
    QTest::newRow("xlsx saved by LibreOffice") << "xlsx:Calc MS Excel 2007 XML";
    QTest::newRow("old xls") << "xls:MS Excel 97";
}

void TestModelImport::filledModelReplacesTheData()
{
    QFETCH(QString, format);
    TestContext t;
    ScriptedMessages messages;
    // With 2010 selected, every CAP1 line is expected under ANUL 2010.
    t.ctx.selectedYear = "2010";
    addCurrentHousehold(t.ctx, "VECHE", 1, "VECHI ION");
    // Settings of the town hall that must survive: password, income rates, certificate number.
    QVERIFY(t.ctx.settings.WriteDataText("INIT", "WIN", "hash-of-the-password"));
    QVERIFY(t.ctx.settings.WriteDataText("VENIT", "ARABIL", "1200"));
    QVERIFY(t.ctx.settings.WriteDataText("CONST", "COMUNA", "BRAZDA"));
    t.ctx.counters.SetId("NRADEV", 57);
    // The counter is above 1 before the import. Finding the new keys at 1, and this value in the
    // backup, shows both that the counter restarted and that the old value was kept.
    const qint64 oldIdid = t.ctx.counters.PeekId("IDID");
    QVERIFY(oldIdid > 1);

    QTemporaryDir dir;
    QString model = dir.filePath("model.xlsx");
    QVERIFY(WriteModel(model, filledModel()));
    if (!format.isEmpty()) {
        model = savedByLibreOffice(model, dir.path(), format);
        if (model.isEmpty())
            QSKIP("LibreOffice could not convert the model here");
        // The converted file must be the old xls format for the xls filter and xlsx otherwise.
        QCOMPARE(XlsBook::IsXlsFile(model), format.startsWith("xls:"));
    }

    QString work;
    {
        ModelImport import(t.ctx);
        QVERIFY2(import.build(model), qPrintable(import.error()));
        work = import.workFolder();
        // The WrongCnp on CAP1's fourth sheet row (its third data line) is only noted; build still
        // succeeds.
        QCOMPARE(import.notes(), QStringList{"Cap.1 CNP incorect la linia 4!"});
        QVERIFY2(import.replace(), qPrintable(import.error()));
    }
    QVERIFY(!QFileInfo::exists(work));
    Database &db = t.ctx.db;

    // Volumes: upper-case localities, the one without positions dropped.
    QSqlQuery v =
        db.query("SELECT LOCALIT, TIPRA, SIRUTA, VOLUM, NRFILE, POZSTART FROM Volume ORDER BY LOCALIT");
    QStringList volumes;
    while (v.next())
        volumes << QStringList{v.value(0).toString(), v.value(1).toString(), v.value(2).toString(),
                               v.value(3).toString(), v.value(4).toString(), v.value(5).toString()}
                       .join(',');
    // "sat nou" from the third cell becomes SAT NOU, and the empty SIRUTA stays empty. BRAZDA
    // volume 2 is absent because no position uses it.
    QCOMPARE(volumes, (QStringList{"BRAZDA,1,12345,1,10,1", "SAT NOU,2,,3,5,1"}));

    // Positions with their identification and names from the heads of household.
    QSqlQuery h = db.query("SELECT I.POZ, I.ROL, I.STRADA1, I.NR1, I.CNP1, I.JUD2, I.NUME1, I.ANULAT, I.IDID "
                           "FROM Identificare I JOIN Volume V ON V.IDVOL = I.IDVOL ORDER BY I.POZ");
    QStringList households;
    // IDID of the lowest position, the key for the chapter queries; the second household is first
    // + 1.
    qint64 first = 0;
    while (h.next()) {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << h.value(c).toString();
        households << cells.join(',');
        if (!first)
            first = h.value(8).toLongLong();
    }
    // NUME1 comes from the head's CAP1 line: "popescu", "i", "ion vasile" become "POPESCU I. Ion
    // Vasile". Cells the model leaves empty or zero read back as 0 or empty.
    QCOMPARE(households, (QStringList{"1,7,Str. Mare,12," + ValidCnp + ",Iasi,POPESCU I. Ion Vasile,NU",
                                      "2,0,,,,,IONESCU Ana,NU", "4,0,,,,,AGRO Srl,NU"}));
    // The keys start again with the new data.
    QCOMPARE(first, 1);
    // Three positions were read, and the counter reads 4 after them.
    QCOMPARE(t.ctx.counters.PeekId("IDID"), 4);

    // Chapter 1 in the selected year.
    QSqlQuery m =
        db.query("SELECT RAND, NUME, INIT, PRENUME, CNP, CODSEX, COD, DENUM, DATAN, MENTIUNI, DECEDAT "
                 "FROM Cap1 WHERE IDID = ? AND ANUL = 2010 ORDER BY RAND",
                 {first});
    QStringList members;
    while (m.next()) {
        QStringList cells;
        for (int c = 0; c < 11; ++c)
            cells << m.value(c).toString();
        members << cells.join(',');
    }
    // Codes and words are rewritten: "cap" becomes "cap de gospodarie", "sotia lui" becomes
    // "sot/sotie", "15.03.1952" becomes 1952-03-15, "da" becomes DA and empty becomes NU. The
    // head's empty birth date is expected as 1980-01-01.
    QCOMPARE(members,
             (QStringList{"1,POPESCU,I,Ion Vasile," + ValidCnp + ",1,1,cap de gospodarie,1980-01-01,prima,NU",
                          "2,POPESCU,,Maria,,2,2,sot/sotie,1952-03-15,,DA"}));
    // All four CAP1 lines, from three households, are stored in 2010.
    QCOMPARE(one(db, "SELECT COUNT(*) FROM Cap1 WHERE ANUL = 2010").toInt(), 4);

    // Chapter 2a with its computed rows, chapter 3 derived from it.
    QSqlQuery a =
        db.query("SELECT TOT1, LOC1, ALTE1, EXTRA1, INTRA9, EXTRA9, TOT10, LOC10, INTRA14, TOT17, TOT18, "
                 "EXTRA18 FROM Cap2a WHERE IDID = ? AND ANUL = 2011",
                 {first});
    QVERIFY(a.next());
    // Hectares are stored times 10000: code 1's 1.5, 1.0 and 0.5 become TOT1 15000, LOC1 10000 and
    // ALTE1 5000. TOT10 18000 is 1.5 + 0.2 + 0.1, TOT17 500 is the 0.05 of buildings, and TOT18
    // 18500 is their sum.
    const qint64 expected[] = {15000, 10000, 5000, 10000, 1000, 0, 18000, 13000, 500, 500, 18500, 12000};
    for (int c = 0; c < 12; ++c)
        QCOMPARE(a.value(c).toLongLong(), expected[c]);
    // Cap3 is expected to be filled from the same year's Cap2a, giving 13000 in S1 and S17.
    QCOMPARE(one(db, "SELECT S1 || ',' || S17 FROM Cap3 WHERE IDID = ? AND ANUL = 2011", {first}).toString(),
             QString("13000,13000"));
    // The model has no CAP2A line for 2010; a null or a zero both read as 0 here.
    QCOMPARE(one(db, "SELECT TOT18 FROM Cap2a WHERE IDID = ? AND ANUL = 2010", {first}).toLongLong(), 0);

    // Chapter 11: areas in hundredths, building codes and years as they are.
    QCOMPARE(
        one(db, "SELECT S1 || ',' || S2 || ',' || S3 || ',' || S19 FROM Cap11 WHERE IDID = ? AND ANUL = 2012",
            {first + 1})
            .toString(),
        QString("12050,3,1980,700"));
    // A single log entry records the import.
    QCOMPARE(one(db, "SELECT COUNT(*) FROM Log WHERE ACTIUNE = 'Preluare date din Excel!'").toInt(), 1);

    // The whole data settings carried, the certificate number kept.
    QCOMPARE(t.ctx.settings.ReadDataText("INIT", "WIN"), QString("hash-of-the-password"));
    QCOMPARE(t.ctx.settings.ReadDataText("VENIT", "ARABIL"), QString("1200"));
    QCOMPARE(t.ctx.settings.ReadDataText("CONST", "COMUNA"), QString("BRAZDA"));
    QCOMPARE(t.ctx.counters.PeekId("NRADEV"), 57);

    // The former data are kept in DataBAK, whole.
    const QString bak = PreviousDataFolder(t.ctx);
    // The backup is opened as a separate database and still holds the old household. Its settings
    // file keeps the IDID counter from before the import.
    Database previous;
    previous.open(bak);
    QCOMPARE(one(previous, "SELECT GROUP_CONCAT(NUME1) FROM Identificare").toString(), QString("VECHI ION"));
    QCOMPARE(KeyCounters::IdIn(QDir(bak).filePath(Settings::DataFileName), "IDID"), oldIdid);
    // ModelImport itself shows no message.
    QVERIFY(messages.shown.isEmpty());
}

void TestModelImport::badCellStopsAndLeavesTheData_data()
{
    QTest::addColumn<int>("sheet");
    // Lines count from 0 within the sheet's lines. Columns count from 1, as in the workbook, so
    // column 6 of VOLUME is the volume.
    QTest::addColumn<int>("line"); // index of the line within the filled model's lines of the sheet
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message"); // empty: the column's message; else after the line
    // Sheet 5 in these rows stands for CAP11; the test maps it to 21.
    QTest::newRow("type out of 1-4") << 1 << 0 << 4 << QVariant(5) << "";
    QTest::newRow("required text empty") << 1 << 1 << 3 << QVariant("") << "";
    QTest::newRow("required number negative") << 1 << 0 << 7 << QVariant(-1) << "";
    QTest::newRow("required number as words") << 1 << 2 << 6 << QVariant("doi") << "";
    QTest::newRow("type not whole") << 2 << 1 << 2 << QVariant(1.5) << "";
    QTest::newRow("date that does not exist") << 3 << 1 << 13 << QVariant("31.02.1952") << "";
    QTest::newRow("relation text missing") << 3 << 0 << 12 << QVariant("") << "";
    QTest::newRow("year outside the register") << 4 << 0 << 5 << QVariant(2009) << "";
    QTest::newRow("year of chapter 11 as text") << 5 << 0 << 5 << QVariant("anul") << "";
    QTest::newRow("member on the head's row") << 3 << 1 << 5 << QVariant(1) << "";
    QTest::newRow("volume not declared")
        << 2 << 2 << 3 << QVariant(9) << ": Volumul nu este declarat la Volume!";
    QTest::newRow("member of no household")
        << 3 << 3 << 4 << QVariant(5) << ": Volumul nu este declarat la Volume!";
    // CAP2A column 6 is code 1's total. Setting it to 2.0 no longer equals 1.0 + 0.5.
    QTest::newRow("total not the sum") << 4 << 0 << 6 << QVariant(2.0) << ", Totalul la Cod Rand 1 !";
    // CAP11 column 7 is the material 3 and column 8 the year 1980.
    QTest::newRow("building material")
        << 5 << 0 << 7 << QVariant(6) << ", Cod Rand 1, Cod material incorect !";
    QTest::newRow("building year") << 5 << 0 << 8 << QVariant(2015) << ", Cod Rand 1, Anul constructiei !";
    // The third VOLUME line's volume changes from 2 to 1, repeating BRAZDA type 1 volume 1. The
    // whole message is given because it has no sheet prefix.
    QTest::newRow("volume twice") << 1 << 2 << 6 << QVariant(1)
                                  << "Loc. BRAZDA, TIP 1, Volumul 1 APARE DE 2 ori!";
    // The second IDENTIFICARE line's position changes from 2 to 1. This repeats the first line,
    // even though that line spells "brazda" and this one "BRAZDA".
    QTest::newRow("position twice")
        << 2 << 1 << 4 << QVariant(1)
        << "Eroare la Foaia de lucru IDENTIFICARE!\r Aveti linii dublate, cu aceeasi "
           "localitate, tip, volum si pozitie!";
}

void TestModelImport::badCellStopsAndLeavesTheData()
{
    QFETCH(int, sheet);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    if (sheet == 5)
        sheet = 21;
    TestContext t;
    addCurrentHousehold(t.ctx, "VECHE", 1, "VECHI ION");
    QVERIFY(t.ctx.settings.WriteDataText("INIT", "WIN", "hash"));
    const QString before = dataFingerprint(t.ctx.db);
    const qint64 idid = t.ctx.counters.PeekId("IDID");

    ModelLines lines = filledModel();
    lines.set(sheet, line, column, value);
    QTemporaryDir dir;
    const QString model = dir.filePath("model.xlsx");
    QVERIFY(WriteModel(model, lines));
    Workbook book;
    book.open(model);
    // Opened only to read the sheet name and the header the message quotes. IDENTIFICARE has its
    // headers on row 2; every other sheet has them on row 1.
    book.setActiveSheet(sheet);
    const QString sheetName = book.sheetName(sheet);
    const int row = ModelLines::firstRow(sheet) + line;
    const QString header = book.cell(sheet == 2 ? 2 : 1, column).toString().simplified();
    book.close();
    QVERIFY(!header.isEmpty());
    const QString prefix = "Eroare la Foaia de lucru " + sheetName + " Linia " + QString::number(row);
    // An empty message means the generic column message, e.g. "Eroare la Foaia de lucru VOLUME
    // Linia 2, Coloana <header> !". Messages starting with "Loc." or "Eroare" are complete; any
    // other is appended to the prefix.
    if (message.isEmpty())
        message = prefix + ", Coloana " + header + " !";
    else if (!message.startsWith("Loc.") && !message.startsWith("Eroare"))
        message = prefix + message;

    QString work;
    {
        ModelImport import(t.ctx);
        QVERIFY(!import.build(model));
        QCOMPARE(import.error(), message);
        work = import.workFolder();
    }
    // A failed build removes its work folder, keeps counts, names, the IDID counter and settings,
    // and makes no backup folder.
    QVERIFY(!QFileInfo::exists(work));
    QCOMPARE(dataFingerprint(t.ctx.db), before);
    QCOMPARE(t.ctx.counters.PeekId("IDID"), idid);
    QCOMPARE(t.ctx.settings.ReadDataText("INIT", "WIN"), QString("hash"));
    QVERIFY(!QFileInfo::exists(PreviousDataFolder(t.ctx)));
}

void TestModelImport::wrongWorkbookIsRefused_data()
{
    // true writes the program's Total template instead of a model; false writes a one-line text
    // file named .xlsx.
    QTest::addColumn<bool>("workbook"); // another of the program's workbooks, else a text file
    QTest::addColumn<QString>("message");
    QTest::newRow("not a workbook") << false << "Fisierul indicat este deschis deja!";
    QTest::newRow("17 sheets") << true << "Fisierul indicat nu contine 23 de pagini!";
}

void TestModelImport::wrongWorkbookIsRefused()
{
    QFETCH(bool, workbook);
    QFETCH(QString, message);
    TestContext t;
    addCurrentHousehold(t.ctx, "VECHE", 1, "VECHI ION");
    const QString before = dataFingerprint(t.ctx.db);
    QTemporaryDir dir;
    const QString path = dir.filePath("model.xlsx");
    if (workbook) {
        QVERIFY(WriteTemplate(Template::Total, path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("LOCALITATE;TIP\n");
    }
    ModelImport import(t.ctx);
    // Both are refused at build.
    QVERIFY(!import.build(path));
    QCOMPARE(import.error(), message);
    QVERIFY(import.workFolder().isEmpty()); // refused before anything was made
    QCOMPARE(dataFingerprint(t.ctx.db), before);
}

void TestModelImport::previewShowsFiguresAndDifferences()
{
    TestContext t;
    t.ctx.selectedYear = "2011";
    // Same position as the model's first household under another name; the preview must report the
    // change.
    addCurrentHousehold(t.ctx, "BRAZDA", 1, "POPESCU ION"); // same position, other name
    addCurrentHousehold(t.ctx, "VECHE", 1, "VECHI ION");    // not in the model
    QTemporaryDir dir;
    const QString model = dir.filePath("model.xlsx");
    QVERIFY(WriteModel(model, filledModel()));
    const QString before = dataFingerprint(t.ctx.db);

    ModelImport import(t.ctx);
    QVERIFY2(import.build(model), qPrintable(import.error()));
    const ModelPreview p = import.preview();
    // BRAZDA has one volume (volume 2 is dropped), positions 1 and 2, the three CAP1 lines and the
    // 18500 total of the 2011 CAP2A line.
    QCOMPARE(p.imported.size(), 2);
    QCOMPARE(p.imported[0].locality, QString("BRAZDA"));
    QCOMPARE(p.imported[0].volumes, 1);
    QCOMPARE(p.imported[0].positions, 2);
    QCOMPARE(p.imported[0].members, 3);
    QCOMPARE(p.imported[0].area, 18500);
    QCOMPARE(p.imported[1].locality, QString("SAT NOU"));
    QCOMPARE(p.imported[1].positions, 1);
    QCOMPARE(p.current.size(), 2);
    QCOMPARE(p.current[1].locality, QString("VECHE"));

    QStringList differences;
    for (const ModelDifference &d : p.differences)
        differences << d.place + ": " + d.what + " " + d.current + " > " + d.imported;
    // Position 1 changes name and gains a CNP it lacked, shown by the double space. Positions 2
    // and 4 are new. VECHE is listed as missing, with an empty imported side.
    QCOMPARE(differences, (QStringList{"BRAZDA tip 1 vol. 1 poz. 1: Nume POPESCU ION > POPESCU I. Ion Vasile",
                                       "BRAZDA tip 1 vol. 1 poz. 1: CNP  > " + ValidCnp,
                                       "BRAZDA tip 1 vol. 1 poz. 2: Pozitie noua  > IONESCU Ana",
                                       "SAT NOU tip 2 vol. 3 poz. 4: Pozitie noua  > AGRO Srl",
                                       "VECHE tip 1 vol. 1 poz. 1: Lipseste din model VECHI ION > "}));
    // The preview reads the built data only; the current data stay as they were.
    QCOMPARE(dataFingerprint(t.ctx.db), before);
}

void TestModelImport::windowWarnsPreviewsAndGivesUpOrImports()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedProgress progress;
    addCurrentHousehold(t.ctx, "VECHE", 1, "VECHI ION");
    const QString before = dataFingerprint(t.ctx.db);
    QTemporaryDir dir;
    const QString model = dir.filePath("model.xlsx");
    QVERIFY(WriteModel(model, filledModel()));
    TImportXLS imports(t.ctx);

    // No to the second warning: nothing read, nothing changed.
    messages.answer(ResOk);
    messages.answer(ResNo);
    QVERIFY(!imports.RunModelImport(model));
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown[0].title, QString("Preluare date din XLS"));
    QVERIFY(messages.shown[1].text.contains("Se sterg toate datele definitiv"));
    QCOMPARE(dataFingerprint(t.ctx.db), before);

    // Giving up in the preview changes nothing.
    messages.clear();
    QString figures;
    int differenceRows = 0;
    // Runs on the modal widget shown while RunModelImport waits; it must be the preview. Escape
    // closes it as a refusal. The handle is reset before the next callback is installed.
    auto giveUp = WhenModal([&](QWidget *w) {
        auto *preview = qobject_cast<TImportPreview *>(w);
        QVERIFY(preview);
        figures = preview->Figures->text();
        differenceRows = preview->Details->rowCount();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!imports.RunModelImport(model));
    QVERIFY2(figures.contains("BRAZDA: 1 volume, 2 pozitii, 3 membri, 0 parcele"), qPrintable(figures));
    QVERIFY2(figures.contains("Cap.1 CNP incorect la linia 4!"), qPrintable(figures));
    // Four rows: the three model positions are new to data holding only VECHE, and VECHE is
    // missing from the model.
    QCOMPARE(differenceRows, 4);
    QCOMPARE(dataFingerprint(t.ctx.db), before);
    QVERIFY(!QFileInfo::exists(PreviousDataFolder(t.ctx)));
    // Only the two warnings: giving up in the preview adds no message.
    QCOMPARE(messages.shown.size(), 2);
    giveUp.reset();

    // Confirmed: the data are replaced and the clerk told.
    messages.clear();
    auto confirm = WhenModal(
        [](QWidget *w) { QTest::mouseClick(qobject_cast<TImportPreview *>(w)->ImportBut, Qt::LeftButton); });
    QVERIFY(imports.RunModelImport(model));
    // Two warnings, then the success message. Identificare now holds exactly the model's three
    // positions, and the progress display is hidden at the end.
    QCOMPARE(messages.shown.size(), 3);
    QCOMPARE(messages.shown[2].title, QString("Import Baza din Excel"));
    QCOMPARE(messages.shown[2].text, QString("Importul s-a efectuat cu succes!"));
    QCOMPARE(one(t.ctx.db, "SELECT COUNT(*) FROM Identificare").toInt(), 3);
    QVERIFY(!progress.visible);
    confirm.reset();

    // A bad cell: the error told, the data of the former import kept.
    const QString imported = dataFingerprint(t.ctx.db);
    ModelLines bad = filledModel();
    // Type 7 on VOLUME's first line, outside 1–4, fails the build. The message names sheet row 2
    // and says the current data were kept.
    bad.set(1, 0, 4, 7);
    QVERIFY(WriteModel(model, bad));
    messages.clear();
    QVERIFY(!imports.RunModelImport(model));
    QCOMPARE(messages.shown.size(), 3);
    QCOMPARE(messages.shown[2].title, QString("Import Baza din Excel"));
    QVERIFY(messages.shown[2].text.startsWith("Eroare la Foaia de lucru VOLUME Linia 2, Coloana "));
    QVERIFY(messages.shown[2].text.contains("Datele curente au ramas neschimbate."));
    QCOMPARE(dataFingerprint(t.ctx.db), imported);
}

QTEST_MAIN(TestModelImport)
#include "tst_modelimport.moc"
