#include "db/packing.h"

#include "db/database.h"
#include "db/schema.h"

int PackSteps()
{
    return TableCount + 1;
}

void PackTables(Database &db, const std::function<void()> &step)
{
    const auto done = [&step] {
        if (step)
            step();
    };
    if (db.engine() == Database::Engine::PostgreSQL) {
        // The server reclaims space itself; packing brings its statistics up to date.
        done();
        for (const QString &table : TableNames) {
            if (db.tableExists(table))
                db.exec(QStringLiteral("VACUUM ANALYZE \"%1\"").arg(table));
            done();
        }
        return;
    }
    const qint64 freePages = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    if (Database::VacuumWorthIt(freePages, pages))
        db.exec(QStringLiteral("VACUUM"));
    done();
    // Statistics are gathered once in full, table by table; afterwards the engine refreshes
    // only those that went stale.
    const bool gathered = db.tableExists(QStringLiteral("sqlite_stat1"));
    if (gathered)
        db.exec(QStringLiteral("PRAGMA optimize"));
    for (const QString &table : TableNames) {
        if (!gathered && db.tableExists(table))
            db.exec(QStringLiteral("ANALYZE \"%1\"").arg(table));
        done();
    }
}
