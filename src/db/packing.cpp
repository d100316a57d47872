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
    db.exec(QStringLiteral("VACUUM"));
    done();
    for (const QString &table : TableNames) {
        if (db.tableExists(table))
            db.exec(QStringLiteral("ANALYZE \"%1\"").arg(table));
        done();
    }
}
