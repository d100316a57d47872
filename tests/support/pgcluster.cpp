/*
 * Runs one private PostgreSQL server per test program and hands out databases on it. instance()
 * calls start() on first use, which finds the server programs, makes a temporary folder, runs
 * initdb and then pg_ctl start on a free loopback port. run() executes each of these commands and
 * wraps it in runuser -u postgres when the process is root. A detached shell watcher stops the
 * server and removes the folder once the program's process is gone; on a normal exit the
 * destructor's stop() does this first. createDatabase() opens a short-lived Qt SQL connection to
 * the "postgres" database and issues CREATE DATABASE, optionally from a template.
 */
#include "support/pgcluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port of the loopback address nobody listens on now.
int freePort()
{
    // Binding to loopback port 0 makes the kernel pick an unused port, which getsockname reads
    // back before the socket is closed. The result is 0 when the socket, the bind or the look-up
    // fails. The port is only free at that moment, and start() picks a new one when pg_ctl start
    // fails.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(s);
    return port;
}

// A non-empty BRAZDA_PG_BIN is returned unchanged. Otherwise the first version folder, newest
// first, whose bin holds initdb is returned, or an empty string when there is none.
QString serverPrograms()
{
    const QString env = qEnvironmentVariable("BRAZDA_PG_BIN");
    if (!env.isEmpty())
        return env;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sorts numerically, highest first. Folders "9", "12", "15" come out as 15, 12, 9, where name
    // order gives 12, 15, 9. Non-numeric names count as 0 and go last.
    std::sort(found.begin(), found.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : found)
        if (QFileInfo::exists(versions.filePath(v + QStringLiteral("/bin/initdb"))))
            return versions.filePath(v + QStringLiteral("/bin"));
    return {};
}

} // namespace

// A start is tried only while the server is not running and no error is recorded, so after one
// failed start every later call returns the same error without retrying.
PgCluster &PgCluster::instance()
{
    static PgCluster cluster;
    if (!cluster.m_running && cluster.m_error.isEmpty())
        cluster.start();
    return cluster;
}

PgCluster::~PgCluster()
{
    stop();
}

// The first element is the program and the rest are its arguments. Success needs the process to
// finish within 120 s, exit normally and return code 0. The output is the merged stdout and stderr
// followed by QProcess's error text.
bool PgCluster::run(const QStringList &command, QString *output)
{
    QStringList args = command;
    QString program = args.takeFirst();
    if (m_asPostgres) {
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
               args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()) + p.errorString();
    return ok;
}

bool PgCluster::start()
{
    m_bin = serverPrograms();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("nu gasesc programele serverului (initdb) sub /usr/lib/postgresql; "
                                 "instalati pachetul postgresql sau dati BRAZDA_PG_BIN");
        return false;
    }
    // The XXXXXX becomes random characters. Auto-removal is turned off so the folder outlives this
    // object; stop() or the watcher removes it, even after a later failure here, because m_root is
    // already set.
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("brazda-pg-XXXXXX")));
    if (!dir.isValid()) {
        m_error = QStringLiteral("nu pot crea folderul temporar al serverului");
        return false;
    }
    dir.setAutoRemove(false);
    m_root = dir.path();
    m_asPostgres = ::geteuid() == 0; // the server refuses to run as root
    if (m_asPostgres) {
        // "postgres:" makes postgres the owner and its login group the group, so initdb run
        // through runuser can write under the folder.
        if (QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), m_root}) != 0) {
            m_error = QStringLiteral("nu pot da folderul %1 utilizatorului postgres").arg(m_root);
            return false;
        }
    }
    const QString data = QDir(m_root).filePath(QStringLiteral("data"));
    QString out;
    if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), data, QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             &out)) {
        m_error = QStringLiteral("initdb a esuat: ") + out;
        return false;
    }
    // Up to three tries, each with a newly picked port, ending at the first success. -k puts the
    // Unix socket in the folder and -h listens on loopback only. The fsync, synchronous_commit and
    // full_page_writes settings give up crash safety for speed. -w -t 60 waits up to 60 s for the
    // server to accept connections.
    for (int attempt = 0; attempt < 3 && !m_running; ++attempt) {
        m_port = freePort();
        const QString options =
            QStringLiteral("-p %1 -k %2 -h 127.0.0.1 -c fsync=off -c synchronous_commit=off "
                           "-c full_page_writes=off -c shared_buffers=16MB -c max_connections=60")
                .arg(m_port)
                .arg(m_root);
        m_running =
            run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-o"), options,
                 QStringLiteral("-l"), QDir(m_root).filePath(QStringLiteral("server.log")),
                 QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                &out);
    }
    if (m_running) {
        // A test program that dies (an abort, a crash) runs no destructor: a watcher stops the
        // server and removes its folder once the program is gone.
        const QString stop =
            QStringLiteral("%1'%2/pg_ctl' -D '%3' -m immediate -w stop")
                .arg(m_asPostgres ? QStringLiteral("runuser -u postgres -- ") : QString(), m_bin, data);
        // Detached, so the watcher survives the program. kill -0 checks once a second whether the
        // pid still exists. After a normal exit the folder is already gone, and the watcher's stop
        // and rm find nothing; their output is discarded.
        QProcess::startDetached(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2 >/dev/null 2>&1; "
                            "rm -rf '%3'")
                 .arg(QCoreApplication::applicationPid())
                 .arg(stop, m_root)});
    }
    // The error joins pg_ctl's last output with the server log; a log that cannot be opened adds
    // nothing.
    if (!m_running) {
        QFile log(QDir(m_root).filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("pg_ctl start a esuat: ") + out + QString::fromLocal8Bit(log.readAll());
    }
    return m_running;
}

// Does nothing when no folder was ever made. Clearing m_root makes a second call a no-op.
void PgCluster::stop()
{
    if (m_root.isEmpty())
        return;
    if (m_running) {
        QString out;
        run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"),
             QDir(m_root).filePath(QStringLiteral("data")), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("-w"), QStringLiteral("stop")},
            &out);
        m_running = false;
    }
    QDir(m_root).removeRecursively();
    m_root.clear();
}

// Database names count up per program: proba_1, proba_2, and so on. The counter advances even when
// creation fails. For example, a second call with copyOf "proba_1" sends CREATE DATABASE proba_2
// TEMPLATE "proba_1". The connection goes over TCP on the loopback port as postgres, with no
// password because of trust authentication.
ServerAddress PgCluster::createDatabase(const QString &copyOf)
{
    if (!m_running)
        return {};
    ServerAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = m_port;
    address.user = QStringLiteral("postgres");
    address.database = QStringLiteral("proba_%1").arg(++m_databases);
    const QString connection = QStringLiteral("pgcluster-admin");
    bool created = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        admin.setHostName(address.host);
        admin.setPort(address.port);
        admin.setUserName(address.user);
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery q(admin);
            created = q.exec(QStringLiteral("CREATE DATABASE %1").arg(address.database) +
                             (copyOf.isEmpty() ? QString() : QStringLiteral(" TEMPLATE \"%1\"").arg(copyOf)));
            if (!created)
                m_error = q.lastError().text();
            admin.close();
        } else
            m_error = admin.lastError().text();
    }
    QSqlDatabase::removeDatabase(connection);
    return created ? address : ServerAddress();
}
