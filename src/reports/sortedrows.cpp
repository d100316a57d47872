#include "reports/sortedrows.h"

#include "text/romanian.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>

namespace {

// The rank of each text of a column in Romanian collation; texts that collate alike share a rank.
QHash<QString, int> textRanks(const QList<QSqlRecord> &rows, int column)
{
    QHash<QString, int> ranks;
    for (const QSqlRecord &r : rows)
        ranks.insert(r.value(column).toString(), 0);
    QStringList texts = ranks.keys();
    SortRomanian(texts);
    int rank = 0;
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0 && CompareRomanian(texts.at(i - 1), texts.at(i)) != 0)
            ++rank;
        ranks[texts.at(i)] = rank;
    }
    return ranks;
}

bool isText(const QList<QSqlRecord> &rows, int column)
{
    return std::any_of(rows.cbegin(), rows.cend(), [column](const QSqlRecord &r) {
        return r.value(column).metaType().id() == QMetaType::QString;
    });
}

} // namespace

void SortRowsRomanian(QList<QSqlRecord> &rows, const QStringList &fields)
{
    if (rows.size() < 2 || fields.isEmpty())
        return;
    // Each row's sort key is computed once: a text column by its rank, a number by its value. A
    // collation per comparison would take seconds over the parcels of a large commune.
    QList<QList<double>> keys(rows.size());
    for (const QString &field : fields) {
        const int column = rows.first().indexOf(field);
        if (column < 0)
            continue;
        if (isText(rows, column)) {
            const QHash<QString, int> ranks = textRanks(rows, column);
            for (int i = 0; i < rows.size(); ++i)
                keys[i] << ranks.value(rows.at(i).value(column).toString());
        } else {
            for (int i = 0; i < rows.size(); ++i)
                keys[i] << rows.at(i).value(column).toDouble();
        }
    }
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys.at(a) < keys.at(b); });
    QList<QSqlRecord> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted << rows.at(i);
    rows = std::move(sorted);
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
