/*
 * Tests how a folder of the older program's dBase tables becomes the SQLite register. LegacyFolder
 * writes each table in an older shape picked by letter signs, ConvertLegacyFolder builds BZ2010.db
 * from them, and the tests check the upgrade steps applied, the register's columns and values, and
 * the summary of what was left out. A conversion must leave the dBase files byte-identical, as
 * shown by digest, and on failure it must write no database and no subfolder. Further tests run
 * the same conversion through program start-up, through restoring an older backup and through
 * opening an older archive.
 */
#include "app/startup.h"
#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "exchange/archive.h"
#include "exchange/archivemode.h"
#include "exchange/legacyconversion.h"
#include "exchange/restore.h"
#include "settings/inifile.h"
#include "support/dbfwriter.h"
#include "support/testfolders.h"
#include "text/cp1250.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QtEndian>
#include <QtTest>

namespace {

using DbfWriter::Field;

// One record: column name to its text (numbers as digits, dates as yyyyMMdd); missing columns
// stay blank.
using Row = QMap<QByteArray, QString>;

// The older program's tables, written by hand into a folder in the shape each sign asks for.
class LegacyFolder
{
public:
    LegacyFolder(const QString &folder, int level) : m_folder(folder), m_level(level) {}

    // The table's current shape as dBase fields; level 7 keeps its keys as binary integers.
    QList<Field> currentFields(const QString &table) const
    {
        QList<Field> fields;
        for (const ColumnDef &c : FindTable(table)->columns) {
            const QByteArray name = c.name.toLatin1();
            switch (c.type) {
            case ColumnType::Decimal:
                if (m_level == 7 && (name == "IDID" || name == "ANUL" || name == "RAND"))
                    fields << Field{name, 'I', 4, 0};
                else
                    fields << Field{name, 'N', c.width, 0};
                break;
            case ColumnType::Char:
                fields << Field{name, 'C', c.width, 0};
                break;
            case ColumnType::Date:
                fields << Field{name, 'D', 8, 0};
                break;
            }
        }
        return fields;
    }

    // Writes the table; rows whose "*" key is set are marked deleted. Returns the live rows.
    int write(const QString &file, const QList<Field> &fields, const QList<Row> &rows)
    {
        QList<QByteArray> records;
        int live = 0;
        for (const Row &row : rows) {
            // The deleted record is still written to the file but not counted, which lets tests
            // show that the conversion skips it.
            const bool deleted = row.contains("*");
            live += deleted ? 0 : 1;
            QByteArray r(1, deleted ? '*' : ' ');
            // Values are looked up by field name, so a field missing from the row is written
            // blank, and a row key with no field is never written.
            for (const Field &f : fields)
                r += encode(f, row.value(f.name));
            records << r;
        }
        // A failed write aborts the test binary.
        if (!DbfWriter::writeFile(QDir(m_folder).filePath(file), DbfWriter::table(m_level, fields, records)))
            qFatal("cannot write %s", qPrintable(file));
        m_records += live;
        return live;
    }

    // Live records summed over every write(); this is the total the conversion must report.
    int records() const { return m_records; }

private:
    // Encodes one value as its field's bytes. 'I' is the sign-flipped big-endian integer of level
    // 7, 'N' the padded digits and 'M' always blank; all else, texts and yyyyMMdd dates alike, is
    // written in code page 1250.
    static QByteArray encode(const Field &f, const QString &value)
    {
        switch (f.type) {
        case 'I': {
            QByteArray b(4, '\0');
            qToBigEndian(quint32(qint32(value.toInt())) ^ 0x80000000u, b.data());
            return b;
        }
        case 'N':
            return DbfWriter::pad(value.toLatin1(), f.length, true);
        case 'M':
            return DbfWriter::pad(QByteArray(), f.length);
        default:
            return DbfWriter::pad(Cp1250::encode(value), f.length);
        }
    }

