#pragma once

#include "documents/exportxlsmodel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class Database;

// Totals per chapter: chapters 2a to 11 added up over the households of one locality and
// register type (or all of them) for one year, written into the 17 sheets of "ModelTotal.xlsx".

// Which households are added up; an empty locality or a type 0 means any.
struct TotalsSelection
{
    QString locality;
    int type = 0;
};

// The town hall the summary sheet names.
struct TotalsHeading
{
    QString commune; // the town hall's name
    QString county;
};

// A column family of a chapter sheet: the placeholder of row n is marker + n, the value the sum
// of the table column column + n divided by `divisor` (hectares from square metres: 10000).
struct TotalsFamily
{
    QString marker; // "#LOCT"
    QString column; // "LOC"
    int divisor = 1;
};

// A chapter sheet of the workbook (sheets 2 to 16; sheet 17 holds chapter 11's buildings).
struct TotalsSheet
{
    int sheet = 0;
    QString chapter; // catalogue id, "2a"
    QString table;   // "Cap2a"
    int rows = 0;
    QList<TotalsFamily> families;
};

// The chapter sheets 2 to 16 in workbook order.
const QList<TotalsSheet> &TotalsSheets();

// The number of the chapter 11 sheet.
constexpr int BuildingsSheet = 17;

// What goes into one sheet: the placeholder (as TExportXLSModel::NormalMarker gives it) and its
// value, a number or a text. A number 0 leaves a single blank.
using SheetValues = QHash<QString, QVariant>;

// The sums over the selected households' chapter records of the year, one aggregate statement
// per chapter (two for chapter 11): the values of sheets 2 to 17, keyed by sheet number. The
// volume list of sheet 1 is not included. `step` is called after each sheet.
QHash<int, SheetValues> ChapterTotals(Database &db, const TotalsSelection &selection, int year,
                                      const std::function<void()> &step = {});

// The whole report: rewrites ModelTotal.xlsx in the data folder, fills the summary (town hall,
// county, year, locality and type, one line per volume with its positions) and every chapter
// sheet, saves the result in the engine's program folder and opens it when asked. None when the
// template cannot be written or read from the data folder (the sums are still run). Raises
// SqlError or WorkbookError.
std::optional<ReportFile> BuildTotals(Database &db, TExportXLSModel &engine, const QString &dataFolder,
                                      const TotalsHeading &heading, const TotalsSelection &selection,
                                      int year, bool open);
