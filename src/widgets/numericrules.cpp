/*
 * Implements the number boxes' key rules without a widget: NumericKeyPress takes the box's text,
 * caret and selection plus one key, and returns the text and caret afterwards or a refusal. It
 * removes the selection as typing would, then checks the key against a fixed sequence of rules for
 * the separator, the minus, a lone "0", leading zeros and Backspace. Last it inserts the character
 * and tests the result with NumericMaskCheck and the length limit. NumericPaste replays pasted
 * text through NumericKeyPress, all or nothing, and NumericValue reads the final text.
 */
#include "widgets/numericrules.h"

#include <QLocale>
#include <QtMath>

namespace {

constexpr QChar Separator = u'.';
constexpr QChar Minus = u'-';

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

NumericKeyResult Refuse(const NumericState &state)
{
    return {false, state.text, state.caret};
}

NumericKeyResult Accept(const QString &text, int caret)
{
    // An emptied box becomes "0" with the caret after it, so deleting the last digit leaves "0".
    if (text.isEmpty())
        return {true, QStringLiteral("0"), 1};
    return {true, text, caret};
}

// The text and caret with the selection taken out, as typing over a selection would leave them.
NumericState WithoutSelection(const NumericState &state)
{
    NumericState plain = state;
    const int size = int(state.text.size());
    // Caret and selection are clamped to the text: a selection at 2 of length 10 in "12345"
    // removes "345" and leaves the caret at 2.
    plain.caret = qBound(0, state.caret, size);
    const int start = qBound(0, state.selectionStart, size);
    const int length = qBound(0, state.selectionLength, size - start);
    if (length > 0) {
        plain.text.remove(start, length);
        plain.caret = start;
    }
    plain.selectionStart = plain.caret;
    plain.selectionLength = 0;
    return plain;
}

bool HasSelection(const NumericState &state)
{
    // Tests the original state, since WithoutSelection has already cleared the selection.
    return state.selectionLength > 0 && state.selectionStart < state.text.size();
}

// A "0" typed right in front of a leading non-zero digit would make a leading zero.
bool MakesLeadingZero(const QString &t, int c)
{
    // Only caret 0, or caret 1 after a minus, can put a 0 before the first digit: "5" at caret 0
    // and "-5" at caret 1 refuse it, "15" at caret 1 does not.
    if (c >= 2 || c >= t.size())
        return false;
    const QChar next = t.at(c);
    if (next < u'1' || next > u'9')
        return false;
    if (c != 0 && !t.startsWith(Minus))
        return false;
    const int separator = int(t.indexOf(Separator));
    return !(separator >= 0 && separator < c);
}

NumericKeyResult Backspace(const NumericState &state, const QString &t, int c, const NumericRules &rules)
{
    // Backspace at the start changes nothing but is accepted.
    if (c == 0)
        return Accept(t, c); // nothing before the caret to delete
    QString candidate = t;
    candidate.remove(c - 1, 1);
    // Deleting can break the masks: with maskInt 2, removing the "." from "12.5" leaves "125" and
    // is refused.
    if (!NumericMaskCheck(candidate, rules.maskInt, rules.maskZec))
        return Refuse(state);
    return Accept(candidate, c - 1);
}

} // namespace

NumericRules NumericRules::numericF(int maskInt, int maskZec, int maxLength)
{
    NumericRules rules;
    rules.maskInt = maskInt;
    rules.maskZec = maskZec;
    // A MaskInt of 0 or less allows a minus; NumericMaskCheck limits the integer digits by its
    // absolute value.
    rules.minusAllowed = maskInt < 1;
    rules.separatorNeedsDecimals = true;
    rules.maxLength = maxLength;
    return rules;
}

NumericRules NumericRules::numeric(double mask, int maxLength)
{
    NumericRules rules;
    const double magnitude = qAbs(mask);
    // The whole part gives the integer digits, capped at 1e9 so that the int conversion stays in
    // range.
    rules.maskInt = int(std::trunc(qMin(magnitude, 1e9)));
    // The decimals are read from the mask written with nine decimals, trailing zeros dropped: 5.2
    // gives "5.200000000", leaving "2", so maskZec is 2.
    const QString written = QString::number(magnitude, 'f', 9);
    QString decimals = written.mid(written.indexOf(Separator) + 1);
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    rules.maskZec = decimals.isEmpty() ? 0 : decimals.toInt();
    rules.minusAllowed = mask <= 0;
    rules.separatorNeedsDecimals = false;
    rules.maxLength = maxLength;
    return rules;
}