    QString m_folder;
    int m_level;
    int m_records = 0;
};

// Returns a copy of the fields without the named ones.
QList<Field> without(QList<Field> fields, const QList<QByteArray> &names)
{
    fields.removeIf([&names](const Field &f) { return names.contains(f.name); });
    return fields;
}

// Returns a copy of the fields in which the named field has the given length.
QList<Field> narrowed(QList<Field> fields, const QByteArray &name, int length)
{
    for (Field &f : fields)
        if (f.name == name)
            f.length = length;
    return fields;
}

const QString Diacritics = QStringLiteral("ŞTEFĂNESCU ION");

// Writes one household's tables in the shapes the signs ask for (none: the current shapes).
// File names come in mixed case, as the older program's folders have them.
void writeOldData(LegacyFolder &legacy, const QString &signs)
{
    const auto has = [&signs](char sign) { return signs.contains(QLatin1Char(sign)); };

    QList<Field> ident = legacy.currentFields("Identificare");
    if (has('H'))
        for (const QByteArray &n : {"NUME1", "NUME3", "NUMER", "NUME4"})
            ident = narrowed(ident, n, 40);
    if (has('I'))
        ident = without(ident, {"PAG"});
    // The second record is deleted, so one household is live; its name and street hold letters
    // that need code page 1250.
    legacy.write("Identificare.dbf", ident,
                 {Row{{"IDID", "7"},
                      {"IDVOL", "1"},
                      {"POZ", "3"},
                      {"PAG", "2"},
                      {"NUME1", Diacritics},
                      {"STRADA1", QStringLiteral("Gării")}},
                  Row{{"*", "1"}, {"IDID", "8"}, {"IDVOL", "1"}, {"POZ", "4"}, {"NUME1", "STERS"}}});

    QList<Field> cap1 = legacy.currentFields("Cap1");
    if (has('J'))
        cap1 = without(cap1, {"ANUL"});
    // Two members of household 7; the second has no CNP and no birth date.
    legacy.write("CAP1.DBF", cap1,
                 {Row{{"IDID", "7"},
                      {"ANUL", "2012"},
                      {"RAND", "1"},
                      {"NUME", "POPA"},
                      {"PRENUME", "ANA"},
                      {"CNP", "2900101123456"},
                      {"DATAN", "19900101"}},
                  Row{{"IDID", "7"}, {"ANUL", "2012"}, {"RAND", "2"}, {"NUME", "POPA"}, {"PRENUME", "ION"}}});

    QList<Field> cap2b = legacy.currentFields("Cap2b");
    if (has('C'))
        cap2b = without(cap2b, {"ANUL"});
    if (has('D'))
        cap2b = without(cap2b, {"FISIER"});
    if (has('E'))
        cap2b = narrowed(cap2b, "NRPARC", 20);
    if (has('F'))
        cap2b = narrowed(cap2b, "NRCAD", 20);
    QList<Row> parcels;
    // Two parcel rows for each of 2010 and 2011 make four rows, with SUPIN of 100 + 250 = 350 per
    // year.
    for (const char *year : {"2010", "2011"})
        parcels << Row{{"IDID", "7"},          {"ANUL", year},
                       {"RAND", "1"},          {"NRPARC", "PARCELA-0001"},
                       {"NRCAD", "CAD-77"},    {"SUPIN", "100"},
                       {"FISIER", "casa.jpg"}, {"DATAELIB", "20050630"}}
                << Row{{"IDID", "7"}, {"ANUL", year}, {"RAND", "2"}, {"SUPIN", "250"}};
    if (has('C'))
        parcels = parcels.mid(0, 2); // one copy: the table had no year
    legacy.write("Cap2b.dbf", cap2b, parcels);
    if (has('D')) {
        // The older program set the year of the pictures to the year selected at its upgrade.
        QList<Field> pictures{{"IDID", 'N', 10, 0}, {"RAND", 'N', 6, 0}, {"FISIER", 'C', 240, 0}};
        // The pictures table carries a year only when the parcels still have one.
        if (!has('C'))
            pictures.insert(1, Field{"ANUL", 'N', 6, 0});
        // One picture, for parcel row 2 of 2011.
        legacy.write("Cap2BPoze.dbf", pictures,
                     {Row{{"IDID", "7"}, {"ANUL", "2011"}, {"RAND", "2"}, {"FISIER", "poza2.jpg"}}});
    }

    QList<Field> holders = legacy.currentFields("Cap2bTitulari");
    if (has('C'))
        holders = without(holders, {"ANUL"});
    legacy.write("cap2btitulari.dbf", holders,
                 {Row{{"IDID", "7"}, {"ANUL", "2010"}, {"RAND", "1"}, {"TITULAR", "POPA ION"}}});

    legacy.write("Cap10a.dbf", legacy.currentFields("Cap10a"),
                 {Row{{"IDID", "7"}, {"ANUL", "2010"}, {"S1", "250"}, {"C1", "7"}}});
    legacy.write("Cap10b.dbf", legacy.currentFields("Cap10b"),
                 {Row{{"IDID", "7"}, {"ANUL", "2010"}, {"TS1", "3"}, {"TC1", "4"}}});

    QList<Field> cap2c = legacy.currentFields("Cap2c");
    if (has('B'))
        cap2c.insert(1, Field{"ANUL", 'N', 6, 0});
    legacy.write(
        "Cap2c.dbf", cap2c,
        {Row{{"IDID", "7"}, {"ANUL", "2010"}, {"RAND", "1"}, {"PROPRIET", "POPA"}, {"TOTAL", "500"}}});

    QList<Field> cap5a = legacy.currentFields("Cap5a");
    // Removes nine pairs, R15..R23 and T15..T23, leaving R14 and T14.
    if (has('A'))
        for (int k = 15; k <= 23; ++k)
            cap5a = without(
                cap5a, {QByteArray("R") + QByteArray::number(k), QByteArray("T") + QByteArray::number(k)});
    // R15 is given but has no field under sign A, so the checked sum 5+6+1 = 12 becomes 5+6 = 11.
    legacy.write("Cap5a.dbf", cap5a,
                 {Row{{"IDID", "7"}, {"ANUL", "2011"}, {"R14", "5"}, {"T14", "6"}, {"R15", "1"}}});

    QList<Field> cap11 = legacy.currentFields("Cap11");
    if (has('G'))
        cap11 = without(cap11, {"FISIER"});
    legacy.write(
        "Cap11.dbf", cap11,
        {Row{{"IDID", "7"}, {"ANUL", "2010"}, {"S1", "9"}, {"DET1", "grajd"}, {"FISIER", "c11.jpg"}}});
}

// SHA-256 over the name and bytes of every .dbf, .DBF and .mdx file, in name order. Equal digests
// before and after show that no dBase file was changed.
QByteArray digest(const QString &folder)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QFileInfo &fi :
         QDir(folder).entryInfoList({"*.dbf", "*.DBF", "*.mdx"}, QDir::Files, QDir::Name)) {
        QFile f(fi.absoluteFilePath());
        if (f.open(QIODevice::ReadOnly)) {
            h.addData(fi.fileName().toUtf8());
            h.addData(f.readAll());
        }
    }
    return h.result();
}

