/*
 * Tests RowReader, the row-by-row reader behind Database::readRows, against Qt's own query
 * reading, and tests the two text stores SharedTexts and TextPool. Each reading test builds a
 * fresh TestContext, writes rows with exec, then reads them through a callback that receives the
 * reader. Values must match what scalar returns for the same statement, and rows written inside an
 * open Transaction must be visible. A statement that cannot run must throw SqlError before the
 * callback is entered. A read that stops early or throws must still let a second workstation
 * write.
 */
#include "db/database.h"
#include "db/rowreader.h"
#include "support/testfolders.h"

#include <QtTest>

class TestRowReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsWhatTheQtQueryReads_data();
    void readsWhatTheQtQueryReads();
    void readsTheRowsOfTheOpenTransaction();
    void refusesWhatItCannotRun_data();
    void refusesWhatItCannotRun();
    void leavesNoLockBehind_data();
    void leavesNoLockBehind();
    void sharedTextsAreHeldOnce();
    void textPoolNumbersEachTextOnce();
};

namespace {

// Holds one column value as read through every accessor of the reader, so a single row can be
// checked against each way of reading it; kind starts as Null.
struct Read
{
    bool null = false;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray utf8;
    RowReader::Kind kind = RowReader::Kind::Null;
};

// Every way of the reader to give the one value of the statement's single row.
Read readOne(Database &db, const QString &sql, const QVariantList &values)
{
    Read read;
    int rows = 0;
    // The callback gets the reader once and walks the rows itself; with several rows each one
    // overwrites read, so only the last would be kept.
    db.readRows(sql, values, [&](RowReader &r) {
        while (r.next()) {
            ++rows;
            read.null = r.isNull(0);
            read.integer = r.integer(0);
            read.real = r.real(0);
            read.text = r.text(0);
            // toByteArray copies the bytes out, so Read owns them after the reader has moved past
            // the row.
            read.utf8 = r.utf8(0).toByteArray();
            read.kind = r.kind(0);
        }
    });
    // Only a warning: the wrong row count is left to show up in the caller's comparisons.
    if (rows != 1)
        qWarning("%d rows read instead of one", rows);
    return read;
}

} // namespace

void TestRowReader::readsWhatTheQtQueryReads_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("small number") << "N" << QVariant(42);
    QTest::newRow("negative number") << "N" << QVariant(-7);
    // 9000000000123 is above the 32-bit range, so an integer read cut to 32 bits would give a
    // different number.
    QTest::newRow("number past 32 bits") << "N" << QVariant(qint64(9000000000123));
    QTest::newRow("zero") << "N" << QVariant(0);
    QTest::newRow("no number") << "N" << QVariant();
    QTest::newRow("text with diacritics") << "T" << QVariant(QString::fromUtf8("ŞTEFĂNEŞTI ţuică"));
    QTest::newRow("text with a quote") << "T" << QVariant(QStringLiteral("O'BRIEN"));
    QTest::newRow("empty text") << "T" << QVariant(QString(""));
    QTest::newRow("no text") << "T" << QVariant();
    // A TEXT column keeps "0123" as text, so the kind must be Text and the leading zero must
    // survive.
    QTest::newRow("digits in a text") << "T" << QVariant(QStringLiteral("0123"));
    QTest::newRow("fraction") << "R" << QVariant(2.5);
}

