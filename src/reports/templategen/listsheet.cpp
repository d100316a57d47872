/*
 * Turns a ListPlan into a SheetPlan for a list template. ListSheet puts printed columns first and
 * maps each literal marker to its 1-based column. It then lays rows out from the top: the title,
 * heading lines, one or two header rows, an optional numbering row, the repeated row and, when any
 * column has a total, a total row. "{#M}" placeholders in formulas are resolved by cellsOf against
 * that map. Header heights come from linesFor's estimate of wrapped text.
 */
#include "reports/templategen/listsheet.h"

#include <algorithm>
#include <cmath>
#include <map>

const char *const TownHallLine = "PRIMARIA ..................................................";

namespace {

// Converts a 1-based column number to spreadsheet letters in bijective base 26. For 28, (27 % 26)
// gives 'B' and c becomes 1, which gives 'A', so the result is "AB". Zero or a negative number
// gives an empty string.
std::string letters(int c)
{
    std::string s;
    while (c > 0) {
        s.insert(s.begin(), char('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return s;
}

// Replaces "{#M}" by the cell of the column marked #M in `row`.
std::string cellsOf(const std::string &formula, const std::map<std::string, int> &columnOf, int row)
{
    std::string out;
    size_t i = 0;
    while (i < formula.size()) {
        const size_t open = formula.find('{', i);
        if (open == std::string::npos) {
            out += formula.substr(i);
            break;
        }
        const size_t close = formula.find('}', open);
        out += formula.substr(i, open - i);
        const std::string marker = formula.substr(open + 1, close - open - 1);
        // columnOf.at throws std::out_of_range for a marker that no literal-marker column holds.
        // For example, "{#A}*2" with #A in column 3 and row 7 becomes "C7*2".
        out += letters(columnOf.at(marker)) + std::to_string(row);
        i = close + 1;
    }
    return out;
}

// Lines a header needs in a column of the given width (characters of the default font).
int linesFor(const std::string &text, double width)
{
    int lines = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string part =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Each part gets its length plus 15%, divided by the column width less one (at least 1),
        // rounded up, and never less than one line. For example, 20 characters in width 10 give 23
        // / 9, which is 3 lines.
        lines += std::max(1, int(std::ceil(double(part.size()) * 1.15 / std::max(1.0, width - 1))));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Dec3 and Dec4 share the four-decimal total. Any style not listed here totals as an integer.
Style totalStyle(Style s)
{
    switch (s) {
    case Dec2:
        return TotalDec2;
    case Dec3:
    case Dec4:
        return TotalDec4;
    default:
        return TotalInteger;
    }
}

} // namespace

SheetPlan ListSheet(const ListPlan &plan)
{
    SheetPlan s;
    s.name = plan.sheet;
    s.landscape = plan.landscape;

    // Printed columns first, hidden helper columns after them.
    std::vector<ListColumn> cols;
    // Printed columns take indices 1..shown, so merges, numbering and totals address them
    // directly. Hidden helper columns follow them and are reachable only through formulas.
    for (const ListColumn &c : plan.columns)
        if (!c.hidden)
            cols.push_back(c);
    const int shown = int(cols.size());
    for (const ListColumn &c : plan.columns)
        if (c.hidden)
            cols.push_back(c);
    std::map<std::string, int> columnOf;
    for (int i = 0; i < int(cols.size()); ++i) {
        s.width(i + 1, cols[size_t(i)].width);
        if (cols[size_t(i)].hidden)
            s.hiddenColumns.push_back(i + 1);
        // Only literal markers are registered, so a formula column cannot be named by "{#M}". If a
        // marker appears twice, the later column wins.
        if (!cols[size_t(i)].content.empty() && cols[size_t(i)].content[0] != '=')
            columnOf[cols[size_t(i)].content] = i + 1;
    }
    s.width(int(cols.size()) + 1, 6); // the "#DBF" column

    int row = 1;
    s.text(row, 1, TownHallLine, Bold);
    row = 3;
    s.merge(row, 1, row, shown, plan.title, Title);
    s.heights[row] = 20;
    ++row;
    for (const HeadingLine &h : plan.heading) {
        if (h.label.empty()) {
            s.merge(row, 1, row, shown, h.marker, Subtitle);
        } else {
            // The label takes the first columns that hold it, the value the rest of the line.
            int split = 1;
            // The label widens until the widths reach its length × 1.1 + 1, but it stops at shown
            // - 1 so the value keeps at least one column. For example, a 12-character label needs
            // 14.2; widths 6 and 10 reach 16 at split 2, so the label spans columns 1-2.
            double room = cols[0].width;
            while (split < shown - 1 && room < double(h.label.size()) * 1.1 + 1)
                room += cols[size_t(split++)].width;
            s.merge(row, 1, row, split, h.label, LabelRight);
            s.merge(row, split + 1, row, shown, h.marker, Value);
        }
        ++row;
    }
    ++row;
    // headerRow can only push the headers further down, never up into the heading.
    if (plan.headerRow)
        row = std::max(row, plan.headerRow);

    const bool groups =
        std::any_of(cols.begin(), cols.begin() + shown, [](const ListColumn &c) { return !c.group.empty(); });
    // With groups, group names sit on h1 above the per-column headers on h2, and ungrouped columns
    // merge over both rows.
    const int h1 = row, h2 = groups ? row + 1 : row;
    int groupLines = 1, headerLines = 1;
    for (int i = 0; i < shown;) {
        const ListColumn &c = cols[size_t(i)];
        if (c.group.empty()) {
            s.merge(h1, i + 1, h2, i + 1, c.header, Header);
            // An ungrouped header spans both rows, so one of its lines fits in the group row.
            headerLines = std::max(headerLines, linesFor(c.header, c.width) - (groups ? 1 : 0));
            ++i;
            continue;
        }
        int j = i;
        double width = 0;
        // Only adjacent columns with the same group share one merged cell.
        while (j < shown && cols[size_t(j)].group == c.group)
            width += cols[size_t(j++)].width;
        s.merge(h1, i + 1, h1, j, c.group, Header);
        groupLines = std::max(groupLines, linesFor(c.group, width));
        for (int k = i; k < j; ++k) {
            s.merge(h2, k + 1, h2, k + 1, cols[size_t(k)].header, Header);
            headerLines = std::max(headerLines, linesFor(cols[size_t(k)].header, cols[size_t(k)].width));
        }
        i = j;
    }
    if (groups) {
        // Each line costs 12.75 points plus 2 of padding, so three lines give 40.25.
        s.heights[h1] = 12.75 * groupLines + 2;
        s.heights[h2] = 12.75 * headerLines + 2;
    } else {
        s.heights[h1] = 12.75 * headerLines + 2;
    }
    row = h2 + 1;
    if (plan.numbering) {
        // Texts, not numbers, so that the totals below may start on this row.
        for (int i = 0; i < shown; ++i)
            s.text(row, i + 1, std::to_string(i + 1), Numbering);
        ++row;
    }
    s.titleRowFirst = h1;
    s.titleRowLast = row - 1;

    // The repeated row's formulas are resolved on row q, so each copy refers to its own row.
    const int q = row;
    for (int i = 0; i < int(cols.size()); ++i) {
        const ListColumn &c = cols[size_t(i)];
        if (c.content.empty())
            s.style(q, i + 1, c.style);
        else if (c.content[0] == '=')
            s.formula(q, i + 1, cellsOf(c.content.substr(1), columnOf, q), c.style);
        else
            s.text(q, i + 1, c.content, c.style);
    }
    s.text(q, int(cols.size()) + 1, "#DBF");
    if (plan.rowLines > 1)
        s.heights[q] = 12.75 * plan.rowLines + 2;

    int last = q;
    const bool totals =
        std::any_of(cols.begin(), cols.end(), [](const ListColumn &c) { return !c.total.empty(); });
    if (totals) {
        // The sums start on the row above the repeated one, so that they reach over every
        // filled copy and survive an empty fill.
        const int t = q + 1;
        for (int i = 0; i < shown; ++i) {
            const ListColumn &c = cols[size_t(i)];
            // "SUM" adds rows q - 1 to q, and SUM ignores the text numbering on q - 1. Formula
            // totals resolve "{#M}" on the total row. Only printed columns get total cells.
            const std::string colName = letters(i + 1);
            if (c.total.empty())
                s.style(t, i + 1, TotalLabel);
            else if (c.total == "SUM")
                s.formula(t, i + 1,
                          "SUM(" + colName + std::to_string(q - 1) + ":" + colName + std::to_string(q) + ")",
                          totalStyle(c.style));
            else if (c.total[0] == '=')
                s.formula(t, i + 1, cellsOf(c.total.substr(1), columnOf, t),
                          c.totalStyle != Plain ? c.totalStyle : totalStyle(c.style));
            else
                s.text(t, i + 1, c.total, TotalLabel);
        }
        last = t;
    }
    // The print area excludes the hidden columns and the "#DBF" column.
    s.areaRows = last;
    s.areaColumns = shown;
    return s;
}