// Lists subfolders; an empty list shows that the conversion left no working folder behind.
QStringList subfolders(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Start-up view that keeps every status line, so tests can find the conversion's status among
// them.
class RecordedView : public StartupView
{
public:
    void setStatus(const QString &text) override { statuses << text; }
    void setProgressMaximum(int) override {}
    void setProgress(int) override {}
    void stepProgress() override {}
    void setDataStatus(const QString &) override {}
    QStringList statuses;
};

// Reads a text file as UTF-8; a missing file gives an empty string.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestLegacyConversion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oldShapesBecomeTheRegister_data();
    void oldShapesBecomeTheRegister();
    void memoFieldsAndIndexFiles();
    void secondRunDoesNothing();
    void failureWritesNothing_data();
    void doubtfulValuesAreNamed_data();
    void doubtfulValuesAreNamed();
    void failureWritesNothing();
    void startupConvertsOnce();
    void startupStopsOnFailure();
    void restoreOfAnOlderBackup();
    void archiveOfTheOlderProgram();
};

void TestLegacyConversion::oldShapesBecomeTheRegister_data()
{
    QTest::addColumn<QString>("signs");
    QTest::addColumn<int>("level");
    // Twelve sign sets at two levels give 24 rows.
    const QStringList rows = {"", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "ABCDEFGHIJ"};
    for (int level : {4, 7})
        for (const QString &signs : rows)
            QTest::addRow("%s level %d", signs.isEmpty() ? "current shapes" : qPrintable(signs), level)
                << signs << level;
}

