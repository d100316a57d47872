#pragma once

#include <QString>
#include <QtGlobal>

// The two grid cells of an area: whole hectares ("ha") and ares with two decimals ("ari").
// A cell whose part is 0 is empty, never "0".
struct AreaCells
{
    QString ha;
    QString ari;
};

// The square metres of a grid's ha and ari cells: ha × 10000 + ari × 100, truncated to a whole
// number. An empty or unreadable text counts as 0.
qint64 AreaFromCells(const QString &haText, const QString &ariText);

// The cells that show an area of m square metres: the whole hectares of m / 10000 and the rest
// in ares with two decimals ("0.00", decimal point "."). A negative area (chapter 3 row 17 may be
// one) shows both parts with their sign.
AreaCells AreaToCells(qint64 squareMetres);

// A grid cell's text read as a number, rounded to four decimals and returned in ten-thousandths
// (1.5 → 15000). An empty text, an unreadable one or one beyond any register value reads as 0.
qint64 CellTenThousandths(const QString &text);
