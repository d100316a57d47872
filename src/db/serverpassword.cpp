#include "db/serverpassword.h"

#include "db/sqlerror.h"

bool ServerWantsPassword(const SqlError &error)
{
    // libpq's own words when the server asks for a password and none (or a wrong one, from a
    // password file) was supplied.
    const QString text = error.engineText().isEmpty() ? error.message() : error.engineText();
    return text.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive);
}
