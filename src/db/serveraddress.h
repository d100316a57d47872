#pragma once

#include <QString>

// Where a data folder's database lives when it is on a PostgreSQL server. The password is kept
// in memory only: it is never written to a settings file, a log or a message. An empty one lets
// the client library use its own password file (PGPASSFILE, ~/.pgpass) or service file.
struct ServerAddress
{
    QString host; // a name, an address, or the folder of a local server's socket
    int port = 5432;
    QString database;
    QString user;
    QString password;

    bool isSet() const { return !host.trimmed().isEmpty() && !database.trimmed().isEmpty(); }
    // "host:port/database", as messages name the server (never with the user's password).
    QString label() const { return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database); }
};
