#include "db/database.h"

#include "db/packing.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
QAtomicInt connectionCounter;

// Every program that has the database open holds a shared lock on this empty file beside it
// (locks of the open file, so that two openings in one process count as two); packing takes the
// lock whole, which it gets only when nobody else holds it.
const char *const UseMarkSuffix = "-use";

QString engineMessage(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text.trimmed();
}

// An engine's error, explained; a text of the engine that says nothing ("not an error", "No
// error") is left out rather than shown to the clerk.
SqlError engineError(const QString &text, const QString &statement = QString())
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("not an error") || t == QLatin1String("no error") ||
        t == QLatin1String("unknown error"))
        return SqlError(SqlError::ExplainEngineText(text), statement);
    return SqlError::fromEngine(text, statement);
}

// Statements that change the schema or the connection make the kept ones stale: these are let
// go before such a statement runs, and it is never kept itself.
bool changesSchema(const QString &sql)
{
    static const QStringList words = {QStringLiteral("CREATE"),  QStringLiteral("DROP"),
                                      QStringLiteral("ALTER"),   QStringLiteral("VACUUM"),
                                      QStringLiteral("ATTACH"),  QStringLiteral("DETACH"),
                                      QStringLiteral("ANALYZE"), QStringLiteral("REINDEX")};
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return words.contains(head);
}

// The statements kept prepared: reads and writes of rows, and the savepoints of the nested
// transactions around them. PRAGMAs and transaction ends run as they come.
bool keepable(const QString &sql)
{
    static const QStringList words = {QStringLiteral("SELECT"),    QStringLiteral("INSERT"),
                                      QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),
                                      QStringLiteral("REPLACE"),   QStringLiteral("WITH"),
                                      QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE")};
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return words.contains(head);
}

// Past this many texts the kept statements are let go and gathered anew: statements built with
// names or counts in their text must not grow the connection without end.
constexpr int KeptStatementsLimit = 200;
} // namespace

// A statement prepared once and run again with new values; busy while its result is read, when
// the same text is run meanwhile (a nested read) on a statement of its own.
struct Database::Statement
{
    QSqlQuery query;
    bool busy = false;
};

DatabaseReplaced::DatabaseReplaced()
    : SqlError(QStringLiteral("Datele au fost inlocuite de pe alt calculator (o restaurare, o adaugare "
                              "dintr-o salvare sau o impachetare) in timp ce lucrati.\r"
                              "Nu s-a memorat nimic din ultima modificare; datele se redeschid."))
{
}

Database::~Database()
{
    close();
}

QString Database::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(FileName));
}

