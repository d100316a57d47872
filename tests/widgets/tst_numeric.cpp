/*
 * Tests the numeric entry rules two ways for most cases. The pure functions NumericMaskCheck,
 * NumericKeyPress, NumericPaste and NumericValue get a NumericState parsed from the
 * caret-and-selection notation. The same case is then replayed through a real TNumericF or
 * TNumeric box built by MakeBox, checking its text, caret and keyRefused signal. ParseBox turns a
 * short box code into NumericRules for the pure calls, while MakeBox sets the same masks on a
 * widget, so both paths must agree for a row to pass. Further tests cover defaults, focus, Delete,
 * undo, cut and context-menu paste.
 */
#include "widgets/numericrules.h"
#include "widgets/ui/numericedit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

// Box states are written with the caret as "|" and a selection in brackets (the caret then at
// its end): "12|", "[123]", "1[23]". A refused key is written "!".
namespace {

// Copies every character except the markers into text and records the text length at each marker.
// "1[23]" gives text "123", selectionStart 1, selectionLength 2 and caret 3; "12|" gives caret 2;
// with no marker the caret goes to the end.
NumericState ParseState(const QString &notation)
{
    NumericState s;
    int caret = -1, selStart = -1, selEnd = -1;
    for (const QChar ch : notation) {
        if (ch == u'|')
            caret = int(s.text.size());
        else if (ch == u'[')
            selStart = int(s.text.size());
        else if (ch == u']')
            selEnd = int(s.text.size());
        else
            s.text += ch;
    }
    // A selection takes precedence over any "|": the caret is put at the selection's end, as the
    // notation states.
    if (selStart >= 0) {
        s.selectionStart = selStart;
        s.selectionLength = selEnd - selStart;
        s.caret = selEnd;
    } else {
        s.caret = caret < 0 ? int(s.text.size()) : caret;
        // With no selection, the empty selection starts at the caret.
        s.selectionStart = s.caret;
    }
    return s;
}

// Writes text and caret back in the same notation, leaving out any selection, so results can be
// compared with expected strings; "123" with caret 1 gives "1|23".
QString ShowState(const QString &text, int caret)
{
    QString shown = text;
    return shown.insert(caret, u'|');
}

// "F6.4" is a TNumericF with MaskInt 6 and MaskZec 4; "N5.2" a TNumeric with Mask 5.2; a
// MaxLength other than the default follows a slash: "F6.4/11".
NumericRules ParseBox(const QString &box)
{
    const QStringList kindAndLength = box.split(u'/');
    // mid(1) drops the kind letter, leaving for example "6.4", "-6.2" or "5.2".
    const QString masks = kindAndLength.at(0).mid(1);
    NumericRules rules;
    if (box.startsWith(u'F')) {
        const QStringList parts = masks.split(u'.');
        // "F6.4" splits into "6" and "4" and "F-6.2" into "-6" and "2"; value(1) yields an empty
        // string when no point is given, and toInt() turns that into 0.
        rules = NumericRules::numericF(parts.at(0).toInt(), parts.value(1).toInt());
    } else {
        // Old boxes take the whole mask as one double, so "N5.2" becomes numeric(5.2) and the
        // factory does the split that oldMaskNumber checks.
        rules = NumericRules::numeric(masks.toDouble());
    }
    // Only an explicit "/n" overrides the factory's default length; "F6.4/11" gives 11.
    if (kindAndLength.size() > 1)
        rules.maxLength = kindAndLength.at(1).toInt();
    return rules;
}

// Builds the widget that matches ParseBox's rules: a TNumericF gets the parsed integer and decimal
// masks, while a TNumeric gets the mask number itself.
std::unique_ptr<NumericLineEdit> MakeBox(const QString &box)
{
    const NumericRules rules = ParseBox(box);
    std::unique_ptr<NumericLineEdit> edit;
    if (box.startsWith(u'F')) {
        auto f = std::make_unique<TNumericF>();
        f->setMaskInt(rules.maskInt);
        f->setMaskZec(rules.maskZec);
        edit = std::move(f);
    } else {
        auto n = std::make_unique<TNumeric>();
        // section(u'/', 0, 0) cuts off any "/n" length so only the mask number is parsed; "N5.2/9"
        // gives 5.2.
        n->setMask(box.mid(1).section(u'/', 0, 0).toDouble());
        edit = std::move(n);
    }
    // Copies the parsed length, explicit or default, so that the widget and the pure function work
    // to the same limit.
    edit->setMaxLength(rules.maxLength);
    return edit;
}

// A non-empty selection is set with setSelection, which leaves the caret at the selection's end as
// the notation assumes; otherwise only the caret is placed.
void SetState(QLineEdit *edit, const NumericState &s)
{
    edit->setText(s.text);
    if (s.selectionLength > 0)
        edit->setSelection(s.selectionStart, s.selectionLength);
    else
        edit->setCursorPosition(s.caret);
}

// "<" stands for Backspace.
void TypeInto(QWidget *edit, QChar key)
{
    // NumericBackspace also maps to the Backspace key, so callers may pass the notation's "<" or
    // the converted character; any other character is sent as a plain char key click.
    if (key == u'<' || key == NumericBackspace)
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClick(edit, char(key.unicode()));
}

// Columns shared by the key, typing and paste tables: the box code, then the starting state in the
// notation.
void AddBoxColumns()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
}

} // namespace

