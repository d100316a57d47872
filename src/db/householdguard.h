#pragma once

#include "db/sqlerror.h"

#include <QtGlobal>

class Database;

// Raised when a write finds its household gone: another workstation deleted it, or a merge gave
// its position a new key. Nothing was written; the window showing it reloads its list.
class HouseholdGone : public SqlError
{
public:
    HouseholdGone();
};

// Whether the household (its Identificare row) exists now.
bool HouseholdExists(Database &db, qint64 idid);
// Raises HouseholdGone unless the household exists. Called inside the transaction that writes for
// the household, so that no other workstation can delete it between the check and the write.
void RequireHousehold(Database &db, qint64 idid);
