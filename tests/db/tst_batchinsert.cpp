#include "db/batchinsert.h"
#include "db/database.h"
#include "support/testfolders.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

// A table of the given count of value columns beside its key: wide enough, the engine's limit
// of bound values sets the rows of a statement below BatchInsert::MaxRows.
QStringList MakeTable(Database &db, int valueColumns)
{
    QStringList columns{QStringLiteral("NR")};
    QStringList declared{QStringLiteral("NR INTEGER PRIMARY KEY")};
    for (int c = 1; c <= valueColumns; ++c) {
        columns << QStringLiteral("V%1").arg(c);
        declared << QStringLiteral("V%1 %2").arg(c).arg(c % 3 == 0 ? "REAL" : c % 3 == 1 ? "TEXT" : "BLOB");
    }
    db.exec("DROP TABLE IF EXISTS Lot");
    db.exec(QStringLiteral("CREATE TABLE Lot (%1)").arg(declared.join(", ")));
    return columns;
}

// The value of row r, column c: texts with quotes and diacritics, bytes, fractions and NULLs.
QVariant ValueOf(int r, int c)
{
    if ((r + c) % 7 == 0)
        return QVariant();
    switch (c % 3) {
    case 0:
        return r * 0.25 - c;
    case 1:
        return QStringLiteral("ță'%1\"%2").arg(r).arg(c);
    default:
        return QByteArray("\x00\xff", 2) + QByteArray::number(r * c);
    }
}

} // namespace

class TestBatchInsert : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyRowArrivesWhole_data();
    void everyRowArrivesWhole();
};

void TestBatchInsert::everyRowArrivesWhole_data()
{
    QTest::addColumn<int>("valueColumns");
    QTest::addColumn<int>("rows");  // whole statements' worth of rows
    QTest::addColumn<int>("extra"); // and so many more (or fewer)
    QTest::newRow("no row") << 3 << 0 << 0;
    QTest::newRow("one row") << 3 << 0 << 1;
    QTest::newRow("one statement less a row") << 3 << 1 << -1;
    QTest::newRow("exactly two statements") << 3 << 2 << 0;
    QTest::newRow("two statements and a part") << 3 << 2 << 7;
    QTest::newRow("wide rows, limited by bound values") << 240 << 2 << 3;
}

// Every row written with its values as bound (a batch mixing rows must not shift one), the
// last part of a batch too, a statement of each size prepared once, inside one transaction.
void TestBatchInsert::everyRowArrivesWhole()
{
    QFETCH(int, valueColumns);
    QFETCH(int, rows);
    QFETCH(int, extra);
    TestContext t;
    Database &db = t.ctx.db;
    const QStringList columns = MakeTable(db, valueColumns);
    Transaction tx(db);
    const int prepared = db.statementsPrepared();
    BatchInsert insert(db, "Lot", columns);
    const bool wide = (valueColumns + 1) * BatchInsert::MaxRows > db.boundValuesLimit();
    QCOMPARE(insert.rowsPerStatement() < BatchInsert::MaxRows, wide);
    QVERIFY(insert.rowsPerStatement() * (valueColumns + 1) <= db.boundValuesLimit());
    const int total = rows * insert.rowsPerStatement() + extra;
    for (int r = 0; r < total; ++r) {
        QVariantList row{r};
        for (int c = 1; c <= valueColumns; ++c)
            row << ValueOf(r, c);
        insert.add(row);
    }
    insert.finish();
    QCOMPARE(insert.written(), qint64(total));
    // Full statements share one prepared text, the last part its own.
    const int per = insert.rowsPerStatement();
    QCOMPARE(db.statementsPrepared() - prepared, (total / per > 0 ? 1 : 0) + (total % per > 0 ? 1 : 0));
    tx.commit();

    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Lot").toInt(), total);
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM Lot ORDER BY NR").arg(columns.join(", ")));
    int r = 0;
    while (q.next()) {
        QCOMPARE(q.value(0).toInt(), r);
        for (int c = 1; c <= valueColumns; ++c) {
            const QVariant expected = ValueOf(r, c);
            QCOMPARE(q.value(c).isNull(), expected.isNull());
            if (expected.isNull())
                continue;
            if (c % 3 == 0)
                QCOMPARE(q.value(c).toDouble(), expected.toDouble());
            else if (c % 3 == 1)
                QCOMPARE(q.value(c).toString(), expected.toString());
            else
                QCOMPARE(q.value(c).toByteArray(), expected.toByteArray());
        }
        ++r;
    }
    QCOMPARE(r, total);
}

QTEST_MAIN(TestBatchInsert)
#include "tst_batchinsert.moc"
