#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class Database;

// A server's connection cannot attach another database's file, as SQLite's can: the tables a
// change reads from another database (a backup's SQLite file, opened as its own Database) are
// copied instead into TEMP tables of the connection, which no other workstation sees and which
// go when dropped or when the connection closes.

// The name under which statements read the copy of a table: the schema's name and the table's
// joined, quoted ("salvare_Volume").
QString SessionCopyName(const QString &schema, const QString &table);

// Copies the tables of from into fresh TEMP tables of into, every row, their columns with the
// types from declares; returns each table's columns (upper case, in their order). Outside any
// transaction of into. Raises SqlError; the copies made so far are dropped then.
QHash<QString, QStringList> CopyIntoSession(Database &from, Database &into, const QString &schema,
                                            const QStringList &tables);

// Drops the copies CopyIntoSession made (those there are).
void DropSessionCopies(Database &into, const QString &schema, const QStringList &tables);
