#pragma once

#include "db/serveraddress.h"

#include <QString>

// A throwaway PostgreSQL server for the tests of one program: started on first use in a
// temporary folder (trust authentication, a socket in that folder and a free port of the
// loopback address), stopped and removed when the program ends. As root the server runs as the
// unprivileged "postgres" user.
class PgCluster
{
public:
    // The program's cluster, started when first asked for.
    static PgCluster &instance();
    ~PgCluster();

    bool running() const { return m_running; }
    // Why the server could not be started (its own output included).
    QString error() const { return m_error; }
    // A fresh empty database on the running server, or (copyOf named) a copy of that database,
    // which nobody may have open meanwhile; an address that is not set (and error()) when there
    // is no server or it refuses.
    ServerAddress createDatabase(const QString &copyOf = QString());

private:
    PgCluster() = default;
    bool start();
    bool run(const QStringList &command, QString *output);
    void stop();

    QString m_root;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
    bool m_asPostgres = false;
    int m_databases = 0;
    QString m_error;
};

// A fresh database on the test program's own server, or the test fails with the reason: a
// server that cannot be started is never a test silently skipped.
#define PG_TEST_DATABASE(address)                                                                            \
    const ServerAddress address = PgCluster::instance().createDatabase();                                    \
    if (!address.isSet())                                                                                    \
    QFAIL(qPrintable(QStringLiteral("Serverul PostgreSQL de proba nu porneste: ") +                          \
                     PgCluster::instance().error()))
