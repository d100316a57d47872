#include "db/packing.h"

#include "db/database.h"
#include "db/schema.h"

namespace {

// Statistics read from a sample of this many rows of each index: milliseconds on a commune of
// any size, and enough for the planner to tell a selective index from a poor one.
constexpr int StatisticsSampleRows = 1000;

// Sampled statistics only for the packing; the connection reads whole indexes again afterwards.
class SampledStatistics
{
public:
    explicit SampledStatistics(Database &db) : m_db(db)
    {
        m_db.exec(QStringLiteral("PRAGMA analysis_limit = %1").arg(StatisticsSampleRows));
    }
    ~SampledStatistics()
    {
        try {
            m_db.exec(QStringLiteral("PRAGMA analysis_limit = 0"));
        } catch (const SqlError &) {
            // the connection is gone: the limit went with it
        }
    }
    SampledStatistics(const SampledStatistics &) = delete;
    SampledStatistics &operator=(const SampledStatistics &) = delete;

private:
    Database &m_db;
};

} // namespace

int PackSteps()
{
    return TableCount + 1;
}

bool PackRewritesFile(Database &db)
{
    if (db.engine() == Database::Engine::PostgreSQL)
        return false; // the server reclaims its space itself
    const qint64 freePages = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    return Database::VacuumWorthIt(freePages, pages);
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
    if (PackRewritesFile(db))
        db.exec(QStringLiteral("VACUUM"));
    done();
    const SampledStatistics sampled(db);
    // Statistics are gathered once, table by table; afterwards the engine refreshes only those
    // that went stale.
    const bool gathered = db.tableExists(QStringLiteral("sqlite_stat1"));
    if (gathered)
        db.exec(QStringLiteral("PRAGMA optimize"));
    for (const QString &table : TableNames) {
        if (!gathered && db.tableExists(table))
            db.exec(QStringLiteral("ANALYZE \"%1\"").arg(table));
        done();
    }
}
