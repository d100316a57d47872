/*
 * Decides whether a chapter grid cell may be edited, whether each typed character passes, and what
 * text the cell keeps once typing ends, with messages for the error strip. All three map grid row
 * r to chapter row r + 1, give up on anything but a Value column of an existing row, and read
 * numbers as ten-thousandths through CellTenThousandths.
 */
#include "chapters/cellinput.h"

#include "chapters/areaconversion.h"
#include "chapters/chapterdata.h"
#include "text/textutil.h"

const QString ComputedCellMessage = QStringLiteral("Aceasta linie/coloana se calculeaza automat !!");
const QString GardenHectaresMessage = QStringLiteral("Gradinile familiale nu pot fi mai mari de 15 ari !");
const QString GardenLimitMessage = QStringLiteral("Gradinile familiale au maxim 15 ari !");
const QString LeaseFromParcelsMessage =
    QStringLiteral("Suprafata calculata automat din Cap.2b)! Setare din Administrare!");

namespace {

constexpr int GardenRow = 9; // chapter 2a "Gradini familiale"

ValueKind kindOf(const Chapter &c, const GridColumn &column, int number)
{
    return c.kindAt(column.family, number);
}

// Cells that refuse the decimal point: the ha cell of an area and every count, code and year;
// chapter 5a's tree counts take it and keep the whole part when the cell is accepted.
bool holdsWholeNumber(const Chapter &c, const GridColumn &column, int number)
{
    // The ha cell refuses the point even in chapter 5a, because this test comes first.
    if (column.part == AreaPart::Hectare)
        return true;
    if (c.id == QLatin1String("5a"))
        return false;
    switch (kindOf(c, column, number)) {
    case ValueKind::WholeNumber:
    case ValueKind::MaterialCode:
    case ValueKind::BuildYear:
        return true;
    default:
        return false;
    }
}

const qint64 Unit = 10000; // ten-thousandths of one

// Truncated to two decimals, at most 99.99: the ari cell of an area.
QString aresText(qint64 t)
{
    // Truncates rather than rounds: 12.3456 (t 123456) keeps "12.34"; anything from 100 ari up
    // shows "99.99".
    qint64 hundredths = t / 100;
    if (hundredths >= 100 * 100)
        hundredths = 9999;
    return hundredths == 0 ? QString() : ScaledText(hundredths, 2);
}

QString wholeText(qint64 t)
{
    const qint64 whole = t / Unit;
    return whole == 0 ? QString() : QString::number(whole);
}

// Rounded to the decimals (half away from zero).
QString roundedText(qint64 t, int decimals)
{
    // Any decimals but 3 use the two-decimal step; with 2 decimals 1.235 (t 12350) gives 12400 /
    // 100 = 124, "1.24", and -1.235 gives "-1.24".
    const qint64 step = decimals == 3 ? 10 : 100;
    const qint64 n = (t + (t >= 0 ? step / 2 : -step / 2)) / step;
    return n == 0 ? QString() : ScaledText(n, decimals);
}

} // namespace

KeyVerdict FilterKey(const Chapter &c, int columnIndex, int row, QChar ch)
{
    const GridColumn *column = c.column(columnIndex);
    const int number = row + 1;
    if (!column || !c.row(number) || column->role != ColumnRole::Value)
        return {false, {}};
    if (kindOf(c, *column, number) == ValueKind::FreeText)
        return {ch != QLatin1Char('"'), {}};
    const bool point = ch == QLatin1Char('.');
    // Other characters are refused silently before the computed test, so only a digit or point
    // typed into a computed cell brings ComputedCellMessage.
    if (!point && !(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
        return {false, {}};
    if (c.isComputedCell(columnIndex, number))
        return {false, ComputedCellMessage};
    // The garden row's ha cell refuses every digit and point with a message; only its ari cell
    // takes input.
    if (c.id == QLatin1String("2a") && number == GardenRow && column->part == AreaPart::Hectare)
        return {false, GardenHectaresMessage};
    if (point && holdsWholeNumber(c, *column, number))
        return {false, {}};
    return {true, {}};
}

KeyVerdict MayEditCell(const Chapter &c, int columnIndex, int row, bool autoLease)
{
    const GridColumn *column = c.column(columnIndex);
    const ChapterRow *r = c.row(row + 1);
    // A computed cell is refused without a message; the lease message is kept for parcel-fed rows
    // while autoLease is set.
    if (!column || !r || column->role != ColumnRole::Value || c.isComputedCell(columnIndex, r->number))
        return {false, {}};
    if (r->fromParcels && autoLease)
        return {false, LeaseFromParcelsMessage};
    return {true, {}};
}

CellEntry NormaliseCell(const Chapter &c, int columnIndex, int row, const QString &typed, int currentYear)
{
    const GridColumn *column = c.column(columnIndex);
    const int number = row + 1;
    if (!column || !c.row(number) || column->role != ColumnRole::Value)
        return {typed, {}};
    const ValueKind kind = kindOf(c, *column, number);
    if (kind == ValueKind::FreeText)
        return {c.id == QLatin1String("2c") ? CleanText(typed) : typed, {}};

    const qint64 t = CellTenThousandths(typed);
    // The garden row is checked before the kind: a value above 15 becomes "15.00" with a message,
    // and anything else is kept as typed, unrounded.
    if (c.id == QLatin1String("2a") && number == GardenRow) {
        if (t > 15 * Unit)
            return {QStringLiteral("15.00"), GardenLimitMessage};
        return {typed, {}};
    }
    switch (kind) {
    case ValueKind::AreaHaAri:
        return {column->part == AreaPart::Are ? aresText(t) : wholeText(t), {}};
    case ValueKind::Hectares:
        return {roundedText(t, 2), {}};
    case ValueKind::Kilograms:
        return {roundedText(t, 3), {}};
    case ValueKind::SquareMetres:
        // Chapter 11 rounds; elsewhere 12.3456 is cut to 1234 hundredths and shown as "12.34", and
        // 12.5 as "12.5".
        if (c.id == QLatin1String("11"))
            return {roundedText(t, 2), {}};
        // Greenhouses and family gardens: truncated to two decimals, shortest form.
        return {t / 100 == 0 ? QString() : ShortestText(t / 100 * 100), {}};
    case ValueKind::MaterialCode:
        // Only codes 1 to 5 survive, whole part kept: 2.7 gives "2", while 6 or 0.5 give an empty
        // cell.
        return {t >= Unit && t <= 5 * Unit ? wholeText(t) : QString(), {}};
    case ValueKind::BuildYear:
        // An empty or zero year returns empty text and message; a year before 1000 or after
        // currentYear is cleared with a message naming the chapter row.
        if (t == 0)
            return {};
        if (t < 1000 * Unit || t > qint64(currentYear) * Unit)
            return {QString(), QStringLiteral("Anul constructiei gresit la linia %1!").arg(number)};
        return {wholeText(t), {}};
    case ValueKind::WholeNumber:
    case ValueKind::FreeText:
        break;
    }
    return {wholeText(t), {}};
}
