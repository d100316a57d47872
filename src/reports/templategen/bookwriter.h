#pragma once

#include "documents/zippackage.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Writes the XML parts of a template workbook: cells with one of a fixed set of styles, merged
// cells, column widths, A4 page set-up fitted to one page wide, print titles and print area.

enum Style : int {
    Plain,      // no border
    Title,      // bold, large, centred
    Subtitle,   // bold, centred
    Bold,       // bold, left
    LabelRight, // right, for "Localitatea:" before a value
    Value,      // bold, left: a value written into the heading
    Header,     // column header: bold, grey, bordered, centred, wrapped
    Numbering,  // the row of column numbers under the headers
    Text,       // bordered text
    TextCenter, // bordered, centred
    TextWrap,   // bordered, wrapped (long labels)
    TextBold,   // bordered, bold, wrapped (labels of total rows)
    Integer,    // bordered number, general format
    Date,       // bordered date dd.mm.yyyy
    Dec2,       // bordered 0.00
    Dec3,       // bordered 0.000
    Dec4,       // bordered 0.0000
    TotalLabel, // bordered bold text
    TotalInteger,
    TotalDec2,
    TotalDec4,
    Note,       // small italic
    Heading,    // bold, centred, wrapped: a long title
    TextShrink, // bordered text shrunk to its cell: a long name keeps its row's height
    StyleCount
};

struct CellPlan
{
    enum Kind { Blank, Text, Number, Formula } kind = Blank;
    std::string text; // text, or a formula without "="
    double number = 0;
    Style style = Plain;
};

struct SheetPlan
{
    std::string name;
    bool landscape = false;
    std::map<std::pair<int, int>, CellPlan> cells; // (row, column) from 1
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> merges;
    std::map<int, double> widths;
    std::vector<int> hiddenColumns;
    std::map<int, double> heights;
    int titleRowFirst = 0, titleRowLast = 0; // rows repeated on every printed page
    int areaRows = 0, areaColumns = 0;       // print area A1 to (areaRows, areaColumns)
    std::string footer = "&CPagina &P din &N";

    void text(int row, int col, const std::string &text, Style style = Plain);
    void number(int row, int col, double value, Style style = Plain);
    void formula(int row, int col, const std::string &formula, Style style = Plain);
    void style(int row, int col, Style style); // a bordered or coloured empty cell
    // Merges the range and styles each of its cells (so that borders run round it); the text
    // goes into its first cell.
    void merge(int row1, int col1, int row2, int col2, const std::string &text, Style style);
    void width(int col, double w) { widths[col] = w; }
};

// The parts of a workbook holding the sheets, in order.
std::vector<PackageEntry> BuildWorkbook(const std::vector<SheetPlan> &sheets, const std::string &title);