class TestNumeric : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void maskCheck_data();
    void maskCheck();
    void oldMaskNumber_data();
    void oldMaskNumber();
    void keyPress_data();
    void keyPress();
    void typing_data();
    void typing();
    void paste_data();
    void paste();
    void value_data();
    void value();

    void boxDefaults();
    void enteringSelectsAll();
    void deleteKeyIsDiscarded();
    void everyKeySetsModified();
    void acceptedKeyReportsEdit();
    void undoDoesNotBypassRules();
    void cutPassesRules();
    void contextMenuPasteUsesRules();
};

// Rows show that a negative maskInt counts by its absolute value and the minus sign is not
// counted. With maskInt 0 neither part is limited, yet "00" still fails, and a trailing separator
// passes even when maskZec is 0.
void TestNumeric::maskCheck_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<int>("maskInt");
    QTest::addColumn<int>("maskZec");
    QTest::addColumn<bool>("passes");
    QTest::newRow("full") << "123456.1234" << 6 << 4 << true;
    QTest::newRow("seventh digit") << "1234567" << 6 << 4 << false;
    QTest::newRow("fifth decimal") << "1.12345" << 6 << 4 << false;
    QTest::newRow("separator after seventh") << "1234567." << 6 << 4 << false;
    QTest::newRow("leading separator") << ".5" << 6 << 4 << true;
    QTest::newRow("double zero") << "00" << 6 << 4 << false;
    QTest::newRow("double zero after minus") << "-00" << -6 << 0 << false;
    QTest::newRow("minus not counted") << "-123456" << -6 << 0 << true;
    QTest::newRow("negative mask is absolute") << "1234567" << -6 << 0 << false;
    QTest::newRow("no limit") << "123456789012.123" << 0 << 0 << true;
    QTest::newRow("no limit still no 00") << "00" << 0 << 0 << false;
    QTest::newRow("separator without decimals") << "12." << 6 << 0 << true;
    QTest::newRow("decimal without room") << "12.5" << 6 << 0 << false;
    QTest::newRow("empty") << "" << 6 << 0 << true;
}

void TestNumeric::maskCheck()
{
    QFETCH(QString, candidate);
    QFETCH(int, maskInt);
    QFETCH(int, maskZec);
    QFETCH(bool, passes);
    QCOMPARE(NumericMaskCheck(candidate, maskInt, maskZec), passes);
}

