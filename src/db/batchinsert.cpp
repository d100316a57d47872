/*
 * Gathers rows' values in one flat list and, once it holds a full statement's worth, runs one
 * multi-row INSERT with all of them bound. finish() writes the rest as a shorter statement. Each
 * row count's text is built once and kept.
 */
#include "db/batchinsert.h"

#include "db/database.h"

#include <QSqlQuery>
#include <algorithm>

BatchInsert::BatchInsert(Database &db, const QString &table, const QStringList &columns)
    : m_db(db), m_table(table), m_columns(columns)
{
    const int perRow = std::max<int>(1, int(columns.size()));
    // The bound-value limit divided by the row width, kept between 1 and MaxRows: a limit of 999
    // with 4 columns gives 249 rows a statement.
    m_perStatement = std::clamp(db.boundValuesLimit() / perRow, 1, MaxRows);
    m_values.reserve(m_perStatement * perRow);
}

void BatchInsert::add(const QVariantList &row)
{
    m_values += row;
    rowAdded();
}

void BatchInsert::addFrom(const QSqlQuery &row)
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_values << row.value(i);
    rowAdded();
}

void BatchInsert::rowAdded()
{
    if (m_values.size() >= qsizetype(m_perStatement) * m_columns.size())
        write(m_perStatement);
}

void BatchInsert::finish()
{
    // The rows waiting are the values divided by the row width, and that count picks the
    // statement's text.
    if (!m_values.isEmpty())
        write(int(m_values.size() / m_columns.size()));
}

void BatchInsert::write(int rows)
{
    m_db.exec(statement(rows), m_values);
    m_values.clear();
    m_written += rows;
}

const QString &BatchInsert::statement(int rows)
{
    auto found = m_statements.constFind(rows);
    if (found != m_statements.constEnd())
        return found.value();
    QString row = QStringLiteral("(?");
    for (qsizetype i = 1; i < m_columns.size(); ++i)
        row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QString sql =
        QStringLiteral("INSERT INTO \"%1\" (%2) VALUES ").arg(m_table, m_columns.join(QStringLiteral(", ")));
    sql.reserve(sql.size() + rows * (row.size() + 2));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            sql += QStringLiteral(", ");
        sql += row;
    }
    return *m_statements.insert(rows, sql);
}