// Each value comes out as Qt's own reading gives it: the reader changes how rows are read, never
// what they hold.
void TestRowReader::readsWhatTheQtQueryReads()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    TestContext t;
    Database &db = t.ctx.db;
    db.exec("CREATE TABLE Proba (K INTEGER, N INTEGER, T TEXT, R REAL)");
    db.exec(QStringLiteral("INSERT INTO Proba (K, %1) VALUES (?, ?)").arg(column), {1, stored});
    // The second row makes the K = ? filter pick exactly one row, and its N = 5 is what the
    // text-bound lookup at the end finds.
    db.exec("INSERT INTO Proba (K, N, T) VALUES (2, 5, 'alt rand')");
    const QString sql = QStringLiteral("SELECT %1 FROM Proba WHERE K = ?").arg(column);
    const QVariant expected = db.scalar(sql, {1});

    const Read read = readOne(db, sql, {1});
    QCOMPARE(read.null, expected.isNull());
    QCOMPARE(read.text, expected.toString());
    QCOMPARE(read.utf8, expected.toString().toUtf8());
    const RowReader::Kind kind = column == QLatin1String("N")   ? RowReader::Kind::Integer
                                 : column == QLatin1String("R") ? RowReader::Kind::Real
                                                                : RowReader::Kind::Text;
    // A stored null reads as Kind::Null whatever the column's type; otherwise N gives Integer, R
    // gives Real and T gives Text.
    QCOMPARE(read.kind, stored.isNull() ? RowReader::Kind::Null : kind);
    if (column != QLatin1String("T")) {
        // Integer and real readings are compared only for the N and R columns.
        QCOMPARE(read.integer, expected.toLongLong());
        QCOMPARE(read.real, expected.toDouble());
    }
    // A value bound as text finds the number it spells.
    QCOMPARE(readOne(db, "SELECT T FROM Proba WHERE N = ?", {QStringLiteral("5")}).text,
             QStringLiteral("alt rand"));
}

// A read inside a change sees what the change wrote so far, on both engines: the one connection.
void TestRowReader::readsTheRowsOfTheOpenTransaction()
{
    TestContext t;
    Database &db = t.ctx.db;
    // The rows are read before commit, so they exist only inside this open transaction.
    Transaction tx(db);
    for (int key = 1; key <= 3; ++key)
        db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, ?)", {key, QStringLiteral("scris %1").arg(key)});
    QList<qint64> keys;
    QStringList texts;
    db.readRows("SELECT IDLOG, ACTIUNE FROM Log WHERE IDLOG >= ? ORDER BY IDLOG", {2}, [&](RowReader &r) {
        // columnCount is available inside the callback before next() is called; here it is 2, for
        // IDLOG and ACTIUNE.
        QCOMPARE(r.columnCount(), 2);
        while (r.next()) {
            keys << r.integer(0);
            texts << r.text(1);
        }
    });
    tx.commit();
    // The filter IDLOG >= 2 keeps two of the three inserted rows, in key order.
    QCOMPARE(keys, (QList<qint64>{2, 3}));
    QCOMPARE(texts, (QStringList{"scris 2", "scris 3"}));
}

void TestRowReader::refusesWhatItCannotRun_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("a write") << "UPDATE Log SET ACTIUNE = 'x'" << QVariantList{};
    QTest::newRow("a missing table") << "SELECT A FROM NuExista" << QVariantList{};
    QTest::newRow("too few values") << "SELECT IDLOG FROM Log WHERE IDLOG = ? AND ACTIUNE = ?"
                                    << QVariantList{1};
    // One placeholder with two values must be refused as surely as two placeholders with one
    // value.
    QTest::newRow("too many values") << "SELECT IDLOG FROM Log WHERE IDLOG = ?" << QVariantList{1, 2};
}

// A statement the reader cannot run raises SqlError before anything is read, and changes nothing.
void TestRowReader::refusesWhatItCannotRun()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    TestContext t;
    Database &db = t.ctx.db;
    db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (1, 'scris')");
    bool called = false;
    // called must stay false: the statement is prepared and its values bound before the callback
    // is entered.
    QVERIFY_THROWS_EXCEPTION(SqlError, db.readRows(sql, values, [&](RowReader &) { called = true; }));
    QVERIFY(!called);
    // The UPDATE case would have set ACTIUNE to 'x'; the row must still hold what was inserted.
    QCOMPARE(db.scalar("SELECT ACTIUNE FROM Log WHERE IDLOG = 1").toString(), QStringLiteral("scris"));
}

void TestRowReader::leavesNoLockBehind_data()
{
    QTest::addColumn<bool>("readingFails");
    QTest::newRow("read in part") << false;
    QTest::newRow("reading stopped by an error") << true;
}