// The old single-number mask is split into digits before and after its point, read as written:
// 8.12 gives 8 and 12, not a fraction. A negative mask or 0 also allows a minus.
void TestNumeric::oldMaskNumber_data()
{
    QTest::addColumn<double>("mask");
    QTest::addColumn<int>("maskInt");
    QTest::addColumn<int>("maskZec");
    QTest::addColumn<bool>("minus");
    QTest::newRow("5.2") << 5.2 << 5 << 2 << false;
    QTest::newRow("8.12") << 8.12 << 8 << 12 << false;
    QTest::newRow("6") << 6.0 << 6 << 0 << false;
    QTest::newRow("0 no limit") << 0.0 << 0 << 0 << true;
    QTest::newRow("-5.2") << -5.2 << 5 << 2 << true;
}

void TestNumeric::oldMaskNumber()
{
    QFETCH(double, mask);
    QFETCH(int, maskInt);
    QFETCH(int, maskZec);
    QFETCH(bool, minus);
    const NumericRules rules = NumericRules::numeric(mask);
    QCOMPARE(rules.maskInt, maskInt);
    QCOMPARE(rules.maskZec, maskZec);
    QCOMPARE(rules.minusAllowed, minus);
    // Every old-style rule set lets a separator stand with no decimal room and defaults to 16
    // characters; the new factory's default of 10 is checked alongside.
    QCOMPARE(rules.separatorNeedsDecimals, false);
    QCOMPARE(rules.maxLength, 16);
    QCOMPARE(NumericRules::numericF(6, 4).maxLength, 10);
}

