#pragma once

#include "documents/templates.h"
#include "documents/workbook.h"

#include <QMap>
#include <QVariant>

// A data-entry model filled by a test: the empty model with lines written into its sheets,
// from each sheet's first data line (VOLUME 2, IDENTIFICARE 3, CAP1 2, CAP2A 3, CAP11 2).
struct ModelLines
{
    QMap<int, QList<QVariantList>> sheets; // sheet (1-based) → its lines, cell by cell

    static int firstRow(int sheet) { return sheet == 2 || sheet == 4 ? 3 : 2; }
    QVariantList &line(int sheet, int index) { return sheets[sheet][index]; }
    void set(int sheet, int index, int column, const QVariant &value)
    {
        QVariantList &l = sheets[sheet][index];
        while (l.size() < column)
            l << QVariant();
        l[column - 1] = value;
    }
};

inline void SetModelCell(Workbook &book, int row, int column, const QVariant &v)
{
    if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        book.setEmpty(row, column);
    else if (v.typeId() == QMetaType::QString)
        book.setText(row, column, v.toString());
    else
        book.setNumber(row, column, v.toDouble());
}

// Writes the model with the lines into path (an .xlsx); false when the template cannot be had.
inline bool WriteModel(const QString &path, const ModelLines &lines)
{
    if (!WriteTemplate(Template::Model2010, path))
        return false;
    Workbook book;
    book.open(path);
    for (auto it = lines.sheets.cbegin(); it != lines.sheets.cend(); ++it) {
        book.setActiveSheet(it.key());
        const int first = ModelLines::firstRow(it.key());
        for (int i = 0; i < it.value().size(); ++i)
            for (int c = 0; c < it.value()[i].size(); ++c)
                SetModelCell(book, first + i, c + 1, it.value()[i][c]);
    }
    book.save(path);
    return true;
}