// Every sign of an old shape, alone and all together, at both header levels: the database ends
// in the register's shape, each step applied once, and every value where the register expects it.
void TestLegacyConversion::oldShapesBecomeTheRegister()
{
    QFETCH(QString, signs);
    QFETCH(int, level);
    const auto has = [&signs](char sign) { return signs.contains(QLatin1Char(sign)); };
    TestFolders f;
    RecordedProgress progress;
    LegacyFolder legacy(f.dataFolder(), level);
    writeOldData(legacy, signs);
    // Digest taken before converting and compared afterwards.
    const QByteArray before = digest(f.dataFolder());
    QVERIFY(IsLegacyFolder(f.dataFolder()));

    QStringList trace;
    LegacyConversionOptions options;
    options.trace = [&trace](const QString &line) { trace << line; };
    // This label must turn up as UTILIZATOR in the history entry.
    options.userLabel = QStringLiteral("PC - test");
    const LegacyConversionResult r = ConvertLegacyFolder(f.dataFolder(), options);
    QVERIFY2(r.converted(), qPrintable(r.error));
    // Every live record written by LegacyFolder must be reported as converted.
    QCOMPARE(r.records, qint64(legacy.records()));
    QVERIFY2(r.ignored.isEmpty(), qPrintable(r.ignored.join("; ")));
    QCOMPARE(digest(f.dataFolder()), before); // the dBase files stay as they were
    QVERIFY(subfolders(f.dataFolder()).isEmpty());
    // The progress display was shown at least once and is hidden again at the end.
    QVERIFY(!progress.visible);
    QVERIFY(progress.shows > 0);

    // Old tables have no "not leased" default of -1: their parcels always go through that step.
    QStringList steps{"Upgrade Cap2b IDCINEL."};
    // Each sign adds the steps its older shape needs. D adds MustUp3 only when the parcels keep
    // their years, so all ten signs together do not include it.
    if (has('A'))
        steps << "Upgrade Cap5a.";
    if (has('B'))
        steps << "Upgrade Cap2c ANUL.";
    if (has('C'))
        steps << "Upgrade MustUp1.";
    if (has('D'))
        steps << "Actualizare Poze...";
    if (has('D') && !has('C'))
        steps << "Upgrade MustUp3.";
    if (has('E'))
        steps << "Upgrade MustUp4.";
    if (has('F'))
        steps << "Upgrade MustUp8.";
    if (has('G'))
        steps << "Upgrade Cap11 FISIER.";
    if (has('H'))
        steps << "Upgrade MustUp2.";
    if (has('I'))
        steps << "Upgrade Identificare PAG.";
    if (has('J'))
        steps << "Upgrade MustUp5.";
    // The step lists are compared after sorting, so order does not matter; every applied step must
    // also appear in the trace.
    QStringList applied = r.steps;
    applied.sort();
    steps.sort();
    QCOMPARE(applied, steps);
    for (const QString &s : r.steps)
        QVERIFY(trace.contains(s));

    Database db;
    db.open(f.dataFolder());
    QVERIFY(HasAllTables(db));
    for (const TableDef &t : SchemaTables())
        QCOMPARE(db.columns(t.name), t.columnNames());
    QVERIFY(!UpgradeNeeded(db));
    QCOMPARE(StoredSchemaVersion(db), SchemaVersion);

    // A yearless row is expected in five copies, one per year. With J the two members become 2 × 5
    // = 10 rows; with C the two parcel rows become 10 and SUPIN sums to 350 × 5 = 1750, against 4
    // rows and 700 otherwise.
    const int years = 5;
    const QList<QPair<QString, QString>> checks = {
        // identification: code page 1250 texts, the deleted record left out
        {"SELECT COUNT(*) FROM Identificare", "1"},
        {"SELECT NUME1 || '|' || STRADA1 FROM Identificare", Diacritics + QStringLiteral("|Gării")},
        {"SELECT PAG FROM Identificare", has('I') ? "0" : "2"},
        // members: one copy per year when they had no year
        {"SELECT COUNT(*) FROM Cap1", QString::number(has('J') ? 2 * years : 2)},
        {"SELECT COUNT(DISTINCT ANUL) FROM Cap1", QString::number(has('J') ? years : 1)},
        {"SELECT COUNT(*) FROM Cap1 WHERE DATAN = '1990-01-01' AND CNP = '2900101123456'",
         QString::number(has('J') ? years : 1)},
        {"SELECT COUNT(*) FROM Cap1 WHERE DATAN IS NULL", QString::number(has('J') ? years : 1)},
        // parcels and their pictures: every year's copy of a parcel has its picture
        {"SELECT COUNT(*) FROM Cap2b", QString::number(has('C') ? 2 * years : 4)},
        {"SELECT SUM(SUPIN) FROM Cap2b", QString::number(350 * (has('C') ? years : 2))},
        {"SELECT COUNT(*) FROM Cap2b WHERE FISIER = 'poza2.jpg' AND RAND = 2",
         QString::number(has('D') ? (has('C') ? years : 2) : 0)},
        {"SELECT COUNT(*) FROM Cap2b WHERE FISIER = 'casa.jpg' AND RAND = 1",
         QString::number(has('D') ? 0 : (has('C') ? years : 2))},
        {"SELECT DISTINCT NRPARC || '|' || NRCAD || '|' || DATAELIB FROM Cap2b WHERE RAND = 1",
         "PARCELA-0001|CAD-77|2005-06-30"},
        {"SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'Cap2BPoze'", "0"},
        {"SELECT COUNT(*) FROM Cap2bTitulari WHERE TITULAR = 'POPA ION'",
         QString::number(has('C') ? years : 1)},
        // chapter 10 amounts change unit only with the parcels' years
        {"SELECT S1 || '/' || C1 FROM Cap10a", has('C') ? "25/7" : "250/7"},
        {"SELECT TS1 || '/' || TC1 FROM Cap10b", has('C') ? "3/40" : "3/4"},
        {"SELECT PROPRIET || '/' || TOTAL FROM Cap2c", "POPA/500"},
        {"SELECT R14 + T14 + R15 + T15 + R23 FROM Cap5a", has('A') ? "11" : "12"},
        {"SELECT DET1 || '/' || FISIER FROM Cap11", has('G') ? "grajd/" : "grajd/c11.jpg"},
        // the conversion is in the history
        {"SELECT UTILIZATOR FROM Log", "PC - test"},
    };
    // Results are compared as text, so numbers and joined strings share one table; a failure
    // prints the query, what it gave and what was expected.
    for (const auto &[sql, expected] : checks)
        QVERIFY2(db.scalar(sql).toString() == expected,
                 qPrintable(sql + " gave " + db.scalar(sql).toString() + ", expected " + expected));
}

