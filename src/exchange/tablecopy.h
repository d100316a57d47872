#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// Copies of the register's tables from one open database into another, whatever engine each
// runs on, through the Database interface alone, and the summaries that tell two copies apart.

// Every table a data folder's database holds: the register's tables in their order, then the
// certificate ledger.
QStringList CopiedTables();

// What two copies of a table must share: the number of rows and a checksum of every value.
// Values are normalised (whole numbers, other numbers, texts, NULL, bytes, each with its kind)
// so that both engines' drivers give the same summary; the rows are digested one by one and
// the digests sorted, so that the order an engine returns them in (its collation) never matters.
struct TableSummary
{
    QString table;
    qint64 rows = 0;
    QByteArray checksum;
    bool operator==(const TableSummary &other) const
    {
        return table == other.table && rows == other.rows && checksum == other.checksum;
    }
};

TableSummary SummariseTable(Database &db, const QString &table);

// Called after each table is copied, before the next; a test alters the target there.
using TableCopied = std::function<void(Database &target, const QString &table)>;

// Copies every row of every table of CopiedTables() from source into target, whose tables are
// empty, then compares the summaries of each table on both sides. Runs inside the caller's
// transaction on target; step(table) runs before each table, copied(table) after it. Raises
// SqlError on a failing statement and on a summary that differs (naming the table).
void CopyAllTables(Database &source, Database &target, const std::function<void(const QString &)> &step,
                   const TableCopied &copied = {});

// The tables of CopiedTables() that hold at least one row in db.
QStringList TablesWithRows(Database &db);

// True when db holds the register's tables with at least one row in one of them.
bool HoldsRegisterData(Database &db);

// Removes every row of every table of CopiedTables() in db (inside the caller's transaction).
void EmptyAllTables(Database &db);

// Writes the tables of an open database (a server's) into a new SQLite database of the folder
// (its "BZ2010.db"), checked table by table against the source, while the source's write lock
// keeps other workstations from changing it; step(table) runs before each table. Raises
// SqlError; the file is removed then.
void ExportDatabaseInto(Database &source, const QString &folder,
                        const std::function<void(const QString &)> &step = {},
                        const TableCopied &copied = {});

// Replaces every row of live's tables by those of the SQLite database of the folder, inside the
// caller's transaction on live, checked table by table; step(done, total) runs after each
// table and may abandon the replacement (SqlError, which rolls the transaction back).
void ReplaceTablesFrom(Database &live, const QString &folder, const std::function<bool(int, int)> &step = {});
