/*
 * Runs the Database class against a live PostgreSQL server, with each slot taking its own test
 * database from PG_TEST_DATABASE. The tests cover opening an empty database, which builds the full
 * schema, and failed connections, whose message names the server but never the password. They also
 * check that identifiers resolve alike however they are quoted and that nested Transaction scopes
 * roll back to savepoints. Key counters must live inside the writing transaction, RunWriting must
 * rerun changes the server cancels, and shape errors must name the server. A second Database
 * opened on the same address plays another workstation sharing the data.
 */
#include "db/database.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "db/writing.h"
#include "settings/counters.h"
#include "settings/inifile.h"
#include "support/pgcluster.h"

#include <QTemporaryDir>
#include <QtTest>

// The database of a data folder kept on a PostgreSQL server.
class TestServerDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingAnEmptyServerDatabaseCreatesTheRegister();
    void unreachableServerIsNamedInTheMessage();
    void tablesAreNamedAlikeQuotedOrNot();
    void rolledBackChangeLeavesNothing();
    void keysAreDrawnInsideTheWritingTransaction();
    void cancelledChangeRunsAgainWhole_data();
    void cancelledChangeRunsAgainWhole();
    void aDatabaseOfAnotherShapeIsNamedByItsServer();
};

void TestServerDatabase::openingAnEmptyServerDatabaseCreatesTheRegister()
{
    PG_TEST_DATABASE(address);
    QTemporaryDir folder;
    Database db;
    // Opening an empty server database builds every table, so the checks below find the register
    // at the current SchemaVersion with no upgrade pending.
    db.openServer(address, folder.path());
    QCOMPARE(db.engine(), Database::Engine::PostgreSQL);
    QCOMPARE(db.folder(), QDir::cleanPath(folder.path()));
    QVERIFY(HasAllTables(db));
    QVERIFY(db.tableExists(CertificateLedgerTable));
    // Columns come back in the same order as the schema's definition of the table lists them.
    QCOMPARE(db.columns("Cap1"), FindTable("Cap1")->columnNames());
    QCOMPARE(db.schemaVersion(), SchemaVersion);
    QVERIFY(ShapeProblems(db).isEmpty());
    QVERIFY(!UpgradeNeeded(db));
    // A second workstation opening it finds it complete and creates nothing.
    Database other;
    other.openServer(address, folder.path());
    // An empty result from CreateSchema and an unchanged generation show that the second open
    // added nothing.
    QVERIFY(CreateSchema(other).isEmpty());
    QCOMPARE(other.generation(), db.generation());
}

void TestServerDatabase::unreachableServerIsNamedInTheMessage()
{
    PG_TEST_DATABASE(address);
    ServerAddress wrong = address;
    wrong.database = QStringLiteral("nu_exista");
    // The password is given a recognisable text so that the check below can prove the message
    // never repeats it.
    wrong.password = QStringLiteral("parola-secreta");
    Database db;
    try {
        // The database name does not exist on the server, so the connection itself fails and
        // openServer throws SqlError.
        db.openServer(wrong, QDir::tempPath());
        QFAIL("a database that does not exist was opened");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Nu ma pot conecta la serverul de baze de date ") +
                                        wrong.label()),
                 qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("nu_exista")));
        QVERIFY(!e.message().contains(wrong.password));
    }
    // A failed open leaves the Database closed, not half open.
    QVERIFY(!db.isOpen());
}

void TestServerDatabase::tablesAreNamedAlikeQuotedOrNot()
{
    PG_TEST_DATABASE(address);
    QTemporaryDir folder;
    Database db;
    db.openServer(address, folder.path());
    // The table name is quoted while the column names are not, yet all of them must reach the same
    // table; the reads below use other spellings and cases.
    db.exec("INSERT INTO \"Volume\" (\"IDVOL\", LOCALIT, VOLUM) VALUES (?, ?, ?)", {7, "Brazi", 3});
    QCOMPARE(db.scalar("SELECT LOCALIT FROM Volume WHERE IDVOL = ?", {7}).toString(), QString("Brazi"));
    // Quoted upper-case "VOLUME" and mixed-case "IdVol" still find the row, so quoted names here
    // match without regard to case.
    QCOMPARE(db.scalar("SELECT \"VOLUM\" FROM \"VOLUME\" WHERE \"IdVol\" = ?", {7}).toInt(), 3);
    // A text holding quotes is a value, never a name.
    db.exec("UPDATE Volume SET LOCALIT = 'Sat \"Nou\"' WHERE IDVOL = 7");
    // The double quotes sat inside a single-quoted literal, so name handling had to leave them as
    // part of the stored text.
    QCOMPARE(db.scalar("SELECT LOCALIT FROM Volume").toString(), QString("Sat \"Nou\""));
}

void TestServerDatabase::rolledBackChangeLeavesNothing()
{
    PG_TEST_DATABASE(address);
    QTemporaryDir folder;
    Database db;
    db.openServer(address, folder.path());
    {
        Transaction tx(db);
        db.exec("INSERT INTO Volume (IDVOL, LOCALIT) VALUES (?, ?)", {1, "A"});
        {
            // A Transaction opened while another is open becomes a savepoint; destroyed without
            // commit, it undoes only row 2.
            Transaction inner(db);
            db.exec("INSERT INTO Volume (IDVOL, LOCALIT) VALUES (?, ?)", {2, "B"});
        } // rolled back to its savepoint
        tx.commit();
    }
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Volume").toInt(), 1);
    {
        Transaction tx(db);
        // An outer Transaction left without commit rolls back whole, so row 3 disappears and the
        // count stays at 1.
        db.exec("INSERT INTO Volume (IDVOL, LOCALIT) VALUES (?, ?)", {3, "C"});
    }
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Volume").toInt(), 1);
}

