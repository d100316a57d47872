#pragma once

#include <functional>
#include <string>
#include <string_view>

// A1 references of Office Open XML workbooks. Rows and columns count from 1.

constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;

// 1 → "A", 28 → "AB"; empty outside 1..MaxSheetColumns.
std::string ColumnName(int column);
// "AB" → 28 (either case); 0 when the text is not a column.
int ColumnNumber(std::string_view letters);
// "B5" or "$B$5" → row 5, column 2. False for anything else.
bool ParseCellName(std::string_view text, int *row, int *column);
std::string CellName(int row, int column);

struct CellRange
{
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;
};

// "A1:C3" or a single cell "B2"; false for anything else.
bool ParseRange(std::string_view text, CellRange *range);
// "A1:C3", or "B2" for a single cell.
std::string RangeName(const CellRange &range);

// A change of the rows of one sheet: `count` rows inserted before row `at` (count > 0), or
// -count rows deleted from row `at` on (count < 0). Rows move as they do in a spreadsheet
// program: references below the change follow their rows, a span that reaches over an
// insertion grows, a span that loses rows shrinks.
struct RowShift
{
    int at = 1;
    int count = 0;

    // The new number of row r; 0 when the row was deleted.
    int row(int r) const;
    // Moves the span r1..r2; false when every row of it was deleted.
    bool span(int *r1, int *r2) const;
};

// One reference of a formula as the scanner found it.
struct FormulaRef
{
    enum Kind { Cell, Area, Rows, Columns };
    std::string_view sheet; // the sheet named before "!", unquoted; empty when none
    Kind kind = Cell;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool row1Abs = false, col1Abs = false, row2Abs = false, col2Abs = false;
};

// Rewrites every reference of a formula (or of a defined name) through `visit`, which may change
// the numbers; when it returns false the reference becomes "#REF!". Texts in quotes, function
// names and names that merely look like references are left alone.
std::string RewriteReferences(std::string_view formula, const std::function<bool(FormulaRef &)> &visit);

// Moves the row numbers of the references that point at `sheet`: those qualified with its name,
// and the unqualified ones when `local` (the formula lives on that sheet).
std::string ShiftFormulaRows(std::string_view formula, const RowShift &shift, std::string_view sheet,
                             bool local);

// The formula of a cell copied dRows down and dColumns right: its relative references move with
// it, a reference moved off the sheet becomes "#REF!".
std::string MoveFormula(std::string_view formula, int dRows, int dColumns);

// A blank-separated list of ranges ("A1:B2 D4"); ranges deleted altogether drop out.
std::string ShiftRangeList(std::string_view list, const RowShift &shift);
