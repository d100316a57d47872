#pragma once

#include "db/householdguard.h"
#include "db/schema.h"
#include "db/sqlerror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class AppContext;
class BusySteps;
class Database;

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

// Rows of the chapter tables under keys given to no household (left by a household deleted
// while another workstation still wrote for it, in an older version) are removed before such a
// key is given again: `keys` is the condition on IDID ("BETWEEN ? AND ?", "IN (SELECT ...)").
void RemoveLeftoverRows(Database &db, const QString &keys, const QVariantList &values = {});

// Removes a household from Identificare and every chapter table, for all years. Volume, Log and
// Adeverinte are not touched. Steps once per table. The caller holds the transaction.
void RemoveHouseholdRows(Database &db, qint64 idid, BusySteps &busy);
