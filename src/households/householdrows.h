#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class AppContext;
class BusySteps;
class Database;

// A text as a Char column stores it: cut to the width, no trailing blanks, and never NULL (an
// empty text is stored empty).
QString StoredText(const QString &table, const QString &column, const QString &text);

// The years of the register, in the order of the main window's year box: a new household gets
// its chapter rows for each of them.
const QList<int> &RegisterYears();

// The household tables a position is removed from: entries 2 to 24 of TableNames (Identificare
// and Cap1 ... Cap13), spelled as the schema declares them.
QStringList HouseholdTables();
// The chapter tables only: entries 3 to 24 (Cap1 ... Cap13).
QStringList ChapterTables();

// Creates a household at a position of a volume: its Identificare row (not cancelled), the head
// of household in Cap1 and zero rows in every chapter table for every register year, and the 20
// rows of Cap2c. Cap2b, Cap2bTitulari, Cap12 and Cap13 get nothing. Runs in one transaction.
// Returns the new IDID.
qint64 CreatePositionRows(AppContext &ctx, qint64 idvol, int position, int page, const QString &rol);
// The same for many households of one volume at once (a take-over, an import, a new commune):
// one block of keys, one statement per table. Returns the new IDIDs in the order of positions.
QList<qint64> CreateHouseholds(AppContext &ctx, qint64 idvol, const QList<int> &positions, int page,
                               const QString &rol);

// Takes count consecutive keys of a counter at once; returns the first.
qint64 ReserveKeys(AppContext &ctx, const QString &counter, int count);

// Removes a household from Identificare and every chapter table, for all years. Volume, Log and
// Adeverinte are not touched. Steps once per table. The caller holds the transaction.
void RemoveHouseholdRows(Database &db, qint64 idid, BusySteps &busy);
