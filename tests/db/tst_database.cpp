#include "db/database.h"
#include "db/schema.h"
#include "support/testfolders.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failedCommitRollsBackAndFreesTheLock();
    void engineErrorsAreExplainedInRomanian();
    void newGenerationStopsTheOtherConnectionsWrites_data();
    void newGenerationStopsTheOtherConnectionsWrites();
    void keptStatementsTakeNewValuesEachRun();
    void keptStatementServesEveryKindOfRun();
    void valuesAreStoredAsTheirKind_data();
    void valuesAreStoredAsTheirKind();
    void keptReadLeavesNoLockBehind_data();
    void keptReadLeavesNoLockBehind();
    void keptStatementsFollowSchemaChangesAndReopening();
    void packingRewritesOnlyWhenFreePagesAreWorthIt_data();
    void packingRewritesOnlyWhenFreePagesAreWorthIt();
    void packingReadsTheFileWholeOnlyBeforeARewrite_data();
    void packingReadsTheFileWholeOnlyBeforeARewrite();
};

namespace {

// Damages the file's list of free pages as a torn write would: its header counts one page more
// than the list holds. Reading and writing rows go on; only a whole read of the file finds it.
void miscountFreePages(Database &db)
{
    const QString folder = db.folder();
    const QString file = db.filePath();
    db.close();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(36));
    QByteArray count = f.read(4);
    const quint32 pages =
        (quint8(count[0]) << 24 | quint8(count[1]) << 16 | quint8(count[2]) << 8 | quint8(count[3])) + 1;
    for (int i = 0; i < 4; ++i)
        count[i] = char(pages >> (24 - 8 * i));
    QVERIFY(f.seek(36));
    QCOMPARE(f.write(count), 4);
    f.close();
    db.open(folder, Database::OpenCheck::None);
}

} // namespace

void TestDatabase::packingRewritesOnlyWhenFreePagesAreWorthIt_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("nothing freed") << 0 << false;
    QTest::newRow("a few pages freed") << 10 << false;
    QTest::newRow("most pages freed") << 300 << true;
}

