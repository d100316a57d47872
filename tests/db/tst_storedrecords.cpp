/*
 * Checks RecordsStoredAs, a pass that reads an SQLite file's table b-tree directly, against what
 * the SQLite engine itself reads back from the same file. Fixtures are built with sqlite3_exec at
 * 1024-byte pages, so a few hundred rows already give interior levels and long texts spill onto
 * overflow pages. The first test compares each column's required storage class, and the order of
 * the collected key column, with a plain SELECT. The second breaks one structural spot of a
 * multi-level fixture and expects a refusal. The third writes random bytes over each page and
 * requires that the pass never accepts a table the engine reads back as another kind.
 */
#include "db/storedrecords.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

class TestStoredRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheKindsTheEngineReads_data();
    void readsTheKindsTheEngineReads();
    void refusesADamagedFile_data();
    void refusesADamagedFile();
    void survivesAnyBytesInAnyPage();
};

namespace {

using Kinds = QList<StoredColumn>;

// The default least is the lowest qint64, so a plain integer() column accepts any integer, while a
// higher least makes smaller values fail.
StoredColumn integer(qint64 least = std::numeric_limits<qint64>::min())
{
    return {StoredColumn::Integer, least};
}

const StoredColumn Text{StoredColumn::Text};
const StoredColumn Any{StoredColumn::Any};

// Runs each statement in order on one connection and fails the test on the first error, reporting
// the statement together with SQLite's message.
void run(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    for (const QString &sql : statements) {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        QVERIFY2(rc == SQLITE_OK, qPrintable(sql + QStringLiteral(": ") + text));
    }
    sqlite3_close(db);
}

// Looks up the table's root page number in sqlite_master; it answers 0 when the table is absent,
// since SQLite numbers pages from 1.
qint64 rootOf(const QString &path, const char *table = "T")
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC);
    const qint64 root = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return root;
}

// What the engine reads back: every value's storage class, as the copy of the table would
// meet it, and the key column's values in the table's order.
enum class EngineRead { Stored, NotStored, Failed };

// Steps through SELECT * and checks each value against kinds: Integer needs SQLITE_INTEGER at or
// above least, Text needs SQLITE_TEXT, and Any takes anything. A column count different from
// kinds.size() gives NotStored before any row is read. The key value of each row read is appended
// to keys, including the row that failed. If a step ends in an error after every row so far
// matched, the answer is Failed.
EngineRead engineReads(const QString &path, const Kinds &kinds, int key, QList<qint64> *keys)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM T", -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return EngineRead::Failed;
    }
    bool stored = sqlite3_column_count(s) == kinds.size();
    int rc = SQLITE_DONE;
    while (stored && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int i = 0; i < kinds.size() && stored; ++i) {
            const int type = sqlite3_column_type(s, i);
            // Only least is checked here, never a column's lookup list, so the engine can accept
            // rows that the pass refuses.
            if (kinds.at(i).kind == StoredColumn::Integer)
                stored = type == SQLITE_INTEGER && sqlite3_column_int64(s, i) >= kinds.at(i).least;
            else if (kinds.at(i).kind == StoredColumn::Text)
                stored = type == SQLITE_TEXT;
        }
        *keys << sqlite3_column_int64(s, key);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // After a mismatch the loop stops with rc still SQLITE_ROW, so Failed is reported only when no
    // mismatch was seen.
    if (stored && rc != SQLITE_DONE)
        return EngineRead::Failed;
    return stored ? EngineRead::Stored : EngineRead::NotStored;
}

// Small pages, so that a few hundred rows make a tree of several levels and a long text
// spreads over a chain of overflow pages.
QStringList table(const QString &columns, const QStringList &rows)
{
    // page_size must come before CREATE TABLE, because it only takes effect while the file is
    // still empty; one BEGIN/COMMIT around the inserts keeps building fast.
    QStringList statements{QStringLiteral("PRAGMA page_size = 1024"),
                           QStringLiteral("CREATE TABLE T (%1)").arg(columns), QStringLiteral("BEGIN")};
    for (const QString &row : rows)
        statements << QStringLiteral("INSERT INTO T VALUES (%1)").arg(row);
    return statements << QStringLiteral("COMMIT");
}

// Each row is "i, second, last", where second is a short 'name i' text except on every
// longEvery-th row. There printf builds 3000+i 'a' characters, too long for a 1024-byte page, so
// the text continues on overflow pages. For example, manyRows(3000, 50) holds 60 long texts, on
// rows 50, 100 and so on.
QStringList manyRows(int count, int longEvery, const QString &last = QStringLiteral("'x'"))
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("%1, %2, %3")
                    .arg(i)
                    .arg(i % longEvery ? QStringLiteral("'name %1'").arg(i)
                                       : QStringLiteral("printf('%.*c', 3000 + %1, 'a')").arg(i))
                    .arg(last);
    return rows;
}

