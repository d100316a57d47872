#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class QSqlQuery;

// Rows written into one table many at a time: one INSERT of several rows, every value bound, as
// many rows a statement as the engine takes bound values (and at most MaxRows). A statement of
// each row count is prepared once and run again, inside the caller's transaction: one round trip
// to a server per batch of rows instead of one per row. finish() writes the rows still waiting;
// rows not finished are not written.
class BatchInsert
{
public:
    static constexpr int MaxRows = 500;

    BatchInsert(Database &db, const QString &table, const QStringList &columns);

    // One row, its values in the order of the columns.
    void add(const QVariantList &row);
    // The current row of a result whose first columns are the table's, in their order.
    void addFrom(const QSqlQuery &row);
    void finish();

    // The rows written so far.
    qint64 written() const { return m_written; }
    // How many rows one statement holds.
    int rowsPerStatement() const { return m_perStatement; }

private:
    void rowAdded();
    void write(int rows);
    const QString &statement(int rows);

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_perStatement = 1;
    QVariantList m_values;
    QHash<int, QString> m_statements; // by rows
    qint64 m_written = 0;
};
