#pragma once

#include "documents/cellrefs.h"
#include "documents/workbookerror.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class Worksheet;
struct SheetRow;

// One Office Open XML workbook (.xlsx) held in memory, with the few operations the report
// engine needs: sheets, last used row and column, reading and writing cells, inserting copies
// of rows and deleting rows, saving. Sheets are read when first used and kept as rows of cells;
// every part of the file the component does not change (styles, number formats, column widths,
// row heights, print settings, pictures ...) is written back as it was read. Rows and columns
// count from 1, sheets too. Every failure raises WorkbookError with a message for the clerk.
//
// Moving rows follows a spreadsheet program: merged cells, print titles and print areas (the
// workbook's defined names), conditional formats, validations, page breaks and the formulas of
// the sheet follow their rows. Formulas of the other sheets follow them when those sheets have
// been read. Formulas are recomputed by the spreadsheet program when it opens the saved file.
class Workbook
{
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Edit: every part is read at once, to be written back. Read: a workbook only read (an
    // import): a part is unpacked when first needed and only one sheet is held at a time, so
    // that a large workbook is read in a fraction of the memory; nothing can be changed or saved.
    enum class Access { Edit, Read };

    // Reads a workbook; the first sheet becomes active. Closes the one open before.
    void open(const QString &path, Access access = Access::Edit);
    bool isOpen() const;
    // Writes the workbook (the file is replaced whole); it stays open.
    void save(const QString &path);
    void close();

    int sheetCount() const;
    QString sheetName(int sheet) const;
    void setActiveSheet(int sheet); // raises for a sheet that does not exist
    int activeSheet() const;

    // The last row and column of the active sheet holding a value or a formula; 0 when empty.
    int lastRow() const;
    int lastColumn() const;

    // A text as QString, a number as double, a truth value as bool, an error ("#N/A") as text;
    // invalid when the cell is empty.
    QVariant cell(int row, int column) const;
    // The text of a text cell; empty for any other.
    QString cellText(int row, int column) const;
    // Writing keeps the cell's style; an empty cell keeps only its style.
    void setText(int row, int column, const QString &text);
    void setText(int row, int column, std::string_view utf8);
    void setNumber(int row, int column, double value);
    void setEmpty(int row, int column);

    // Inserts `times` copies of rows first .. first+count-1 above row `at` at once. The copies
    // keep values, styles, heights and merged cells of their rows; their formulas move with them.
    void insertRowCopies(int first, int count, int at, int times = 1);
    void deleteRows(int first, int count = 1);

    // A copy of a row being filled (see RowFill).
    class RowCopy
    {
    public:
        int row() const;
        void setText(int column, std::string_view utf8);
        void setText(int column, const QString &text);
        void setNumber(int column, double value);
        void setEmpty(int column);

    private:
        friend class Workbook;
        Worksheet *m_sheet = nullptr;
        SheetRow *m_row = nullptr;
    };

    // Copies of one row of the active sheet added below it one by one, for a fill whose length
    // is not known ahead: add() returns the next copy. finish() (or the destructor) removes the
    // row itself and moves the rows below it once, so that n copies cost O(n). No other
    // operation of the workbook may run while a fill is open.
    class RowFill
    {
    public:
        RowFill(RowFill &&other) noexcept;
        ~RowFill();
        RowCopy &add();
        int count() const;
        void finish();

    private:
        friend class Workbook;
        RowFill(Workbook *book, Worksheet *sheet);
        Workbook *m_book = nullptr;
        Worksheet *m_sheet = nullptr;
        RowCopy m_copy;
    };
    RowFill beginRowFill(int row);

    // Calls visit(row, column, text) for every text cell of the active sheet, row by row.
    void forEachText(const std::function<void(int row, int column, std::string_view utf8)> &visit) const;

    // True when the workbook counts dates from 1904 rather than 1900.
    bool uses1904Dates() const;

private:
    struct Data;
    Worksheet &sheet() const;
    Worksheet &loadedSheet(int index) const;
    void afterShift(const std::vector<RowShift> &shifts);
    void checkIdle() const;
    void checkWritable() const;
    std::unique_ptr<Data> d;
};
