/*
 * Tests the start-up upgrade of databases written by older programs. MakeDatabase builds a current
 * database and then runs statements that make it old, often by replacing a table with OldShape.
 * Each test then opens it again and calls PrepareStorage. Shapes that cannot be upgraded must
 * raise SqlError, naming what is wrong, and leave the file untouched. Old shapes must end with the
 * current columns and converted data, and UpgradeNeeded must become false. A database that is
 * already current must be checked without taking the write lock. The upgrade's step names reach a
 * callback before the step runs.
 */
#include "db/database.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "support/testfolders.h"

#include <QFile>
#include <QtTest>

namespace {

// The CREATE TABLE of a table's current shape without some columns: the shape an older program
// wrote. Its keys and indexes are left out, as the older program had none.
QString OldShape(const QString &table, const QStringList &without)
{
    // A copy of the shared definition is changed, so the table list itself keeps every column.
    TableDef shape = *FindTable(table);
    QList<ColumnDef> kept;
    for (const ColumnDef &c : shape.columns)
        if (!without.contains(c.name))
            kept << c;
    shape.columns = kept;
    return TableSql(shape, table);
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database with every table of the current shape, then the statements that make it old.
void MakeDatabase(const QString &folder, const QStringList &statements)
{
    Database db;
    db.open(folder);
    // Every table exists in its current shape before the statements run, so only what they change
    // is old.
    CreateSchema(db);
    for (const QString &sql : statements)
        db.exec(sql);
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void currentDatabaseIsOnlyRead();
    void badShapeIsRefusedAndKept_data();
    void badShapeIsRefusedAndKept();
    void oldShapesAreBroughtForward_data();
    void picturesStepIsNamedBeforeItRuns();
    void oldShapesAreBroughtForward();
    void duplicateHistoryKeysAreRenumbered();
};

// A workstation starts while another holds the write lock: a database that lacks nothing is
// checked without waiting for the lock.
void TestSchemaUpgrade::currentDatabaseIsOnlyRead()
{
    TestFolders f;
    {
        Database first;
        first.open(f.dataFolder());
        PrepareStorage(first);
        // After PrepareStorage the stored version is the program's, and a further upgrade has
        // nothing left to do.
        QCOMPARE(StoredSchemaVersion(first), SchemaVersion);
        QVERIFY(UpgradeSchema(first).isEmpty());
    }
    Database busy;
    busy.open(f.dataFolder());
    busy.begin();
    // After this insert the busy connection holds the write lock until its rollback.
    busy.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (1, 'scrie')");
    Database starting;
    starting.open(f.dataFolder());
    // With a 100 ms timeout, any wait for the write lock ends quickly in an SqlError, which fails
    // the test with its message.
    starting.setBusyTimeout(100);
    try {
        PrepareStorage(starting);
    } catch (const SqlError &e) {
        QFAIL(qPrintable(e.message()));
    }
    // Ends the busy connection's transaction, so nothing it wrote is kept.
    busy.rollback();
}

void TestSchemaUpgrade::badShapeIsRefusedAndKept_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("named"); // what the message must name
    QTest::newRow("history without its key")
        << QStringList{"DROP TABLE Log", OldShape("Log", {"IDLOG"})} << QStringList{"tabela Log", "IDLOG"};
    QTest::newRow("household key as text")
        << QStringList{"DROP TABLE Identificare",
                       OldShape("Identificare", {})
                           .replace("\"IDID\" INTEGER NOT NULL DEFAULT 0", "\"IDID\" TEXT")}
        << QStringList{"tabela Identificare", "IDID", "TEXT"};
    QTest::newRow("chapter without a row") << QStringList{"DROP TABLE Cap3", OldShape("Cap3", {"S5"})}
                                           << QStringList{"tabela Cap3", "coloana S5"};
    // A version above the program's is refused, not brought forward.
    QTest::newRow("newer program") << QStringList{"PRAGMA user_version = 99"}
                                   << QStringList{"versiune mai noua"};
}

void TestSchemaUpgrade::badShapeIsRefusedAndKept()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, named);
    TestFolders f;
    // Cap13 is dropped in every case, so there is always a missing table that an upgrade would
    // have to create.
    MakeDatabase(f.dataFolder(), statements + QStringList{"DROP TABLE Cap13"});
    const QString path = f.dataFolder() + "/" + Database::FileName;
    const QByteArray before = FileBytes(path);
    Database db;
    db.open(f.dataFolder());
    try {
        PrepareStorage(db);
        QFAIL("a database of another shape was accepted");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().contains("nu are forma registrului agricol"), qPrintable(e.message()));
        for (const QString &n : named)
            QVERIFY2(e.message().contains(n), qPrintable(e.message()));
    }
    // The refusal comes before any table is created.
    QVERIFY(!db.tableExists("Cap13")); // not even the missing table was made
    // The file is closed before its bytes are compared with the ones read before open.
    db.close();
    QCOMPARE(FileBytes(path), before);
}