// A memo field NOTE that the register lacks and a Parcele.dbf that is not one of the tables are
// both listed in ignored. The .mdx file is neither converted nor changed.
void TestLegacyConversion::memoFieldsAndIndexFiles()
{
    TestFolders f;
    RecordedProgress progress;
    LegacyFolder legacy(f.dataFolder(), 4);
    QList<Field> ident = legacy.currentFields("Identificare");
    ident << Field{"NOTE", 'M', 10, 0};
    legacy.write("Identificare.dbf", ident, {Row{{"IDID", "1"}, {"NUME1", "A"}}});
    legacy.write("Volume.dbf", legacy.currentFields("Volume"), {Row{{"IDVOL", "1"}, {"LOCALIT", "SAT"}}});
    // 512 filler bytes under an index file's name.
    QVERIFY(DbfWriter::writeFile(f.dataFolder() + "/Identificare.mdx", QByteArray(512, 'x')));
    QVERIFY(DbfWriter::writeFile(f.dataFolder() + "/Parcele.dbf", QByteArray("not one of ours")));
    const QByteArray before = digest(f.dataFolder());

    const LegacyConversionResult r = ConvertLegacyFolder(f.dataFolder());
    QVERIFY2(r.converted(), qPrintable(r.error));
    // Only Volume and Identificare are converted, in this order, with one record each.
    QCOMPARE(r.tables, QStringList({"Volume", "Identificare"}));
    QCOMPARE(r.records, qint64(2));
    QCOMPARE(r.ignored.size(), 2);
    QVERIFY(r.ignored.join(' ').contains("Parcele.dbf"));
    QVERIFY(r.ignored.join(' ').contains("NOTE"));
    QCOMPARE(digest(f.dataFolder()), before);
    Database db;
    db.open(f.dataFolder());
    QCOMPARE(db.scalar("SELECT LOCALIT FROM Volume WHERE IDVOL = 1").toString(), QStringLiteral("SAT"));
    QCOMPARE(db.columns("Identificare"), FindTable("Identificare")->columnNames());
}

