/*
 * Tests the schema code: CreateSchema on an empty folder, the column count and order of the
 * tables, and a second run that creates nothing. A table of an older shape is left as it is. A
 * file that is not a database is refused and left byte for byte. A failure inside nested
 * Transactions rolls back all of it, and FitText cuts texts to a column's width. Most tests start
 * from a TestContext that already holds the schema; the others open a Database on bare
 * TestFolders.
 */
#include "db/database.h"
#include "db/schema.h"
#include "support/testfolders.h"

#include <QFile>
#include <QtTest>

class TestSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyFolderGetsEveryTable();
    void columnCounts_data();
    void columnCounts();
    void columnOrder();
    void secondRunCreatesNothing();
    void existingTableOfOldShapeIsKept();
    void notADatabaseIsRefusedAndKept();
    void transactionRollsBackEverything();
    void fitTextCutsToWidth();
};

void TestSchema::emptyFolderGetsEveryTable()
{
    TestFolders f;
    Database db;
    db.open(f.dataFolder());
    const QStringList created = CreateSchema(db);
    // CreateSchema returns the names of the tables it created; the ledger comes on top of the
    // TableCount register tables and is created last.
    QCOMPARE(created.size(), TableCount + 1); // the register's tables and the certificate ledger
    QCOMPARE(created.last(), CertificateLedgerTable);
    QCOMPARE(TableNames.size(), TableCount);
    QCOMPARE(TableTitles.size(), TableCount);
    for (const QString &name : TableNames)
        QVERIFY2(db.tableExists(name), qPrintable(name));
    QVERIFY(HasAllTables(db));
}

void TestSchema::columnCounts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    QTest::newRow("Volume") << "Volume" << 7;
    QTest::newRow("Identificare") << "Identificare" << 56;
    QTest::newRow("Cap1") << "Cap1" << 13;
    QTest::newRow("Cap2a") << "Cap2a" << 92;
    QTest::newRow("Cap2b") << "Cap2b" << 21;
    QTest::newRow("Cap2c") << "Cap2c" << 11;
    QTest::newRow("Cap4a") << "Cap4a" << 168;
    QTest::newRow("Cap5a") << "Cap5a" << 48;
    QTest::newRow("Cap5b") << "Cap5b" << 56;
    QTest::newRow("Cap7") << "Cap7" << 146;
    QTest::newRow("Cap8") << "Cap8" << 160;
    QTest::newRow("Cap10b") << "Cap10b" << 162;
    QTest::newRow("Cap11") << "Cap11" << 41;
    QTest::newRow("Cap13") << "Cap13" << 3;
    QTest::newRow("Log") << "Log" << 5;
    QTest::newRow("Adeverinte") << "Adeverinte" << 3;
}

void TestSchema::columnCounts()
{
    QFETCH(QString, table);
    QFETCH(int, count);
    TestContext t;
    // columns gives the table's column names, so its size is the column count.
    QCOMPARE(t.ctx.db.columns(table).size(), count);
}

void TestSchema::columnOrder()
{
    TestContext t;
    const QStringList ident = t.ctx.db.columns("Identificare");
    QCOMPARE(ident.mid(0, 7), QStringList({"IDID", "IDVOL", "POZ", "ROL", "PAG", "ANULAT", "NUME1"}));
    QCOMPARE(ident.last(), QStringLiteral("CODEXPL4"));
    QCOMPARE(t.ctx.db.columns("Cap2a").mid(0, 8),
             QStringList({"IDID", "ANUL", "TOT1", "LOC1", "ALTE1", "INTRA1", "EXTRA1", "TOT2"}));
    QCOMPARE(t.ctx.db.columns("Cap2a").last(), QStringLiteral("EXTRA18"));
    QCOMPARE(t.ctx.db.columns("Cap10b").mid(2, 9),
             QStringList({"TS1", "TC1", "AZS1", "AZC1", "FOS1", "FOC1", "POS1", "POC1", "TS2"}));
    // Cap11 has 41 columns, so mid(38) is its last three.
    QCOMPARE(t.ctx.db.columns("Cap11").mid(38), QStringList({"S19", "DET19", "FISIER"}));
    // The whole column list, joined with ", ", must equal the stored constant exactly, order
    // included.
    QCOMPARE(t.ctx.db.columns("Cap2b").join(", "), Cap2bColumnList);
    QCOMPARE(t.ctx.db.columns("Cap1").join(", "), Cap1ColumnList);
    QVERIFY(!t.ctx.db.columns("Cap2c").contains("ANUL"));
}

