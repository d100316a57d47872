#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Database;

// One entry of the change history, as the viewer shows it.
struct LogEntry
{
    qint64 id = 0;  // IDLOG: increasing in the order the entries were written
    QDate date;     // DATAL
    QString time;   // ORA
    QString action; // ACTIUNE
    QString user;   // UTILIZATOR, the workstation label
};

// Every entry of the Log table of the database, oldest first (increasing IDLOG).
QList<LogEntry> ReadChangeHistory(Database &db);