void TestSchemaUpgrade::oldShapesAreBroughtForward_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("tables");   // whose shape must now be the current one
    QTest::addColumn<QStringList>("checks");   // queries ...
    QTest::addColumn<QStringList>("expected"); // ... and their answers
    // The four member rows become 20 and five distinct years, 2013 among them, and each year's
    // copy keeps its names, so (1, year 2013, row 2) is ION.
    QTest::newRow("members without year")
        << QStringList{"DROP TABLE Cap1", OldShape("Cap1", {"ANUL"}),
                       "INSERT INTO Cap1 (IDID, RAND, NUME) VALUES (1, 1, 'POP'), (1, 2, 'ION'), (2, 1, "
                       "'ANA'), "
                       "(2, 2, 'MIHAI')"}
        << QStringList{"Cap1"}
        << QStringList{"SELECT COUNT(*) FROM Cap1", "SELECT COUNT(DISTINCT ANUL) FROM Cap1",
                       "SELECT NUME FROM Cap1 WHERE IDID = 1 AND ANUL = 2013 AND RAND = 2"}
        << QStringList{"20", "5", "ION"};
    // The missing page is filled with 0, and the other columns keep their values.
    QTest::newRow("households without page")
        << QStringList{"DROP TABLE Identificare", OldShape("Identificare", {"PAG"}),
                       "INSERT INTO Identificare (IDID, IDVOL, POZ, NUME1) VALUES (7, 1, 3, 'POPESCU ION')"}
        << QStringList{"Identificare"}
        << QStringList{"SELECT PAG || '/' || NUME1 || '/' || POZ FROM Identificare WHERE IDID = 7"}
        << QStringList{"0/POPESCU ION/3"};
    // Three parcel rows become 15 over five years, and the picture of parcel (4, 2) reaches all
    // five copies. Cap2BPoze is dropped afterwards. Cap10a and Cap10b are not in the tables list,
    // yet their values are expected to change: 250 becomes 25 and 4 becomes 40.
    QTest::newRow("parcels without year, pictures apart")
        << QStringList{"DROP TABLE Cap2b",
                       OldShape("Cap2b", {"ANUL", "FISIER"}),
                       "DROP TABLE Cap2bTitulari",
                       OldShape("Cap2bTitulari", {"ANUL"}),
                       "CREATE TABLE Cap2BPoze (IDID INTEGER, RAND INTEGER, FISIER TEXT)",
                       "INSERT INTO Cap2b (IDID, RAND, SUPIN) VALUES (4, 1, 100), (4, 2, 200), (5, 1, 300)",
                       "INSERT INTO Cap2BPoze VALUES (4, 2, 'parcela.jpg')",
                       "INSERT INTO Cap2bTitulari (IDID, RAND, TITULAR) VALUES (4, 1, 'ION')",
                       "INSERT INTO Cap10a (IDID, ANUL, S1, C1) VALUES (4, 2010, 250, 7)",
                       "INSERT INTO Cap10b (IDID, ANUL, TS1, TC1) VALUES (4, 2010, 3, 4)"}
        << QStringList{"Cap2b", "Cap2bTitulari"}
        << QStringList{"SELECT COUNT(*) FROM Cap2b",
                       "SELECT COUNT(*) FROM Cap2b WHERE FISIER = 'parcela.jpg'",
                       "SELECT SUPIN FROM Cap2b WHERE IDID = 5 AND ANUL = 2014",
                       "SELECT COUNT(*) FROM Cap2bTitulari WHERE TITULAR = 'ION'",
                       "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Cap2BPoze'",
                       "SELECT S1 || '/' || C1 FROM Cap10a",
                       "SELECT TS1 || '/' || TC1 FROM Cap10b"}
        << QStringList{"15", "5", "300", "5", "0", "25/7", "3/40"};
    // The lessee's column defaulted to 0, which reads as leased to household 0.
    const QString zeroDefault =
        OldShape("Cap2b", {})
            .replace("\"IDCINEL\" INTEGER NOT NULL DEFAULT -1", "\"IDCINEL\" INTEGER NOT NULL DEFAULT 0");
    // Reads the declared default of IDCINEL, not a stored value.
    const QString lesseeDefault = "SELECT dflt_value FROM pragma_table_info('Cap2b') WHERE name = 'IDCINEL'";
    // With no household 0, rows holding 0 become -1 while the row leased to 7 keeps its value. The
    // default changes to -1, as RETURNING shows for a new row that gives no IDCINEL.
    QTest::newRow("parcels leased to a household 0 that does not exist")
        << QStringList{"DROP TABLE Cap2b", zeroDefault,
                       "INSERT INTO Cap2b (IDID, ANUL, RAND, SUPIN) VALUES (4, 2010, 1, 100)",
                       "INSERT INTO Cap2b (IDID, ANUL, RAND, SUPIN, IDCINEL) VALUES (4, 2010, 2, 200, 7)"}
        << QStringList{"Cap2b"}
        << QStringList{"SELECT IDCINEL FROM Cap2b WHERE RAND = 1",
                       "SELECT IDCINEL || '/' || SUPIN FROM Cap2b WHERE RAND = 2", lesseeDefault,
                       "INSERT INTO Cap2b (IDID, ANUL, RAND) VALUES (4, 2010, 3) RETURNING IDCINEL"}
        << QStringList{"-1", "7/200", "-1", "-1"};
    // When household 0 exists, rows pointing at it keep 0, but the default still becomes -1.
    QTest::newRow("parcels leased to household 0, which exists")
        << QStringList{"DROP TABLE Cap2b", zeroDefault,
                       "INSERT INTO Identificare (IDID, IDVOL, POZ) VALUES (0, 1, 1)",
                       "INSERT INTO Cap2b (IDID, ANUL, RAND, SUPIN) VALUES (4, 2010, 1, 100)"}
        << QStringList{"Cap2b"} << QStringList{"SELECT IDCINEL FROM Cap2b WHERE RAND = 1", lesseeDefault}
        << QStringList{"0", "-1"};
    // The table already has the current shape, yet a 0 in IDCINEL still needs the upgrade: 0
    // becomes -1 and 9 stays.
    QTest::newRow("rows of 0 written under the new default")
        << QStringList{"INSERT INTO Cap2b (IDID, ANUL, RAND, IDCINEL) VALUES (4, 2010, 1, 0), (4, 2010, 2, "
                       "9)"}
        << QStringList{"Cap2b"}
        << QStringList{"SELECT GROUP_CONCAT(IDCINEL, '/') FROM (SELECT IDCINEL FROM Cap2b ORDER BY RAND)"}
        << QStringList{"-1/9"};
    // Leaves out R15 to R23 and T15 to T23, 18 columns, to make the old fourteen-row shape.
    QStringList cap5a;
    for (int k = 15; k <= 23; ++k)
        cap5a << QStringLiteral("R%1").arg(k) << QStringLiteral("T%1").arg(k);
    // 5 + 6 + T15 + R23 = 11 only if the added columns hold 0 and not null, since a null would
    // make the sum null.
    QTest::newRow("chapter 5a of fourteen rows")
        << QStringList{"DROP TABLE Cap5a", OldShape("Cap5a", cap5a),
                       "INSERT INTO Cap5a (IDID, ANUL, R14, T14) VALUES (3, 2011, 5, 6)"}
        << QStringList{"Cap5a"} << QStringList{"SELECT R14 + T14 + T15 + R23 FROM Cap5a WHERE IDID = 3"}
        << QStringList{"11"};
}

