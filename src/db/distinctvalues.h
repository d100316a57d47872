#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// The distinct values of one column of a register table, in ascending order (texts in Romanian
// collation), without the blank ones: the items of the drop-down lists that offer what was typed before.
// `table` and `column` must name a table of the schema and one of its columns, otherwise
// SqlError is raised (they become identifiers of the statement, never plain text). The optional
// condition is the text after WHERE, written by the program, with its values bound in order.
QStringList DistinctValues(Database &db, const QString &table, const QString &column,
                           const QString &condition = QString(), const QVariantList &values = QVariantList());