// Each row gives the box code, the state before, one key ("<" for Backspace) and the expected
// state, or "!" when the key is refused. In "replace part", "1[23]" with key 4 replaces "23",
// leaving "14|".
void TestNumeric::keyPress_data()
{
    AddBoxColumns();
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");
    // Only digits, "-", "." and Backspace.
    QTest::newRow("letter") << "F6.4"
                            << "12|"
                            << "a"
                            << "!";
    QTest::newRow("blank") << "F6.4"
                           << "12|"
                           << " "
                           << "!";
    QTest::newRow("comma") << "F6.4"
                           << "12|"
                           << ","
                           << "!";
    // Typing over a selection; a refused key leaves the selection alone.
    QTest::newRow("replace all") << "F6.4"
                                 << "[123]"
                                 << "5"
                                 << "5|";
    QTest::newRow("replace part") << "F6.4"
                                  << "1[23]"
                                  << "4"
                                  << "14|";
    // F6.0 has no decimal room, so "." is refused even though it would only replace the selection.
    QTest::newRow("refused over selection") << "F6.0"
                                            << "[123]"
                                            << "."
                                            << "!";
    QTest::newRow("old box replaces full text") << "N3"
                                                << "[123]"
                                                << "5"
                                                << "5|";
    // The separator.
    QTest::newRow("separator without decimals") << "F6.0"
                                                << "12|"
                                                << "."
                                                << "!";
    // An old box accepts the separator with no decimal room, but then refuses any digit after it,
    // as the next row shows.
    QTest::newRow("old box takes separator") << "N6"
                                             << "12|"
                                             << "."
                                             << "12.|";
    QTest::newRow("old box no decimal digit") << "N6"
                                              << "12.|"
                                              << "5"
                                              << "!";
    QTest::newRow("second separator") << "F6.4"
                                      << "1.2|"
                                      << "."
                                      << "!";
    // With three integer digits already in an F2.2 box, a separator would fix an integer part
    // longer than the mask, so it is refused.
    QTest::newRow("separator too far") << "F2.2"
                                       << "123|"
                                       << "."
                                       << "!";
    // The minus.
    QTest::newRow("second minus") << "F0.0"
                                  << "|-1"
                                  << "-"
                                  << "!";
    QTest::newRow("minus in positive box") << "F6.0"
                                           << "|5"
                                           << "-"
                                           << "!";
    QTest::newRow("minus in positive old box") << "N5.2"
                                               << "|5"
                                               << "-"
                                               << "!";
    QTest::newRow("minus at start") << "F0.0"
                                    << "|5"
                                    << "-"
                                    << "-|5";
    QTest::newRow("minus with negative mask") << "F-6.2"
                                              << "|5"
                                              << "-"
                                              << "-|5";
    QTest::newRow("minus in old box") << "N-5"
                                      << "|5"
                                      << "-"
                                      << "-|5";
    QTest::newRow("minus after digit") << "F0.0"
                                       << "5|"
                                       << "-"
                                       << "!";
    // A box holding a 0 before the caret takes the minus as a fresh start: "0|", "0|.5" and "|0"
    // all become "-|".
    QTest::newRow("minus after zero") << "F0.0"
                                      << "0|"
                                      << "-"
                                      << "-|";
    QTest::newRow("minus after zero empties") << "F-6.2"
                                              << "0|.5"
                                              << "-"
                                              << "-|";
    QTest::newRow("minus over zero") << "F-6.0"
                                     << "|0"
                                     << "-"
                                     << "-|";
    // A box showing "0".
    QTest::newRow("digit after zero") << "F6.0"
                                      << "0|"
                                      << "5"
                                      << "5|";
    QTest::newRow("digit before zero") << "F6.0"
                                       << "|0"
                                       << "5"
                                       << "5|";
    QTest::newRow("zero after zero") << "F6.0"
                                     << "0|"
                                     << "0"
                                     << "0|";
    // Nothing in front of the minus.
    QTest::newRow("digit before minus") << "F-6.0"
                                        << "|-5"
                                        << "3"
                                        << "!";
    QTest::newRow("backspace before minus") << "F-6.0"
                                            << "|-5"
                                            << "<"
                                            << "!";
    // Leading zeros.
    QTest::newRow("zero before seven") << "F6.0"
                                       << "|7"
                                       << "0"
                                       << "!";
    QTest::newRow("zero after minus") << "F-6.0"
                                      << "-|7"
                                      << "0"
                                      << "!";
    QTest::newRow("zero after separator") << "F6.2"
                                          << ".|5"
                                          << "0"
                                          << ".0|5";
    QTest::newRow("zero before separator") << "F6.2"
                                           << "|.5"
                                           << "0"
                                           << "0|.5";
    QTest::newRow("zero inside") << "F6.0"
                                 << "1|2"
                                 << "0"
                                 << "10|2";
    QTest::newRow("zero at end") << "F6.0"
                                 << "7|"
                                 << "0"
                                 << "70|";
    // "|0.5" with 0 would make "00.5", which fails the double-zero rule.
    QTest::newRow("double zero") << "F6.4"
                                 << "|0.5"
                                 << "0"
                                 << "!";
    // The masks.
    QTest::newRow("seventh digit") << "F6.4"
                                   << "123456|"
                                   << "7"
                                   << "!";
    // "/11" lifts the default length of 10 so that "123456.1234", eleven characters, can be
    // reached; in the "beyond max length" row the same key is refused on length alone.
    QTest::newRow("fifth decimal") << "F6.4/11"
                                   << "123456.1234|"
                                   << "5"
                                   << "!";
    QTest::newRow("fourth decimal") << "F6.4/11"
                                    << "123456.123|"
                                    << "4"
                                    << "123456.1234|";
    QTest::newRow("beyond max length") << "F6.4"
                                       << "123456.123|"
                                       << "4"
                                       << "!";
    // The caret is not at the end here, yet a third digit before the separator still breaks
    // maskInt 2.
    QTest::newRow("digit before separator") << "F2.2"
                                            << "12|.5"
                                            << "3"
                                            << "!";
    // "1234567890" already has 10 characters, the default length, so an eleventh is refused even
    // with no mask limits.
    QTest::newRow("max length") << "F0.0"
                                << "1234567890|"
                                << "1"
                                << "!";
    // Backspace.
    QTest::newRow("last digit") << "F6.0"
                                << "5|"
                                << "<"
                                << "0|";
    // Backspace on a single digit or a lone minus leaves "0" rather than an empty box.
    QTest::newRow("one of two") << "F6.0"
                                << "12|"
                                << "<"
                                << "1|";
    // Deleting the 1 from "100" would leave "00", so the whole key is refused.
    QTest::newRow("would leave 00") << "F6.0"
                                    << "1|00"
                                    << "<"
                                    << "!";
    QTest::newRow("lone minus") << "F-6.0"
                                << "-|"
                                << "<"
                                << "0|";
    QTest::newRow("digit after minus") << "F-6.0"
                                       << "-5|"
                                       << "<"
                                       << "-|";
    // Backspace at the start is accepted but changes nothing, so no refusal is expected.
    QTest::newRow("at start") << "F6.0"
                              << "|12"
                              << "<"
                              << "|12";
    // Deleting the separator in "1.5" would join "15", two integer digits over a mask of 1.
    QTest::newRow("separator would overflow") << "F1.2"
                                              << "1.|5"
                                              << "<"
                                              << "!";
    // A selection is removed as a whole, and removing all of it leaves "0".
    QTest::newRow("whole selection") << "F6.0"
                                     << "[123]"
                                     << "<"
                                     << "0|";
    QTest::newRow("part selection only") << "F6.0"
                                         << "1[23]"
                                         << "<"
                                         << "1|";
    QTest::newRow("selection would leave 00") << "F6.0"
                                              << "[1]00"
                                              << "<"
                                              << "!";
    QTest::newRow("old box whole selection") << "N6"
                                             << "[123]"
                                             << "<"
                                             << "0|";
}

