/*
 * Tests DbfReader on dBase tables built byte for byte by DbfWriter::table. Level 4 covers the
 * field types C, N, D, L and M, and level 7 the binary types I, O and +. Reading goes through
 * open(), then next() until it returns false, with error() telling what stopped it. Deleted
 * records are skipped, blank values read as null, text is decoded from code page 1250, and bad
 * headers or cut files are refused with the file's name in the error.
 */
#include "exchange/dbfreader.h"
#include "support/dbfwriter.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cstring>

namespace {

using DbfWriter::Field;
using DbfWriter::pad;
using DbfWriter::table;

// Field lengths 10+20+9+8+1+10 give 58 bytes, so each record is 59 bytes with its deletion flag.
const QList<Field> Household = {
    {"IDID", 'N', 10, 0}, {"NUME1", 'C', 20, 0}, {"SUPRAF", 'N', 9, 2},
    {"DATAN", 'D', 8, 0}, {"ACTIV", 'L', 1, 0},  {"NOTE", 'M', 10, 0},
};

// Builds one record in field order: the flag byte (' ' live, '*' deleted), then each value padded
// to its field's length; the memo field is left blank.
QByteArray household(char flag, int id, const QByteArray &name, const QByteArray &area,
                     const QByteArray &date, char active)
{
    return QByteArray(1, flag) + pad(QByteArray::number(id), 10, true) + pad(name, 20) + pad(area, 9, true) +
           pad(date, 8) + QByteArray(1, active) + pad("", 10);
}

// Calls next() until it returns false and collects each row; error() then tells whether reading
// ended by failure.
QList<QVariantList> readAll(DbfReader &r)
{
    QList<QVariantList> rows;
    QVariantList values;
    while (r.next(&values))
        rows << values;
    return rows;
}

} // namespace

class TestDbfReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsEveryLiveRecord_data();
    void readsEveryLiveRecord();
    void level7Numbers();
    void refusesWhatIsNotATable_data();
    void refusesWhatIsNotATable();
    void truncatedTableStops();
};

void TestDbfReader::readsEveryLiveRecord_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("version");
    // Each row pairs a header level with the version byte written into the table.
    QTest::newRow("level 4") << 4 << 0x03;
    QTest::newRow("level 4 with memo") << 4 << 0x8B;
    QTest::newRow("level 7") << 7 << 0x04;
    QTest::newRow("level 7 with memo") << 7 << 0x8C;
}

void TestDbfReader::readsEveryLiveRecord()
{
    QFETCH(int, level);
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = dir.filePath("Identificare.dbf");
    // "ŞTEFĂNEŞTI ŢĂRANU" in code page 1250: Ş AA, Ă C3, Ţ DE.
    const QByteArray diacritics("\xAATEF\xC3NE\xAATI \xDE\xC3RANU");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        table(level, Household,
              {household(' ', 1, "POPESCU ION", "12.50", "19600302", 'T'),
               household('*', 2, "STERS", "1.00", "19700101", 'F'),
               household(' ', 3, diacritics, "", "", '?'), household(' ', 4, "", "-3.25", "20101231", 'n')},
              quint8(version)));
    f.close();

    DbfReader r;
    QVERIFY2(r.open(path), qPrintable(r.error()));
    QCOMPARE(r.level(), level);
    QCOMPARE(r.recordCount(), 4);
    QCOMPARE(r.fields().size(), 6);
    // fieldIndex ignores case, and an unknown name gives -1.
    QCOMPARE(r.fieldIndex("nume1"), 1);
    QCOMPARE(r.fieldIndex("LIPSA"), -1);
    QCOMPARE(r.fields()[2].decimals, 2);
    const QList<QVariantList> rows = readAll(r);
    QVERIFY(r.error().isEmpty());
    QCOMPARE(rows.size(), 3); // the deleted record is skipped
    // Numbers read as qint64 or double, dates as QDate, 'T' as true, and the memo field as a null
    // QVariant.
    QCOMPARE(rows[0], QVariantList({qint64(1), QStringLiteral("POPESCU ION"), 12.5, QDate(1960, 3, 2), true,
                                    QVariant()}));
    QCOMPARE(rows[1][0], QVariant(qint64(3)));
    QCOMPARE(rows[1][1].toString(), QStringLiteral("ŞTEFĂNEŞTI ŢĂRANU"));
    // A blank number, a blank date and the logical '?' all read as null.
    QVERIFY(rows[1][2].isNull());
    QVERIFY(rows[1][3].isNull());
    QVERIFY(rows[1][4].isNull());
    // A blank text reads as an empty QString, and 'n' as false.
    QCOMPARE(rows[2], QVariantList({qint64(4), QString(), -3.25, QDate(2010, 12, 31), false, QVariant()}));
}

