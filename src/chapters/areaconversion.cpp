#include "chapters/areaconversion.h"

#include <cmath>

namespace {

// Larger than any value a chapter column holds (twelve digits), small enough that the
// ten-thousandths of it fit comfortably in 64 bits.
constexpr double LargestCellValue = 1e12;

// The text of n hundredths with two decimals: 2500 → "25.00", -50 → "-0.50".
QString hundredthsText(qint64 n)
{
    const qint64 a = n < 0 ? -n : n;
    return QStringLiteral("%1%2.%3")
        .arg(n < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

qint64 CellTenThousandths(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > LargestCellValue)
        return 0;
    // Rounded, not truncated: 0.29 is 0.28999... in binary and must still read as 2900.
    return std::llround(value * 10000.0);
}

qint64 AreaFromCells(const QString &haText, const QString &ariText)
{
    // In ten-thousandths of a square metre; the integer division truncates toward zero.
    const qint64 tenThousandths = CellTenThousandths(haText) * 10000 + CellTenThousandths(ariText) * 100;
    return tenThousandths / 10000;
}

AreaCells AreaToCells(qint64 squareMetres)
{
    // Whole part and rest both truncate toward zero, so a negative area keeps its sign in both.
    const qint64 ha = squareMetres / 10000;
    const qint64 rest = squareMetres % 10000; // square metres = hundredths of an ar
    AreaCells cells;
    if (ha != 0)
        cells.ha = QString::number(ha);
    if (rest != 0)
        cells.ari = hundredthsText(rest);
    return cells;
}
