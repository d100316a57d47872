#pragma once

#include "chapters/chapterdata.h"

#include <QString>
#include <QStringList>

class Database;

// Reading and writing chapter records. Numbers are stored as the data holds them (square
// metres, hundredths, thousandths, counts), texts cut to their column's width. The functions
// raise SqlError; the caller holds the transaction.

// The year's place in the register's year list, counted from 1 (chapter 2c's S1 to S5); 0 when
// the year is not in the list.
int YearPosition(int year);

// The household's chapter for the year: chapters with one record per year read it (a household
// without one reads as all 0); chapter 2c reads its 20 rows and the year's group II column.
ChapterData LoadChapter(Database &db, const Chapter &chapter, qint64 idid, int year);

// Writes every value of the chapter back: the year's record (created when the household has
// none for the year), or chapter 2c's 20 rows (each created when missing). Chapter 11's
// picture is not written here.
void StoreChapter(Database &db, const ChapterData &data, qint64 idid, int year);

// Chapter 2a row 09 LOC of the household and year, square metres; 0 without a record.
qint64 FamilyGardens(Database &db, qint64 idid, int year);

// Chapter 3 of the household and year: row 01 from chapter 2a (square metres) and row 17 from
// it; the record is created when missing.
void SetCap3FromCap2a(Database &db, qint64 idid, int year, qint64 squareMetres);
// Row 03: the parcels of the year leased to the household (any owner), then the totals.
void RecomputeReceived(Database &db, qint64 idid, int year);
// Row 10: the household's own parcels of the year leased to some household, then the totals.
void RecomputeGiven(Database &db, qint64 idid, int year);
// Rows 02, 09 and 17 from the rows they sum.
void RecomputeCap3Totals(Database &db, qint64 idid, int year);

// Chapters 12 and 13 (table "Cap12" or "Cap13"): the household's lines, and their storage.
QStringList LoadMentions(Database &db, const QString &table, qint64 idid);
void StoreMentions(Database &db, const QString &table, qint64 idid, const QStringList &lines);