// Once BZ2010.db exists, IsLegacyFolder turns false, and a second conversion reports NothingToDo
// and leaves the database's bytes as they were.
void TestLegacyConversion::secondRunDoesNothing()
{
    TestFolders f;
    RecordedProgress progress;
    LegacyFolder legacy(f.dataFolder(), 4);
    writeOldData(legacy, "CJ");
    const LegacyConversionResult once = ConvertLegacyFolder(f.dataFolder());
    QVERIFY2(once.converted(), qPrintable(once.error));
    QVERIFY(!IsLegacyFolder(f.dataFolder()));
    QFile dbFile(f.dataFolder() + "/BZ2010.db");
    QVERIFY(dbFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = dbFile.readAll();
    dbFile.close();
    const LegacyConversionResult again = ConvertLegacyFolder(f.dataFolder());
    QCOMPARE(int(again.outcome), int(LegacyConversionResult::Outcome::NothingToDo));
    QVERIFY(dbFile.open(QIODevice::ReadOnly));
    QCOMPARE(dbFile.readAll(), bytes);
}

void TestLegacyConversion::failureWritesNothing_data()
{
    // Each fault is paired with a fragment expected in the error text.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("truncated table") << "truncated"
                                     << "incompleta";
    QTest::newRow("text in a number column") << "text"
                                             << "nu este un numar";
    QTest::newRow("one table twice") << "twice"
                                     << "de doua ori";
    QTest::newRow("memo in a register column") << "memo"
                                               << "memo";
    QTest::newRow("not a table") << "foreign"
                                 << "nu este o tabela dBase valida";
}

// A conversion that fails half-way leaves no database (so the next start tries again), no
// working folder, and the dBase files as they were.
void TestLegacyConversion::failureWritesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    TestFolders f;
    RecordedProgress progress;
    LegacyFolder legacy(f.dataFolder(), 4);
    writeOldData(legacy, "ABCDEFGHIJ");
    // The fault is put into Cap2c, so the failure comes late, after other tables were converted.
    const QString last = f.dataFolder() + "/Cap2c.dbf"; // read after most others
    if (fault == "truncated") {
        QFile file(last);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file is made 30 bytes shorter than its records need.
        QVERIFY(file.resize(file.size() - 30));
    } else if (fault == "text") {
        // TOTAL is turned into a text field holding a word.
        QList<Field> fields = legacy.currentFields("Cap2c");
        for (Field &field : fields)
            if (field.name == "TOTAL")
                field.type = 'C';
        legacy.write("Cap2c.dbf", fields, {Row{{"IDID", "7"}, {"RAND", "1"}, {"TOTAL", "cinci"}}});
    } else if (fault == "twice") {
        // A copy under an upper-case name, so the folder holds the same table under two file
        // names.
        QVERIFY(QFile::copy(last, f.dataFolder() + "/CAP2C.DBF"));
    } else if (fault == "memo") {
        // PROPRIET, a register column, becomes a memo field.
        QList<Field> fields = without(legacy.currentFields("Cap2c"), {"PROPRIET"});
        fields << Field{"PROPRIET", 'M', 10, 0};
        legacy.write("Cap2c.dbf", fields, {Row{{"IDID", "7"}, {"RAND", "1"}}});
    } else {
        // Cap2c is replaced by bytes that are no dBase table.
        QVERIFY(DbfWriter::writeFile(last, QByteArray("PK\x03\x04 not a table at all, a zip file........")));
    }
    const QByteArray before = digest(f.dataFolder());
    QStringList trace;
    LegacyConversionOptions options;
    options.trace = [&trace](const QString &line) { trace << line; };
    const LegacyConversionResult r = ConvertLegacyFolder(f.dataFolder(), options);
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains(said), qPrintable(r.error));
    // The trace must end with the failure line.
    QVERIFY(trace.last().startsWith("Preluare esuata: "));
    QVERIFY(!QFileInfo::exists(f.dataFolder() + "/BZ2010.db"));
    QVERIFY(subfolders(f.dataFolder()).isEmpty());
    QCOMPARE(digest(f.dataFolder()), before);
    // The folder still counts as legacy, so the next start converts again.
    QVERIFY(IsLegacyFolder(f.dataFolder()));
    QVERIFY(!progress.visible);
    // LegacyConversionFailure builds the clerk's message around r.error.
    const QString told = LegacyConversionFailure(f.dataFolder(), r);
    QVERIFY(told.contains(r.error));
    QVERIFY(told.contains("Nu s-a scris nimic"));
}

void TestLegacyConversion::doubtfulValuesAreNamed_data()
{
    // total is the text stored in TOTAL of record 2, and headerCount overwrites the header's
    // record count. named is the summary fragment expected (empty: none), and rows is how many
    // Cap2c rows must reach the database.
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("headerCount");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("rows");
    QTest::newRow("sound table") << "8" << 3 << QString() << 3;
    QTest::newRow("text in a number field")
        << "12a" << 3 << "tabela Cap2c, inregistrarea 2, campul TOTAL: valoarea \"12a\" nu este un numar"
        << 3;
    QTest::newRow("number too large for its field")
        << "*****" << 3 << "tabela Cap2c, inregistrarea 2, campul TOTAL: valoarea \"*****\" nu este un numar"
        << 3;
    QTest::newRow("header counts fewer records than the file holds")
        << "8" << 1 << "tabela Cap2c: antetul numara 1 inregistrari, dar fisierul are 3" << 1;
}

// A value that cannot be read, or records past the header's count, are named in the summary
// (table, record, field, the value as written) rather than taken silently as 0 or left out.
void TestLegacyConversion::doubtfulValuesAreNamed()
{
    QFETCH(QString, total);
    QFETCH(int, headerCount);
    QFETCH(QString, named);
    QFETCH(int, rows);
    TestFolders f;
    RecordedProgress progress;
    LegacyFolder legacy(f.dataFolder(), 4);
    writeOldData(legacy, "");
    // Cap2c is rewritten with three records for household 7, the second holding the tested TOTAL.
    legacy.write("Cap2c.dbf", legacy.currentFields("Cap2c"),
                 {Row{{"IDID", "7"}, {"RAND", "1"}, {"TOTAL", "500"}},
                  Row{{"IDID", "7"}, {"RAND", "2"}, {"TOTAL", total}},
                  Row{{"IDID", "7"}, {"RAND", "3"}, {"TOTAL", "7"}}});
    {
        QFile file(f.dataFolder() + "/Cap2c.dbf");
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Bytes 4–7 of a dBase header hold the record count, little-endian; writing 1 hides two of
        // the three records.
        QVERIFY(file.seek(4));
        QVERIFY(file.write(DbfWriter::le(quint32(headerCount), 4)) == 4);
    }
    const LegacyConversionResult r = ConvertLegacyFolder(f.dataFolder());
    QVERIFY2(r.converted(), qPrintable(r.error));
    const QString summary = LegacyConversionSummary(f.dataFolder(), r);
    if (named.isEmpty()) {
        QVERIFY2(!summary.contains("Cap2c"), qPrintable(summary));
    } else {
        QVERIFY2(summary.contains("Nu au fost preluate: "), qPrintable(summary));
        QVERIFY2(summary.contains(named), qPrintable(summary));
    }
    Database db;
    db.open(f.dataFolder());
    // With an unreadable TOTAL all three rows still arrive, and record 1's 500 is intact in every
    // case.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Cap2c WHERE IDID = 7").toInt(), rows);
    QCOMPARE(db.scalar("SELECT TOTAL FROM Cap2c WHERE IDID = 7 AND RAND = 1").toInt(), 500);
}

