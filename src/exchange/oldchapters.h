#pragma once

#include "chapters/chapterdata.h"

#include <QList>
#include <QString>
#include <QStringList>

// The previous edition's chapter rows (the register up to 2009) in the numbering of the
// 2010-2014 register. Each conversion places the earlier entered values in their new rows, and
// where an earlier total lands on a row the catalogue computes, its remainder in the entered row
// beneath; every computed row is then computed by the catalogue's formula, never taken over, so
// that a total such as "Radacinoase - total cod (23+24+25+26)" holds all of its rows.

// An earlier row of a chapter with one number per row. The row number may carry one decimal
// (chapter 7's 14.1).
struct OldRow
{
    double row = 0;
    qint64 value = 0;
};

// An earlier row of the land chapter, in square metres.
struct OldLandRow
{
    int row = 0;
    qint64 total = 0;   // not stored: the register keeps TOT as LOC + ALTE
    qint64 inside = 0;  // inside the locality
    qint64 other = 0;   // other
    qint64 builtUp = 0; // built-up area
};

// An earlier row of the buildings' details.
struct OldDetailRow
{
    int row = 0;
    double detail = 0;
    QString note;
};

// Hectares and ares as square metres, rounded to a whole number.
qint64 OldArea(double hectares, double ares);

// Chapter 2a from the earlier "Cap2.dbf": rows 1-5 keep their number, 6 -> 7, 7 -> 8, 8 -> 10,
// 9 -> 11 (also written to row 12), 10 -> 14, 11 -> 15, 12 -> 18, any other keeps its number;
// EXTRA = LOC - INTRA.
ChapterData Cap2aFromOld(const QList<OldLandRow> &rows);
// Chapter 3 from "Cap3.dbf", values added: 1-4 keep, 5 and 6 -> 7, 7-10 -> one more, 11 and 12 ->
// 14, 13 -> 15; earlier rows 14 and 15 have no entered row of their own and are not taken.
ChapterData Cap3FromOld(const QList<OldRow> &rows);
// Chapter 4a from "Cap4.dbf", values stored by the earlier crop table.
ChapterData Cap4aFromOld(const QList<OldRow> &rows);
// Chapter 5a from "Cap5.dbf", numbers added to R (new row 2 to R7, 8 to R12; 12 to T22 only).
ChapterData Cap5aFromOld(const QList<OldRow> &rows);
// Chapter 7 from "Cap7.dbf", numbers added to SEMI of the new row (14.1 -> 31, 20.1 -> 46, 22.1 ->
// 52; other rows with decimals are not taken).
ChapterData Cap7FromOld(const QList<OldRow> &rows);
// Chapter 9 from "Cap9.dbf", numbers added to N of the new row.
ChapterData Cap9FromOld(const QList<OldRow> &rows);
// Chapter 11 from "Cap10.dbf": S := the detail (x 100 for rows 1, 4, 7, 10 and 13 to 19), DET :=
// the note.
ChapterData Cap11FromOld(const QList<OldDetailRow> &rows);

// An earlier person's name, kept as one text, split as the register keeps it.
struct OldName
{
    QString surname;
    QString initial;
    QString firstName;
    // "ALBU I. Ana", "POPESCU Ion", "IONESCU"
    QString full() const;
};
OldName SplitOldName(const QString &text);

// The earlier mentions as chapter 13's lines: each line cleaned and followed by "~", joined and
// trimmed, then cut into pieces of at most 120 characters; where more than 120 remain a piece
// ends after the last break character (blank ! ) * , - . ? ] }) of its first 120, or at 120.
QStringList OldMentionLines(const QString &text);
