/*
 * Checks the wording and text helpers with Qt's data-driven tests. Each *_data slot declares typed
 * columns and named rows, and QtTest then calls the matching slot once per row; that slot fetches
 * the row and compares the helper's result with the expected string. The rows cover several
 * helpers: number words, area and weight phrasing with a caller-supplied fallback, fixed-point
 * formatting with four implied decimals, and whitespace and quote cleanup. They also cover
 * capitalisation, person-name casing, substring replacement, memo joining and condition joining.
 * The slots share no state, so a row can be added or removed without touching the others.
 */
#include "text/textutil.h"
#include "text/wording.h"

#include <QtTest>

class TestWording : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberWords_data();
    void numberWords();
    void areaText_data();
    void areaText();
    void weightText_data();
    void weightText();
    void keepIfNonZero_data();
    void keepIfNonZero();
    void formatScaled_data();
    void formatScaled();

    void cleanText_data();
    void cleanText();
    void capitalize_data();
    void capitalize();
    void personName_data();
    void personName();
    void replaceAll_data();
    void replaceAll();
    void memoText();
    void joinConditions_data();
    void joinConditions();
};

void TestWording::numberWords_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("words");
    // Teens come out as one joined word, and tens with units join tens word, "si" and unit word
    // with no blanks: 42 gives "patruzeci" + "si" + "doi".
    QTest::newRow("0") << 0 << "zero";
    QTest::newRow("1") << 1 << "unu";
    QTest::newRow("10") << 10 << "zece";
    QTest::newRow("11") << 11 << "unsprezece";
    QTest::newRow("12") << 12 << "doisprezece";
    QTest::newRow("14") << 14 << "patrusprezece";
    QTest::newRow("16") << 16 << "sasesprezece";
    QTest::newRow("18") << 18 << "optsprezece";
    QTest::newRow("19") << 19 << "nouasprezece";
    QTest::newRow("20") << 20 << "douazeci";
    QTest::newRow("21") << 21 << "douazecisiunu";
    QTest::newRow("29") << 29 << "douazecisinoua";
    QTest::newRow("30") << 30 << "treizeci";
    QTest::newRow("40") << 40 << "patruzeci";
    QTest::newRow("42") << 42 << "patruzecisidoi";
    QTest::newRow("60") << 60 << "sasezeci";
    QTest::newRow("99") << 99 << "nouazecisinoua";
    // Every value outside 0..99 gives the same fixed phrase: 100, 1000 and -1 all do. Callers
    // therefore get no words past ninety-nine and no words for negatives.
    QTest::newRow("100") << 100 << "peste o suta";
    QTest::newRow("1000") << 1000 << "peste o suta";
    QTest::newRow("-1") << -1 << "peste o suta";
}

void TestWording::numberWords()
{
    QFETCH(int, n);
    QFETCH(QString, words);
    QCOMPARE(NumberWords(n), words);
}

void TestWording::areaText_data()
{
    QTest::addColumn<qint64>("squareMetres");
    QTest::addColumn<QString>("text");
    // Input is in square metres. 12345 splits into 1 ha (10000 m²) and 2345 m², which prints as
    // 23.45 ares because one are is 100 m²; the ares part always has two decimals.
    QTest::newRow("ha and ares") << qint64(12345) << "1 ha 23.45 ari";
    QTest::newRow("ares only") << qint64(500) << "5.00 ari";
    // Whole hectares still print the ares part as 0.00, so once hectares appear the ares part is
    // never dropped.
    QTest::newRow("whole hectares") << qint64(20000) << "2 ha 0.00 ari";
    QTest::newRow("one hectare") << qint64(10000) << "1 ha 0.00 ari";
    // Below one hectare the hectare part is left out entirely, and a single square metre shows as
    // 0.01 ares.
    QTest::newRow("one square metre") << qint64(1) << "0.01 ari";
    // The ares keep a leading zero in the fraction: 305 m² is 3.05, not 3.5.
    QTest::newRow("ares below ten") << qint64(10305) << "1 ha 3.05 ari";
    // Zero and negative areas return the caller's default text unchanged instead of a number.
    QTest::newRow("zero keeps default") << qint64(0) << "-nimic-";
    QTest::newRow("negative keeps default") << qint64(-5) << "-nimic-";
}

void TestWording::areaText()
{
    QFETCH(qint64, squareMetres);
    QFETCH(QString, text);
    QCOMPARE(AreaText(squareMetres, QStringLiteral("-nimic-")), text);
}

void TestWording::weightText_data()
{
    QTest::addColumn<qint64>("grams");
    QTest::addColumn<QString>("text");
    // 1500 g splits into 1 kg and a 500 g remainder; the kilogram part ends in a blank, and the
    // gram part ends in "gr.".
    QTest::newRow("kg and grams") << qint64(1500) << "1 Kg 500 gr.";
    // With no gram remainder the result still ends in the blank after "Kg", so an exact comparison
    // must include it.
    QTest::newRow("whole kg keeps the blank") << qint64(2000) << "2 Kg ";
    QTest::newRow("grams only") << qint64(300) << "300 gr.";
    QTest::newRow("999") << qint64(999) << "999 gr.";
    // The gram remainder is not zero-padded: 1005 g gives "5 gr.", not "005 gr.".
    QTest::newRow("few grams") << qint64(1005) << "1 Kg 5 gr.";
    // Zero returns the caller's default text, here a single dash.
    QTest::newRow("zero keeps default") << qint64(0) << "-";
}

