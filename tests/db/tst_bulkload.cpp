/*
 * Tests that BulkLoad carries rows read by ReadTableRows from a separate database file into the
 * test's own Lot table unchanged. MakeTable builds the same table on both sides. Source holds a
 * database in a temporary folder, and each of its rows fills one chosen column. Load runs the copy
 * inside one Transaction: it makes a BulkLoad for the target, feeds each source row to addFrom,
 * and calls finish() before commit(). The last test drops that path at different points and
 * expects an SqlError and an empty target.
 */
#include "db/bulkload.h"
#include "db/database.h"
#include "db/rowreader.h"
#include "support/testfolders.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The order matches the columns of MakeTable's table; Source::add and both readbacks index by it,
// so DUPA must stay last, at index 5.
const QStringList Columns{QStringLiteral("NR"), QStringLiteral("T"), QStringLiteral("I"),
                          QStringLiteral("R"),  QStringLiteral("B"), QStringLiteral("DUPA")};

// The same table on the source file and on the target (the test's engine): a column of each
// kind, and a text after them that a value spilling over its field would change.
void MakeTable(Database &db)
{
    // Dropping first lets MakeTable run on a database that already has a Lot table.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS Lot"));
    db.exec(QStringLiteral("CREATE TABLE Lot (NR INTEGER NOT NULL, T TEXT, I INTEGER, R REAL, B BLOB, "
                           "DUPA TEXT NOT NULL)"));
}

// dir is declared before db, so the folder exists when db opens it, and db is destroyed before the
// folder is.
struct Source
{
    QTemporaryDir dir;
    Database db;
    Source()
    {
        db.open(dir.path(), Database::OpenCheck::None);
        MakeTable(db);
    }
    void add(int nr, const QString &column, const QVariant &value)
    {
        // Each row starts with NULL in T, I, R and B and "capat" in DUPA, and only the named
        // column is replaced: add(1, "R", 0.1) stores {1, NULL, NULL, 0.1, NULL, "capat"}.
        QVariantList row{nr, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("capat")};
        row[Columns.indexOf(column)] = value;
        db.exec(QStringLiteral("INSERT INTO Lot (NR, T, I, R, B, DUPA) VALUES (?, ?, ?, ?, ?, ?)"), row);
    }
};

void Load(Database &from, Database &into)
{
    // finish() is called before commit(); refusedLoadWritesNothing shows that a load stopped
    // before finish() keeps nothing.
    Transaction tx(into);
    BulkLoad load(into, QStringLiteral("Lot"), Columns);
    ReadTableRows(from, QStringLiteral("Lot"), Columns, [&](RowReader &r) {
        while (r.next())
            load.addFrom(r);
    });
    load.finish();
    tx.commit();
}

// Bytes 0 through 255 in order, so the blob holds zero bytes, tabs, backslashes and bytes above
// 127.
QByteArray EveryByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

class TestBulkLoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valueArrivesAsItWas_data();
    void valueArrivesAsItWas();
    void manyRowsArriveAcrossBlocks();
    void refusedLoadWritesNothing_data();
    void refusedLoadWritesNothing();
};

void TestBulkLoad::valueArrivesAsItWas_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("tab, line ends") << "T" << QVariant(QStringLiteral("a\tb\nc\r\nd"));
    QTest::newRow("backslashes") << "T" << QVariant(QStringLiteral("C:\\date\\ \\t \\\\ final\\"));
    // These two characters must arrive as text, not as NULL: the readback requires isNull() to be
    // false for this row.
    QTest::newRow("\\N written as text") << "T" << QVariant(QStringLiteral("\\N"));
    QTest::newRow("quotes and a statement")
        << "T" << QVariant(QStringLiteral("d'Ana \"Ion\"); DROP TABLE Lot; --"));
    QTest::newRow("diacritics") << "T" << QVariant(QStringLiteral("ŢĂRĂNEŞTI șțâîă „sat”"));
    QTest::newRow("empty text") << "T" << QVariant(QStringLiteral(""));
    QTest::newRow("NULL text") << "T" << QVariant();
    QTest::newRow("digits as text") << "T" << QVariant(QStringLiteral("007"));
    QTest::newRow("large whole number") << "I" << QVariant(qint64(-123456789012345));
    QTest::newRow("fraction") << "R" << QVariant(0.1);
    QTest::newRow("tiny fraction") << "R" << QVariant(-2.5e-300);
    QTest::newRow("every byte") << "B" << QVariant(EveryByte());
    QTest::newRow("backslash and x as bytes") << "B" << QVariant(QByteArray("\\x41\\\\N\t"));
}