void Database::open(const QString &folder, OpenCheck check)
{
    close();
    m_folder = QDir::cleanPath(folder);
    m_openCheck = check;
    m_connectionName = QStringLiteral("brazda-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(filePath());
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=8000;QSQLITE_OPEN_URI"));
    if (!m_db.open()) {
        const QString msg = engineMessage(m_db.lastError());
        close();
        throw engineError(msg);
    }
    try {
        // Reading the schema is what reveals a file that is not a database; nothing is
        // written before that succeeds.
        scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (check == OpenCheck::Whole)
            checkWhole();
        // The data folder may be a network share: a rollback journal, not WAL.
        query(QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        m_generation = readGeneration();
        m_replaced = false;
    } catch (const SqlError &) {
        close();
        throw;
    }
    markInUse();
}

void Database::markInUse()
{
#ifdef F_OFD_SETLK
    const QByteArray path = QFile::encodeName(filePath() + QLatin1String(UseMarkSuffix));
    m_useMark = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_useMark < 0)
        return; // a folder that cannot be written: it is never packed either
    // Waits while another program packs, a bounded while: past it the database is used unmarked
    // (its engine locks still guard every statement).
    QDeadlineTimer deadline(30000);
    bool held = holdUseMark(false);
    while (!held && (errno == EAGAIN || errno == EACCES) && !deadline.hasExpired()) {
        QThread::msleep(50);
        held = holdUseMark(false);
    }
    if (!held) {
        ::close(m_useMark);
        m_useMark = -1;
    }
#endif
}

bool Database::holdUseMark(bool alone)
{
#ifdef F_OFD_SETLK
    struct flock lock = {};
    lock.l_type = alone ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(m_useMark, F_OFD_SETLK, &lock) == 0;
#else
    Q_UNUSED(alone);
    return true;
#endif
}

void Database::close()
{
    if (m_useMark >= 0) {
        ::close(m_useMark); // gives the lock back
        m_useMark = -1;
    }
    forgetStatements();
    if (m_connectionName.isEmpty())
        return;
    m_depth = 0;
    m_generationBefore = -1;
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

void Database::checkWhole()
{
    const QString check = scalar(QStringLiteral("PRAGMA quick_check")).toString();
    if (check.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
        throw engineError(check);
}

bool Database::isOpen() const
{
    return !m_connectionName.isEmpty() && m_db.isOpen();
}

QSqlQuery Database::prepare(const QString &sql, const QVariantList &values)
{
    if (!isOpen())
        throw SqlError(QStringLiteral("Baza de date nu este deschisa."), sql);
    if (changesSchema(sql))
        forgetStatements();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw engineError(engineMessage(q.lastError()), sql);
    ++m_prepared;
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw engineError(engineMessage(q.lastError()), sql);
    return q;
}

void Database::forgetStatements()
{
    for (const std::shared_ptr<Statement> &s : std::as_const(m_statements))
        if (!s->busy)
            s->query.finish();
    m_statements.clear();
}

std::shared_ptr<Database::Statement> Database::keptStatement(const QString &sql)
{
    if (!keepable(sql))
        return nullptr;
    auto found = m_statements.constFind(sql);
    if (found != m_statements.constEnd())
        return found.value()->busy ? nullptr : found.value();
    if (m_statements.size() >= KeptStatementsLimit)
        forgetStatements();
    auto s = std::make_shared<Statement>();
    s->query = QSqlQuery(m_db);
    s->query.setForwardOnly(true);
    if (!s->query.prepare(sql))
        throw engineError(engineMessage(s->query.lastError()), sql);
    ++m_prepared;
    m_statements.insert(sql, s);
    return s;
}

void Database::runKept(const QString &sql, const QVariantList &values,
                       const std::function<void(QSqlQuery &)> &use)
{
    if (!isOpen())
        throw SqlError(QStringLiteral("Baza de date nu este deschisa."), sql);
    const std::shared_ptr<Statement> s = keptStatement(sql);
    if (!s) {
        QSqlQuery q = prepare(sql, values);
        use(q);
        q.finish();
        return;
    }
    // The result is closed however the reading ends: an open read holds the file's shared lock
    // and would keep every other workstation from writing.
    struct Release
    {
        Statement &s;
        ~Release()
        {
            s.query.finish();
            s.busy = false;
        }
    } release{*s};
    s->busy = true;
    for (int i = 0; i < values.size(); ++i)
        s->query.bindValue(i, values.at(i));
    if (!s->query.exec()) {
        const QString message = engineMessage(s->query.lastError());
        m_statements.remove(sql); // prepared anew next time, in whatever state this left it
        throw engineError(message, sql);
    }
    use(s->query);
}

int Database::exec(const QString &sql, const QVariantList &values)
{
    int n = 0;
    runKept(sql, values, [&n](QSqlQuery &q) { n = q.numRowsAffected(); });
    return n;
}

QSqlQuery Database::query(const QString &sql, const QVariantList &values)
{
    return prepare(sql, values);
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QVariant v;
    runKept(sql, values, [&v](QSqlQuery &q) {
        if (q.next())
            v = q.value(0);
    });
    return v;
}

void Database::rows(const QString &sql, const QVariantList &values,
                    const std::function<void(QSqlQuery &)> &read)
{
    runKept(sql, values, read);
}

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' "
                                 "AND name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

void Database::dropTriggersAndViews()
{
    QStringList drops;
    QSqlQuery q =
        query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view')"));
    while (q.next())
        drops << QStringLiteral("DROP %1 IF EXISTS \"%2\"")
                     .arg(q.value(0).toString().toUpper(),
                          q.value(1).toString().replace(QLatin1Char('"'), QStringLiteral("\"\"")));
    q.finish();
    for (const QString &drop : drops)
        exec(drop);
}

QStringList Database::columns(const QString &table)
{
    QStringList names;
    QSqlQuery q = query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

qint64 Database::readGeneration()
{
    return scalar(QStringLiteral("PRAGMA application_id")).toLongLong();
}

qint64 Database::NewGeneration(qint64 current)
{
    qint64 stamp = 0;
    while (stamp == 0 || stamp == current)
        stamp = QRandomGenerator::global()->bounded(1, 0x7fffffff);
    return stamp;
}

void Database::renewGeneration(qint64 avoid)
{
    qint64 stamp = NewGeneration(m_generation);
    while (stamp == avoid)
        stamp = NewGeneration(m_generation);
    exec(QStringLiteral("PRAGMA application_id = %1").arg(stamp));
    // A transaction rolled back takes the new stamp with it: the old one holds again then.
    if (m_depth > 0 && m_generationBefore < 0)
        m_generationBefore = m_generation;
    m_generation = stamp;
}

void Database::endTransaction(bool committed)
{
    if (!committed && m_generationBefore >= 0)
        m_generation = m_generationBefore;
    m_generationBefore = -1;
}

void Database::adoptGeneration()
{
    m_generation = readGeneration();
    m_replaced = false;
}

void Database::reopen()
{
    if (m_folder.isEmpty())
        throw SqlError(QStringLiteral("Baza de date nu este deschisa."));
    const QString folder = m_folder; // open() sets it anew
    open(folder, m_openCheck);
}

// Under the write lock just taken: the file this connection opened must still hold the data it
// read. A replaced database is never written by this connection again until it is reopened.
void Database::refuseIfReplaced()
{
    qint64 now = 0;
    try {
        now = readGeneration();
    } catch (const SqlError &) {
        abandonTransaction();
        throw;
    }
    if (now == m_generation)
        return;
    m_replaced = true;
    abandonTransaction();
    if (m_onReplaced)
        m_onReplaced();
    throw DatabaseReplaced();
}

void Database::begin()
{
    if (m_depth == 0) {
        if (m_replaced)
            throw DatabaseReplaced();
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        refuseIfReplaced();
    } else
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    ++m_depth;
}

void Database::commit()
{
    if (m_depth <= 0)
        return;
    if (m_depth > 1) {
        exec(QStringLiteral("RELEASE sp%1").arg(m_depth - 1));
        --m_depth;
        return;
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (const SqlError &) {
        // A COMMIT refused (another workstation still reads, the disk is full) leaves the
        // transaction open and the write lock held: undo it, so that this connection can write
        // again and the other workstations are not locked out, and tell the caller.
        m_depth = 0;
        abandonTransaction();
        endTransaction(false);
        throw;
    }
    m_depth = 0;
    endTransaction(true);
}

void Database::abandonTransaction()
{
    if (!isOpen())
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK")); // fails harmlessly when the engine already rolled back
    q.finish();
}

void Database::setBusyTimeout(int milliseconds)
{
    exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(qMax(0, milliseconds)));
}

void Database::rollback()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        abandonTransaction();
        endTransaction(false);
    } else {
        exec(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth));
        exec(QStringLiteral("RELEASE sp%1").arg(m_depth));
    }
}

bool Database::VacuumWorthIt(qint64 freePages, qint64 pages)
{
    return pages > 0 && freePages * 10 >= pages;
}

void Database::pack(const std::function<void()> &step)
{
    PackTables(*this, step);
}

bool Database::packAlone(const std::function<void()> &beforePacking, const std::function<void()> &step)
{
    return runAlone([&] {
        // A rewrite would carry damage into the new file: the whole file is read first then.
        if (PackRewritesFile(*this))
            checkWhole();
        if (beforePacking)
            beforePacking();
        pack(step);
        // Packing may renumber rows: a program that had them open must read them again.
        renewGeneration();
    });
}

bool Database::runAlone(const std::function<void()> &work)
{
    if (m_useMark >= 0 && !holdUseMark(true))
        return false;
    struct Shared
    {
        Database &db;
        ~Shared()
        {
            if (db.m_useMark >= 0)
                db.holdUseMark(false);
        }
    } shared{*this};
    work();
    return true;
}

void Database::attachReadOnly(const QString &file, const QString &schema)
{
    if (m_depth > 0)
        throw SqlError(QStringLiteral("O baza de date nu poate fi atasata in timpul unei modificari."));
    // A URI with mode=ro: the engine refuses every write into the attached file.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=ro"));
    exec(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(schema), {uri.toString(QUrl::FullyEncoded)});
}

void Database::detach(const QString &schema)
{
    exec(QStringLiteral("DETACH DATABASE \"%1\"").arg(schema));
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_db.rollback();
    } catch (const SqlError &) {
        // The connection is already in trouble; the original error is what the caller reports.
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}
