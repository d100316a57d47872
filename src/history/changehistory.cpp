/*
 * Reads the whole Log table into LogEntry records in key order; a DATAL value that is not an ISO
 * date gives a null date, not an error.
 */
#include "history/changehistory.h"

#include "db/database.h"

QList<LogEntry> ReadChangeHistory(Database &db)
{
    QList<LogEntry> entries;
    QSqlQuery q = db.query(QStringLiteral("SELECT IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR FROM Log "
                                          "ORDER BY IDLOG"));
    while (q.next()) {
        LogEntry e;
        e.id = q.value(0).toLongLong();
        e.date = QDate::fromString(q.value(1).toString(), Qt::ISODate);
        e.time = q.value(2).toString();
        e.action = q.value(3).toString();
        e.user = q.value(4).toString();
        entries << e;
    }
    return entries;
}