// Rewriting the file takes as long as copying it: the weekly packing does it only when a tenth
// or more of the file is free pages; the statistics are gathered either way.
void TestDatabase::packingRewritesOnlyWhenFreePagesAreWorthIt()
{
    QFETCH(int, deleted);
    QFETCH(bool, rewritten);
    TestContext t;
    Database &db = t.ctx.db;
    db.exec("CREATE TABLE Proba (A INTEGER PRIMARY KEY, B BLOB)");
    {
        Transaction tx(db);
        for (int i = 1; i <= 400; ++i)
            db.exec("INSERT INTO Proba (A, B) VALUES (?, zeroblob(3000))", {i});
        tx.commit();
    }
    db.exec("DELETE FROM Proba WHERE A <= ?", {deleted});
    const qint64 pagesBefore = db.scalar("PRAGMA page_count").toLongLong();
    const qint64 freeBefore = db.scalar("PRAGMA freelist_count").toLongLong();
    QCOMPARE(freeBefore > 0, deleted > 0);
    QVERIFY(db.packAlone());
    // The statistics may take a free page or two; only a rewrite empties the list and shrinks the file.
    const qint64 freeAfter = db.scalar("PRAGMA freelist_count").toLongLong();
    QCOMPARE(db.scalar("PRAGMA page_count").toLongLong() < pagesBefore, rewritten);
    QCOMPARE(freeAfter > 0, deleted > 0 && !rewritten);
    QVERIFY(db.tableExists("sqlite_stat1"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Proba").toInt(), 400 - deleted);
}

void TestDatabase::packingReadsTheFileWholeOnlyBeforeARewrite_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("statistics only") << 10 << false;
    QTest::newRow("file rewritten") << 300 << true;
}

// Reading the whole file takes seconds on a large commune: the packing does it only before a
// rewrite, which would carry damage into the new file; a damaged file is then neither rewritten
// nor marked packed. Without a rewrite the week's read of the file is the closing's.
void TestDatabase::packingReadsTheFileWholeOnlyBeforeARewrite()
{
    QFETCH(int, deleted);
    QFETCH(bool, rewritten);
    TestContext t;
    Database &db = t.ctx.db;
    db.exec("CREATE TABLE Proba (A INTEGER PRIMARY KEY, B BLOB)");
    {
        Transaction tx(db);
        for (int i = 1; i <= 400; ++i)
            db.exec("INSERT INTO Proba (A, B) VALUES (?, zeroblob(3000))", {i});
        tx.commit();
    }
    QVERIFY(db.packAlone()); // the statistics exist before the damage
    db.exec("DELETE FROM Proba WHERE A <= ?", {deleted});
    miscountFreePages(db);
    const qint64 pagesBefore = db.scalar("PRAGMA page_count").toLongLong();
    bool marked = false;
    bool refused = false;
    try {
        QVERIFY(db.packAlone([&marked] { marked = true; }));
    } catch (const SqlError &e) {
        refused = true;
        QVERIFY(e.engineText().contains("freelist"));
    }
    QCOMPARE(refused, rewritten);
    QCOMPARE(marked, !rewritten);
    QCOMPARE(db.scalar("PRAGMA page_count").toLongLong(), pagesBefore);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Proba").toInt(), 400 - deleted);
}

// The statements run per household are prepared once per text and run again with new values:
// each run sees its own values, a nested read of the same text does not disturb the outer one,
// and a statement refused by the engine works again on its next run.
void TestDatabase::keptStatementsTakeNewValuesEachRun()
{
    TestContext t;
    Database &db = t.ctx.db;
    const QString insert = QStringLiteral("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, ?)");
    const QString action = QStringLiteral("SELECT ACTIUNE FROM Log WHERE IDLOG = ?");
    const int before = db.statementsPrepared();
    for (int key = 1; key <= 3; ++key)
        QCOMPARE(db.exec(insert, {key, QStringLiteral("pas %1").arg(key)}), 1);
    for (int key = 3; key >= 1; --key)
        QCOMPARE(db.scalar(action, {key}).toString(), QStringLiteral("pas %1").arg(key));
    QVERIFY(!db.scalar(action, {9}).isValid());
    QCOMPARE(db.statementsPrepared() - before, 2);

    const QString above = QStringLiteral("SELECT IDLOG FROM Log WHERE IDLOG > ? ORDER BY IDLOG");
    QStringList pairs;
    db.rows(above, {0}, [&](QSqlQuery &outer) {
        while (outer.next()) {
            const int key = outer.value(0).toInt();
            db.rows(above, {key}, [&](QSqlQuery &inner) {
                while (inner.next())
                    pairs << QStringLiteral("%1<%2").arg(key).arg(inner.value(0).toInt());
            });
        }
    });
    QCOMPARE(pairs, (QStringList{"1<2", "1<3", "2<3"}));

    QVERIFY_THROWS_EXCEPTION(SqlError, db.exec(insert, {2, QStringLiteral("dublura")}));
    QCOMPARE(db.exec(insert, {4, QStringLiteral("pas 4")}), 1);
    QCOMPARE(db.scalar("SELECT GROUP_CONCAT(ACTIUNE, '|') FROM (SELECT ACTIUNE FROM Log ORDER BY IDLOG)")
                 .toString(),
             QStringLiteral("pas 1|pas 2|pas 3|pas 4"));
}

// One text run by scalar() and read by rows() is one statement prepared; a text the engine
// refuses is refused at every run and never kept, and a run given too few values is refused
// without spoiling the next one.
void TestDatabase::keptStatementServesEveryKindOfRun()
{
    TestContext t;
    Database &db = t.ctx.db;
    const QString insert = QStringLiteral("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, ?)");
    const QString action = QStringLiteral("SELECT ACTIUNE FROM Log WHERE IDLOG = ?");
    const QString refused = QStringLiteral("SELECT NUEXISTA FROM Log WHERE IDLOG = ?");
    const int before = db.statementsPrepared();
    db.exec(insert, {1, QStringLiteral("unu")});
    db.exec(insert, {2, QStringLiteral("doi")});
    QCOMPARE(db.scalar(action, {1}).toString(), QStringLiteral("unu"));
    QStringList read;
    db.rows(action, {2}, [&read](QSqlQuery &q) {
        while (q.next())
            read << q.value(0).toString();
    });
    QCOMPARE(read, QStringList{"doi"});
    QCOMPARE(db.scalar(action, {2}).toString(), QStringLiteral("doi"));
    QCOMPARE(db.statementsPrepared() - before, 2);

    for (int run = 0; run < 2; ++run) {
        QVERIFY_THROWS_EXCEPTION(SqlError, db.scalar(refused, {1}));
        QVERIFY_THROWS_EXCEPTION(SqlError, db.rows(refused, {1}, [](QSqlQuery &) {}));
    }
    QCOMPARE(db.statementsPrepared() - before, 2);

    QVERIFY_THROWS_EXCEPTION(SqlError, db.scalar(action, {}));
    QCOMPARE(db.scalar(action, {1}).toString(), QStringLiteral("unu"));
}

void TestDatabase::valuesAreStoredAsTheirKind_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("no value") << QVariant() << "null"
                              << "";
    QTest::newRow("null text") << QVariant(QString()) << "null"
                               << "";
    QTest::newRow("empty text") << QVariant(QString("")) << "text"
                                << "";
    QTest::newRow("text") << QVariant(QString::fromUtf8("ŢUCĂ")) << "text" << QString::fromUtf8("ŢUCĂ");
    QTest::newRow("number") << QVariant(12) << "integer"
                            << "12";
    QTest::newRow("large number") << QVariant(qint64(1) << 40) << "integer"
                                  << "1099511627776";
    QTest::newRow("truth") << QVariant(true) << "integer"
                           << "1";
    QTest::newRow("fraction") << QVariant(1.25) << "real"
                              << "1.25";
    QTest::newRow("null date") << QVariant(QDate()) << "null"
                               << "";
    QTest::newRow("bytes") << QVariant(QByteArray("ab")) << "blob"
                           << "ab";
}

