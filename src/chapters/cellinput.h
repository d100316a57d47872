#pragma once

#include "chapters/catalogue.h"

#include <QChar>
#include <QString>

// What a chapter grid cell accepts while the clerk types, and the text it keeps once a value is
// entered. Columns and rows are the grid's, counted from 0 (row 0 is chapter row 01).

// The strip's messages.
extern const QString ComputedCellMessage;     // "Aceasta linie/coloana se calculeaza automat !!"
extern const QString GardenHectaresMessage;   // "Gradinile familiale nu pot fi mai mari de 15 ari !"
extern const QString GardenLimitMessage;      // "Gradinile familiale au maxim 15 ari !"
extern const QString LeaseFromParcelsMessage; // "Suprafata calculata automat din Cap.2b)! ..."

struct KeyVerdict
{
    bool accepted = false;
    QString message; // shown in the error strip when not empty
};

// The keystroke filter: one typed character for a cell.
KeyVerdict FilterKey(const Chapter &chapter, int column, int row, QChar ch);

// Whether a cell may be edited at all: not a label, code or unit column, not computed, and for
// chapter 3 rows 03 and 10 not while their lease areas come from the parcels (autoLease). A
// refused chapter 3 lease row says why in `message`.
KeyVerdict MayEditCell(const Chapter &chapter, int column, int row, bool autoLease);

struct CellEntry
{
    QString text;    // what the cell keeps
    QString message; // shown in the error strip when not empty
};

// A finished cell value: the text the cell keeps (normalised by grid, column and row).
// currentYear bounds chapter 11's years of construction.
CellEntry NormaliseCell(const Chapter &chapter, int column, int row, const QString &typed, int currentYear);