// The commune-like fixture the damage cases start from: a tree of levels, rows over overflow pages.
QString buildDamageFixture(const QTemporaryDir &dir)
{
    // With 3000 rows at 1024-byte pages, the root is an interior page, which refusesADamagedFile
    // asserts before damaging it.
    const QString path = dir.filePath(QStringLiteral("t.db"));
    run(path, table(QStringLiteral("IDID INTEGER NOT NULL, NAME TEXT NOT NULL, NOTE TEXT NOT NULL"),
                    manyRows(3000, 50)));
    return path;
}

// IDID runs from 1 in manyRows, so a least of 1 holds on every sound row.
const Kinds FixtureKinds{integer(1), Text, Text};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// SQLite stores page numbers and cell pointers big-endian, so these helpers read and write four
// bytes in that order.
quint32 be32(const QByteArray &b, qsizetype at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

void setBe32(QByteArray &b, qsizetype at, quint32 v)
{
    qToBigEndian(v, b.data() + at);
}

constexpr int PageSize = 1024;

} // namespace

void TestStoredRecords::readsTheKindsTheEngineReads_data()
{
    // Each row gives the table definition, the rows' values, the expected kinds, the answer of
    // RecordsStoredAs, and whether engineReads finds every value of its kind.
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<Kinds>("kinds");
    QTest::addColumn<bool>("asStored");
    QTest::addColumn<bool>("engine");

    const QString numberAndText = QStringLiteral("A INTEGER NOT NULL, B TEXT NOT NULL");
    // Each integer serial type: the constants 0 and 1, then 1, 2, 3, 4, 6 and 8 bytes, signed.
    QTest::newRow("every integer size") << numberAndText
                                        << QStringList{"0, 'a'",
                                                       "1, 'b'",
                                                       "100, 'c'",
                                                       "-30000, 'd'",
                                                       "8000000, 'e'",
                                                       "-2000000000, 'f'",
                                                       "100000000000, 'g'",
                                                       "-9223372036854775807, 'h'",
                                                       "9223372036854775807, 'i'"}
                                        << Kinds{integer(), Text} << true << true;
    QTest::newRow("empty text") << numberAndText << QStringList{"1, ''"} << Kinds{integer(), Text} << true
                                << true;
    QTest::newRow("no rows") << numberAndText << QStringList{} << Kinds{integer(), Text} << true << true;
    // Columns without a declared type keep whatever storage class is inserted, so NULLs, blobs and
    // numbers reach the file unchanged.
    const QString loose = QStringLiteral("A, B");
    QTest::newRow("null in a number column")
        << loose << QStringList{"1, 'a'", "NULL, 'b'"} << Kinds{integer(), Text} << false << false;
    QTest::newRow("null in a text column")
        << loose << QStringList{"1, 'a'", "2, NULL"} << Kinds{integer(), Text} << false << false;
    QTest::newRow("blob in a text column")
        << loose << QStringList{"1, X'6162'"} << Kinds{integer(), Text} << false << false;
    // Under INTEGER affinity, 2.5 stays a real and 'doi' stays text, because neither converts to
    // an integer without loss.
    QTest::newRow("real in a number column")
        << numberAndText << QStringList{"1, 'a'", "2.5, 'b'"} << Kinds{integer(), Text} << false << false;
    QTest::newRow("text in a number column")
        << numberAndText << QStringList{"'doi', 'b'"} << Kinds{integer(), Text} << false << false;
    QTest::newRow("number in a text column")
        << loose << QStringList{"1, 7"} << Kinds{integer(), Text} << false << false;
    QTest::newRow("negative key below its least")
        << numberAndText << QStringList{"3, 'a'", "-1, 'b'"} << Kinds{integer(0), Text} << false << false;
    // least is inclusive: a key of 1 passes a least of 1, while 0 fails it.
    QTest::newRow("key at its least")
        << numberAndText << QStringList{"1, 'a'", "2, 'b'"} << Kinds{integer(1), Text} << true << true;
    QTest::newRow("key below a least of one")
        << numberAndText << QStringList{"1, 'a'", "0, 'b'"} << Kinds{integer(1), Text} << false << false;
    QTest::newRow("anything in a free column") << QStringLiteral("A INTEGER, B, C, D, E")
                                               << QStringList{"1, NULL, 2.5, X'00', 'x'", "2, 7, '', 0, -1"}
                                               << Kinds{integer(), Any, Any, Any, Any} << true << true;
    QTest::newRow("long texts over overflow pages")
        << QStringLiteral("A INTEGER NOT NULL, B TEXT NOT NULL, C TEXT NOT NULL") << manyRows(600, 7)
        << Kinds{integer(1), Text, Text} << true << true;
    // The key after a long text lies on the chain's last overflow page.
    const QStringList longFirst{"printf('%.*c', 5000, 'z'), 'x', 4", "printf('%.*c', 9000, 'y'), '', 5"};
    // A itself comes after two long texts, so its value lies on the last overflow page. The keys 4
    // and 5 let a least of 4 pass, while a least of 5 fails on key 4.
    QTest::newRow("key on an overflow page")
        << QStringLiteral("B TEXT NOT NULL, C TEXT NOT NULL, A INTEGER NOT NULL") << longFirst
        << Kinds{Text, Text, integer(4)} << true << true;
    QTest::newRow("key on an overflow page below its least")
        << QStringLiteral("B TEXT NOT NULL, C TEXT NOT NULL, A INTEGER NOT NULL") << longFirst
        << Kinds{Text, Text, integer(5)} << false << false;
    // X'01' in the untyped column C is a blob, so the Text kind fails on a value reached only by
    // following column B's overflow chain.
    QTest::newRow("blob after a long text")
        << QStringLiteral("B, C, A") << QStringList{"printf('%.*c', 5000, 'z'), X'01', 4"}
        << Kinds{Text, Text, integer()} << false << false;
    // Owners looked up among the households' sorted keys; the engine reads the same kinds.
    static const QList<qint64> households{1, 2, 5, 9};
    // owner keeps only the address of households, which is why that list is static: the rows run
    // after this function returns.
    const StoredColumn owner{StoredColumn::Integer, 1, &households};
    QTest::newRow("owners among the households")
        << numberAndText << QStringList{"1, 'a'", "1, 'b'", "5, 'c'", "2, 'd'", "9, 'e'"}
        << Kinds{owner, Text} << true << true;
    // Key 3 is not among the households, so the pass refuses; engineReads does not check lookup
    // lists and still answers Stored.
    QTest::newRow("an owner not among the households")
        << numberAndText << QStringList{"1, 'a'", "1, 'b'", "3, 'c'", "9, 'e'"} << Kinds{owner, Text} << false
        << true;
    // A row written before a column was added holds fewer values: the engine gives the
    // column's default, the pass does not guess it and leaves the table to the engine.
    QTest::newRow("a row shorter than the table") << numberAndText << QStringList{"1, 'a'", "2, 'b'"}
                                                  << Kinds{integer(), Text, integer()} << false << true;
}

