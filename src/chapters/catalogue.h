#pragma once

#include "chapters/valuekind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The chapter catalogue: for every chapter of the register its table, its grid, its rows with
// codes and labels, its value columns with their units and table columns, and which rows are
// computed from which. Grids, saving, recalculation, totals, the statistical form, the list
// conditions and the printout all address chapter data through it; every label exists here once.
//
// Rows are numbered from 1 and their number is their code ("01" ... "99", "100" ... "166");
// grid row i (counted from 0) is chapter row i + 1. Grid columns are counted from 0: the label
// column, the code column "cod", then the value columns.

// What a grid column shows.
enum class ColumnRole {
    Label, // the row label, read-only
    Code,  // the row code, read-only, centred
    Unit,  // chapter 11's unit of measure, read-only text
    Value  // a value of a family (chapter 2c's owner column included)
};

// Which part of its family's value a grid column shows.
enum class AreaPart {
    Whole,   // the whole value (every kind but AreaHaAri)
    Hectare, // the "ha" cell of an AreaHaAri pair
    Are      // the "ari" cell of an AreaHaAri pair
};

struct GridColumn
{
    int index = 0;
    QString title; // header lines separated by "|"; adjacent equal upper lines share one cell
    ColumnRole role = ColumnRole::Value;
    QString family; // value columns only
    AreaPart part = AreaPart::Whole;

    QStringList titleLines() const { return title.split(QLatin1Char('|')); }
};

// How a family's table column is named.
enum class ColumnNaming {
    PerRow, // the family name followed by the row number: LOC10, S7 (never S07)
    Fixed,  // the family name itself, one column per table row (chapter 2c's PROPRIET, TOTAL)
    PerYear // the family name followed by the year's position in the year list (chapter 2c's S3)
};

// A value family: one value per row, stored in the family's table columns.
struct ValueFamily
{
    QString name;
    ValueKind kind = ValueKind::WholeNumber;
    bool kindByRow = false; // the row decides the kind (chapter 11's S); see Chapter::kindAt
    QList<int> gridColumns; // one column, or the ha and ari columns of an area
    QStringList sumOf;      // computed in every row as the sum of these families (TOT, TS, TC)
    ColumnNaming naming = ColumnNaming::PerRow;
    int yearColumns = 0; // PerYear: how many year columns the table holds
};

// A computed row: the sum of the rows in `add` minus those in `subtract`, column by column.
struct Formula
{
    QList<int> add;
    QList<int> subtract;

    // How often a row counts in the result: 1 when added, -1 when subtracted, 0 when absent.
    int weight(int row) const;
    qint64 evaluate(const std::function<qint64(int row)> &valueOfRow) const;
    // Every row the formula reads, added or subtracted.
    QList<int> operands() const;
};

// A computed value taken from another chapter (chapter 3 row 01 from chapter 2a row 10, LOC).
struct RowSource
{
    QString chapter;
    int row = 0;
    QString family;
};

struct ChapterRow
{
    int number = 0;
    QString code;                    // "01", "100"
    QString label;                   // without the indentation blanks of subordinate rows
    std::optional<Formula> formula;  // computed from rows of the same chapter
    std::optional<RowSource> source; // computed from another chapter
    bool fromParcels = false;        // may be taken from the parcels (chapter 3 rows 03, 10)
    QString unit;                    // chapter 11's "U.M." text: "m.p." or "x"
    std::optional<ValueKind> kind;   // chapter 11: the kind of the row's S value

    bool isComputed() const { return formula.has_value() || source.has_value(); }
};

// An entered row raised when it is smaller than the rows it contains: if `row` is below the
// sum of `to`, it takes that sum.
struct RaiseRule
{
    int row = 0;
    QList<int> to;
};