void TestWording::weightText()
{
    QFETCH(qint64, grams);
    QFETCH(QString, text);
    QCOMPARE(WeightText(grams, QStringLiteral("-")), text);
}

void TestWording::keepIfNonZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // Text that parses as a nonzero number comes back exactly as given, sign and surrounding
    // blanks included, so the helper only filters and never reformats.
    QTest::newRow("number") << "23.45"
                            << "23.45";
    QTest::newRow("negative") << "-0.5"
                              << "-0.5";
    QTest::newRow("blanks around") << " 7 "
                                   << " 7 ";
    // Zero in any written form, empty text and text that does not parse all collapse to an empty
    // string.
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("zero with decimals") << "0.00"
                                        << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not a number") << "abc"
                                  << "";
    // Only a full stop works as the decimal separator, so "1,5" fails to parse and is dropped like
    // non-numeric text.
    QTest::newRow("comma is not a separator") << "1,5"
                                              << "";
}

void TestWording::keepIfNonZero()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(KeepIfNonZero(text), kept);
}

void TestWording::formatScaled_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    // The integer holds four implied decimals, so 12345 means 1.2345, and the pattern decides how
    // many of those decimals appear.
    QTest::newRow("four decimals") << "0.0000" << qint64(12345) << "1.2345";
    QTest::newRow("version") << "0.0000" << qint64(10138) << "1.0138";
    QTest::newRow("two decimals rounds down") << "0.00" << qint64(12345) << "1.23";
    // Rounding is half away from zero: 1.2350 to two places becomes 1.24, and the next row turns
    // -1.2350 into -1.24.
    QTest::newRow("two decimals half up") << "0.00" << qint64(12350) << "1.24";
    QTest::newRow("negative half away") << "0.00" << qint64(-12350) << "-1.24";
    QTest::newRow("below one") << "0.00" << qint64(500) << "0.05";
    // The pattern "0" keeps no decimals, so 2.5000 rounds up to 3.
    QTest::newRow("whole") << "0" << qint64(25000) << "3";
    // -0.0010 rounds to zero at two places, and the sign is dropped, giving "0.00" rather than
    // "-0.00".
    QTest::newRow("rounds to zero drops sign") << "0.00" << qint64(-10) << "0.00";
    // A "#" place is optional, so trailing zeros disappear: 1.5000 with "0.##" prints as 1.5.
    QTest::newRow("optional decimals") << "0.##" << qint64(15000) << "1.5";
    // Asking for more places than the four held pads with zeros: 0.0001 becomes 0.000100.
    QTest::newRow("more decimals than held") << "0.000000" << qint64(1) << "0.000100";
    // A fifteen-digit value keeps every integer digit: 123456789012345 is 12345678901.2345, which
    // rounds to 12345678901.23.
    QTest::newRow("large") << "0.00" << qint64(123456789012345) << "12345678901.23";
    // A zero value returns the first argument, here a single blank, in place of any formatted
    // digits.
    QTest::newRow("zero gives the text") << "0.00" << qint64(0) << " ";
}

void TestWording::formatScaled()
{
    QFETCH(QString, pattern);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(FormatScaled(QStringLiteral(" "), pattern, value), text);
}

void TestWording::cleanText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    // Ends are trimmed, inner runs of blanks collapse to one, and double quotes become single
    // quotes.
    QTest::newRow("blanks and quotes") << "  a  \"b\"  "
                                       << "a 'b'";
    QTest::newRow("runs inside") << "ION    POPESCU"
                                 << "ION POPESCU";
    // Tabs and newlines count as whitespace for the trim at both ends.
    QTest::newRow("tabs trimmed") << "\tx\n"
                                  << "x";
    QTest::newRow("only blanks") << "     "
                                 << "";
    // An existing apostrophe passes through unchanged.
    QTest::newRow("apostrophe kept") << "O'Neil"
                                     << "O'Neil";
}

void TestWording::cleanText()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(CleanText(text), clean);
}

