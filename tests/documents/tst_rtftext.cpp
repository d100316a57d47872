#include "documents/rtftext.h"

#include <QtTest>

class TestRtfText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void escapes_data();
    void escapes();
};

void TestRtfText::escapes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("plain") << QStringLiteral("POP ION 12") << QByteArray("POP ION 12");
    QTest::newRow("control words and groups")
        << QStringLiteral("\\par}{\\b x}") << QByteArray("\\\\par\\}\\{\\\\b x\\}");
    QTest::newRow("a breve, a and i circumflex")
        << QString::fromUtf8("ăâî") << QByteArray("\\u259\\'e3\\u226\\'e2\\u238\\'ee");
    QTest::newRow("s and t with comma below")
        << QString::fromUtf8("ȘșȚț") << QByteArray("\\u536\\'aa\\u537\\'ba\\u538\\'de\\u539\\'fe");
    QTest::newRow("s and t with cedilla") << QString::fromUtf8("şţ") << QByteArray("\\u351\\'ba\\u355\\'fe");
    QTest::newRow("outside the code page")
        << QString::fromUtf8("\u20AC\u2603") << QByteArray("\\u8364\\'80\\u9731?");
    // 0xFB01 is 64257, which is written as 64257 − 65536 = −1279.
    QTest::newRow("above 32767 is negative") << QString(QChar(0xFB01)) << QByteArray("\\u-1279?");
    // "\r\n" counts as one break, like "\n", and the control character \x01 is dropped.
    QTest::newRow("line breaks and tabs")
        << QStringLiteral("a\r\nb\nc\td\x01") << QByteArray("a\\par b\\par c\\tab d");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestRtfText::escapes()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, rtf);
    QCOMPARE(RtfEscape(value), rtf);
}

QTEST_APPLESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
