#include "db/sessioncopy.h"

#include "db/batchinsert.h"
#include "db/database.h"

#include <QSqlQuery>

namespace {

QString bareName(const QString &schema, const QString &table)
{
    return schema + QLatin1Char('_') + table;
}

void copyTable(Database &from, Database &into, const QString &schema, const QString &table,
               QStringList &columns)
{
    QStringList declared;
    QStringList quoted;
    for (const auto &[name, type] : from.columnTypes(table)) {
        columns << name.toUpper();
        quoted << QStringLiteral("\"%1\"").arg(name);
        declared << QStringLiteral("\"%1\" %2").arg(name, type);
    }
    if (columns.isEmpty())
        throw SqlError(QStringLiteral("Tabela %1 lipseste din baza de date de preluat.").arg(table));
    const QString name = bareName(schema, table);
    into.dropSessionTable(name);
    into.exec(QStringLiteral("CREATE TEMP TABLE \"%1\" (%2)").arg(name, declared.join(QStringLiteral(", "))));
    // Each batch is a short transaction of its own: the copy is this connection's alone, and the
    // other workstations' writes must not wait for the whole of it.
    BatchInsert insert(into, name, quoted);
    from.rows(QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QStringLiteral(", ")), table), {},
              [&](QSqlQuery &q) {
                  while (q.next())
                      insert.addFrom(q);
              });
    insert.finish();
    // The engine knows nothing of a fresh TEMP table's rows until it counts them: its joins are
    // planned on the figures.
    into.exec(QStringLiteral("ANALYZE \"%1\"").arg(name));
}

} // namespace

QString SessionCopyName(const QString &schema, const QString &table)
{
    return QStringLiteral("\"%1\"").arg(bareName(schema, table));
}

QHash<QString, QStringList> CopyIntoSession(Database &from, Database &into, const QString &schema,
                                            const QStringList &tables)
{
    QHash<QString, QStringList> columns;
    try {
        for (const QString &table : tables)
            copyTable(from, into, schema, table, columns[table]);
    } catch (const SqlError &) {
        try {
            DropSessionCopies(into, schema, tables);
        } catch (const SqlError &) {
            // The connection is in trouble: its TEMP tables go with it.
        }
        throw;
    }
    return columns;
}

void DropSessionCopies(Database &into, const QString &schema, const QStringList &tables)
{
    for (const QString &table : tables)
        into.dropSessionTable(bareName(schema, table));
}
