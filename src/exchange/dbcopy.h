#pragma once

#include <QString>
#include <functional>

class Database;

// Whole-database copies through SQLite's online backup: a consistent snapshot taken under a
// read lock, and a replacement written as one transaction of the live database, so that another
// workstation never sees half of either.

// Writes a consistent copy of the open database into target (created or overwritten). False,
// with the engine's message in error, when the copy cannot be made; target is then removed.
bool CopyDatabaseTo(Database &db, const QString &target, QString *error = nullptr);

// Checks a database file before it may replace the live data: it opens read-only, passes
// PRAGMA integrity_check and holds every table of the register. False with the reason in error.
bool VerifyDatabaseFile(const QString &path, QString *error = nullptr);

// Called between batches of pages while the live database is being replaced; returning false
// abandons the replacement, which rolls back and leaves the old data.
using ReplaceStep = std::function<bool(int pagesDone, int pagesTotal)>;

// Replaces the whole contents of the open database by those of the file at source, as one
// write transaction of the live database. The source, a private copy, gets a new generation
// stamp first (Database::generation), which the live database then carries. On any failure (or when step
// refuses) the live data stay as they were. False with the engine's message in error.
bool ReplaceDatabaseFrom(Database &db, const QString &source, const ReplaceStep &step = {},
                         QString *error = nullptr);
