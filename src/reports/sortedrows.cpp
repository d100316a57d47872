#include "reports/sortedrows.h"

#include "text/romanian.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool textA = a.metaType().id() == QMetaType::QString;
    const bool textB = b.metaType().id() == QMetaType::QString;
    if (textA || textB)
        return CompareRomanian(a.toString(), b.toString());
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

void SortRowsRomanian(QList<QSqlRecord> &rows, const QStringList &fields)
{
    if (rows.isEmpty())
        return;
    QList<int> columns;
    for (const QString &field : fields) {
        const int column = rows.first().indexOf(field);
        if (column >= 0)
            columns << column;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const QSqlRecord &a, const QSqlRecord &b) {
        for (int column : columns) {
            const int c = compareValues(a.value(column), b.value(column));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

QList<QSqlRecord> RowsInRomanianOrder(QSqlQuery &query, const QStringList &fields)
{
    QList<QSqlRecord> rows;
    if (query.isValid())
        rows << query.record();
    while (query.next())
        rows << query.record();
    SortRowsRomanian(rows, fields);
    return rows;
}
