#pragma once

#include "documents/cellrefs.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

// One worksheet of a workbook held in memory: its rows as sorted vectors of cells, its merged
// ranges, and the rest of its XML (columns, page set-up, print settings, conditional formats
// ...) as a document kept for writing back. Only the workbook component uses it.

enum class CellKind : std::uint8_t {
    Blank,   // no value (a cell kept for its style)
    Number,  // a number, dates included
    Shared,  // a text of the shared string table
    Text,    // a text of this sheet
    Boolean, // 0 or 1 in number
    Error,   // "#N/A" and the like, in text
    IsoDate  // an ISO 8601 date in text (t="d")
};

struct TextSpan
{
    std::uint32_t offset;
    std::uint32_t length;
};

struct Cell
{
    std::int32_t col = 0;
    std::uint32_t style = 0;
    CellKind kind = CellKind::Blank;
    std::int32_t formula = -1; // index into the sheet's formulas, -1 when none
    union {
        double number;
        TextSpan text;
        std::uint32_t shared;
    };
    Cell() : number(0) {}
};

struct SheetRow
{
    std::int32_t index = 0;
    std::uint32_t attrs = 0; // the row's other XML attributes, interned; 0 = none
    std::vector<Cell> cells; // sorted by column
};

struct SheetFormula
{
    std::string text;
    std::string type;  // "" or "array" / "dataTable"
    std::string ref;   // the range of an array formula
    std::string attrs; // other attributes as written, for instance ` ca="1"`
};

class Worksheet
{
public:
    Worksheet(std::string name, const std::vector<std::string> &sharedStrings);

    // Reads the part; raises WorkbookError when it is not a worksheet.
    void load(const char *xml, size_t size, const QString &fileLabel);
    std::string save();

    const std::string &name() const { return m_name; }
    bool modified() const { return m_modified; }

    int lastRow() const;
    int lastColumn() const;
    const Cell *find(int row, int col) const;
    std::string_view text(const Cell &cell) const;

    void setText(int row, int col, std::string_view utf8);
    void setNumber(int row, int col, double value);
    void setBlank(int row, int col);
    void setText(SheetRow &row, int col, std::string_view utf8);
    void setNumber(SheetRow &row, int col, double value);
    void setBlank(SheetRow &row, int col);

    // Inserts `times` copies of rows first..first+count-1 before row `at`; the shift of every
    // row reference, for the workbook's names.
    RowShift insertCopies(int first, int count, int at, int times);
    // Deletes count rows from row `first` on.
    RowShift deleteRows(int first, int count);

    // A fill of unknown length: copies of row q appended below it one by one, then the row
    // itself removed. The shifts the fill made, in order.
    void beginFill(int q);
    SheetRow &addFillRow();
    int fillCount() const { return m_fillCount; }
    bool filling() const { return m_filling; }
    std::vector<RowShift> finishFill();

    // The formulas of this sheet that name `sheet` follow its rows.
    void followOtherSheet(std::string_view sheet, const RowShift &shift);
    // Formulas are saved without their results, so that the spreadsheet program computes them
    // when it opens the file (LibreOffice otherwise shows the stale results).
    void dropFormulaResults();

    template <typename Visit> void forEachText(Visit visit) const
    {
        for (const SheetRow &r : m_rows)
            for (const Cell &c : r.cells)
                if (c.kind == CellKind::Text || c.kind == CellKind::Shared)
                    visit(r.index, c.col, text(c));
    }

private:
    struct LoadState;
    void readRow(const pugi::xml_node &rowNode, LoadState &state);
    void finishRows(bool sorted);
    SheetRow &rowAt(int row);
    Cell &cellAt(SheetRow &row, int col);
    void clearFormula(Cell &c);
    void appendText(Cell &c, std::string_view utf8);
    SheetRow copyRow(const SheetRow &src, int index) const;
    // Moves merges, the other XML's references and the formulas (not the rows themselves).
    void shiftReferences(const RowShift &shift);
    void shiftXml(const RowShift &shift);
    std::vector<int> formulasOfRows(int first, int last) const;
    void writeRows(std::string &out) const;
    void writeFormula(std::string &out, const SheetFormula &f) const;

    std::string m_name;
    const std::vector<std::string> &m_shared;
    pugi::xml_document m_doc;
    std::string m_prefix; // namespace prefix of the sheet's elements, "" or "x:"
    std::vector<SheetRow> m_rows;
    std::vector<CellRange> m_merges;
    std::vector<SheetFormula> m_formulas;
    std::vector<std::string> m_rowAttrs;
    std::string m_texts; // the texts of Text and Error cells
    bool m_modified = false;
    bool m_dropResults = false;

    // Fill in progress.
    bool m_filling = false;
    int m_fillRow = 0;
    int m_fillCount = 0;
    SheetRow m_fillTemplate;
    std::vector<SheetRow> m_fillTail;
};
