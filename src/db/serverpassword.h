#pragma once

class SqlError;

// True when a server refused a connection because it wants a password that was not given (none
// in libpq's password or service file either) or was wrong: the clerk may then be asked for it.
bool ServerWantsPassword(const SqlError &error);
