/*
 * Produces Romanian words for small numbers and text for areas, weights and fixed-point amounts.
 * FormatScaled reads the pattern's shape with ReadPattern and rescales the ten-thousandths to the
 * shown number of decimals using PowerOfTen. It then pads the whole part and trims trailing zeros
 * down to the fixed decimals.
 */
#include "text/wording.h"

#include <QLocale>
#include <QStringList>

namespace {

// Read by value for 0 to 11, and by digit for the units and tens of larger numbers.
const QStringList &SmallWords()
{
    static const QStringList words = {
        QStringLiteral("zero"), QStringLiteral("unu"),   QStringLiteral("doi"),
        QStringLiteral("trei"), QStringLiteral("patru"), QStringLiteral("cinci"),
        QStringLiteral("sase"), QStringLiteral("sapte"), QStringLiteral("opt"),
        QStringLiteral("noua"), QStringLiteral("zece"),  QStringLiteral("unsprezece"),
    };
    return words;
}

struct PatternShape
{
    int minWholeDigits = 1;
    int fixedDecimals = 0;    // "0"s after the point
    int optionalDecimals = 0; // "#"s after them
};

PatternShape ReadPattern(const QString &pattern)
{
    PatternShape shape;
    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? pattern : pattern.left(point);
    // Before the point only '0's count, and at least one whole digit is kept. After the point,
    // '0's count as fixed until the first '#'; any '0' after that counts as optional, so "0.00##"
    // gives 2 fixed and 2 optional.
    shape.minWholeDigits = qMax<int>(1, whole.count(QLatin1Char('0')));
    if (point >= 0) {
        for (const QChar ch : pattern.mid(point + 1)) {
            if (ch == QLatin1Char('0') && shape.optionalDecimals == 0)
                ++shape.fixedDecimals;
            else if (ch == QLatin1Char('0') || ch == QLatin1Char('#'))
                ++shape.optionalDecimals;
        }
    }
    return shape;
}

qint64 PowerOfTen(int exponent)
{
    qint64 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

} // namespace

QString NumberWords(int n)
{
    const QStringList &words = SmallWords();
    if (n < 0 || n >= 100)
        return QStringLiteral("peste o suta");
    if (n <= 11)
        return words.at(n);
    // 12 to 19 are the units word plus "sprezece": 14 gives "patrusprezece".
    if (n < 20)
        return words.at(n % 10) + QStringLiteral("sprezece");
    // The twenties use "douazeci" instead of the digit's word plus "zeci": 23 gives
    // "douazecisitrei".
    if (n < 30) {
        const QString tens = QStringLiteral("douazeci");
        return n == 20 ? tens : tens + QStringLiteral("si") + words.at(n % 10);
    }
    // 30 to 99 are the tens digit's word plus "zeci", then "si" and the units: 60 gives
    // "sasezeci", 47 gives "patruzecisisapte".
    QString text = words.at(n / 10) + QStringLiteral("zeci");
    if (n % 10 > 0)
        text += QStringLiteral("si") + words.at(n % 10);
    return text;
}

QString AreaText(qint64 squareMetres, const QString &textIfNone)
{
    if (squareMetres <= 0)
        return textIfNone;
    const qint64 hectares = squareMetres / 10000;
    const qint64 rest = squareMetres % 10000;
    // The ares are the rest divided by 100, with its last two digits padded. 10005 square metres
    // gives 1 ha and rest 5, so "1 ha 0.05 ari".
    const QString ares = QStringLiteral("%1.%2").arg(rest / 100).arg(rest % 100, 2, 10, QLatin1Char('0'));
    QString text;
    if (hectares > 0)
        text = QString::number(hectares) + QStringLiteral(" ha ");
    return text + ares + QStringLiteral(" ari");
}

QString WeightText(qint64 grams, const QString &textIfNone)
{
    if (grams <= 0)
        return textIfNone;
    const qint64 kilograms = grams / 1000;
    const qint64 rest = grams % 1000;
    QString text;
    if (kilograms > 0)
        text = QString::number(kilograms) + QStringLiteral(" Kg ");
    if (rest > 0)
        text += QString::number(rest) + QStringLiteral(" gr.");
    return text;
}

QString KeepIfNonZero(const QString &text)
{
    bool ok = false;
    // QLocale::c() makes '.' the only decimal point, whatever the user's locale. Text that does
    // not read as a number counts as zero and gives empty.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && value != 0.0 ? text : QString();
}

QString FormatScaled(const QString &textIfZero, const QString &pattern, qint64 value)
{
    if (value == 0)
        return textIfZero;
    const PatternShape shape = ReadPattern(pattern);
    const int decimals = shape.fixedDecimals + shape.optionalDecimals;
    const bool negative = value < 0;
    // Negated as -(value+1)+1 in unsigned form, so the most negative qint64 does not overflow.
    const quint64 magnitude = negative ? quint64(-(value + 1)) + 1 : quint64(value);

    // Bring the ten-thousandths to units of the last shown decimal, rounding half up.
    quint64 units = magnitude;
    // With "0.00", decimals is 2 and the divisor is 100. 12355 becomes (12355+50)/100 = 124, shown
    // as "1.24". Rounding on the magnitude makes halves round away from zero.
    if (decimals < 4) {
        const quint64 divisor = quint64(PowerOfTen(4 - decimals));
        units = (magnitude + divisor / 2) / divisor;
    } else {
        // More than four decimals multiplies, padding the value with zeros instead of rounding.
        units = magnitude * quint64(PowerOfTen(decimals - 4));
    }
    const quint64 scale = quint64(PowerOfTen(decimals));
    QString whole = QString::number(units / scale);
    if (whole.size() < shape.minWholeDigits)
        whole = QString(shape.minWholeDigits - whole.size(), QLatin1Char('0')) + whole;
    QString fraction;
    if (decimals > 0)
        fraction = QStringLiteral("%1").arg(units % scale, decimals, 10, QLatin1Char('0'));
    // Trailing zeros are chopped only down to the fixed count. With "0.0#", 12000 gives units 120
    // and fraction "20", chopped to "2", so "1.2".
    while (fraction.size() > shape.fixedDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString text = whole;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    // A value that rounds to zero prints without a sign: -40 with "0.00" gives units 0 and "0.00".
    if (negative && units != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}
