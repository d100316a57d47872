#pragma once

#include <QList>
#include <QString>
#include <limits>

// What every value of a column must be as stored: a whole number (stored as one, at least
// least and, with among, one of those sorted numbers), a text, or anything.
struct StoredColumn
{
    enum Kind { Integer, Text, Any } kind = Any;
    qint64 least = std::numeric_limits<qint64>::min();
    const QList<qint64> *among = nullptr;
};

// Reads every record of one table straight from the pages of a SQLite database file that
// nobody writes meanwhile (a private, already checked copy), without the engine: its b-tree
// from rootPage down, overflow pages followed. True when every record holds exactly
// columns.size() values and the i-th value's stored class is columns[i]'s kind; these are
// the classes the engine reads back for columns declared INTEGER or TEXT (a REAL column
// stores its whole numbers as integers and reads them as reals: not for those, nor for an
// INTEGER PRIMARY KEY, whose record holds no value). Anything unexpected in the file (a page
// out of place, an offset beyond its page, a page met twice, a journal beside the file) gives
// false, never a crash: the caller then reads the table through the engine.
// With collect >= 0, the values of that column (an Integer column) are appended to collected.
bool RecordsStoredAs(const QString &path, qint64 rootPage, const QList<StoredColumn> &columns,
                     int collect = -1, QList<qint64> *collected = nullptr);