// The start-up names the moving of the pictures on its splash while the pictures' table is still
// there to be read, i.e. before the work, not after it.
void TestSchemaUpgrade::picturesStepIsNamedBeforeItRuns()
{
    TestFolders f;
    MakeDatabase(f.dataFolder(), {"DROP TABLE Cap2b", OldShape("Cap2b", {"FISIER"}),
                                  "CREATE TABLE Cap2BPoze (IDID INTEGER, RAND INTEGER, FISIER TEXT)",
                                  "INSERT INTO Cap2BPoze VALUES (4, 2, 'parcela.jpg')"});
    Database db;
    db.open(f.dataFolder());
    QStringList named;
    bool picturesStillThere = false;
    PrepareStorage(db, {}, [&](const QString &step) {
        named << step;
        // Checked at the moment the pictures step is named, while the work has not yet run.
        if (step == PicturesStepName)
            picturesStillThere = db.tableExists("Cap2BPoze");
    });
    QVERIFY2(named.contains("Actualizare Poze..."), qPrintable(named.join(", ")));
    QVERIFY(picturesStillThere);
    QVERIFY(!db.tableExists("Cap2BPoze"));
}

void TestSchemaUpgrade::oldShapesAreBroughtForward()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, checks);
    QFETCH(QStringList, expected);
    TestFolders f;
    MakeDatabase(f.dataFolder(), statements);
    Database db;
    db.open(f.dataFolder());
    // Checked before the upgrade so that each data row is shown to need it.
    QVERIFY(UpgradeNeeded(db));
    PrepareStorage(db);
    for (const QString &table : tables)
        QCOMPARE(db.columns(table), FindTable(table)->columnNames());
    for (int i = 0; i < checks.size(); ++i)
        QCOMPARE(db.scalar(checks[i]).toString(), expected[i]);
    QVERIFY(!UpgradeNeeded(db));
    QCOMPARE(StoredSchemaVersion(db), SchemaVersion);
    // Once the steps have run, a further UpgradeSchema returns no step names.
    QVERIFY(UpgradeSchema(db).isEmpty()); // a step that has run leaves no sign behind
}