// The start on a folder of the older program converts it once, tells the clerk (with the old
// password's fate) and traces the steps; the next start only opens the database.
void TestLegacyConversion::startupConvertsOnce()
{
    TestFolders f;
    ScriptedMessages messages;
    RecordedProgress progress;
    LegacyFolder legacy(f.dataFolder(), 7);
    // Level 7 with signs C, D and J: the two members become 10 rows, and the picture reaches all 5
    // yearly copies of its parcel.
    writeOldData(legacy, "CDJ");
    IniFile settings(f.dataFolder() + "/BZ2010.set");
    // The older program's password entry; the conversion message must contain the text about the
    // old password.
    QVERIFY(settings.write("INIT", "WIN", " r#aPk1 miaP"));
    QVERIFY(settings.write("CONST", "COMUNA", "VALEA"));
    {
        // The first start lives in its own scope, so its context is gone before the database file
        // is read.
        AppContext ctx;
        RecordedView view;
        Startup startup(ctx, view);
        Startup::Options o;
        o.programFile = "/usr/bin/brazda";
        QVERIFY(startup.run(o));
        startup.finish();
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].title, QStringLiteral("Preluare date"));
        QCOMPARE(messages.shown[0].kind, int(MsgInformation));
        QVERIFY(messages.shown[0].text.contains("Parola programului vechi nu poate fi folosita"));
        QVERIFY(view.statuses.contains("Preiau datele programului vechi ..."));
        QCOMPARE(ctx.db.scalar("SELECT COUNT(*) FROM Cap1").toInt(), 10);
        QCOMPARE(ctx.db.scalar("SELECT COUNT(*) FROM Cap2b WHERE FISIER = 'poza2.jpg'").toInt(), 5);
        QCOMPARE(ctx.settings.ReadDataText("CONST", "COMUNA"), QStringLiteral("VALEA"));
        // the counters follow the converted keys
        QVERIFY(ctx.settings.ReadDataNumber("INDEX", "IDID") > 7);
    }
    // Log.txt in the program folder must begin with the conversion header line and name each step.
    const QString trace = readAll(f.programFolder() + "/Log.txt");
    QVERIFY(trace.startsWith("Preluare date dBase.\r\n"));
    for (const char *line : {"Preluare CAP1.DBF (2 inregistrari).", "Upgrade MustUp1.", "Upgrade MustUp5.",
                             "Actualizare Poze...", "Preluare incheiata.", "Creaza baza.", "Fac Pack."})
        QVERIFY2(trace.contains(QLatin1String(line)), line);
    QFile dbFile(f.dataFolder() + "/BZ2010.db");
    QVERIFY(dbFile.open(QIODevice::ReadOnly));
    const QByteArray once = dbFile.readAll();
    dbFile.close();

    // The second start must show no message and write no conversion line, yet read the same ten
    // members.
    messages.clear();
    AppContext ctx;
    RecordedView view;
    Startup again(ctx, view);
    Startup::Options o;
    o.programFile = "/usr/bin/brazda";
    QVERIFY(again.run(o));
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(!readAll(f.programFolder() + "/Log.txt").contains("Preluare"));
    QCOMPARE(ctx.db.scalar("SELECT COUNT(*) FROM Cap1").toInt(), 10);
    again.finish();
}