// Each value reads back from the target as the engine's Qt driver gives it and through the
// whole-table reader, the same as it was written, and the columns after it untouched.
void TestBulkLoad::valueArrivesAsItWas()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    TestContext t;
    Source source;
    // Two identical rows, so a value that ran past its field would show up in row 2's NR or in the
    // next field of row 1.
    source.add(1, column, value);
    source.add(2, column, value);
    MakeTable(t.ctx.db);
    Load(source.db, t.ctx.db);

    const int at = int(Columns.indexOf(column));
    QSqlQuery q = t.ctx.db.query(QStringLiteral("SELECT NR, T, I, R, B, DUPA FROM Lot ORDER BY NR"));
    int rows = 0;
    while (q.next()) {
        ++rows;
        QCOMPARE(q.value(0).toInt(), rows);
        for (int c = 1; c < Columns.size() - 1; ++c)
            QCOMPARE(q.value(c).isNull(), c != at || value.isNull());
        QCOMPARE(q.value(5).toString(), QStringLiteral("capat"));
        if (value.isNull())
            continue;
        if (column == QLatin1String("B"))
            QCOMPARE(q.value(at).toByteArray(), value.toByteArray());
        else if (column == QLatin1String("I"))
            QCOMPARE(q.value(at).toLongLong(), value.toLongLong());
        else if (column == QLatin1String("R"))
            QCOMPARE(q.value(at).toDouble(), value.toDouble());
        else
            QCOMPARE(q.value(at).toString(), value.toString());
    }
    QCOMPARE(rows, 2);

    rows = 0;
    // The second pass also checks the kind of each value, so "007" must come back as Text and not
    // as Integer.
    ReadTableRows(t.ctx.db, QStringLiteral("Lot"), Columns, [&](RowReader &r) {
        while (r.next()) {
            ++rows;
            QCOMPARE(r.kind(5), RowReader::Kind::Text);
            QCOMPARE(QString::fromUtf8(r.utf8(5)), QStringLiteral("capat"));
            if (value.isNull()) {
                QCOMPARE(r.kind(at), RowReader::Kind::Null);
            } else if (column == QLatin1String("B")) {
                QCOMPARE(r.kind(at), RowReader::Kind::Bytes);
                QCOMPARE(r.bytes(at).toByteArray(), value.toByteArray());
            } else if (column == QLatin1String("I")) {
                QCOMPARE(r.kind(at), RowReader::Kind::Integer);
                QCOMPARE(r.integer(at), value.toLongLong());
            } else if (column == QLatin1String("R")) {
                QCOMPARE(r.kind(at), RowReader::Kind::Real);
                QCOMPARE(r.real(at), value.toDouble());
            } else {
                QCOMPARE(r.kind(at), RowReader::Kind::Text);
                QCOMPARE(r.text(at), value.toString());
            }
        }
    });
    QCOMPARE(rows, 2);
}

// More rows than one block of the stream holds: every row arrives, none cut at a block's end.
void TestBulkLoad::manyRowsArriveAcrossBlocks()
{
    TestContext t;
    Source source;
    const int total = 30000;
    // Each row's text has a tab, a backslash, a newline, diacritics and 40 x's, then its own
    // number; row 30000 ends in "x30000".
    const QString text = QStringLiteral("rând\tcu\\tab și linie\n") + QString(40, QLatin1Char('x'));
    {
        // One transaction for all 30000 inserts into the source.
        Transaction tx(source.db);
        for (int nr = 1; nr <= total; ++nr)
            source.add(nr, QStringLiteral("T"), text + QString::number(nr));
        tx.commit();
    }
    MakeTable(t.ctx.db);
    Load(source.db, t.ctx.db);
    QCOMPARE(t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Lot WHERE DUPA = 'capat'")).toInt(), total);
    QCOMPARE(t.ctx.db.scalar(QStringLiteral("SELECT T FROM Lot WHERE NR = ?"), {total}).toString(),
             text + QString::number(total));
    // The sum of 1 through 30000 is 30000 * 30001 / 2 = 450015000; a lost row lowers it.
    QCOMPARE(t.ctx.db.scalar(QStringLiteral("SELECT SUM(NR) FROM Lot")).toLongLong(),
             qint64(total) * (total + 1) / 2);
}

void TestBulkLoad::refusedLoadWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a row the table refuses") << "refused";
    QTest::newRow("a name that is not a plain word") << "name";
    QTest::newRow("abandoned midway") << "abandoned";
}

// A load that fails raises SqlError, the transaction rolls back with nothing of it kept, and the
// connection goes on working.
void TestBulkLoad::refusedLoadWritesNothing()
{
    QFETCH(QString, how);
    TestContext t;
    Source source;
    source.add(1, QStringLiteral("T"), QStringLiteral("bun"));
    if (how == QLatin1String("refused")) {
        // The target's NR takes no NULL; the source's is made to hold one, after a good row.
        source.db.exec(QStringLiteral("DROP TABLE Lot"));
        source.db.exec(
            QStringLiteral("CREATE TABLE Lot (NR INTEGER, T TEXT, I INTEGER, R REAL, B BLOB, DUPA TEXT)"));
        // Row 1 is added again because the table was just recreated.
        source.add(1, QStringLiteral("T"), QStringLiteral("bun"));
        source.add(2, QStringLiteral("T"), QStringLiteral("fara numar"));
        // Row 2 now has a NULL NR, which the target's NOT NULL column refuses after row 1 has been
        // loaded.
        source.db.exec(QStringLiteral("UPDATE Lot SET NR = NULL WHERE NR = 2"));
    }
    MakeTable(t.ctx.db);
    bool refused = false;
    try {
        Transaction tx(t.ctx.db);
        // In the "name" case the table name carries a quote and a second statement; the load must
        // raise SqlError, and the real Lot table must still exist, empty.
        const QString table = how == QLatin1String("name") ? QStringLiteral("Lot\"; DROP TABLE Lot; --")
                                                           : QStringLiteral("Lot");
        BulkLoad load(t.ctx.db, table, Columns);
        ReadTableRows(source.db, QStringLiteral("Lot"), Columns, [&](RowReader &r) {
            while (r.next())
                load.addFrom(r);
        });
        if (how == QLatin1String("abandoned"))
            throw SqlError(QStringLiteral("oprit"));
        load.finish();
        tx.commit();
    } catch (const SqlError &) {
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(t.ctx.db.tableExists(QStringLiteral("Lot")));
    QCOMPARE(t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Lot")).toInt(), 0);
    // A later write that succeeds shows the failed load left no open transaction on the
    // connection.
    t.ctx.db.exec(QStringLiteral("INSERT INTO Lot (NR, DUPA) VALUES (?, ?)"), {5, QStringLiteral("dupa")});
    QCOMPARE(t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Lot")).toInt(), 1);
}

QTEST_MAIN(TestBulkLoad)
#include "tst_bulkload.moc"