// Workstations that drew history keys without a lock left entries sharing a key: the database
// still opens, the later entries get fresh keys, and the key is unique from then on.
void TestSchemaUpgrade::duplicateHistoryKeysAreRenumbered()
{
    TestFolders f;
    // The unique key index is replaced by a plain one so that duplicate keys can be written.
    MakeDatabase(f.dataFolder(),
                 {"DROP INDEX ux_Log_key", "CREATE INDEX ix_Log_key ON Log (IDLOG)",
                  "INSERT INTO Log (IDLOG, ACTIUNE) VALUES (1, 'a'), (2, 'b'), (2, 'c'), (3, 'd'), (3, 'e'), "
                  "(3, 'f')"});
    Database db;
    db.open(f.dataFolder());
    PrepareStorage(db);
    QSqlQuery q = db.query("SELECT ACTIUNE, IDLOG FROM Log ORDER BY ACTIUNE");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + q.value(1).toString();
    // The first entry of each key keeps it; later ones take keys after the highest, 3, in order: c
    // gets 4, e gets 5 and f gets 6.
    QCOMPARE(rows, QStringList({"a1", "b2", "c4", "d3", "e5", "f6"}));
    // Key 6 is now taken by f, and the key is unique again, so the insert is refused.
    QVERIFY_THROWS_EXCEPTION(SqlError, db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (6, 'x')"));
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
