/*
 * Reads and checks Romanian personal numeric codes and drives the code box's editing. The private
 * helpers split out digits and the birth date. CnpIsValid chains length, digits, first digit, date
 * and control digit, stopping at the first failure. TypeCnpKey turns a key press into a new edit
 * state without touching any widget.
 */
#include "households/cnp.h"

namespace {

bool allDigits(const QString &text)
{
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

int digitAt(const QString &text, int i)
{
    return text.at(i).unicode() - '0';
}

// Every first digit except 5 and 6 reads as the 1900s, including digits CnpIsValid refuses;
// CnpBirthDate does not check the first digit.
int century(QChar first)
{
    return first == QLatin1Char('5') || first == QLatin1Char('6') ? 2000 : 1900;
}

QDate dateOf(const QString &text)
{
    if (text.size() < 7 || !allDigits(text.left(7)))
        return {};
    const int year = century(text.at(0)) + text.mid(1, 2).toInt();
    // QDate rejects a month or day that does not exist, so "1850230" gives a null date: February
    // has no 30th.
    return QDate(year, text.mid(3, 2).toInt(), text.mid(5, 2).toInt());
}

} // namespace

bool CnpIsValid(const QString &text, bool acceptEmpty)
{
    if (text.isEmpty())
        return acceptEmpty;
    if (text.size() != CnpLength || !allDigits(text))
        return false;
    if (!QStringLiteral("1256789").contains(text.at(0)))
        return false;
    if (!dateOf(text).isValid())
        return false;
    static const char weights[] = "279146358279";
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digitAt(text, i) * (weights[i] - '0');
    // A remainder of 10 stands for control digit 1: a sum of 230 gives 230 % 11 = 10, so the last
    // digit must be 1, while 229 gives 9.
    const int r = sum % 11;
    return digitAt(text, 12) == (r == 10 ? 1 : r);
}

QDate CnpBirthDate(const QString &text)
{
    if (text.size() <= 6)
        return {};
    const QDate date = dateOf(text);
    return date.isValid() ? date : QDate();
}

QString CnpSex(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("1579").contains(text.at(0)) ? QStringLiteral("masculin")
                                                       : QStringLiteral("feminin");
}

CnpEditState TypeCnpKey(const CnpEditState &state, CnpKey key, QChar digit)
{
    CnpEditState s = state;
    const bool selected = s.selectionStart >= 0 && s.selectionLength > 0;
    auto removeSelection = [&s] {
        s.text.remove(s.selectionStart, s.selectionLength);
        s.cursor = s.selectionStart;
        s.selectionStart = -1;
        s.selectionLength = 0;
    };
    switch (key) {
    case CnpKey::Backspace:
        if (selected)
            removeSelection();
        else if (s.cursor > 0) {
            s.text.remove(s.cursor - 1, 1);
            --s.cursor;
        }
        return s;
    case CnpKey::Delete:
        if (selected)
            removeSelection();
        else if (s.cursor < s.text.size())
            s.text.remove(s.cursor, 1);
        return s;
    case CnpKey::Digit:
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
            return state;
        if (selected)
            removeSelection();
        // A lone "0" in the box is replaced by the next digit rather than kept in front of it.
        if (s.text == QLatin1String("0")) {
            s.text.clear();
            s.cursor = 0;
        }
        // The length cap is checked after the selection is removed, so typing over a selection in
        // a full 13-digit box still works.
        if (s.text.size() >= CnpLength)
            return s;
        if (s.cursor < s.text.size() && s.text.at(s.cursor) == QLatin1Char('-'))
            return s;
        s.cursor = qBound(0, s.cursor, int(s.text.size()));
        s.text.insert(s.cursor, digit);
        ++s.cursor;
        return s;
    case CnpKey::Other:
        break;
    }
    return state;
}
