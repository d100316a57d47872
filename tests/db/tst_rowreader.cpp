#include "db/database.h"
#include "db/rowreader.h"
#include "support/testfolders.h"

#include <QtTest>

// The large reads' rows: each column as stored, values bound as the query binds them, and the
// engine's failure raised, never an empty read taken for a result.
class TestRowReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void columns_data();
    void columns();
    void everyRowOnce();
    void failureRaised();

private:
    std::unique_ptr<TestContext> m_t;
    Database &db() { return m_t->ctx.db; }
};

void TestRowReader::initTestCase()
{
    m_t = std::make_unique<TestContext>();
    db().exec("CREATE TABLE T (K INTEGER, N NUMERIC, S TEXT)");
    db().exec("INSERT INTO T VALUES (1, 12345678901, 'ŞTEFĂNEŞTI'), (2, NULL, ''), (3, -1, NULL), "
              "(4, 7, 'A''B')");
}

void TestRowReader::columns_data()
{
    QTest::addColumn<QVariant>("key"); // bound as the statement's one value
    QTest::addColumn<bool>("numberNull");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<bool>("textNull");
    QTest::addColumn<QString>("text");
    QTest::newRow("large number, diacritics")
        << QVariant(1) << false << qint64(12345678901) << false << QString::fromUtf8("ŞTEFĂNEŞTI");
    QTest::newRow("null number, empty text")
        << QVariant(qint64(2)) << true << qint64(0) << false << QString();
    QTest::newRow("negative number, null text") << QVariant(3.0) << false << qint64(-1) << true << QString();
    QTest::newRow("key bound as text, a quote in the text")
        << QVariant(QStringLiteral("4")) << false << qint64(7) << false << QStringLiteral("A'B");
}

void TestRowReader::columns()
{
    QFETCH(QVariant, key);
    QFETCH(bool, numberNull);
    QFETCH(qint64, number);
    QFETCH(bool, textNull);
    QFETCH(QString, text);
    int rows = 0;
    ReadRows(db(), "SELECT N, S FROM T WHERE K = ?", {key}, [&](const ReadRow &r) {
        ++rows;
        QCOMPARE(r.isNull(0), numberNull);
        QCOMPARE(r.integer(0), number);
        QCOMPARE(r.isNull(1), textNull);
        QCOMPARE(r.text(1), text);
        QCOMPARE(r.utf8(1).toByteArray(), text.toUtf8());
    });
    QCOMPARE(rows, 1);
}

void TestRowReader::everyRowOnce()
{
    QList<qint64> keys;
    ReadRows(db(), "SELECT K FROM T WHERE K > ? ORDER BY K", {1},
             [&](const ReadRow &r) { keys << r.integer(0); });
    QCOMPARE(keys, (QList<qint64>{2, 3, 4}));
    keys.clear();
    ReadRows(db(), "SELECT K FROM T WHERE S = ?", {QVariant()},
             [&](const ReadRow &r) { keys << r.integer(0); });
    QVERIFY(keys.isEmpty()); // NULL equals nothing, as bound by a query
}

void TestRowReader::failureRaised()
{
    bool called = false;
    QVERIFY_THROWS_EXCEPTION(
        SqlError, ReadRows(db(), "SELECT X FROM Missing", {}, [&](const ReadRow &) { called = true; }));
    QVERIFY_THROWS_EXCEPTION(SqlError, ReadRows(db(), "SELECT K FROM T WHERE K = ?", {1, 2},
                                                [&](const ReadRow &) { called = true; }));
    QVERIFY(!called);
}

QTEST_MAIN(TestRowReader)
#include "tst_rowreader.moc"
