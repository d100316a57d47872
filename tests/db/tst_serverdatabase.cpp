#include "db/database.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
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
};

void TestServerDatabase::openingAnEmptyServerDatabaseCreatesTheRegister()
{
    PG_TEST_DATABASE(address);
    QTemporaryDir folder;
    Database db;
    db.openServer(address, folder.path());
    QCOMPARE(db.engine(), Database::Engine::PostgreSQL);
    QCOMPARE(db.folder(), QDir::cleanPath(folder.path()));
    QVERIFY(HasAllTables(db));
    QVERIFY(db.tableExists(CertificateLedgerTable));
    QCOMPARE(db.columns("Cap1"), FindTable("Cap1")->columnNames());
    QCOMPARE(db.schemaVersion(), SchemaVersion);
    QVERIFY(ShapeProblems(db).isEmpty());
    QVERIFY(!UpgradeNeeded(db));
    // A second workstation opening it finds it complete and creates nothing.
    Database other;
    other.openServer(address, folder.path());
    QVERIFY(CreateSchema(other).isEmpty());
    QCOMPARE(other.generation(), db.generation());
}

void TestServerDatabase::unreachableServerIsNamedInTheMessage()
{
    PG_TEST_DATABASE(address);
    ServerAddress wrong = address;
    wrong.database = QStringLiteral("nu_exista");
    wrong.password = QStringLiteral("parola-secreta");
    Database db;
    try {
        db.openServer(wrong, QDir::tempPath());
        QFAIL("a database that does not exist was opened");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Nu ma pot conecta la serverul de baze de date ") +
                                        wrong.label()),
                 qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("nu_exista")));
        QVERIFY(!e.message().contains(wrong.password));
    }
    QVERIFY(!db.isOpen());
}

void TestServerDatabase::tablesAreNamedAlikeQuotedOrNot()
{
    PG_TEST_DATABASE(address);
    QTemporaryDir folder;
    Database db;
    db.openServer(address, folder.path());
    db.exec("INSERT INTO \"Volume\" (\"IDVOL\", LOCALIT, VOLUM) VALUES (?, ?, ?)", {7, "Brazi", 3});
    QCOMPARE(db.scalar("SELECT LOCALIT FROM Volume WHERE IDVOL = ?", {7}).toString(), QString("Brazi"));
    QCOMPARE(db.scalar("SELECT \"VOLUM\" FROM \"VOLUME\" WHERE \"IdVol\" = ?", {7}).toInt(), 3);
    // A text holding quotes is a value, never a name.
    db.exec("UPDATE Volume SET LOCALIT = 'Sat \"Nou\"' WHERE IDVOL = 7");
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
            Transaction inner(db);
            db.exec("INSERT INTO Volume (IDVOL, LOCALIT) VALUES (?, ?)", {2, "B"});
        } // rolled back to its savepoint
        tx.commit();
    }
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Volume").toInt(), 1);
    {
        Transaction tx(db);
        db.exec("INSERT INTO Volume (IDVOL, LOCALIT) VALUES (?, ?)", {3, "C"});
    }
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Volume").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestServerDatabase)
#include "tst_serverdatabase.moc"
