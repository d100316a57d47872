/*
 * Builds Chapter values step by step: Sum chains row numbers into a Formula, NewChapter starts
 * with the label and code columns at 0 and 1, and each AddArea, AddValue or AddUnitColumn call
 * appends columns indexed by the column count at that moment, so indices match positions. SetRows
 * must run before Compute, since it clears the rows and would drop their formulas while
 * computeOrder kept the row numbers.
 */
#include "chapters/chapterbuilder.h"

Sum &Sum::add(int row)
{
    m_formula.add << row;
    return *this;
}

Sum &Sum::add(int from, int to)
{
    // A reversed range such as add(5, 2) adds nothing; add(2, 5) adds 2, 3, 4 and 5.
    for (int row = from; row <= to; ++row)
        m_formula.add << row;
    return *this;
}

Sum &Sum::sub(int row)
{
    m_formula.subtract << row;
    return *this;
}

Sum &Sum::sub(int from, int to)
{
    for (int row = from; row <= to; ++row)
        m_formula.subtract << row;
    return *this;
}

Chapter NewChapter(const QString &id, int page, const QString &table, const QString &grid,
                   const QString &labelTitle)
{
    Chapter c;
    c.id = id;
    c.page = page;
    c.table = table;
    c.grid = grid;
    c.columns << GridColumn{0, labelTitle, ColumnRole::Label, {}, AreaPart::Whole}
              << GridColumn{1, QStringLiteral("cod"), ColumnRole::Code, {}, AreaPart::Whole};
    return c;
}

void AddArea(Chapter &c, const QString &family, const QString &haTitle, const QString &ariTitle)
{
    // Right after NewChapter the ha cell takes index 2 and the ari cell 3.
    const int ha = int(c.columns.size());
    c.columns << GridColumn{ha, haTitle, ColumnRole::Value, family, AreaPart::Hectare}
              << GridColumn{ha + 1, ariTitle, ColumnRole::Value, family, AreaPart::Are};
    ValueFamily f;
    f.name = family;
    f.kind = ValueKind::AreaHaAri;
    f.gridColumns = {ha, ha + 1};
    c.families << f;
}

void AddValue(Chapter &c, const QString &family, const QString &title, ValueKind kind)
{
    const int index = int(c.columns.size());
    c.columns << GridColumn{index, title, ColumnRole::Value, family, AreaPart::Whole};
    ValueFamily f;
    f.name = family;
    f.kind = kind;
    f.gridColumns = {index};
    c.families << f;
}

void AddUnitColumn(Chapter &c, const QString &title)
{
    const int index = int(c.columns.size());
    c.columns << GridColumn{index, title, ColumnRole::Unit, {}, AreaPart::Whole};
}

void SetRows(Chapter &c, const QStringList &labels)
{
    c.rows.clear();
    for (int i = 0; i < labels.size(); ++i) {
        ChapterRow row;
        row.number = i + 1;
        row.code = RowCode(i + 1);
        row.label = labels.at(i);
        c.rows << row;
    }
}

void Compute(Chapter &c, int row, const Sum &sum)
{
    // Each call appends to computeOrder, so the order of Compute calls is the evaluation order;
    // computing a row twice lists it twice.
    Q_ASSERT(row >= 1 && row <= c.rowCount());
    c.rows[row - 1].formula = sum.formula();
    c.computeOrder << row;
}

void Raise(Chapter &c, int row, std::initializer_list<int> to)
{
    c.raises << RaiseRule{row, QList<int>(to)};
}

void ComputeFamily(Chapter &c, const QString &family, const QStringList &sumOf)
{
    // Names match exactly, case included, unlike Chapter::family; an unknown name changes nothing.
    for (ValueFamily &f : c.families)
        if (f.name == family)
            f.sumOf = sumOf;
}