void TestWording::capitalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("words");
    // Each row checks both helpers on the same input. CapitalizeFirst trims the ends, capitalises
    // only the first letter and lowercases the rest, but keeps inner blank runs. CapitalizeWords
    // also collapses blanks and capitalises every word.
    QTest::newRow("plain") << "ION popescu"
                           << "Ion popescu"
                           << "Ion Popescu";
    // A hyphen starts a new word for CapitalizeWords, so "popescu" after it is capitalised.
    QTest::newRow("hyphen") << "ion-popescu"
                            << "Ion-popescu"
                            << "Ion-Popescu";
    QTest::newRow("blanks") << "  ana   maria "
                            << "Ana   maria"
                            << "Ana Maria";
    // A digit does not end a word, so the letter right after "1" stays lowercase in both results.
    QTest::newRow("digits stay in word") << "str 1decembrie"
                                         << "Str 1decembrie"
                                         << "Str 1decembrie";
    // A full stop separates words just as a hyphen does.
    QTest::newRow("full stop") << "sat.nou"
                               << "Sat.nou"
                               << "Sat.Nou";
    // Letters with diacritics are upper- and lowercased like plain letters, so the case mapping
    // has to handle Unicode and not just ASCII.
    QTest::newRow("diacritics are letters") << "BĂLAN ștefan"
                                            << "Bălan ștefan"
                                            << "Bălan Ștefan";
    // Empty input gives empty output from both helpers.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestWording::capitalize()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, words);
    QCOMPARE(CapitalizeFirst(text), first);
    QCOMPARE(CapitalizeWords(text), words);
}

void TestWording::personName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // The first word is the surname and is fully uppercased. Later words are title-cased, except
    // initials, which are uppercased with their stop kept.
    QTest::newRow("initial") << "popescu i. ion"
                             << "POPESCU I. Ion";
    QTest::newRow("no initial") << "popescu ion"
                                << "POPESCU Ion";
    // A two-letter word that is not last counts as an initial even without a stop, so "gh" becomes
    // "GH".
    QTest::newRow("short initial without stop") << "popescu gh ion"
                                                << "POPESCU GH Ion";
    // A stop within the word's first three characters also marks it as an initial.
    QTest::newRow("stop in first three") << "popescu gh. ion"
                                         << "POPESCU GH. Ion";
    QTest::newRow("two given names") << "POPESCU ana-maria elena"
                                     << "POPESCU Ana-Maria Elena";
    // A short word in last position is treated as a given name, so "al" becomes "Al" and not "AL".
    QTest::newRow("short last word is a name") << "popescu al"
                                               << "POPESCU Al";
    // A word with a stop stays an initial even when it is the last word.
    QTest::newRow("initial at the end") << "popescu i."
                                        << "POPESCU I.";
    // A single word is only the surname and is fully uppercased.
    QTest::newRow("single word") << "popescu"
                                 << "POPESCU";
    // Blanks collapse and double quotes become single quotes, as in CleanText. A word that starts
    // with a quote keeps its lowercase letters.
    QTest::newRow("blanks and quotes") << "  ionescu   \"mitica\" "
                                       << "IONESCU 'mitica'";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWording::personName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(FormatPersonName(text), name);
}

void TestWording::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("result");
    // Every occurrence is replaced, and a replacement longer than the match grows the text.
    QTest::newRow("every occurrence") << "a#b#c"
                                      << "#"
                                      << "--"
                                      << "a--b--c";
    QTest::newRow("longer old") << "[NUME] si [NUME]"
                                << "[NUME]"
                                << "Ion"
                                << "Ion si Ion";
    QTest::newRow("to nothing") << "a b c"
                                << " "
                                << ""
                                << "abc";
    // An empty search text leaves the input unchanged; nothing is inserted between characters.
    QTest::newRow("empty old") << "abc"
                               << ""
                               << "x"
                               << "abc";
    // Matching is case-sensitive: "a" does not match "A".
    QTest::newRow("case matters") << "Abc"
                                  << "a"
                                  << "x"
                                  << "Abc";
}

void TestWording::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, result);
    QCOMPARE(ReplaceAll(text, oldText, newText), result);
}

void TestWording::memoText()
{
    // Each line is trimmed and the lines are joined with one blank; an empty list gives an empty
    // string.
    QCOMPARE(MemoText({QStringLiteral("  Ion "), QStringLiteral("Popescu  ")}),
             QStringLiteral("Ion Popescu"));
    QCOMPARE(MemoText({}), QString());
}

void TestWording::joinConditions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("joined");
    // Touching conditions with nothing between them are joined with " AND ", after the whole text
    // is trimmed.
    QTest::newRow("two") << "(A=1)(B=2)"
                         << "(A=1) AND (B=2)";
    QTest::newRow("three trimmed") << "  (A=1)(B=2)(C=3) "
                                   << "(A=1) AND (B=2) AND (C=3)";
    QTest::newRow("one") << "(A=1)"
                         << "(A=1)";
    // Where a blank already separates two conditions nothing is inserted, so only a ")(" pair with
    // nothing between gets joined.
    QTest::newRow("already spaced") << "(A=1) (B=2)"
                                    << "(A=1) (B=2)";
    // Whitespace-only input trims down to an empty string.
    QTest::newRow("empty") << "   "
                           << "";
}

void TestWording::joinConditions()
{
    QFETCH(QString, text);
    QFETCH(QString, joined);
    QCOMPARE(JoinConditions(text), joined);
}

// A core application without widgets is enough, because none of the helpers tested here create or
// use a window.
QTEST_GUILESS_MAIN(TestWording)
#include "tst_wording.moc"
