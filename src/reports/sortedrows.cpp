/*
 * Orders report rows as a Romanian reader expects. Each chosen field becomes a column of values,
 * and each column is turned into numeric keys once: text by its collation rank, anything else by
 * its value. A stable lexicographic sort over the rows of keys then gives the row order.
 * SortRowsRomanian takes the columns out of QSqlRecords and reorders the records, while
 * RowsInRomanianOrder first reads every row of a query.
 */
#include "reports/sortedrows.h"

#include "text/romanian.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The rank of each text of a column in Romanian collation; texts that collate alike share a rank.
QHash<QString, int> textRanks(const QList<QVariant> &values)
{
    QHash<QString, int> ranks;
    for (const QVariant &v : values)
        ranks.insert(v.toString(), 0);
    QStringList texts = ranks.keys();
    SortRomanian(texts);
    int rank = 0;
    for (int i = 0; i < texts.size(); ++i) {
        // Adjacent texts that collate alike keep the same rank, and the next different text takes
        // the next rank, so the ranks run 0, 1, 2 without gaps.
        if (i > 0 && CompareRomanian(texts.at(i - 1), texts.at(i)) != 0)
            ++rank;
        ranks[texts.at(i)] = rank;
    }
    return ranks;
}

bool isText(const QList<QVariant> &values)
{
    // A single string value makes the whole column a text column, and its other values are then
    // ranked by their text.
    return std::any_of(values.cbegin(), values.cend(),
                       [](const QVariant &v) { return v.metaType().id() == QMetaType::QString; });
}

} // namespace

QList<int> OrderOfRows(const QList<QList<QVariant>> &columns)
{
    const qsizetype rows = columns.isEmpty() ? 0 : columns.first().size();
    const qsizetype width = columns.size();
    QList<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    if (rows < 2 || width == 0)
        return order;
    // Each row's sort key is computed once: a text column by its rank, a number by its value. A
    // collation per comparison would take seconds over the parcels of a large commune.
    std::vector<double> keys(size_t(rows * width));
    for (qsizetype c = 0; c < width; ++c) {
        const QList<QVariant> &values = columns.at(c);
        if (isText(values)) {
            const QHash<QString, int> ranks = textRanks(values);
            for (qsizetype i = 0; i < rows; ++i)
                keys[size_t(i * width + c)] = ranks.value(values.at(i).toString());
        } else {
            for (qsizetype i = 0; i < rows; ++i)
                keys[size_t(i * width + c)] = values.at(i).toDouble();
        }
    }
    std::stable_sort(order.begin(), order.end(), [&keys, width](int a, int b) {
        const double *ka = keys.data() + a * width;
        const double *kb = keys.data() + b * width;
        // The first field whose keys differ decides the order; rows with equal keys keep their
        // input order.
        return std::lexicographical_compare(ka, ka + width, kb, kb + width);
    });
    return order;
}

void SortRowsRomanian(QList<QSqlRecord> &rows, const QStringList &fields)
{
    if (rows.size() < 2 || fields.isEmpty())
        return;
    QList<QList<QVariant>> columns;
    for (const QString &field : fields) {
        const int column = rows.first().indexOf(field);
        // A field the records lack is skipped, so it takes no part in the order.
        if (column < 0)
            continue;
        QList<QVariant> values;
        values.reserve(rows.size());
        for (const QSqlRecord &r : std::as_const(rows))
            values << r.value(column);
        columns << values;
    }
    QList<QSqlRecord> sorted;
    sorted.reserve(rows.size());
    for (int i : OrderOfRows(columns))
        sorted << rows.at(i);
    rows = std::move(sorted);
}

QList<QSqlRecord> RowsInRomanianOrder(QSqlQuery &query, const QStringList &fields)
{
    QList<QSqlRecord> rows;
    // A query already placed on a row adds that row first, so a caller may have called next()
    // before.
    if (query.isValid())
        rows << query.record();
    while (query.next())
        rows << query.record();
    SortRowsRomanian(rows, fields);
    return rows;
}
