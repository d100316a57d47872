#pragma once

#include "chapters/catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

// The values of one chapter of one household, as they are stored: every number an integer in
// its smallest unit (by the catalogue's value kinds), every text as typed. Grids show and edit it
// through CellText and SetCell; the rules and the store work on it without a window.
class ChapterData
{
public:
    ChapterData() = default;
    explicit ChapterData(const Chapter &chapter);

    const Chapter &chapter() const { return *m_chapter; }
    bool isNull() const { return m_chapter == nullptr; }

    // A family's stored value in a row (1-based); 0 for an unknown family or row.
    qint64 value(const QString &family, int row) const;
    void setValue(const QString &family, int row, qint64 value);
    // A FreeText family's text in a row.
    QString text(const QString &family, int row) const;
    void setText(const QString &family, int row, const QString &text);
    int familyIndex(const QString &family) const;
    qint64 valueAt(int family, int row) const { return m_values[family][row - 1]; }
    void setValueAt(int family, int row, qint64 v) { m_values[family][row - 1] = v; }

    // Every value 0 and every text empty.
    void clear();
    // Puts into this data every value and text that differs between edited and shown (the same
    // chapter as a window showed it and as the clerk left it); the other cells stay as they are.
    void takeChanges(const ChapterData &edited, const ChapterData &shown);

    // Chapter 11's picture path (FISIER), kept as loaded.
    QString picture;

private:
    const Chapter *m_chapter = nullptr;
    QList<QList<qint64>> m_values; // [family][row - 1]
    QList<QStringList> m_texts;    // [family][row - 1], FreeText families only
};

// The text a grid cell shows (grid column and row counted from 0): the row's label and code,
// chapter 11's unit, or the value by its kind. A zero value shows as an empty cell.
QString CellText(const ChapterData &data, int gridColumn, int gridRow);

// Puts the text a cell keeps into the data: an area cell replaces its part of the area (the
// other part stays), a number is read and scaled by its kind, a text is kept as it is.
void SetCell(ChapterData &data, int gridColumn, int gridRow, const QString &text);

// The shortest text of a number of ten-thousandths: no trailing zeros, no point for a whole
// number (125000 → "12.5", 30000 → "3").
QString ShortestText(qint64 tenThousandths);
// A scaled integer as text with the given decimals (1234, 2 → "12.34"; -50, 2 → "-0.50").
QString ScaledText(qint64 value, int decimals);
