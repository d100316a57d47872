#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <functional>

class Database;

// A row of a large read, its columns as the engine keeps them: no QVariant apiece, and texts as
// their UTF-8 bytes, so that a reader keeping each distinct text once compares bytes and makes a
// QString only for a text it has not met.
class ReadRow
{
public:
    virtual ~ReadRow() = default;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    // The text's bytes, valid until the next row.
    virtual QByteArrayView utf8(int column) const = 0;
    QString text(int column) const { return QString::fromUtf8(utf8(column)); }
};

// Runs a reading statement (values bound in order) and hands each row to `row`. On the SQLite
// file the rows come through the engine's own interface, several times faster than through
// QSqlQuery for a hundred thousand rows; on a server through the query. Raises SqlError.
void ReadRows(Database &db, const QString &sql, const QVariantList &values,
              const std::function<void(const ReadRow &)> &row);