void TestNumeric::keyPress()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, key);
    QFETCH(QString, after);
    const NumericState state = ParseState(before);
    // The "<" in the key column becomes NumericBackspace, the character the pure function takes
    // for Backspace.
    const QChar ch = key == QLatin1String("<") ? QChar(NumericBackspace) : key.at(0);
    const bool refused = after == QLatin1String("!");

    const NumericKeyResult result = NumericKeyPress(state, ch, ParseBox(box));
    QCOMPARE(result.accepted, !refused);
    // On refusal the function must hand back the original text and caret, so the result is
    // compared with the state it was given.
    if (refused)
        QCOMPARE(ShowState(result.text, result.caret), ShowState(state.text, state.caret));
    else
        QCOMPARE(ShowState(result.text, result.caret), after);

    // The same key through the box itself.
    auto edit = MakeBox(box);
    edit->show();
    SetState(edit.get(), state);
    // A refused key must emit keyRefused exactly once; an accepted key emits nothing.
    QSignalSpy refusals(edit.get(), &NumericLineEdit::keyRefused);
    TypeInto(edit.get(), ch);
    QCOMPARE(refusals.count(), refused ? 1 : 0);
    // A refused key must keep the selection as well as the text, so selectedText() is compared
    // with the same slice of the original text.
    if (refused) {
        QCOMPARE(edit->text(), state.text);
        QCOMPARE(edit->selectedText(), state.text.mid(state.selectionStart, state.selectionLength));
    } else {
        QCOMPARE(ShowState(edit->text(), edit->cursorPosition()), after);
    }
}

