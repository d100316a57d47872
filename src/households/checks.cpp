/*
 * Checks typed contact and identity texts by plain character tests. The private helpers in the
 * anonymous namespace feed the three public checks, and each check returns false at the first rule
 * the text breaks. Only ASCII letters and digits count, so other Unicode digits or letters fail.
 */
#include "households/checks.h"

namespace {

bool IsAsciiDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

bool IsAddressCharacter(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || IsAsciiDigit(ch) || c == u'-' ||
           c == u'.' || c == u'_';
}

bool AllAddressCharacters(const QString &part)
{
    for (const QChar ch : part) {
        if (!IsAddressCharacter(ch))
            return false;
    }
    return true;
}

bool AllDigits(const QString &text)
{
    for (const QChar ch : text) {
        if (!IsAsciiDigit(ch))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

bool IsPhoneNumber(const QString &text)
{
    QString digits;
    // Separators are dropped before counting: "0722 123 456" keeps ten digits and passes, while
    // "+40722123456" keeps eleven and fails.
    for (const QChar ch : text) {
        if (IsAsciiDigit(ch))
            digits += ch;
    }
    if (digits.size() != 10)
        return false;
    static const char *const prefixes[] = {"07", "03", "02", "01"};
    for (const char *prefix : prefixes) {
        if (digits.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

bool IsEmailAddress(const QString &text)
{
    const int at = text.indexOf(QLatin1Char('@')) + 1; // 1-based, 0 when absent
    const int length = text.size();
    if (at < 4 || at > length - 5)
        return false;
    const QString local = text.left(at - 1);
    const QString domain = text.mid(at);
    if (!AllAddressCharacters(local) || !AllAddressCharacters(domain))
        return false;
    const int dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const int tail = domain.size() - dot - 1;
    return tail == 2 || tail == 3;
}

bool IsFiscalCode(const QString &text)
{
    QString code = text.trimmed();
    code.remove(QLatin1Char(' '));
    if (code.size() <= 1)
        return false;
    if (code.startsWith(QLatin1String("RO"), Qt::CaseInsensitive))
        code.remove(0, 2);
    if (code.startsWith(QLatin1Char('R'), Qt::CaseInsensitive))
        code.remove(0, 1);
    if (!AllDigits(code) || code.size() < 3 || code.size() > 10)
        return false;

    code = code.rightJustified(10, QLatin1Char('0'));
    static const char weights[] = "753217532";
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += code.at(i).digitValue() * (weights[i] - '0');
    // For "1235", padded to "0000001235", the sum is 1*5 + 2*3 + 3*2 = 17; 170 % 11 is 5, which
    // matches the last digit.
    return code.at(9).digitValue() == (sum * 10 % 11) % 10;
}
