/*
 * Answers lookups on the chapter catalogue: a Formula evaluates and lists its rows, a Chapter
 * resolves rows, grid columns and families and derives kinds, table column names and computed
 * cells, and ChapterCatalogue holds the chapters and pages built once by the builder functions.
 * Lookups scan linearly and return pointers into the single const catalogue of instance(), or
 * nullptr when nothing matches.
 */
#include "chapters/catalogue.h"

#include "chapters/chapterbuilder.h"

#include <QHash>

// --- Formula ---

int Formula::weight(int row) const
{
    // Counts occurrences, so a row listed twice in add weighs 2, and a row in both lists weighs 0.
    return int(add.count(row)) - int(subtract.count(row));
}

// Adds the caller's value for each added row and subtracts it for each subtracted one: add {1, 2},
// subtract {9} with values 40, 30 and 5 gives 65; empty lists give 0.
qint64 Formula::evaluate(const std::function<qint64(int row)> &valueOfRow) const
{
    qint64 sum = 0;
    for (int row : add)
        sum += valueOfRow(row);
    for (int row : subtract)
        sum -= valueOfRow(row);
    return sum;
}

QList<int> Formula::operands() const
{
    return add + subtract;
}

// --- Chapter ---

const ChapterRow *Chapter::row(int number) const
{
    // Row numbers run from 1, so number 1 reads rows[0]; 0, negatives and numbers past the last
    // row give nullptr.
    if (number < 1 || number > rowCount())
        return nullptr;
    return &rows.at(number - 1);
}

const GridColumn *Chapter::column(int index) const
{
    if (index < 0 || index >= columns.size())
        return nullptr;
    return &columns.at(index);
}

const ValueFamily *Chapter::family(const QString &name) const
{
    // Names match without regard to case and the first match wins.
    for (const ValueFamily &f : families)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const ValueFamily *Chapter::familyOfColumn(int gridColumn) const
{
    const GridColumn *c = column(gridColumn);
    return c && c->role == ColumnRole::Value ? family(c->family) : nullptr;
}

QString Chapter::labelTitle() const
{
    return columns.isEmpty() ? QString() : columns.first().title;
}

int Chapter::headerLineCount() const
{
    int lines = 1;
    for (const GridColumn &c : columns)
        lines = qMax(lines, int(c.titleLines().size()));
    return lines;
}

QList<GridColumn> Chapter::valueColumns() const
{
    QList<GridColumn> result;
    for (const GridColumn &c : columns)
        if (c.role == ColumnRole::Value)
            result << c;
    return result;
}

ValueKind Chapter::kindAt(const QString &familyName, int number) const
{
    const ValueFamily *f = family(familyName);
    if (!f)
        return ValueKind::WholeNumber;
    const ChapterRow *r = row(number);
    // The row's own kind applies only when the family is marked kindByRow and the row sets one;
    // otherwise, or for a row out of range, the family's kind.
    if (f->kindByRow && r && r->kind)
        return *r->kind;
    return f->kind;
}

QString Chapter::columnName(const QString &familyName, int number, int yearPosition) const
{
    const ValueFamily *f = family(familyName);
    if (!f || !row(number))
        return {};
    // For family LOC, PerRow row 10 gives "LOC10"; Fixed gives "LOC" whatever the row; PerYear
    // ignores the row and, with yearColumns 3, position 2 gives "LOC2" while 0 or 4 give an empty
    // name.
    switch (f->naming) {
    case ColumnNaming::PerRow:
        return f->name + QString::number(number);
    case ColumnNaming::Fixed:
        return f->name;
    case ColumnNaming::PerYear:
        if (yearPosition < 1 || yearPosition > f->yearColumns)
            return {};
        return f->name + QString::number(yearPosition);
    }
    return {};
}

bool Chapter::isComputedCell(int gridColumn, int number) const
{
    const ValueFamily *f = familyOfColumn(gridColumn);
    const ChapterRow *r = row(number);
    if (!f || !r)
        return false;
    // An unknown column or row is never computed; otherwise the row's formula or source, or a
    // family summed from others, makes the cell computed.
    return r->isComputed() || !f->sumOf.isEmpty();
}

// --- ChapterCatalogue ---

ChapterCatalogue::ChapterCatalogue()
    : m_chapters{Cap2aChapter(),  Cap2cChapter(), Cap3Chapter(),  Cap4aChapter(), Cap4bChapter(),
                 Cap4cChapter(),  Cap5aChapter(), Cap5bChapter(), Cap5cChapter(), Cap5dChapter(),
                 Cap6Chapter(),   Cap7Chapter(),  Cap8Chapter(),  Cap9Chapter(),  Cap10aChapter(),
                 Cap10bChapter(), Cap11Chapter()},
      m_pages(ChapterPages())
{
}

QString ChapterCatalogue::pageCaption(int number) const
{
    // Pages 1 to 3 precede FirstPage and have fixed captions; later numbers take the page's button
    // text, empty when no page has that number.
    static const char *const FirstPages[] = {"Gospodarii", "Date de identificare",
                                             "Cap.1 - Componenta gospodariei "};
    if (number >= 1 && number < FirstPage)
        return QString::fromLatin1(FirstPages[number - 1]);
    const ChapterPage *p = page(number);
    return p ? p->button : QString();
}

const ChapterCatalogue &ChapterCatalogue::instance()
{
    static const ChapterCatalogue catalogue;
    return catalogue;
}

const Chapter *ChapterCatalogue::chapter(const QString &id) const
{
    // The id is trimmed before a case-insensitive comparison, so " 2A" finds chapter 2a.
    for (const Chapter &c : m_chapters)
        if (c.id.compare(id.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const Chapter *ChapterCatalogue::chapterOfPage(int number) const
{
    for (const Chapter &c : m_chapters)
        if (c.page == number)
            return &c;
    return nullptr;
}

const Chapter *ChapterCatalogue::chapterOfTable(const QString &table) const
{
    for (const Chapter &c : m_chapters)
        if (c.table.compare(table, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const Chapter *ChapterCatalogue::chapterOfGrid(const QString &grid) const
{
    for (const Chapter &c : m_chapters)
        if (c.grid == grid)
            return &c;
    return nullptr;
}

const ChapterPage *ChapterCatalogue::page(int number) const
{
    for (const ChapterPage &p : m_pages)
        if (p.page == number)
            return &p;
    return nullptr;
}

const ChapterPage *ChapterCatalogue::pageOfChapter(const QString &id) const
{
    for (const ChapterPage &p : m_pages)
        if (p.chapter.compare(id.trimmed(), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// --- Free functions ---

QString RowCode(int number)
{
    return number < 100 ? QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) : QString::number(number);
}

int Cap2aRowOfCategory(int category)
{
    // Land categories 1 to 11 in the order of LandCategories; 5 (orchards) skips the "of which"
    // row 08 and the computed row 10 lies between categories 6 and 7.
    static const int rows[] = {1, 2, 3, 4, 7, 9, 11, 13, 14, 15, 16};
    // Category 5 reads rows[4] and gives row 07; 0 or 12 give 0, which is no chapter row.
    if (category < 1 || category > 11)
        return 0;
    return rows[category - 1];
}