struct Chapter
{
    QString id;                  // "2a", "10b"
    int page = 0;                // register-window page
    QString table;               // "Cap2a"
    QString grid;                // "Cap2aS"
    bool yearBound = true;       // false for chapter 2c, whose rows serve every year
    QList<GridColumn> columns;   // every grid column in order, label and code included
    QList<ValueFamily> families; // in the order the table interleaves them
    QList<ChapterRow> rows;
    QList<int> computeOrder;  // the computed rows of `formula`, in the order they are evaluated
    QList<RaiseRule> raises;  // in the order they are applied
    QStringList otherColumns; // table columns outside the families (chapter 11's FISIER)

    int rowCount() const { return int(rows.size()); }
    // nullptr when there is no such row, column or family.
    const ChapterRow *row(int number) const;
    const GridColumn *column(int index) const;
    const ValueFamily *family(const QString &name) const;
    const ValueFamily *familyOfColumn(int gridColumn) const;
    QString labelTitle() const;
    int headerLineCount() const;
    QList<GridColumn> valueColumns() const;

    // The kind of a family's value in a row (chapter 11's S varies by row); WholeNumber for a
    // family the chapter does not have.
    ValueKind kindAt(const QString &family, int row) const;
    // The table column that holds a family's value in a row ("LOC10"); chapter 2c's per-year
    // family needs the selected year's position in the year list, counted from 1. Empty when
    // the family, the row or the position does not exist.
    QString columnName(const QString &family, int row, int yearPosition = 0) const;
    // Whether the clerk may not type into a value cell: a computed row, or a family computed in
    // every row. Chapter 3's rows 03 and 10 depend on a setting and are not included.
    bool isComputedCell(int gridColumn, int row) const;
};

// One register-window page of a chapter (pages 4 to 23, chapters 2a to 13).
enum class PageControl { Grid, ParcelList, Memo };

enum class RecordShape {
    OnePerYear,  // one record per household and year
    ManyPerYear, // many records per household and year (parcels)
    TwentyRows,  // 20 rows per household (RAND 1 to 20), no year
    TextLines    // lines of text per household, no year
};

struct ChapterPage
{
    int page = 0;
    QString chapter;   // "2a", "2b", "12"
    QString button;    // caption of the page button But<page>
    QStringList title; // the page title, on one or two lines
    QString note;      // a line shown under the title (chapter 7)
    PageControl control = PageControl::Grid;
    QString controlName; // "Cap2aS", "Cap12R"; empty for the parcel list
    QString table;
    RecordShape shape = RecordShape::OnePerYear;
    QStringList legend; // lines at the foot of the page (chapter 11's material codes)
};

class ChapterCatalogue
{
public:
    static constexpr int FirstPage = 4;
    static constexpr int LastPage = 23;

    static const ChapterCatalogue &instance();

    // The 17 chapters with rows, in page order: 2a, 2c, 3, 4a ... 10b, 11.
    const QList<Chapter> &chapters() const { return m_chapters; }
    // By id ("2a", "2A", "10B"), by page, by table name (without regard to case), by grid name.
    const Chapter *chapter(const QString &id) const;
    const Chapter *chapterOfPage(int page) const;
    const Chapter *chapterOfTable(const QString &table) const;
    const Chapter *chapterOfGrid(const QString &grid) const;

    // The 20 chapter pages 4 to 23, chapters 2b, 12 and 13 included.
    const QList<ChapterPage> &pages() const { return m_pages; }
    const ChapterPage *page(int page) const;
    const ChapterPage *pageOfChapter(const QString &id) const;

    // The caption of the register window's page button But<page>, 1 to 23: the household list,
    // identification and members, then the chapter pages.
    static constexpr int RegisterPageCount = 23;
    QString pageCaption(int page) const;

private:
    ChapterCatalogue();
    QList<Chapter> m_chapters;
    QList<ChapterPage> m_pages;
};

// The code text of a row: two digits below 100 ("01", "99"), three from 100 ("100", "166").
QString RowCode(int number);

// The chapter 2a row that a parcel land category (LandCategories, 1 to 11) counts in;
// 0 for a category outside the list.
int Cap2aRowOfCategory(int category);
