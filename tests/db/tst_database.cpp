#include "db/database.h"
#include "db/schema.h"
#include "support/testfolders.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failedCommitRollsBackAndFreesTheLock();
    void engineErrorsAreExplainedInRomanian();
    void newGenerationStopsTheOtherConnectionsWrites_data();
    void newGenerationStopsTheOtherConnectionsWrites();
};

void TestDatabase::newGenerationStopsTheOtherConnectionsWrites_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("replacement committed") << true;
    QTest::newRow("replacement rolled back") << false;
}

// A change that replaces the data renews the stamp in its own transaction: committed, another
// connection's next write is refused and writes nothing; rolled back, nothing was replaced and
// both connections write on.
void TestDatabase::newGenerationStopsTheOtherConnectionsWrites()
{
    QFETCH(bool, committed);
    TestContext t;
    Database &replacing = t.ctx.db;
    Database other;
    other.open(t.folders.dataFolder());
    const auto insert = [](Database &db, int key) {
        Transaction tx(db);
        db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, 'scris')", {key});
        tx.commit();
    };
    insert(other, 1);
    {
        Transaction tx(replacing);
        replacing.renewGeneration();
        replacing.exec("DELETE FROM Log");
        if (committed)
            tx.commit();
    }
    insert(replacing, 2);
    if (committed) {
        QVERIFY_THROWS_EXCEPTION(DatabaseReplaced, insert(other, 3));
        QVERIFY(other.replacedUnder());
        QCOMPARE(other.transactionDepth(), 0);
        QCOMPARE(replacing.scalar("SELECT GROUP_CONCAT(IDLOG) FROM Log").toString(), QStringLiteral("2"));
        other.reopen();
    }
    insert(other, 3);
    QCOMPARE(
        replacing.scalar("SELECT GROUP_CONCAT(IDLOG) FROM (SELECT IDLOG FROM Log ORDER BY IDLOG)").toString(),
        committed ? QStringLiteral("2,3") : QStringLiteral("1,2,3"));
}

// Two workstations on one database file: the reader's SELECT is still stepping (it holds a
// shared lock) when the writer commits, so the commit cannot take the exclusive lock.
void TestDatabase::failedCommitRollsBackAndFreesTheLock()
{
    TestContext t;
    Database &writer = t.ctx.db;
    writer.setBusyTimeout(200);
    Database reader;
    reader.open(t.folders.dataFolder());
    reader.setBusyTimeout(200);
    for (int i = 1; i <= 3; ++i)
        writer.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, 'vechi')", {i});

    QSqlQuery reading = reader.query("SELECT IDLOG FROM Log ORDER BY IDLOG");
    QVERIFY(reading.next()); // more rows follow: the statement keeps its shared lock

    QString failure;
    try {
        Transaction tx(writer);
        writer.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (10, 'nou')");
        tx.commit();
        QFAIL("the commit should have waited in vain for the reader");
    } catch (const SqlError &e) {
        failure = e.message();
    }
    QVERIFY2(failure.contains("locked"), qPrintable(failure));
    QVERIFY2(failure.startsWith("Datele sunt folosite acum de alt post de lucru"), qPrintable(failure));
    QCOMPARE(writer.transactionDepth(), 0);
    reading.finish();

    // Nothing of the change was kept, and both workstations write again.
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM Log WHERE IDLOG = 10").toInt(), 0);
    {
        Transaction tx(writer);
        writer.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (11, 'din nou')");
        tx.commit();
    }
    {
        Transaction tx(reader);
        reader.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (12, 'al doilea post')");
        tx.commit();
    }
    QCOMPARE(writer.scalar("SELECT COUNT(*) FROM Log").toInt(), 5);
}

void TestDatabase::engineErrorsAreExplainedInRomanian()
{
    TestContext t;
    // A key the program guarantees, broken: the engine's text follows the explanation.
    t.ctx.db.exec("INSERT INTO Identificare (IDID, IDVOL, POZ) VALUES (1, 1, 1)");
    try {
        t.ctx.db.exec("INSERT INTO Identificare (IDID, IDVOL, POZ) VALUES (1, 1, 2)");
        QFAIL("duplicate key accepted");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().startsWith("Inregistrarea ar dubla una existenta"), qPrintable(e.message()));
        QVERIFY(e.message().endsWith("\r" + e.engineText()));
        QVERIFY(e.engineText().contains("UNIQUE constraint failed: Identificare.IDID"));
    }
    // A value left out is not a duplicate.
    try {
        t.ctx.db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (20, NULL)");
        QFAIL("missing value accepted");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().startsWith("Lipseste o valoare"), qPrintable(e.message()));
    }

    // A file that is not a database.
    TestFolders f;
    QDir().mkpath(f.root() + "/letter");
    {
        QFile letter(f.root() + "/letter/" + Database::FileName);
        QVERIFY(letter.open(QIODevice::WriteOnly));
        letter.write(QByteArray("Stimate domnule primar,\n").repeated(300));
    }
    try {
        Database db;
        db.open(f.root() + "/letter");
        QFAIL("a letter opened as a database");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().startsWith("Fisierul bazei de date este deteriorat sau nu este o baza de date."),
                 qPrintable(e.message()));
        QVERIFY(e.message().contains("file is not a database"));
    }

    // The program's own texts stay as they are.
    QCOMPARE(SqlError("Volumul nu mai exista.").message(), QStringLiteral("Volumul nu mai exista."));
    QCOMPARE(SqlError::fromEngine("database or disk is full").message(),
             QStringLiteral("Discul dosarului de date este plin sau nu poate fi scris; modificarea nu s-a "
                            "facut.\rdatabase or disk is full"));
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
