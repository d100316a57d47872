#pragma once

#include "reports/templategen/bookwriter.h"

#include <string>
#include <vector>

// The usual layout of a list template: the town hall line, a title, heading lines with their
// values, bordered column headers (with group headers above some columns), a row of column
// numbers, the repeated row of markers ("#DBF" in the column after the table) and a total row.
// Header rows repeat on every printed page; the page is A4, fitted to one page wide.

struct ListColumn
{
    std::string header;  // lines separated by "\n"
    std::string content; // the marker ("#POZ", "%NRCRT"), or "=" and a formula in which "{#M}"
                         // stands for the cell of the column marked #M in the same row
    double width = 10;
    Style style = Text;
    std::string group;        // header above adjacent columns of the same group
    std::string total;        // in the total row: a label, "SUM", or "=" and a formula as above
    Style totalStyle = Plain; // the total's style; Plain: the bold form of the column's
    bool hidden = false;      // kept outside the printed table, after it
};

struct HeadingLine
{
    std::string label;  // "Localitatea:"; empty for a centred value line
    std::string marker; // "#LOCALIT"
};

struct ListPlan
{
    std::string sheet;
    std::string title;
    std::vector<HeadingLine> heading;
    std::vector<ListColumn> columns;
    bool landscape = false;
    bool numbering = true; // a row of column numbers under the headers
    int headerRow = 0;     // where the column headers start; 0 to follow the heading
    int rowLines = 1;      // text lines of the repeated row (wrapped columns), kept by its copies
};

SheetPlan ListSheet(const ListPlan &plan);

// The line every list starts with: the town hall, left for the clerk to fill in the model.
extern const char *const TownHallLine;