// Rows type a whole key sequence and give only the final text and the count of refused keys. In
// "seventh digit beeps", 1 replaces the selected 0, six digits fill maskInt 6 and the 7 is
// refused, giving "123456" with one refusal.
void TestNumeric::typing_data()
{
    AddBoxColumns();
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refusals");
    QTest::newRow("hectares full") << "F6.4/11"
                                   << "[0]"
                                   << "123456.1234"
                                   << "123456.1234" << 0;
    QTest::newRow("seventh digit beeps") << "F6.4"
                                         << "[0]"
                                         << "1234567"
                                         << "123456" << 1;
    QTest::newRow("fifth decimal beeps") << "F6.4"
                                         << "[0]"
                                         << "1.12345"
                                         << "1.1234" << 1;
    // F6.0 refuses the separator, so "1.2" comes out as "12".
    QTest::newRow("separator in whole box") << "F6.0"
                                            << "[0]"
                                            << "1.2"
                                            << "12" << 1;
    QTest::newRow("5 into 0") << "F6.0"
                              << "0|"
                              << "5"
                              << "5" << 0;
    QTest::newRow("backspace single digit") << "F6.0"
                                            << "7|"
                                            << "<"
                                            << "0" << 0;
    QTest::newRow("backspace keeps 0") << "F6.0"
                                       << "0|"
                                       << "<<"
                                       << "0" << 0;
    // "125" backspaced gives 12, 1, 0, and then 0 again; the 9 then replaces the placeholder 0.
    QTest::newRow("erase and retype") << "F6.0"
                                      << "125|"
                                      << "<<<<9"
                                      << "9" << 0;
    QTest::newRow("minus in positive box") << "F6.0"
                                           << "0|"
                                           << "-"
                                           << "0" << 1;
    // The first minus replaces the 0 and the 5 follows; a minus after a digit is refused, giving
    // one refusal.
    QTest::newRow("minus at start only") << "F0.0"
                                         << "0|"
                                         << "-5-"
                                         << "-5" << 1;
    QTest::newRow("zero point five") << "F6.2"
                                     << "0|"
                                     << "0.5"
                                     << "0.5" << 0;
    QTest::newRow("zero before seven") << "F6.0"
                                       << "|7"
                                       << "0"
                                       << "7" << 1;
    // Five integer digits, the separator and two decimals fill N5.2, so only the 8 is refused.
    QTest::newRow("old box decimals") << "N5.2"
                                      << "0|"
                                      << "12345.678"
                                      << "12345.67" << 1;
    QTest::newRow("old box no limit") << "N0"
                                      << "0|"
                                      << "-12.5"
                                      << "-12.5" << 0;
    // N6 takes the separator but has no decimal room, so the 3 is refused and "12." remains.
    QTest::newRow("old box separator") << "N6"
                                       << "[0]"
                                       << "12.3"
                                       << "12." << 1;
    QTest::newRow("row number") << "F2.0"
                                << "[0]"
                                << "123"
                                << "12" << 1;
}

void TestNumeric::typing()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, refusals);

    NumericState state = ParseState(before);
    int refused = 0;
    for (const QChar key : keys) {
        const QChar ch = key == u'<' ? QChar(NumericBackspace) : key;
        const NumericKeyResult r = NumericKeyPress(state, ch, ParseBox(box));
        refused += r.accepted ? 0 : 1;
        // The next state is the result's text and caret with an empty selection. A refused key
        // hands back the unchanged text and caret, so the loop goes on from the same state.
        state = {r.text, r.caret, r.caret, 0};
    }
    QCOMPARE(state.text, text);
    QCOMPARE(refused, refusals);

    auto edit = MakeBox(box);
    edit->show();
    // The widget starts from a freshly parsed state, because the loop above has already advanced
    // state.
    SetState(edit.get(), ParseState(before));
    QSignalSpy spy(edit.get(), &NumericLineEdit::keyRefused);
    for (const QChar key : keys)
        TypeInto(edit.get(), key);
    QCOMPARE(edit->text(), text);
    QCOMPARE(spy.count(), refusals);
}

// A pasted text that breaks any rule is refused whole, never trimmed. Surrounding blanks and a
// line end are dropped first, and "007" over the selected 0 is expected to give "7".
void TestNumeric::paste_data()
{
    AddBoxColumns();
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("over selected zero") << "F6.4"
                                        << "[0]"
                                        << "123.45"
                                        << "123.45|";
    QTest::newRow("line end dropped") << "F6.4"
                                      << "[0]"
                                      << " 123.45\n"
                                      << "123.45|";
    QTest::newRow("comma refused whole") << "F6.4"
                                         << "[0]"
                                         << "12,5"
                                         << "!";
    QTest::newRow("too many digits") << "F6.0"
                                     << "[0]"
                                     << "1234567"
                                     << "!";
    QTest::newRow("at the caret") << "F6.0"
                                  << "1|"
                                  << "23"
                                  << "123|";
    QTest::newRow("onto zero") << "F6.0"
                               << "0|"
                               << "42"
                               << "42|";
    QTest::newRow("minus in positive box") << "F6.0"
                                           << "[0]"
                                           << "-5"
                                           << "!";
    QTest::newRow("minus allowed") << "F0.0"
                                   << "[0]"
                                   << "-5"
                                   << "-5|";
    QTest::newRow("zeros as typed") << "F6.0"
                                    << "[0]"
                                    << "007"
                                    << "7|";
    // An empty paste counts as a refusal, even with a selection that it would otherwise replace.
    QTest::newRow("nothing") << "F6.0"
                             << "[12]"
                             << ""
                             << "!";
}

