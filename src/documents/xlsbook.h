#pragma once

#include <QString>
#include <QVariant>

// A workbook in the old binary format of spreadsheet programs (.xls, BIFF), read through
// libfreexl: sheets, their size and the values of their cells. Read only.
class XlsBook
{
public:
    XlsBook() = default;
    ~XlsBook();
    XlsBook(const XlsBook &) = delete;
    XlsBook &operator=(const XlsBook &) = delete;

    // True when the file begins as an .xls does (a compound document).
    static bool IsXlsFile(const QString &path);

    // False when the file cannot be read as an .xls workbook.
    bool open(const QString &path);
    void close();
    int sheetCount() const { return m_sheets; }
    QString sheetName(int sheet) const; // sheets count from 1
    bool setActiveSheet(int sheet);
    int lastRow() const { return m_rows; } // rows of the active sheet, counted from 1
    // A text as QString, a number as double, a date as "yyyy-MM-dd" text; invalid when empty.
    QVariant cell(int row, int column) const;

private:
    const void *m_handle = nullptr;
    int m_sheets = 0;
    int m_rows = 0;
    int m_columns = 0;
};
