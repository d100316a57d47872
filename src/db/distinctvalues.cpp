/*
 * Builds and runs a SELECT DISTINCT over one column of the schema, after checking both the table
 * and the column name against it. The result drops blank values, and a text column is re-sorted in
 * Romanian order.
 */
#include "db/distinctvalues.h"

#include "db/database.h"
#include "db/schema.h"
#include "text/romanian.h"

#include <QSqlQuery>

QStringList DistinctValues(Database &db, const QString &table, const QString &column,
                           const QString &condition, const QVariantList &values)
{
    const TableDef *def = FindTable(table);
    if (!def)
        throw SqlError(QStringLiteral("Tabela necunoscuta: %1").arg(table));
    const ColumnDef *col = def->column(column);
    if (!col)
        throw SqlError(QStringLiteral("Coloana necunoscuta: %1.%2").arg(def->name, column));

    // Both names are taken from the schema's definitions rather than from the caller, so only
    // declared identifiers reach the statement.
    const QString name = QLatin1Char('"') + col->name + QLatin1Char('"');
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM \"%2\"").arg(name, def->name);
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY ") + name;

    QStringList list;
    QSqlQuery q = db.query(sql, values);
    while (q.next()) {
        // A NULL reads as an empty string and is dropped along with the blank values.
        const QString text = q.value(0).toString();
        if (!text.trimmed().isEmpty())
            list << text;
    }
    // Names and localities in the register's order, whatever the engine's own.
    if (col->type == ColumnType::Char)
        SortRomanian(list);
    return list;
}