void TestStoredRecords::readsTheKindsTheEngineReads()
{
    QFETCH(QString, columns);
    QFETCH(QStringList, rows);
    QFETCH(Kinds, kinds);
    QFETCH(bool, asStored);
    QFETCH(bool, engine);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    QStringList statements = table(columns, rows);
    // Counting commas gives the column count. More kinds than columns marks the short-row case,
    // where Z is added after the rows are written, so each row holds one value less than the
    // table.
    if (kinds.size() > columns.count(QLatin1Char(',')) + 1)
        statements << QStringLiteral("ALTER TABLE T ADD COLUMN Z INTEGER NOT NULL DEFAULT 0");
    run(path, statements);

    // The key is the first column when that column is an integer, and otherwise the last, as in
    // the rows where A follows two texts.
    const int key = kinds.first().kind == StoredColumn::Integer ? 0 : kinds.size() - 1;
    QList<qint64> engineKeys;
    QCOMPARE(engineReads(path, kinds, key, &engineKeys), engine ? EngineRead::Stored : EngineRead::NotStored);
    QList<qint64> collected;
    QCOMPARE(RecordsStoredAs(path, rootOf(path), kinds, key, &collected), asStored);
    // When the pass accepts, it must have collected the same keys, in the same order, as the
    // engine's scan of the table.
    if (asStored)
        QCOMPARE(collected, engineKeys);
}

void TestStoredRecords::refusesADamagedFile_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("sound") << QString();
    QTest::newRow("root of another kind") << QStringLiteral("kind");
    QTest::newRow("child pointing to its parent") << QStringLiteral("loop");
    QTest::newRow("cell beyond its page") << QStringLiteral("cell");
    QTest::newRow("child beyond the file") << QStringLiteral("beyond");
    QTest::newRow("file cut short") << QStringLiteral("short");
    QTest::newRow("overflow chain into a leaf") << QStringLiteral("overflow");
    QTest::newRow("journal beside the file") << QStringLiteral("journal");
    QTest::newRow("not a database") << QStringLiteral("header");
}

