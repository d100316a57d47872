#include "exchange/dbcopy.h"

#include "db/database.h"
#include "db/schema.h"
#include "db/sqlerror.h"

#include <QFile>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

constexpr int PagesPerStep = 256;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The sqlite3 handle behind the Qt connection (the QSQLITE driver links the same library).
sqlite3 *handleOf(Database &db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant v = db.connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// The engine's text after its Romanian explanation, as every database error reads.
QString engineText(sqlite3 *handle, int rc)
{
    const char *text = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    return SqlError::fromEngine(QString::fromUtf8(text ? text : sqlite3_errstr(rc))).message();
}

// Owns a connection of our own to a database file.
class FileConnection
{
public:
    FileConnection(const QString &path, int flags)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags, nullptr);
        if (m_rc == SQLITE_OK)
            sqlite3_busy_timeout(m_handle, 8000);
    }
    ~FileConnection() { sqlite3_close(m_handle); }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;
    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3 *handle() const { return m_handle; }
    QString error() const { return engineText(m_handle, m_rc); }

private:
    sqlite3 *m_handle = nullptr;
    int m_rc = SQLITE_OK;
};

// Runs a backup from one handle to another in batches; step may abandon it.
int runBackup(sqlite3 *to, sqlite3 *from, const ReplaceStep &step, QString *error)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        setError(error, engineText(to, SQLITE_ERROR));
        return SQLITE_ERROR;
    }
    int rc = SQLITE_OK;
    bool abandoned = false;
    do {
        rc = sqlite3_backup_step(backup, step ? PagesPerStep : -1);
        if (rc == SQLITE_OK && step &&
            !step(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup),
                  sqlite3_backup_pagecount(backup))) {
            abandoned = true;
            break;
        }
    } while (rc == SQLITE_OK);
    // Finishing an unfinished backup rolls back the destination's write transaction.
    const int finish = sqlite3_backup_finish(backup);
    if (abandoned) {
        setError(error, QStringLiteral("Copierea bazei de date a fost intrerupta."));
        return SQLITE_ABORT;
    }
    if (rc != SQLITE_DONE) {
        setError(error, SqlError::fromEngine(QString::fromUtf8(sqlite3_errstr(rc))).message());
        return rc;
    }
    if (finish != SQLITE_OK) {
        setError(error, engineText(to, finish));
        return finish;
    }
    return SQLITE_OK;
}

} // namespace

bool CopyDatabaseTo(Database &db, const QString &target, QString *error)
{
    sqlite3 *live = handleOf(db);
    if (!live) {
        setError(error, QStringLiteral("Baza de date nu este deschisa."));
        return false;
    }
    QFile::remove(target);
    bool ok = false;
    {
        FileConnection copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.ok())
            setError(error, copy.error());
        else
            ok = runBackup(copy.handle(), live, {}, error) == SQLITE_OK;
    }
    if (!ok)
        QFile::remove(target);
    return ok;
}

bool VerifyDatabaseFile(const QString &path, QString *error, FileCheck depth)
{
    if (QFile(path).size() <= 0) {
        setError(error, QStringLiteral("Salvarea nu contine baza de date."));
        return false;
    }
    FileConnection file(path, SQLITE_OPEN_READONLY);
    if (!file.ok()) {
        setError(error, file.error());
        return false;
    }
    QStringList found;
    auto collect = [](void *out, int, char **values, char **) {
        *static_cast<QStringList *>(out) << QString::fromUtf8(values[0] ? values[0] : "");
        return 0;
    };
    QStringList checkRows;
    char *message = nullptr;
    // A larger cache for the check, which visits every page and index once more. The file is
    // not mapped into memory: that made the check no faster and a large commune's run hold a
    // quarter of a gigabyte more.
    sqlite3_exec(file.handle(), "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    const char *check = depth == FileCheck::Whole ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    int rc = sqlite3_exec(file.handle(), check, collect, &checkRows, &message);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(file.handle(), "SELECT name FROM sqlite_master WHERE type = 'table'", collect,
                          &found, &message);
    if (rc != SQLITE_OK) {
        setError(error, message ? SqlError::fromEngine(QString::fromUtf8(message)).message()
                                : engineText(file.handle(), rc));
        sqlite3_free(message);
        return false;
    }
    if (checkRows != QStringList{QStringLiteral("ok")}) {
        setError(error, QStringLiteral("Baza de date din salvare este deteriorata: ") +
                            checkRows.mid(0, 3).join(QStringLiteral("; ")));
        return false;
    }
    for (const QString &table : TableNames) {
        bool present = false;
        for (const QString &name : found)
            present = present || name.compare(table, Qt::CaseInsensitive) == 0;
        if (!present) {
            setError(error,
                     QStringLiteral("Baza de date din salvare nu are tabela ") + table + QLatin1Char('.'));
            return false;
        }
    }
    return true;
}

bool ReplaceDatabaseFrom(Database &db, const QString &source, const ReplaceStep &step, QString *error)
{
    sqlite3 *live = handleOf(db);
    if (!live || db.transactionDepth() > 0) {
        setError(error, QStringLiteral("Baza de date nu poate fi inlocuita acum."));
        return false;
    }
    FileConnection from(source, SQLITE_OPEN_READWRITE);
    if (!from.ok()) {
        setError(error, from.error());
        return false;
    }
    // The replacement carries a new generation stamp, written in the same step as the data: a
    // workstation that still has the database open finds it replaced at its next write.
    const QByteArray stamp =
        QByteArray("PRAGMA application_id = ") + QByteArray::number(Database::NewGeneration(db.generation()));
    const int rc = sqlite3_exec(from.handle(), stamp.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, engineText(from.handle(), rc));
        return false;
    }
    if (runBackup(live, from.handle(), step, error) != SQLITE_OK)
        return false;
    db.adoptGeneration();
    return true;
}
