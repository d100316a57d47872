/*
 * Keeps one chapter's values per family and row as integers, with a text list only for FreeText
 * families, and points to its Chapter without owning it. CellText and SetCell turn a grid column
 * and row into a family and a row number and convert by the value kind through the area and scale
 * helpers; takeChanges merges a window's edits into other loaded data.
 */
#include "chapters/chapterdata.h"

#include "chapters/areaconversion.h"

ChapterData::ChapterData(const Chapter &chapter) : m_chapter(&chapter)
{
    // m_values and m_texts share the family index, so every family gets a text list, empty unless
    // the family is FreeText.
    for (int f = 0; f < chapter.families.size(); ++f) {
        m_values << QList<qint64>(chapter.rowCount(), 0);
        m_texts << QStringList(chapter.families.at(f).kind == ValueKind::FreeText ? chapter.rowCount() : 0);
    }
}

int ChapterData::familyIndex(const QString &family) const
{
    // A default-constructed ChapterData has no chapter and finds no family, which also keeps value
    // and text from reaching the null pointer.
    if (!m_chapter)
        return -1;
    for (int f = 0; f < m_chapter->families.size(); ++f)
        if (m_chapter->families.at(f).name.compare(family, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

qint64 ChapterData::value(const QString &family, int row) const
{
    const int f = familyIndex(family);
    if (f < 0 || row < 1 || row > m_chapter->rowCount())
        return 0;
    return m_values[f][row - 1];
}

void ChapterData::setValue(const QString &family, int row, qint64 value)
{
    const int f = familyIndex(family);
    if (f >= 0 && row >= 1 && row <= m_chapter->rowCount())
        m_values[f][row - 1] = value;
}

QString ChapterData::text(const QString &family, int row) const
{
    const int f = familyIndex(family);
    // Bounded by the text list, so a non-FreeText family always reads empty and setText ignores
    // it.
    if (f < 0 || row < 1 || row > m_texts[f].size())
        return {};
    return m_texts[f][row - 1];
}

void ChapterData::setText(const QString &family, int row, const QString &text)
{
    const int f = familyIndex(family);
    if (f >= 0 && row >= 1 && row <= m_texts[f].size())
        m_texts[f][row - 1] = text;
}

void ChapterData::clear()
{
    for (QList<qint64> &values : m_values)
        values.fill(0);
    for (QStringList &texts : m_texts)
        texts.fill(QString());
    // Sizes stay as built; the picture path is cleared too.
    picture.clear();
}

void ChapterData::takeChanges(const ChapterData &edited, const ChapterData &shown)
{
    Q_ASSERT(m_chapter && m_chapter == edited.m_chapter && m_chapter == shown.m_chapter);
    for (int f = 0; f < m_values.size(); ++f) {
        // A three-way merge: with this 6, shown 5 and edited 7 the cell becomes 7; if edited is
        // still 5 it keeps 6.
        for (int i = 0; i < m_values[f].size(); ++i)
            if (edited.m_values[f][i] != shown.m_values[f][i])
                m_values[f][i] = edited.m_values[f][i];
        for (int i = 0; i < m_texts[f].size(); ++i)
            if (edited.m_texts[f][i] != shown.m_texts[f][i])
                m_texts[f][i] = edited.m_texts[f][i];
    }
}

QString ScaledText(qint64 value, int decimals)
{
    if (decimals <= 0)
        return QString::number(value);
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The sign is written apart from the magnitude, so -5 with 2 decimals keeps its minus as
    // "-0.05", and 5 gives "0.05".
    const qint64 a = value < 0 ? -value : value;
    return QStringLiteral("%1%2.%3")
        .arg(value < 0 ? QStringLiteral("-") : QString())
        .arg(a / scale)
        .arg(a % scale, decimals, 10, QLatin1Char('0'));
}

QString ShortestText(qint64 tenThousandths)
{
    QString text = ScaledText(tenThousandths, 4);
    // Zero gives "0.0000", chopped to "0".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString CellText(const ChapterData &data, int gridColumn, int gridRow)
{
    const Chapter &c = data.chapter();
    const GridColumn *column = c.column(gridColumn);
    const ChapterRow *row = c.row(gridRow + 1);
    // An unknown row empties even the label and code cells.
    if (!column || !row)
        return {};
    switch (column->role) {
    case ColumnRole::Label:
        return row->label;
    case ColumnRole::Code:
        return row->code;
    case ColumnRole::Unit:
        return row->unit;
    case ColumnRole::Value:
        break;
    }
    const QString &family = column->family;
    const ValueKind kind = c.kindAt(family, row->number);
    if (kind == ValueKind::FreeText)
        return data.text(family, row->number);
    const qint64 v = data.value(family, row->number);
    if (v == 0)
        return {};
    switch (kind) {
    case ValueKind::AreaHaAri: {
        // The area is split into its ha and ari texts and the column's part is shown.
        const AreaCells cells = AreaToCells(v);
        return column->part == AreaPart::Are ? cells.ari : cells.ha;
    }
    case ValueKind::SquareMetres:
    case ValueKind::Hectares:
    case ValueKind::Kilograms:
        return ScaledText(v, ShownDecimals(kind));
    default:
        return QString::number(v);
    }
}

void SetCell(ChapterData &data, int gridColumn, int gridRow, const QString &text)
{
    const Chapter &c = data.chapter();
    const GridColumn *column = c.column(gridColumn);
    const int number = gridRow + 1;
    if (!column || column->role != ColumnRole::Value || !c.row(number))
        return;
    const QString &family = column->family;
    const ValueKind kind = c.kindAt(family, number);
    switch (kind) {
    case ValueKind::FreeText:
        data.setText(family, number, text);
        return;
    case ValueKind::AreaHaAri: {
        // Read, replace one part, recombine: typing the ari cell keeps the stored hectares.
        AreaCells cells = AreaToCells(data.value(family, number));
        (column->part == AreaPart::Are ? cells.ari : cells.ha) = text;
        data.setValue(family, number, AreaFromCells(cells.ha, cells.ari));
        return;
    }
    case ValueKind::SquareMetres:
    case ValueKind::Hectares:
    case ValueKind::Kilograms:
        // Multiplying before dividing converts ten-thousandths to the kind's storage unit without
        // first dropping digits the scale still needs.
        data.setValue(family, number, CellTenThousandths(text) * StorageScale(kind) / 10000);
        return;
    default: {
        // A whole-number cell that does not hold a whole number stores 0.
        const qint64 t = CellTenThousandths(text);
        // "3" gives t 30000 and stores 3; "2.5" gives 25000, leaves 5000 over, and stores 0.
        data.setValue(family, number, t % 10000 == 0 ? t / 10000 : 0);
        return;
    }
    }
}