void TestLegacyConversion::startupStopsOnFailure()
{
    TestFolders f;
    ScriptedMessages messages;
    RecordedProgress progress;
    LegacyFolder legacy(f.dataFolder(), 4);
    writeOldData(legacy, "");
    QFile cap1(f.dataFolder() + "/CAP1.DBF");
    QVERIFY(cap1.open(QIODevice::ReadWrite));
    // CAP1.DBF is cut by 10 bytes. run() must return false and show one error naming the file, no
    // database may appear, and the trace records the failure.
    QVERIFY(cap1.resize(cap1.size() - 10));
    cap1.close();
    AppContext ctx;
    RecordedView view;
    Startup startup(ctx, view);
    Startup::Options o;
    o.programFile = "/usr/bin/brazda";
    QVERIFY(!startup.run(o));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, int(MsgError));
    QVERIFY(messages.shown[0].text.contains("CAP1.DBF"));
    QVERIFY(messages.shown[0].text.contains("Nu s-a scris nimic"));
    QVERIFY(!QFileInfo::exists(f.dataFolder() + "/BZ2010.db"));
    QVERIFY(readAll(f.programFolder() + "/Log.txt").contains("Preluare esuata: "));
}

// A backup of the older program replaces the data as a converted database; its dBase tables
// come along beside it.
void TestLegacyConversion::restoreOfAnOlderBackup()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedProgress progress;
    QTemporaryDir old;
    LegacyFolder legacy(old.path(), 4);
    writeOldData(legacy, "ABCDEFGHIJ");
    IniFile(old.filePath("BZ2010.set")).write("INIT", "WIN", " r#aPk1 miaP");
    QStringList files;
    for (const QFileInfo &fi : QDir(old.path()).entryInfoList(QDir::Files))
        files << fi.absoluteFilePath();
    const QString archive = t.folders.root() + "/vechi.bz1";
    QVERIFY(CompressFiles(files, archive));

    // The restore shows exactly one message, which starts with the success text and includes the
    // old-password notice.
    QVERIFY(RestoreArchive(t.ctx, archive));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.startsWith("Restaurare incheiata cu succes !"),
             qPrintable(messages.shown[0].text));
    QVERIFY(messages.shown[0].text.contains("Parola programului vechi nu poate fi folosita"));
    // The context's database is closed before the file is opened directly.
    t.ctx.db.close();
    Database db;
    db.open(t.folders.dataFolder());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Cap1").toInt(), 10);
    QCOMPARE(db.scalar("SELECT NUME1 FROM Identificare").toString(), Diacritics);
    QVERIFY(QFileInfo::exists(t.folders.dataFolder() + "/CAP1.DBF"));
    // The WIN entry is read back without the leading space it was written with.
    QCOMPARE(IniFile(t.folders.dataFolder() + "/BZ2010.set").read("INIT", "WIN"),
             QStringLiteral("r#aPk1 miaP"));
}

// Working inside an archive of the older program: converted in the private folder; one that
// cannot be converted is refused and the local data are used.
void TestLegacyConversion::archiveOfTheOlderProgram()
{
    TestContext t;
    ScriptedMessages messages;
    RecordedProgress progress;
    // The local folders are kept, to be put back after the sound archive and compared with after
    // the unsound one.
    const Folders local = t.ctx.folders;
    for (const bool sound : {true, false}) {
        QTemporaryDir old;
        LegacyFolder legacy(old.path(), 7);
        writeOldData(legacy, "J");
        // The unsound archive has its CAP1.DBF cut by 10 bytes before packing.
        if (!sound) {
            QFile cap1(old.filePath("CAP1.DBF"));
            QVERIFY(cap1.open(QIODevice::ReadWrite));
            QVERIFY(cap1.resize(cap1.size() - 10));
        }
        QStringList files;
        for (const QFileInfo &fi : QDir(old.path()).entryInfoList(QDir::Files))
            files << fi.absoluteFilePath();
        const QString archive = t.folders.root() + (sound ? "/bun.bz1" : "/rupt.bz1");
        QVERIFY(CompressFiles(files, archive));
        messages.clear();
        // EnterArchive returns whether the archive is taken; either way exactly one message is
        // shown.
        QCOMPARE(EnterArchive(t.ctx, archive), sound);
        QCOMPARE(messages.shown.size(), 1);
        if (sound) {
            QCOMPARE(messages.shown[0].title, QStringLiteral("Preluare date"));
            QVERIFY(t.ctx.folders.DataFolder != local.DataFolder);
            Database db;
            db.open(t.ctx.folders.DataFolder);
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM Cap1").toInt(), 10);
            QVERIFY(QFileInfo::exists(t.ctx.folders.DataFolder + "/CAP1.DBF"));
            // The folders are put back, so the second pass starts from the local data.
            t.ctx.folders = local;
        } else {
            QCOMPARE(messages.shown[0].kind, int(MsgError));
            QVERIFY(messages.shown[0].text.contains("CAP1.DBF"));
            QCOMPARE(t.ctx.folders.DataFolder, local.DataFolder);
        }
    }
}

QTEST_MAIN(TestLegacyConversion)
#include "tst_legacyconversion.moc"