// Every value a statement takes is stored as what it is: a null text as NULL, an empty one as
// an empty text, numbers as numbers; and read back as the same value.
void TestDatabase::valuesAreStoredAsTheirKind()
{
    QFETCH(QVariant, value);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    TestContext t;
    Database &db = t.ctx.db;
    db.exec("CREATE TABLE Proba (K INTEGER, V)");
    QCOMPARE(db.exec("INSERT INTO Proba (K, V) VALUES (?, ?)", {1, value}), 1);
    QCOMPARE(db.scalar("SELECT typeof(V) FROM Proba WHERE K = ?", {1}).toString(), kind);
    const QVariant read = db.scalar("SELECT V FROM Proba WHERE K = ?", {1});
    QVERIFY(read.isValid());
    QCOMPARE(read.toString(), text);
    QCOMPARE(db.scalar("SELECT V FROM Proba WHERE K = ?", {2}).isValid(), false);
}

void TestDatabase::keptReadLeavesNoLockBehind_data()
{
    QTest::addColumn<bool>("readingFails");
    QTest::newRow("read to the end") << false;
    QTest::newRow("reading stopped by an error") << true;
}

// A kept statement read only in part (one row of many, or an error while reading) is closed all
// the same: an open read would hold the file's shared lock and keep the other workstations
// from writing.
void TestDatabase::keptReadLeavesNoLockBehind()
{
    QFETCH(bool, readingFails);
    TestContext t;
    Database &reader = t.ctx.db;
    for (int key = 1; key <= 3; ++key)
        reader.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, 'scris')", {key});
    const auto readOne = [&] {
        reader.rows("SELECT IDLOG FROM Log ORDER BY IDLOG", {}, [&](QSqlQuery &q) {
            QVERIFY(q.next());
            if (readingFails)
                throw SqlError(QStringLiteral("oprit"));
        });
    };
    if (readingFails)
        QVERIFY_THROWS_EXCEPTION(SqlError, readOne());
    else
        readOne();
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM Log WHERE IDLOG > ?", {1}).toInt(), 2);

    Database writer;
    writer.open(t.folders.dataFolder());
    writer.setBusyTimeout(100);
    Transaction tx(writer);
    writer.exec("DELETE FROM Log");
    tx.commit();
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM Log").toInt(), 0);
}

// A table made anew with other columns, and a connection closed and opened again: the same
// statement text runs on what is there now.
void TestDatabase::keptStatementsFollowSchemaChangesAndReopening()
{
    TestContext t;
    Database &db = t.ctx.db;
    db.exec("CREATE TABLE Proba (A INTEGER, B TEXT)");
    db.exec("INSERT INTO Proba (A, B) VALUES (1, 'vechi')");
    const QString read = QStringLiteral("SELECT * FROM Proba WHERE A = ?");
    const auto columns = [&] {
        QStringList values;
        db.rows(read, {1}, [&](QSqlQuery &q) {
            QVERIFY(q.next());
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
        });
        return values;
    };
    QCOMPARE(columns(), (QStringList{"1", "vechi"}));
    db.exec("DROP TABLE Proba");
    db.exec("CREATE TABLE Proba (A INTEGER, C TEXT, D TEXT)");
    db.exec("INSERT INTO Proba (A, C, D) VALUES (1, 'nou', 'tot nou')");
    QCOMPARE(columns(), (QStringList{"1", "nou", "tot nou"}));
    db.reopen();
    db.exec("UPDATE Proba SET D = ? WHERE A = ?", {QStringLiteral("redeschis"), 1});
    QCOMPARE(columns(), (QStringList{"1", "nou", "redeschis"}));
}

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
