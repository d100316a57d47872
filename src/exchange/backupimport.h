#pragma once

#include <QString>
#include <functional>

// A backup's database is never used as it came: restore, merge and working inside an archive
// take from it only the register's tables and columns, by name, into a database of the
// program's own schema, and check that copy before anything uses it. Triggers, views and indexes
// of the backup are left behind.

// Builds in targetFolder (made afresh) a database of the program's own schema holding the known
// tables and columns of the database of folder (a private copy, e.g. an unpacked archive: its
// triggers and views are dropped there and it is brought to the current shape first). Returns
// the first problem found, in the clerk's words (keys missing, negative or repeated, two
// households at one position, rows of no household, text in a number column, a table that cannot
// be read), or empty when the database was built; on a problem targetFolder is removed.
QString ImportBackupDatabase(const QString &folder, const QString &targetFolder);

// The check of the file's pages and b-trees that a backup's database must pass: empty when it
// passes, else the refusal in the clerk's words.
using SourceFileCheck = std::function<QString()>;

// The same with that check: run first when the private copy must be changed before it is read
// (an older shape, triggers or views), else in a second thread while the copy only reads it. A
// file that fails the check is refused with the check's words, whatever the copy found.
QString ImportBackupDatabase(const QString &folder, const QString &targetFolder,
                             const SourceFileCheck &check);

// The same, the built database then taking the place of the folder's own. On a problem the
// folder's database stays where it is, without its triggers and views, and must not be used.
QString ImportBackupDatabaseInPlace(const QString &folder, const SourceFileCheck &check = {});
