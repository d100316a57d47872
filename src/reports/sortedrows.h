#pragma once

#include <QList>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

// The rows of a report read from its query and put in the order a Romanian reader expects:
// by the given fields in turn, texts (localities, names, streets) in Romanian collation and
// numbers by value. Rows alike on every field keep the query's order, so the query's own
// ORDER BY settles the rest. SQL orders texts by their bytes ("VALEA MARE" before
// "ŞTEFĂNEŞTI"), hence the sort here.
QList<QSqlRecord> RowsInRomanianOrder(QSqlQuery &query, const QStringList &fields);

// The same order for rows given column by column (each list one field, row i at index i): the
// row indexes in order.
QList<int> OrderOfRows(const QList<QList<QVariant>> &columns);

// The same order applied to rows already read.
void SortRowsRomanian(QList<QSqlRecord> &rows, const QStringList &fields);