void TestSchema::secondRunCreatesNothing()
{
    TestContext t;
    QVERIFY(CreateSchema(t.ctx.db).isEmpty());
}

void TestSchema::existingTableOfOldShapeIsKept()
{
    TestFolders f;
    Database db;
    db.open(f.dataFolder());
    // Written as CAP1 yet counted as Cap1: the table name is matched without regard to case, so
    // CreateSchema treats it as already there.
    db.exec("CREATE TABLE CAP1 (IDID INTEGER, NUME TEXT)");
    const QStringList created = CreateSchema(db);
    QCOMPARE(created.size(), TableCount); // every other table of the list, and the ledger
    QVERIFY(!created.contains("Cap1"));
    // The old table gets no added columns: it keeps exactly its two.
    QCOMPARE(db.columns("Cap1"), QStringList({"IDID", "NUME"}));
}

void TestSchema::notADatabaseIsRefusedAndKept()
{
    TestFolders f;
    const QString path = QDir(f.dataFolder()).filePath(Database::FileName);
    const QByteArray garbage = QByteArray("this is not a database, just a clerk's letter\n").repeated(200);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    Database db;
    bool refused = false;
    // open must throw SqlError with a message rather than replace or rewrite the file.
    try {
        db.open(f.dataFolder());
    } catch (const SqlError &e) {
        refused = true;
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY(refused);
    QVERIFY(!db.isOpen());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file still holds exactly what was written before open was tried.
    QCOMPARE(file.readAll(), garbage);
}

void TestSchema::transactionRollsBackEverything()
{
    TestContext t;
    Database &db = t.ctx.db;
    try {
        Transaction tx(db);
        db.exec("INSERT INTO Volume (IDVOL, LOCALIT, TIPRA, VOLUM) VALUES (?, ?, ?, ?)", {1, "SAT", 1, 1});
        {
            // The inner commit does not end the outer transaction: its Log row is still rolled
            // back when the outer one fails.
            Transaction inner(db);
            db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, ?)", {1, "x"});
            inner.commit();
        }
        // the volume triple is a key: a second identical volume fails the whole change
        db.exec("INSERT INTO Volume (IDVOL, LOCALIT, TIPRA, VOLUM) VALUES (?, ?, ?, ?)", {2, "SAT", 1, 1});
        // Never reached: the second insert throws first, and tx leaves scope without commit.
        tx.commit();
        QFAIL("duplicate volume accepted");
    } catch (const SqlError &e) {
        QVERIFY(e.message().contains("UNIQUE", Qt::CaseInsensitive));
    }
    // Both the first volume and the inner Log row are gone after the exception.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Volume").toInt(), 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Log").toInt(), 0);
    // No transaction is left open once both Transaction objects are gone.
    QCOMPARE(db.transactionDepth(), 0);
}

void TestSchema::fitTextCutsToWidth()
{
    // ROL keeps 9 characters, so "1234567890AB" becomes "123456789".
    QCOMPARE(FitText("Identificare", "ROL", "1234567890AB"), QStringLiteral("123456789"));
    // Trailing spaces are removed.
    QCOMPARE(FitText("Cap13", "OBS", "text  "), QStringLiteral("text"));
    // A text shorter than the width comes back unchanged.
    QCOMPARE(FitText("Identificare", "ANULAT", "DA"), QStringLiteral("DA"));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
