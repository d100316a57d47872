#pragma once

#include "db/sqlerror.h"

#include <functional>

class Database;

// Raised when the server cancels a transaction that collided with another workstation's (a
// serialisation failure or a deadlock): nothing of it was kept, and running it again whole is
// expected to succeed.
class WriteConflict : public SqlError
{
public:
    explicit WriteConflict(const QString &engineText, const QString &statement = QString());
};

// How often a change the server cancelled so is run again before the clerk is told.
constexpr int WriteAttempts = 5;

// Runs work as one write transaction, committed when work returns. When the server cancels it
// for a collision with another workstation, the whole of work runs again (it must read what it
// needs inside itself), up to WriteAttempts times; past that a SqlError in Romanian says that
// nothing was kept. Inside a transaction already open, work joins it and the outermost one is
// what runs again.
void RunWriting(Database &db, const std::function<void()> &work);