bool NumericMaskCheck(const QString &candidate, int maskInt, int maskZec)
{
    QString t = candidate;
    if (t.startsWith(Minus))
        t.remove(0, 1);
    // Checked before the case without limits, so "00" and "-00" are refused even when both masks
    // are 0.
    if (t.startsWith(QLatin1String("00")))
        return false;
    if (maskInt == 0 && maskZec == 0)
        return true;
    const int wholeDigits = qAbs(maskInt);
    // With the separator at position p, the p - 1 integer digits must fit wholeDigits and the size
    // - p decimals maskZec: with masks 3 and 2, "123.45" passes and "123.456" fails.
    const int p = int(t.indexOf(Separator)) + 1; // 1-based, 0 when absent
    if (p > 0)
        return p <= wholeDigits + 1 && t.size() - p <= maskZec;
    // Without a separator only the count of integer digits is limited.
    return t.size() <= wholeDigits;
}

NumericKeyResult NumericKeyPress(const NumericState &state, QChar key, const NumericRules &rules)
{
    const bool backspace = key == NumericBackspace;
    const bool digit = IsDigit(key);
    // Letters, blanks and any other character are refused before anything changes.
    if (!backspace && !digit && key != Minus && key != Separator)
        return Refuse(state);

    const NumericState plain = WithoutSelection(state);
    const QString &t = plain.text;
    const int c = plain.caret;

    // Backspace over a selection only deletes it; the rules below are for a caret without a
    // selection.
    if (backspace && HasSelection(state)) {
        if (!NumericMaskCheck(t, rules.maskInt, rules.maskZec))
            return Refuse(state);
        return Accept(t, c);
    }
    if (key == Separator && rules.separatorNeedsDecimals && rules.maskZec == 0)
        return Refuse(state);
    // t has the selection removed, so typing "." over a selected "." is allowed.
    if ((key == Separator || key == Minus) && t.contains(key))
        return Refuse(state);
    if (key == Minus && !rules.minusAllowed)
        return Refuse(state);
    // A minus goes only at the start; typed after the "0" of "0", it gives "-" with the caret at
    // 1.
    if (key == Minus && c != 0) {
        if (c == 1 && t.startsWith(u'0'))
            return Accept(QString(Minus), 1);
        return Refuse(state);
    }
    // A lone "0", as in an emptied box, is replaced by a typed digit or minus: "0" then "7" gives
    // "7".
    if (t == QLatin1String("0") && (digit || key == Minus))
        return Accept(QString(key), 1);
    // No key, Backspace included, is taken in front of a minus.
    if (t.contains(Minus) && c == 0)
        return Refuse(state);
    if (key == u'0' && MakesLeadingZero(t, c))
        return Refuse(state);
    if (backspace)
        return Backspace(state, t, c, rules);

    QString candidate = t;
    candidate.insert(c, key);
    // A minus, reaching here only at caret 0, skips the mask check, which ignores a leading minus
    // anyway.
    if (key != Minus && !NumericMaskCheck(candidate, rules.maskInt, rules.maskZec))
        return Refuse(state);
    // The limit counts the whole text, minus and separator included.
    if (rules.maxLength > 0 && candidate.size() > rules.maxLength)
        return Refuse(state);
    return Accept(candidate, c + 1);
}

NumericKeyResult NumericPaste(const NumericState &state, const QString &pasted, const NumericRules &rules)
{
    const QString text = pasted.trimmed();
    NumericState current = state;
    for (const QChar ch : text) {
        // A backspace character inside pasted text refuses the whole paste.
        if (ch == NumericBackspace)
            return Refuse(state);
        const NumericKeyResult step = NumericKeyPress(current, ch, rules);
        if (!step.accepted)
            return Refuse(state);
        // Each step continues from the previous result without a selection, so only the first
        // character replaces the original selection.
        current = {step.text, step.caret, step.caret, 0};
    }
    // Checked after the loop, so an empty or all-blank paste is refused with the box unchanged.
    if (text.isEmpty())
        return Refuse(state);
    return {true, current.text, current.caret};
}

double NumericValue(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(Separator))
        t.prepend(u'0');
    else if (t.startsWith(QLatin1String("-.")))
        t.insert(1, u'0');
    if (t.endsWith(Separator))
        t.append(u'0');
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    return ok ? value : 0.0;
}
