/*
 * Wraps a FreeXL handle for one open .xls workbook. open reads the sheet count and activates sheet
 * 1, setActiveSheet caches that sheet's row and column counts, and cell reads values only inside
 * those bounds. Sheets, rows and columns are numbered from 1 here and from 0 in FreeXL, so each
 * call subtracts one.
 */
#include "documents/xlsbook.h"

#include <QFile>
#include <freexl.h>

XlsBook::~XlsBook()
{
    close();
}

bool XlsBook::IsXlsFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Compares the first eight bytes with the compound-document signature; a file shorter than
    // eight bytes reads fewer bytes and so never matches.
    return f.read(8) == QByteArray::fromHex("D0CF11E0A1B11AE1");
}

bool XlsBook::open(const QString &path)
{
    close();
    if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        close();
        return false;
    }
    m_sheets = int(count);
    // A workbook with no sheets still opens, with lastRow 0; otherwise opening fails if the first
    // sheet cannot be selected.
    return m_sheets == 0 || setActiveSheet(1);
}

void XlsBook::close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_sheets = m_rows = m_columns = 0;
}

QString XlsBook::sheetName(int sheet) const
{
    const char *name = nullptr;
    if (!m_handle || sheet < 1 || sheet > m_sheets ||
        freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(sheet - 1), &name) != FREEXL_OK ||
        !name)
        return {};
    return QString::fromUtf8(name);
}

bool XlsBook::setActiveSheet(int sheet)
{
    // Cleared first, so after a failed switch cell returns nothing instead of reading the new
    // sheet with the old bounds.
    m_rows = m_columns = 0;
    if (!m_handle || sheet < 1 || sheet > m_sheets ||
        freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet - 1)) != FREEXL_OK)
        return false;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        return false;
    m_rows = int(rows);
    m_columns = int(columns);
    return true;
}

QVariant XlsBook::cell(int row, int column) const
{
    if (!m_handle || row < 1 || column < 1 || row > m_rows || column > m_columns)
        return {};
    FreeXL_CellValue value;
    if (freexl_get_cell_value(m_handle, unsigned(row - 1), static_cast<unsigned short>(column - 1), &value) !=
        FREEXL_OK)
        return {};
    switch (value.type) {
    case FREEXL_CELL_INT:
        // Integers become doubles, so every number reaches the caller as double.
        return double(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return value.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? QVariant(QString::fromUtf8(value.value.text_value)) : QVariant();
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME: // the date part
        return value.value.text_value ? QVariant(QString::fromUtf8(value.value.text_value).left(10))
                                      : QVariant();
    default:
        return {};
    }
}