void TestDbfReader::level7Numbers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Cap1.dbf");
    // Level 7 integer: the sign bit is flipped and the value stored big-endian, so 1 becomes 80 00
    // 00 01 and -5 becomes 7F FF FF FB.
    auto integer = [](qint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(quint32(v) ^ 0x80000000u, b.data());
        return b;
    };
    // Level 7 double: a positive value has its sign bit flipped and a negative one has all its
    // bits inverted, then it is stored big-endian, so byte order follows numeric order.
    auto real = [](double v) {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        bits = v >= 0 ? bits ^ 0x8000000000000000ull : ~bits;
        QByteArray b(8, '\0');
        qToBigEndian(bits, b.data());
        return b;
    };
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(table(
        7, {{"IDID", 'I', 4, 0}, {"COTA", 'O', 8, 0}, {"NR", '+', 4, 0}},
        {" " + integer(1234567) + real(0.75) + integer(1), " " + integer(-5) + real(-2.5) + integer(2)}));
    f.close();
    DbfReader r;
    QVERIFY2(r.open(path), qPrintable(r.error()));
    const QList<QVariantList> rows = readAll(r);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], QVariantList({qint64(1234567), 0.75, qint64(1)}));
    QCOMPARE(rows[1], QVariantList({qint64(-5), -2.5, qint64(2)}));
}

void TestDbfReader::refusesWhatIsNotATable_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray good = table(4, Household, {household(' ', 1, "A", "1", "20100101", 'T')});
    QByteArray wrongSize = good;
    // Byte 10 of the header is the low byte of the record size; 50 no longer matches the 59-byte
    // records.
    wrongSize[10] = char(50); // a record size that does not match the fields
    QByteArray unknownType = good;
    // Field descriptors start after the 32-byte header, and offset 11 of the first descriptor is
    // its type.
    unknownType[32 + 11] = 'X';
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("foreign") << QByteArray("PK\x03\x04 a zip file, not a table at all........");
    QTest::newRow("record size") << wrongSize;
    QTest::newRow("unknown field type") << unknownType;
    // Sixty bytes end inside the first field descriptor.
    QTest::newRow("header cut") << good.left(60);
}

void TestDbfReader::refusesWhatIsNotATable()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QFile f(dir.filePath("X.dbf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    DbfReader r;
    // Every bad content must fail open() with an error that names the file.
    QVERIFY(!r.open(f.fileName()));
    QVERIFY(r.error().contains("X.dbf"));
}

void TestDbfReader::truncatedTableStops()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("Cap2b.dbf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray whole =
        table(4, Household,
              {household(' ', 1, "A", "1", "20100101", 'T'), household(' ', 2, "B", "2", "20100101", 'T')});
    // Dropping the last 20 bytes cuts into the second 59-byte record, so the first record reads
    // and the second one fails.
    f.write(whole.left(whole.size() - 20));
    f.close();
    DbfReader r;
    QVERIFY(r.open(f.fileName()));
    QVariantList values;
    QVERIFY(r.next(&values));
    QVERIFY(!r.next(&values));
    QVERIFY(r.error().contains("incompleta"));
}

QTEST_MAIN(TestDbfReader)
#include "tst_dbfreader.moc"