void TestNumeric::paste()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    const NumericState state = ParseState(before);
    const bool refused = after == QLatin1String("!");

    const NumericKeyResult result = NumericPaste(state, pasted, ParseBox(box));
    QCOMPARE(result.accepted, !refused);
    if (!refused)
        QCOMPARE(ShowState(result.text, result.caret), after);

    auto edit = MakeBox(box);
    edit->show();
    SetState(edit.get(), state);
    // The widget path uses the real clipboard and the standard Paste shortcut, so the box's own
    // paste handling is what gets checked.
    QGuiApplication::clipboard()->setText(pasted);
    QSignalSpy spy(edit.get(), &NumericLineEdit::keyRefused);
    QTest::keySequence(edit.get(), QKeySequence::Paste);
    QCOMPARE(spy.count(), refused ? 1 : 0);
    // A refused paste must leave the text untouched; an accepted one must give the same text as
    // NumericPaste, while the caret is not compared here.
    QCOMPARE(edit->text(), refused ? state.text : result.text);
}

// A missing integer part reads as 0 (".5" and "-.5"), and a lone minus or trailing separator is
// still read. Anything that is not such a number, a comma separator included, reads as 0.
void TestNumeric::value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "123456.1234" << 123456.1234;
    QTest::newRow("leading separator") << ".5" << 0.5;
    QTest::newRow("minus separator") << "-.5" << -0.5;
    QTest::newRow("minus alone") << "-" << 0.0;
    QTest::newRow("trailing separator") << "12." << 12.0;
    QTest::newRow("negative") << "-42" << -42.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("comma") << "1,5" << 0.0;
}

void TestNumeric::value()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(NumericValue(text), value);
    // The widget's Value() must agree with NumericValue for the same text, even for text the rules
    // would never let a user type.
    TNumeric edit;
    edit.setText(text);
    QCOMPARE(edit.Value(), value);
}

// A fresh box shows "0", right-aligned, with the factory default lengths of 10 and 16. setProperty
// returns true only for a declared Qt property, so MaskZec and Mask must be settable by name.
void TestNumeric::boxDefaults()
{
    TNumericF f;
    QCOMPARE(f.text(), QStringLiteral("0"));
    QCOMPARE(f.maxLength(), 10);
    QVERIFY(f.alignment() & Qt::AlignRight);
    QCOMPARE(f.property("MaskInt").toInt(), 0);
    QVERIFY(f.setProperty("MaskZec", 2));
    QCOMPARE(f.maskZec(), 2);

    TNumeric n;
    QCOMPARE(n.text(), QStringLiteral("0"));
    QCOMPARE(n.maxLength(), 16);
    QVERIFY(n.alignment() & Qt::AlignRight);
    QVERIFY(n.setProperty("Mask", 5.2));
    QCOMPARE(n.rules().maskZec, 2);
}

// Tabbing in is expected to select the whole text, so the first digit replaces it: "1234" then 7
// gives "7". The window is made active so that Tab can move focus.
void TestNumeric::enteringSelectsAll()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *box = new TNumericF(&window);
    layout->addWidget(first);
    layout->addWidget(box);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setText(QStringLiteral("1234"));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->selectedText(), QStringLiteral("1234"));
    QTest::keyClick(box, '7');
    QCOMPARE(box->text(), QStringLiteral("7"));
}

// Delete and Shift+Delete are swallowed with no change and no keyRefused, with or without a
// selection, unlike refused keys, which emit the signal.
void TestNumeric::deleteKeyIsDiscarded()
{
    TNumericF box;
    box.setText(QStringLiteral("123"));
    box.setCursorPosition(1);
    QSignalSpy spy(&box, &NumericLineEdit::keyRefused);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClick(&box, Qt::Key_Delete, Qt::ShiftModifier);
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.text(), QStringLiteral("123"));
    QCOMPARE(spy.count(), 0); // discarded silently, not refused
}

