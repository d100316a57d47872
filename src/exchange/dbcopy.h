#pragma once

#include <QList>
#include <QString>
#include <functional>

class Database;

// Whole-database copies through SQLite's online backup: a consistent snapshot taken under a
// read lock, and a replacement written as one transaction of the live database, so that another
// workstation never sees half of either.

// Writes a consistent copy of the open database into target (created or overwritten). False,
// with the engine's message in error, when the copy cannot be made; target is then removed.
bool CopyDatabaseTo(Database &db, const QString &target, QString *error = nullptr);

// How deep a database file is checked: Whole compares every index with its table (a pass over
// the file per index); Structure checks every page and b-tree of the file in one pass, for a
// file whose rows are all read again, checked, into a database of the program's own schema.
enum class FileCheck { Whole, Structure };

// Checks a database file before it may replace the live data: it opens read-only, passes
// PRAGMA integrity_check (quick_check for Structure) and holds every table of the register.
// False with the reason in error.
bool VerifyDatabaseFile(const QString &path, QString *error = nullptr, FileCheck depth = FileCheck::Whole);

// Called between batches of pages while the live database is being replaced; returning false
// abandons the replacement, which rolls back and leaves the old data.
using ReplaceStep = std::function<bool(int pagesDone, int pagesTotal)>;

// Replaces the whole contents of the open database by those of the file at source, as one
// write transaction of the live database. The source, a private copy, gets a new generation
// stamp first (Database::generation), which the live database then carries. On any failure (or when step
// refuses) the live data stay as they were. False with the engine's message in error.
bool ReplaceDatabaseFrom(Database &db, const QString &source, const ReplaceStep &step = {},
                         QString *error = nullptr);