// The server keeps the counters: a change rolled back takes its keys with it, and a counter the
// server does not hold yet goes on from the data settings (a folder just moved to the server).
void TestServerDatabase::keysAreDrawnInsideTheWritingTransaction()
{
    PG_TEST_DATABASE(address);
    QTemporaryDir folder;
    // The settings file starts the IDID counter at 120, as a folder that held its counters before
    // moving to the server would.
    IniFile settings(folder.filePath("BZ2010.set"));
    QVERIFY(settings.write("INDEX", "IDID", "120"));
    Database db;
    db.openServer(address, folder.path());
    KeyCounters counters(db, settings);
    {
        Transaction tx(db);
        // Both keys are drawn inside tx, so leaving its scope without commit returns the counter
        // to 120.
        QCOMPARE(counters.NextId("IDID"), 120);
        QCOMPARE(counters.NextId("IDID"), 121);
    } // rolled back
    QCOMPARE(counters.PeekId("IDID"), 120);
    QCOMPARE(counters.NextId("IDID"), 120);
    // readFresh reads the file again, showing that drawing keys on the server never writes the
    // counter back to the settings.
    QCOMPARE(settings.readFresh("INDEX", "IDID"), QString("120")); // the file is left as it was
    Database other;
    other.openServer(address, folder.path());
    KeyCounters otherCounters(other, settings);
    // The second connection sees the 120 drawn above outside any transaction, so it gets 121.
    QCOMPARE(otherCounters.NextId("IDID"), 121);
}

void TestServerDatabase::cancelledChangeRunsAgainWhole_data()
{
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<bool>("kept");
    // Each row gives the SQLSTATE raised, how many runs raise it, and whether the insert finally
    // stays; 40001 and 40P01 are PostgreSQL's serialisation failure and deadlock codes, and 23505
    // is a unique violation.
    QTest::newRow("serialisation failure, then done") << "40001" << 2 << true;
    QTest::newRow("deadlock, then done") << "40P01" << 1 << true;
    QTest::newRow("cancelled every time") << "40001" << WriteAttempts << false;
    QTest::newRow("another error is not run again") << "23505" << 1 << false;
}

// A change the server cancels for a collision runs again whole, a bounded number of times; each
// cancelled run leaves nothing, and past the bound the clerk is told in Romanian.
void TestServerDatabase::cancelledChangeRunsAgainWhole()
{
    QFETCH(QString, sqlState);
    QFETCH(int, cancelled);
    QFETCH(bool, kept);
    PG_TEST_DATABASE(address);
    QTemporaryDir folder;
    Database db;
    db.openServer(address, folder.path());
    int runs = 0;
    QString told;
    try {
        // Each run inserts a row keyed by its run number, then raises the chosen SQLSTATE from a
        // DO block while runs is at most cancelled.
        RunWriting(db, [&] {
            ++runs;
            db.exec("INSERT INTO Volume (IDVOL, LOCALIT) VALUES (?, ?)", {runs, "X"});
            if (runs <= cancelled)
                db.exec(QString("DO $$ BEGIN RAISE EXCEPTION 'cancelled' USING ERRCODE = '%1'; END $$")
                            .arg(sqlState));
        });
    } catch (const SqlError &e) {
        told = e.message();
    }
    // Only SQLSTATE class 40 is rerun. For example, cancelled = 2 gives 3 runs, with the third
    // succeeding; cancelled = WriteAttempts caps runs at WriteAttempts; 23505 gives exactly 1 run.
    const bool retried = sqlState.startsWith("40");
    QCOMPARE(runs, retried ? qMin(cancelled + 1, WriteAttempts) : 1);
    QCOMPARE(told.isEmpty(), kept);
    if (retried && !kept)
        QVERIFY2(told.startsWith("Modificarea nu s-a putut face") && told.contains("Nu s-a memorat nimic"),
                 qPrintable(told));
    // Every cancelled run was rolled back, so at most the one successful row remains and no
    // transaction is left open.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Volume").toInt(), kept ? 1 : 0);
    QCOMPARE(db.transactionDepth(), 0);
}

// A server's database has no file in the data folder: the clerk is told which server holds it.
void TestServerDatabase::aDatabaseOfAnotherShapeIsNamedByItsServer()
{
    PG_TEST_DATABASE(address);
    QTemporaryDir folder;
    Database db;
    db.openServer(address, folder.path());
    // A server database has no file path; place() gives the server label that messages use
    // instead.
    QVERIFY(db.filePath().isEmpty());
    QCOMPARE(db.place(), address.label());
    // Dropping a column leaves a table shape that PrepareStorage must refuse.
    db.exec("ALTER TABLE Cap1 DROP COLUMN NUME");
    try {
        PrepareStorage(db);
        QFAIL("a database of another shape was accepted");
    } catch (const SqlError &e) {
        // The message opens with the server label followed by a carriage return and names the
        // missing column, but never a file.
        QVERIFY2(e.message().startsWith("Baza de date " + address.label() + "\r"), qPrintable(e.message()));
        QVERIFY2(e.message().contains("tabela Cap1 nu are coloana NUME"), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(Database::FileName) && !e.message().contains("Fisierul"),
                 qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestServerDatabase)
#include "tst_serverdatabase.moc"