void TestStoredRecords::refusesADamagedFile()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = buildDamageFixture(dir);
    const qint64 root = rootOf(path);
    QByteArray bytes = readAll(path);
    // Page n starts at byte (n - 1) * PageSize because pages are numbered from 1.
    const qsizetype rootAt = (root - 1) * PageSize;
    QCOMPARE(bytes.at(rootAt), char(0x05)); // an interior page: the tree has levels
    // Bytes 8 to 11 of an interior page's header hold the page number of its right-most child.
    const quint32 child = be32(bytes, rootAt + 8);
    const qsizetype childAt = (child - 1) * PageSize;
    if (damage == QLatin1String("kind")) {
        // 0x0A is the leaf index page type, the wrong kind of page for a table root.
        bytes[rootAt] = char(0x0A);
    } else if (damage == QLatin1String("loop")) {
        // The right-most child now points back at the root, making a cycle that a traversal must
        // notice.
        setBe32(bytes, rootAt + 8, quint32(root));
    } else if (damage == QLatin1String("cell")) {
        // The right-most child's first cell pointer, one level down.
        const qsizetype header = bytes.at(childAt) == 0x05 ? 12 : 8;
        bytes[childAt + header] = char(0xff);
        bytes[childAt + header + 1] = char(0xf0);
    } else if (damage == QLatin1String("beyond")) {
        // The child number lies five pages beyond the file's last page.
        setBe32(bytes, rootAt + 8, quint32(bytes.size() / PageSize + 5));
    } else if (damage == QLatin1String("short")) {
        // Cutting off the last three pages leaves pages the tree refers to missing from the file.
        bytes.truncate(bytes.size() - 3 * PageSize);
    } else if (damage == QLatin1String("overflow")) {
        // Every overflow page's link to its next one points back at the root.
        for (qsizetype at = 0; at < bytes.size(); at += PageSize) {
            // Pages that are none of the four b-tree page types and have a nonzero first word are
            // taken as overflow pages, whose first four bytes name the next page; the first page,
            // which holds the file header, is skipped.
            const char kind = bytes.at(at);
            if (at > 0 && kind != 0x05 && kind != 0x0D && kind != 0x0A && kind != 0x02 &&
                be32(bytes, at) != 0)
                setBe32(bytes, at, quint32(root));
        }
    } else if (damage == QLatin1String("journal")) {
        // A nonempty -journal file beside the database must make the pass refuse, even though the
        // database's own bytes are untouched.
        writeAll(path + QStringLiteral("-journal"), QByteArray(512, 'j'));
    } else if (damage == QLatin1String("header")) {
        // Byte 3 lies in the header string that every SQLite file opens with.
        bytes[3] = 'X';
    }
    writeAll(path, bytes);
    // Only the undamaged row may be accepted.
    QCOMPARE(RecordsStoredAs(path, root, FixtureKinds), damage.isEmpty());
}

// Random bytes written over each page in turn: whatever the pass answers, it reads no byte
// outside the file's pages (a crash or a sanitizer's report fails the test), and it never
// calls as stored a table whose rows the engine reads back of another kind.
void TestStoredRecords::survivesAnyBytesInAnyPage()
{
    QTemporaryDir dir;
    const QString sound = buildDamageFixture(dir);
    const qint64 root = rootOf(sound);
    const QByteArray original = readAll(sound);
    const QString path = dir.filePath(QStringLiteral("damaged.db"));
    // A fixed seed makes every run damage the same bytes, so a failure can be replayed.
    QRandomGenerator random(2010);
    int refused = 0;
    // Index 0, the page holding the file header and sqlite_master, is never damaged.
    for (qsizetype page = 1; page < original.size() / PageSize; ++page) {
        for (int round = 0; round < 4; ++round) {
            QByteArray bytes = original;
            // Three rounds change 1 to 24 random bytes each, and the fourth writes PageSize random
            // bytes, overwriting most of the page.
            const int count = round == 3 ? PageSize : 1 + int(random.bounded(24));
            for (int i = 0; i < count; ++i)
                bytes[page * PageSize + random.bounded(PageSize)] = char(random.bounded(256));
            writeAll(path, bytes);
            if (!RecordsStoredAs(path, root, FixtureKinds)) {
                ++refused;
                continue;
            }
            QList<qint64> keys;
            // An acceptance must not be contradicted by the engine finding a value of the wrong
            // kind; Failed is allowed, since damage can make the engine stop on an error.
            QVERIFY2(engineReads(path, FixtureKinds, 0, &keys) != EngineRead::NotStored,
                     qPrintable(QStringLiteral("page %1, round %2").arg(page).arg(round)));
        }
    }
    // At least one refusal is required, so a pass that accepted everything would fail here.
    QVERIFY(refused > 0);
}

QTEST_GUILESS_MAIN(TestStoredRecords)
#include "tst_storedrecords.moc"
