/*
 * Checks that a household still exists by looking up its Identificare row, and raises
 * HouseholdGone when it does not.
 */
#include "db/householdguard.h"

#include "db/database.h"

HouseholdGone::HouseholdGone()
    : SqlError(QStringLiteral("Gospodaria a fost stearsa sau schimbata de alt calculator.\r"
                              "Nu s-a memorat nimic; lista gospodariilor se reincarca."))
{
}

bool HouseholdExists(Database &db, qint64 idid)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM Identificare WHERE IDID = ?"), {idid}).isValid();
}

void RequireHousehold(Database &db, qint64 idid)
{
    if (!HouseholdExists(db, idid))
        throw HouseholdGone();
}
