#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// The schema's version and its upgrade steps, in one place: the older program's table shapes and
// every later change of the register's tables.
//
// The version is kept in the database itself (PRAGMA user_version). Each step is keyed on what
// the database shows (a column missing, an index not unique), never on the version alone, so that
// a database of any age, and one a step has already brought forward, are handled alike; the
// version records that the steps up to it have been applied, and refuses a database written by a
// newer program.
constexpr int SchemaVersion = 3;

struct UpgradeStep
{
    QString name;                                // its line in the start-up trace
    std::function<bool(Database &)> needed;      // the sign of the old shape
    QList<QPair<QString, QString>> addedColumns; // (table, column) the step brings
    std::function<void(Database &)> apply;
};

// Every step, in the order in which they run.
const QList<UpgradeStep> &UpgradeSteps();

// The version stored in the database (0 for one that never had one).
int StoredSchemaVersion(Database &db);

// What keeps the database from the register's shape even after the upgrade steps: for each
// table of the list that exists, a key column of the wrong kind or a column no step can add; a
// database of a newer program. Romanian texts naming the table and the column; empty when the
// database can be used. Only reads.
QStringList ShapeProblems(Database &db);

// Rewrites a table of the list in its current shape, with its keys and indexes: the columns it
// has keep their values, missing ones get their default, columns the shape does not know go.
// Runs inside the caller's transaction.
void RebuildInShape(Database &db, const QString &table);

// True when some upgrade step's sign is present.
bool UpgradeNeeded(Database &db);

// Applies the steps whose sign is present, all in one transaction, and stores the version.
// A database that needs nothing is only read. Returns the names of the steps applied; `starting`
// hears each name just before its step runs (the splash names the long ones).
QStringList UpgradeSchema(Database &db, const std::function<void(const QString &)> &starting = {});

// The start-up's storage step on an open database: refuses a database that cannot take the
// register's shape (SqlError with a Romanian message naming the table and column; nothing is
// written), then creates the missing tables and applies the upgrade steps.
void PrepareStorage(Database &db, const std::function<void(const QString &)> &trace = {},
                    const std::function<void(const QString &)> &starting = {});

// The step that moves the pictures of the older program into the parcels: the splash shows its
// name while it runs.
extern const QString PicturesStepName;
// The step that adds the indexes by year of an older database (long on a large commune): the
// splash shows its name too.
extern const QString IndexesStepName;