// A read stopped after its first row, or by an error, is closed all the same: an open read would
// hold the file's shared lock and keep the other workstations from writing.
void TestRowReader::leavesNoLockBehind()
{
    QFETCH(bool, readingFails);
    TestContext t;
    Database &db = t.ctx.db;
    for (int key = 1; key <= 3; ++key)
        db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, 'scris')", {key});
    const auto readFirst = [&] {
        db.readRows("SELECT IDLOG FROM Log ORDER BY IDLOG", {}, [&](RowReader &r) {
            // Only the first of the three rows is read, so the statement is left unfinished.
            QVERIFY(r.next());
            // The throw leaves readRows from inside the callback, and the test expects it to come
            // out of readRows as SqlError.
            if (readingFails)
                throw SqlError(QStringLiteral("oprit"));
        });
    };
    if (readingFails)
        QVERIFY_THROWS_EXCEPTION(SqlError, readFirst());
    else
        readFirst();

    // A second connection to the same folders; the 100 ms busy timeout makes a leftover lock fail
    // quickly instead of waiting.
    OtherWorkstation other(t.folders);
    other.ctx.db.setBusyTimeout(100);
    Transaction tx(other.ctx.db);
    other.ctx.db.exec("DELETE FROM Log");
    tx.commit();
    // The first connection sees the other workstation's delete, so no stale read is still open on
    // it.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Log").toInt(), 0);
}

void TestRowReader::sharedTextsAreHeldOnce()
{
    SharedTexts shared;
    const QByteArray first = QByteArray("VALEA MARE");
    const QByteArray again = QByteArray("VALEA MARE"); // other bytes, the same text
    const QString a = shared(first);
    const QString b = shared(again);
    const QString c = shared(QByteArray("LUNCA"));
    QCOMPARE(a, QStringLiteral("VALEA MARE"));
    // Equal bytes from two separate arrays give strings sharing one buffer: the text is held once
    // and handed out again.
    QCOMPARE(b.constData(), a.constData());
    QCOMPARE(c, QStringLiteral("LUNCA"));
    // The two raw bytes are decoded as UTF-8 into one letter.
    QCOMPARE(shared(QByteArray::fromRawData("\xc5\x9e", 2)), QString::fromUtf8("Ş"));
    // An empty view gives an empty string.
    QVERIFY(shared(QByteArrayView()).isEmpty());
}

void TestRowReader::textPoolNumbersEachTextOnce()
{
    TextPool pool;
    // find gives -1 for a text not yet numbered and does not add it.
    QCOMPARE(pool.find("A"), -1);
    // Texts that begin alike, the empty text and letters of two bytes are all different texts.
    const QList<QByteArray> first = {"A",         "AB", "", "AB ", QString::fromUtf8("ŞTEFĂNEŞTI").toUtf8(),
                                     "STEFANESTI"};
    // id numbers texts from 0 in the order first met, so each of the six gets its own index.
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(pool.id(first[i]), i);
    // Many more, met twice each, through several growths of the table.
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < 20000; ++n)
            QCOMPARE(pool.id(QByteArray::number(n * 7919)), int(first.size()) + n);
    // 6 + 20000 entries: the repeated round added none.
    QCOMPARE(pool.size(), int(first.size()) + 20000);
    for (int i = 0; i < first.size(); ++i) {
        QCOMPARE(pool.find(first[i]), i);
        QCOMPARE(pool.at(i).toByteArray(), first[i]);
    }
    // Index 4 is the diacritic text; text decodes its stored bytes back from UTF-8.
    QCOMPARE(pool.text(4), QString::fromUtf8("ŞTEFĂNEŞTI"));
    QCOMPARE(pool.find(QByteArray::number(19999 * 7919)), int(first.size()) + 19999);
    // ABC shares a beginning with A and AB, but was never added.
    QCOMPARE(pool.find("ABC"), -1);
    // Only n * 7919 for n from 0 were added, so no negative number is present.
    QCOMPARE(pool.find(QByteArray::number(-7919)), -1);
}

QTEST_MAIN(TestRowReader)
#include "tst_rowreader.moc"
