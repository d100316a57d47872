#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Database;
class RowReader;

// The whole-table reads and writes of a copy of the data (a move to or from a server, a backup,
// a restore): every row of a table, as fast as its engine moves rows. On the SQLite file through
// its C API, on a server through PostgreSQL's COPY in the text format. The table and column
// names are those of the program's own schema, never taken from the data; anything else is
// refused before a statement is made of it.

// Hands every row of the columns of table (in their order) to read, value by value as the
// engine holds them. The read is closed when read returns (or throws). Raises SqlError.
void ReadTableRows(Database &db, const QString &table, const QStringList &columns,
                   const std::function<void(RowReader &)> &read);

// Rows written into one table of db, inside the caller's transaction. On a server they go as
// one COPY ... FROM STDIN stream (every value escaped: a tab, line end or backslash of a text
// stays a character of the text, NULL is sent as \N), on the SQLite file through BatchInsert.
// finish() writes what is waiting and raises SqlError when the engine refused a row; a load not
// finished writes nothing more, and on a server its COPY is ended as failed, so that the
// caller's transaction rolls back as usual.
class BulkLoad
{
public:
    BulkLoad(Database &db, const QString &table, const QStringList &columns);
    ~BulkLoad();
    BulkLoad(const BulkLoad &) = delete;
    BulkLoad &operator=(const BulkLoad &) = delete;

    // The current row of row, whose first columns are the table's, in their order.
    void addFrom(RowReader &row);
    void finish();
    qint64 written() const { return m_written; }

    class Writer;

private:
    std::unique_ptr<Writer> m_writer;
    qint64 m_written = 0;
};
