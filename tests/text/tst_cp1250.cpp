/*
 * Checks the Cp1250 codec. Each table row must decode to its text, encode back to its bytes and
 * count as encodable. All 256 byte values must survive decoding and encoding. Text outside the
 * code page must take the expected substitutes.
 */
#include "text/cp1250.h"

#include <QtTest>

class TestCp1250 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void characters_data();
    void characters();
    void everyByteSurvivesARoundTrip();
    void outsideTheCodePage();
};

void TestCp1250::characters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Ion Pop 12") << QStringLiteral("Ion Pop 12");
    QTest::newRow("a breve") << QByteArray("\xE3\xC3") << QString::fromUtf8("\u0103\u0102");
    QTest::newRow("a and i circumflex") << QByteArray("\xE2\xEE\xC2\xCE") << QString::fromUtf8("âîÂÎ");
    QTest::newRow("s and t cedilla") << QByteArray("\xBA\xFE\xAA\xDE") << QString::fromUtf8("şţŞŢ");
    QTest::newRow("euro and quotes") << QByteArray("\x80\x84\x93") << QString::fromUtf8("\u20AC\u201E\u201C");
}

void TestCp1250::characters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Cp1250::decode(bytes), text);
    QCOMPARE(Cp1250::encode(text), bytes);
    QVERIFY(Cp1250::canEncode(text));
}

// Each byte value decodes to exactly one character, so the text has 256 characters and encodes
// back to the same bytes.
void TestCp1250::everyByteSurvivesARoundTrip()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp1250::decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(Cp1250::encode(text), all);
}

void TestCp1250::outsideTheCodePage()
{
    // The comma-below letters of today's Romanian are written as the cedilla forms.
    QCOMPARE(Cp1250::encode(QString::fromUtf8("\u0219\u021B\u0218\u021A")), QByteArray("\xBA\xFE\xAA\xDE"));
    // The comma-below forms are encoded through substitutes, yet canEncode still reports them as
    // not encodable.
    QVERIFY(!Cp1250::canEncode(QString::fromUtf8("\u0219")));
    // A character with neither a byte nor a substitute becomes '?', so "a", that character and "b"
    // give "a?b".
    QCOMPARE(Cp1250::encode(QString::fromUtf8("a\u4E2Db")), QByteArray("a?b"));
}

QTEST_GUILESS_MAIN(TestCp1250)
#include "tst_cp1250.moc"
