/*
 * Table-driven checks of the three free-text validators: phone numbers, e-mail addresses and
 * fiscal codes. Each _data slot declares a text column and an expected verdict and adds one named
 * row per case. The matching slot fetches one row at a time and compares the validator's answer
 * with it, so QtTest runs every row separately and reports a failure by its row title.
 */
#include "households/checks.h"

#include <QtTest>

class TestChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void phone_data();
    void phone();
    void email_data();
    void email();
    void fiscalCode_data();
    void fiscalCode();
};

void TestChecks::phone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // As the rows expect, dashes, blanks and brackets are ignored and ten digits remain. Starts
    // 01, 02, 03 and 07 pass, while an 08 start, nine or eleven digits, a +40 country code and an
    // empty text are refused.
    QTest::newRow("mobile with dashes") << "0722-123-456" << true;
    QTest::newRow("fixed line 02") << "021 312 34 56" << true;
    QTest::newRow("03") << "(0345)123456" << true;
    QTest::newRow("01") << "0112345678" << true;
    QTest::newRow("08 prefix") << "0822123456" << false;
    QTest::newRow("nine digits") << "072212345" << false;
    QTest::newRow("eleven digits") << "07221234567" << false;
    QTest::newRow("country code") << "+40722123456" << false;
    QTest::newRow("empty") << "" << false;
}

void TestChecks::phone()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsPhoneNumber(text), valid);
}

void TestChecks::email_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The rows pin a narrow shape: at least three characters before a single @, then a domain of
    // at least four characters with exactly one dot, ending in two or three letters. Dots,
    // underscores and dashes pass, but blanks, diacritics, a second @ or a second dot fail.
    QTest::newRow("three, four, three") << "abc@abcd.com" << true;
    QTest::newRow("two-letter domain end") << "primaria@comuna.ro" << true;
    QTest::newRow("allowed marks") << "ion.pop_1-x@mail-srv.net" << true;
    QTest::newRow("two before at") << "ab@abcd.com" << false;
    QTest::newRow("two dots in domain") << "abc@abcd.ro.ro" << false;
    QTest::newRow("four after dot") << "abc@abcd.info" << false;
    QTest::newRow("short domain") << "abcd@a.ro" << false;
    QTest::newRow("no dot in domain") << "abc@abcdefg" << false;
    QTest::newRow("no at") << "abcabcd.com" << false;
    QTest::newRow("second at") << "abc@ab@cd.com" << false;
    QTest::newRow("blank") << "ab c@abcd.com" << false;
    QTest::newRow("diacritic") << "ștefan@abcd.com" << false;
    QTest::newRow("empty") << "" << false;
}

void TestChecks::email()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsEmailAddress(text), valid);
}

void TestChecks::fiscalCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Blanks anywhere and an R or RO prefix in either case are ignored. Three to ten digits must
    // remain, and the last one is a control digit; a sign, letters, a prefix alone or an empty
    // text fail.
    QTest::newRow("RO prefix and blank") << "RO 12345674" << true;
    QTest::newRow("wrong control digit") << "RO 12345675" << false;
    QTest::newRow("letters") << "ABC" << false;
    QTest::newRow("plain digits") << "12345674" << true;
    QTest::newRow("R prefix") << "R12345674" << true;
    QTest::newRow("lower-case prefix") << "ro12345674" << true;
    QTest::newRow("blanks inside") << " 1234 5674 " << true;
    // A control value that works out to 10 must be written as 0: 1090 passes and 1091 fails.
    QTest::newRow("control 10 counts as 0") << "1090" << true;
    QTest::newRow("control 10 is not 1") << "1091" << false;
    QTest::newRow("three digits") << "124" << true;
    QTest::newRow("three digits wrong") << "125" << false;
    // 9000000003 is larger than a signed 32-bit int can hold, so this row fails if the digits are
    // ever parsed into one.
    QTest::newRow("ten digits beyond 32 bits") << "9000000003" << true;
    QTest::newRow("two digits") << "19" << false;
    QTest::newRow("eleven digits") << "12345678901" << false;
    QTest::newRow("sign") << "-12345674" << false;
    QTest::newRow("single character") << "7" << false;
    QTest::newRow("prefix only") << "RO" << false;
    QTest::newRow("empty") << "" << false;
}

void TestChecks::fiscalCode()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsFiscalCode(text), valid);
}

QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