// Even the refused "a" marks the box modified while its text stays "5"; QLineEdit::setText clears
// the flag again before the accepted key is checked.
void TestNumeric::everyKeySetsModified()
{
    TNumericF box;
    box.setText(QStringLiteral("5"));
    QVERIFY(!box.isModified());
    QTest::keyClick(&box, 'a');
    QVERIFY(box.isModified());
    QCOMPARE(box.text(), QStringLiteral("5"));

    box.setText(QStringLiteral("5"));
    QTest::keyClick(&box, '6');
    QVERIFY(box.isModified());
}

// A fresh box reads "0" and the caret goes to 1, so typing 8 replaces the placeholder; textEdited
// fires once with "8", and the refused x adds no second edit.
void TestNumeric::acceptedKeyReportsEdit()
{
    TNumericF box;
    box.setCursorPosition(1);
    QSignalSpy edited(&box, &QLineEdit::textEdited);
    QSignalSpy changed(&box, &QLineEdit::textChanged);
    QTest::keyClick(&box, '8');
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), QStringLiteral("8"));
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(&box, 'x');
    QCOMPARE(edited.count(), 1);
}

// Two Undo presses after typing "12" are expected to leave "12" in place rather than step back
// through earlier texts.
void TestNumeric::undoDoesNotBypassRules()
{
    TNumericF box;
    box.setMaskInt(6);
    box.setCursorPosition(1);
    QTest::keyClicks(&box, "12");
    QTest::keySequence(&box, QKeySequence::Undo);
    QTest::keySequence(&box, QKeySequence::Undo);
    QCOMPARE(box.text(), QStringLiteral("12"));
}

// Cut follows the Backspace rules. Cutting all of "123" leaves "0" and fills the clipboard, while
// cutting the 1 from "100" would leave "00". That cut is refused, the signal fires once and the
// clipboard keeps "kept".
void TestNumeric::cutPassesRules()
{
    TNumericF box;
    box.setText(QStringLiteral("123"));
    box.selectAll();
    QTest::keySequence(&box, QKeySequence::Cut);
    QCOMPARE(box.text(), QStringLiteral("0"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("123"));

    box.setText(QStringLiteral("100"));
    box.setSelection(0, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QSignalSpy spy(&box, &NumericLineEdit::keyRefused);
    QTest::keySequence(&box, QKeySequence::Cut);
    QCOMPARE(box.text(), QStringLiteral("100")); // "00" would be left
    QCOMPARE(spy.count(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestNumeric::contextMenuPasteUsesRules()
{
    TNumericF box;
    box.setMaskInt(6);
    box.show();
    box.selectAll();
    // Sending the event builds the box's context menu, which is then found as a child QMenu, and
    // its actions are looked up by their standard object names.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), box.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&box, &event);
    QMenu *menu = box.findChild<QMenu *>();
    QVERIFY(menu);
    QHash<QString, QAction *> actions;
    for (QAction *action : menu->actions())
        actions.insert(action->objectName(), action);
    QVERIFY(actions.contains(QStringLiteral("edit-paste")));
    QVERIFY(actions.value(QStringLiteral("edit-cut"))->isEnabled());
    QCOMPARE(menu->actions().size(), 5); // cut, copy, paste, separator, select all

    QGuiApplication::clipboard()->setText(QStringLiteral("-5"));
    QSignalSpy spy(&box, &NumericLineEdit::keyRefused);
    // The menu's paste goes through the same rules: "-5" is refused by the positive maskInt 6,
    // leaving "0" with one refusal, and "250" is then accepted.
    actions.value(QStringLiteral("edit-paste"))->trigger();
    QCOMPARE(box.text(), QStringLiteral("0"));
    QCOMPARE(spy.count(), 1);

    QGuiApplication::clipboard()->setText(QStringLiteral("250"));
    actions.value(QStringLiteral("edit-paste"))->trigger();
    QCOMPARE(box.text(), QStringLiteral("250"));
    menu->close();
}

QTEST_MAIN(TestNumeric)
#include "tst_numeric.moc"
