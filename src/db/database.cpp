#include "db/database.h"

#include "db/dialect.h"
#include "db/packing.h"
#include "db/rowreader.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "db/writing.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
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

// A failed statement's error: a collision the server cancelled (serialisation failure, deadlock)
// is a WriteConflict, which RunWriting runs again.
SqlError engineFailure(const QSqlError &error, const QString &statement)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("40001") || code == QLatin1String("40P01"))
        throw WriteConflict(engineMessage(error), statement);
    return engineError(engineMessage(error), statement);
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

// The statement's first word, without copying the text: asked on every run of a statement.
QStringView firstWord(const QString &sql)
{
    qsizetype begin = 0;
    while (begin < sql.size() && sql.at(begin).isSpace())
        ++begin;
    qsizetype end = begin;
    while (end < sql.size() && !sql.at(end).isSpace())
        ++end;
    return QStringView(sql).mid(begin, end - begin);
}

bool startsWithOneOf(const QString &sql, std::initializer_list<QLatin1StringView> words)
{
    const QStringView head = firstWord(sql);
    for (QLatin1StringView word : words)
        if (head.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The statements kept prepared: reads and writes of rows, and the savepoints of the nested
// transactions around them. PRAGMAs and transaction ends run as they come.
bool keepable(const QString &sql)
{
    return startsWithOneOf(sql, {QLatin1StringView("SELECT"), QLatin1StringView("INSERT"),
                                 QLatin1StringView("UPDATE"), QLatin1StringView("DELETE"),
                                 QLatin1StringView("REPLACE"), QLatin1StringView("WITH"),
                                 QLatin1StringView("SAVEPOINT"), QLatin1StringView("RELEASE")});
}

// Statements that write rows: on a server, one run outside a transaction is made a transaction
// of its own, so that it too waits for the write lock.
bool writesRows(const QString &sql)
{
    return startsWithOneOf(sql, {QLatin1StringView("INSERT"), QLatin1StringView("UPDATE"),
                                 QLatin1StringView("DELETE"), QLatin1StringView("REPLACE")});
}

// The server's lock every connection holds shared while open, and packing takes whole (the
// file's use mark, on a server).
constexpr qint64 ServerUseKey = 0x42524433;

// Past this many texts the kept statements are let go and gathered anew: statements built with
// names or counts in their text must not grow the connection without end.
constexpr int KeptStatementsLimit = 200;
} // namespace

// A statement prepared once and run again with new values; busy while its result is read, when
// the same text is run meanwhile (a nested read) on a statement of its own.
struct Database::Statement
{
    // Prepared when a run first needs it (rows(), and every run on a server): on the SQLite
    // file, exec() and scalar() run the engine's statement alone.
    QSqlQuery query;
    bool queryPrepared = false;
    // The count of values the query was last run with: Qt keeps a run's values bound for the
    // next, so a run with another count is given a query of its own, which reports it.
    qsizetype queryValues = -1;
    bool busy = false;
    // On the SQLite file, the same text prepared on the engine's own handle, for the runs that
    // hand out no QSqlQuery (exec(), scalar()): the values are bound by position straight into
    // it, where Qt's binding makes a placeholder name and looks it up for every value.
    sqlite3_stmt *native = nullptr;
    int nativeValues = 0;

    ~Statement() { sqlite3_finalize(native); }
    // Prepares the Qt query of the kept text when it is not yet; raises SqlError (and lets the
    // text go) when the engine refuses it.
    static void prepareQuery(Database &db, Statement &s, const QString &sql);
    // Runs sql on its engine statement when the connection is the SQLite file and the text is
    // kept; false, with nothing run, otherwise. Gives the rows changed, or the first value of
    // the first row (invalid without a row).
    static bool runNative(Database &db, const QString &sql, const QVariantList &values, int *changed,
                          QVariant *first);
};

namespace {
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}
} // namespace

bool Database::Statement::runNative(Database &db, const QString &sql, const QVariantList &values,
                                    int *changed, QVariant *first)
{
    if (db.m_engine != Engine::SQLite || !db.isOpen())
        return false;
    const std::shared_ptr<Statement> s = db.keptStatement(sql);
    if (!s)
        return false;
    sqlite3 *handle = sqliteHandle(db.m_db);
    if (!handle)
        return false;
    if (!s->native) {
        // A text the engine refuses is left to Qt's preparing, which reports it as ever.
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &s->native, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(s->native);
            s->native = nullptr;
            return false;
        }
        s->nativeValues = sqlite3_bind_parameter_count(s->native);
        if (!s->queryPrepared) // a text is counted once, when its first form is prepared
            ++db.m_prepared;
    }
    // A count of values that is not the statement's is reported by Qt's run, as ever.
    if (s->nativeValues != values.size())
        return false;
    sqlite3_stmt *st = s->native;
    struct Reset
    {
        sqlite3_stmt *st;
        ~Reset()
        {
            // Gives back the file's shared lock of a read, and the values' copies.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset{st};
    for (int i = 0; i < values.size(); ++i)
        if (BindSqliteValue(st, i + 1, values.at(i)) != SQLITE_OK)
            throw engineError(QString::fromUtf8(sqlite3_errmsg(handle)), sql);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
        db.m_statements.remove(sql); // prepared anew next time, in whatever state this left it
        throw engineError(error, sql);
    }
    if (first && rc == SQLITE_ROW)
        *first = SqliteValue(st, 0);
    if (changed)
        *changed = sqlite3_changes(handle);
    return true;
}

DatabaseReplaced::DatabaseReplaced()
    : SqlError(QStringLiteral("Datele au fost inlocuite de pe alt calculator (o restaurare, o adaugare "
                              "dintr-o salvare sau o impachetare) in timp ce lucrati.\r"
                              "Nu s-a memorat nimic din ultima modificare; datele se redeschid."))
{
}

Database::Database() : m_dialect(MakeSqliteDialect())
{
}

Database::~Database()
{
    close();
}

ServerAddress Database::server() const
{
    ServerAddress address = m_server;
    address.password.clear();
    return address;
}

void Database::openConnection(const QString &driver)
{
    m_connectionName = QStringLiteral("brazda-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
}

QString Database::filePath() const
{
    if (m_engine != Engine::SQLite)
        return {};
    return QDir(m_folder).filePath(QString::fromLatin1(FileName));
}

QString Database::place() const
{
    return m_engine == Engine::SQLite ? filePath() : server().label();
}

void Database::open(const QString &folder, OpenCheck check)
{
    close();
    m_folder = QDir::cleanPath(folder);
    m_openCheck = check;
    m_engine = Engine::SQLite;
    m_dialect = MakeSqliteDialect();
    m_server = ServerAddress();
    connectFile();
    markInUse();
}

// The connection to the folder's file, without the use mark.
void Database::connectFile()
{
    openConnection(QStringLiteral("QSQLITE"));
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
        // SQLite's limit of bound values before 3.32; the file is written in the same process,
        // and statements of more values cost more to bind than the fewer statements save.
        m_boundValues = 999;
        if (m_openCheck == OpenCheck::Whole)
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
}

void Database::openServer(const ServerAddress &address, const QString &folder)
{
    close();
    m_folder = QDir::cleanPath(folder);
    m_openCheck = OpenCheck::None;
    m_engine = Engine::PostgreSQL;
    m_dialect = MakePostgresDialect();
    m_server = address;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        const QString label = address.label();
        close();
        throw SqlError(
            QStringLiteral("Nu ma pot conecta la serverul de baze de date %1:\r"
                           "programul PostgreSQL al calculatorului (libqt6sql6-psql) nu este instalat.")
                .arg(label));
    }
    openConnection(QStringLiteral("QPSQL"));
    m_db.setHostName(address.host);
    m_db.setPort(address.port);
    m_db.setDatabaseName(address.database);
    m_db.setUserName(address.user);
    if (!address.password.isEmpty())
        m_db.setPassword(address.password);
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=brazda"));
    if (!m_db.open()) {
        const QString why = engineMessage(m_db.lastError());
        const QString label = address.label();
        close();
        throw SqlError(QStringLiteral("Nu ma pot conecta la serverul de baze de date %1.\r"
                                      "Verificati ca serverul este pornit, ca adresa, portul, baza de date "
                                      "si utilizatorul sunt cele bune si ca reteaua functioneaza.\r%2")
                           .arg(label, why));
    }
    try {
        exec(QStringLiteral("SET client_min_messages = WARNING"));
        m_boundValues = 65535; // the protocol's count of parameters is 16 bits
        setBusyTimeout(8000);
        prepareServer();
        m_replaced = false;
    } catch (const SqlError &) {
        close();
        throw;
    }
    markInUse();
    CreateSchema(*this);
}

// The tables the server keeps beside the register's: the stamp and the schema version (what
// the SQLite file keeps in its header), and the key counters. Made once, under the write lock;
// a database that had none of the register's tables starts at the current shape.
void Database::prepareServer()
{
    if (!tableExists(ServerStateTable) || !tableExists(ServerCountersTable)) {
        m_depth = 1; // the statements below are this transaction's own
        try {
            for (const QString &sql : m_dialect->beginWriting())
                exec(sql);
            if (!tableExists(ServerStateTable)) {
                const int version = tableNames().isEmpty() ? SchemaVersion : 0;
                exec(QStringLiteral("CREATE TABLE %1 (CHEIE TEXT PRIMARY KEY, VALOARE INTEGER NOT NULL)")
                         .arg(ServerStateTable));
                exec(
                    QStringLiteral("INSERT INTO %1 (CHEIE, VALOARE) VALUES ('GENERATIE', ?), ('VERSIUNE', ?)")
                        .arg(ServerStateTable),
                    {NewGeneration(0), version});
            }
            exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (NUME TEXT PRIMARY KEY, VALOARE TEXT NOT NULL)")
                    .arg(ServerCountersTable));
            exec(QStringLiteral("COMMIT"));
            m_depth = 0;
        } catch (const SqlError &) {
            m_depth = 0;
            abandonTransaction();
            throw;
        }
    }
    m_generation = readGeneration();
}

void Database::markInUse()
{
    if (m_engine == Engine::PostgreSQL) {
        // Waits while another program packs, a bounded while, as with the file.
        QDeadlineTimer deadline(30000);
        while (!scalar(QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)").arg(ServerUseKey)).toBool() &&
               !deadline.hasExpired())
            QThread::msleep(50);
        return;
    }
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
    closeConnection();
}

void Database::closeConnection()
{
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
    const QString sql = m_dialect->integrityCheck();
    if (sql.isEmpty())
        return;
    const QString check = scalar(sql).toString();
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
    if (!m_dialect->preparable(sql)) {
        // Statements the engine does not prepare (transactions, schema) take no values.
        if (!values.isEmpty())
            throw SqlError(QStringLiteral("O comanda de acest fel nu primeste valori."), sql);
        if (!q.exec(m_dialect->translate(sql)))
            throw engineFailure(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(m_dialect->translate(sql)))
        throw engineFailure(q.lastError(), sql);
    ++m_prepared;
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw engineFailure(q.lastError(), sql);
    return q;
}

void Database::forgetStatements()
{
    for (const std::shared_ptr<Statement> &s : std::as_const(m_statements)) {
        if (!s->busy)
            s->query.finish();
        // Before the connection closes: the engine closes no connection with statements left.
        sqlite3_finalize(s->native);
        s->native = nullptr;
    }
    m_statements.clear();
}

std::shared_ptr<Database::Statement> Database::keptStatement(const QString &sql)
{
    // A statement kept already was found keepable when it was kept.
    auto found = m_statements.constFind(sql);
    if (found != m_statements.constEnd())
        return found.value()->busy ? nullptr : found.value();
    if (!keepable(sql) || !m_dialect->preparable(sql))
        return nullptr;
    if (m_statements.size() >= KeptStatementsLimit)
        forgetStatements();
    auto s = std::make_shared<Statement>();
    m_statements.insert(sql, s);
    return s;
}

void Database::Statement::prepareQuery(Database &db, Statement &s, const QString &sql)
{
    if (s.queryPrepared)
        return;
    s.query = QSqlQuery(db.m_db);
    s.query.setForwardOnly(true);
    if (!s.query.prepare(db.m_dialect->translate(sql))) {
        const QSqlError error = s.query.lastError();
        db.m_statements.remove(sql);
        throw engineFailure(error, sql);
    }
    s.queryPrepared = true;
    if (!s.native) // a text is counted once, when its first form is prepared
        ++db.m_prepared;
}

void Database::runKept(const QString &sql, const QVariantList &values,
                       const std::function<void(QSqlQuery &)> &use)
{
    if (!isOpen())
        throw SqlError(QStringLiteral("Baza de date nu este deschisa."), sql);
    std::shared_ptr<Statement> s = keptStatement(sql);
    if (s && s->queryValues >= 0 && s->queryValues != values.size())
        s.reset();
    if (!s) {
        QSqlQuery q = prepare(sql, values);
        use(q);
        q.finish();
        return;
    }
    Statement::prepareQuery(*this, *s, sql);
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
    s->queryValues = values.size();
    if (!s->query.exec()) {
        const QSqlError error = s->query.lastError();
        m_statements.remove(sql); // prepared anew next time, in whatever state this left it
        throw engineFailure(error, sql);
    }
    use(s->query);
}

int Database::exec(const QString &sql, const QVariantList &values)
{
    if (m_engine == Engine::PostgreSQL && m_depth == 0 && writesRows(sql)) {
        Transaction alone(*this);
        const int n = exec(sql, values);
        alone.commit();
        return n;
    }
    int n = 0;
    if (Statement::runNative(*this, sql, values, &n, nullptr))
        return n;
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
    if (Statement::runNative(*this, sql, values, nullptr, &v))
        return v;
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

void Database::readRows(const QString &sql, const QVariantList &values,
                        const std::function<void(RowReader &)> &read)
{
    if (!isOpen())
        throw SqlError(QStringLiteral("Baza de date nu este deschisa."), sql);
    if (!startsWithOneOf(sql, {QLatin1StringView("SELECT"), QLatin1StringView("WITH")}))
        throw SqlError(QStringLiteral("Comanda nu este o citire."), sql);
    if (m_engine == Engine::SQLite) {
        // The driver's own connection: the read sees what this connection's transaction wrote.
        if (sqlite3 *handle = sqliteHandle(m_db)) {
            SqliteRowReader reader(handle, m_dialect->translate(sql), values);
            read(reader);
            return;
        }
    }
    QSqlQuery q = prepare(sql, values);
    struct Finish
    {
        QSqlQuery &q;
        ~Finish() { q.finish(); }
    } finish{q};
    QueryRowReader reader(q);
    read(reader);
}

bool Database::tableExists(const QString &table)
{
    if (m_engine == Engine::PostgreSQL)
        return scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                     "current_schema() AND table_name = lower(?)"),
                      {table})
                   .toInt() > 0;
    return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' "
                                 "AND name = ? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

QStringList Database::tableNames()
{
    QStringList names;
    rows(m_dialect->tableNamesQuery(), {}, [&names](QSqlQuery &q) {
        while (q.next()) {
            const QString name = q.value(0).toString();
            const TableDef *known = FindTable(name);
            names << (known ? known->name : name);
        }
    });
    return names;
}

void Database::dropTriggersAndViews()
{
    // Only a private SQLite copy of a database from outside is ever cleaned so.
    if (m_engine != Engine::SQLite)
        throw SqlError(QStringLiteral("Baza de date de pe server nu se curata de declansatoare si vederi."));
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
    for (const auto &column : columnTypes(table))
        names << column.first;
    return names;
}

QList<QPair<QString, QString>> Database::columnTypes(const QString &table)
{
    QList<QPair<QString, QString>> list;
    QSqlQuery q = query(m_dialect->columnsQuery(), {table});
    while (q.next())
        list << qMakePair(m_dialect->declaredName(q.value(0).toString()),
                          m_dialect->declaredType(q.value(1).toString()));
    return list;
}

int Database::schemaVersion()
{
    return scalar(m_dialect->readSchemaVersion()).toInt();
}

void Database::setSchemaVersion(int version)
{
    exec(m_dialect->writeSchemaVersion(version));
}

QString Database::upsertSql(const QString &table, const QStringList &columns, const QStringList &keys,
                            bool replace) const
{
    return m_dialect->upsert(table, columns, keys, replace);
}

qint64 Database::readGeneration()
{
    return scalar(m_dialect->readGeneration()).toLongLong();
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
    exec(m_dialect->writeGeneration(stamp));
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
    if (m_engine == Engine::PostgreSQL) {
        const ServerAddress address = m_server;
        openServer(address, folder);
        return;
    }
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
        const QStringList opening = m_dialect->beginWriting();
        exec(opening.first());
        try {
            for (int i = 1; i < opening.size(); ++i)
                exec(opening.at(i));
        } catch (const SqlError &) {
            abandonTransaction();
            throw;
        }
        refuseIfReplaced();
    } else
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    ++m_depth;
}

void Database::beginSnapshot()
{
    if (m_depth > 0 || m_dialect->beginSnapshot().isEmpty()) {
        begin();
        return;
    }
    if (m_replaced)
        throw DatabaseReplaced();
    exec(m_dialect->beginSnapshot());
    m_depth = 1;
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

QVariant Database::lockedCounter(const QString &name)
{
    return scalar(QStringLiteral("SELECT VALOARE FROM %1 WHERE NUME = ? FOR UPDATE").arg(ServerCountersTable),
                  {name.toUpper()});
}

void Database::storeCounter(const QString &name, const QString &value)
{
    exec(upsertSql(ServerCountersTable, {QStringLiteral("NUME"), QStringLiteral("VALOARE")},
                   {QStringLiteral("NUME")}, true),
         {name.toUpper(), value});
}

void Database::setBusyTimeout(int milliseconds)
{
    exec(m_dialect->busyTimeout(milliseconds));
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
    if (m_engine == Engine::PostgreSQL) {
        if (!scalar(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(ServerUseKey)).toBool())
            return false;
        struct Shared
        {
            Database &db;
            ~Shared()
            {
                try {
                    db.scalar(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(ServerUseKey));
                } catch (const SqlError &) {
                    // The connection is gone: its locks went with it.
                }
            }
        } shared{*this};
        work();
        return true;
    }
    if (m_useMark >= 0 && !holdUseMark(true))
        return false;
    struct Shared
    {
        Database &db;
        ~Shared()
        {
            db.m_alone = false;
            if (db.m_useMark >= 0)
                db.holdUseMark(false);
        }
    } shared{*this};
    m_alone = m_useMark >= 0;
    work();
    return true;
}

bool Database::canSwapFile() const
{
    return m_engine == Engine::SQLite && m_alone && m_useMark >= 0 && m_depth == 0 && isOpen();
}

void Database::swapFile(const QString &source)
{
    if (!canSwapFile())
        throw SqlError(QStringLiteral("Baza de date nu poate fi inlocuita acum."));
    {
        Transaction tx(*this);
        renewGeneration();
        tx.commit();
    }
    // The use mark stays held whole while the connection is away from the file.
    closeConnection();
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(filePath());
    const bool renamed = ::rename(from.constData(), to.constData()) == 0;
    const QString why = renamed ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (renamed) {
        // The new name reaches the disk with the folder.
        const int folder =
            ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    // Neither file needs the opening's check: the new one was checked before it came here,
    // the old one was open until now.
    const OpenCheck check = m_openCheck;
    m_openCheck = OpenCheck::None;
    try {
        connectFile();
    } catch (const SqlError &) {
        m_openCheck = check;
        throw;
    }
    m_openCheck = check;
    if (!renamed)
        throw SqlError(QStringLiteral("Nu pot pune baza de date noua in locul celei vechi: ") + why);
}

void Database::attachReadOnly(const QString &file, const QString &schema)
{
    if (m_engine != Engine::SQLite)
        throw SqlError(QStringLiteral("Un fisier de date nu poate fi atasat bazei de date de pe server; "
                                      "datele lui se copiaza prin program."));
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

void Database::dropSessionTable(const QString &name)
{
    exec(m_dialect->dropSessionTable(name));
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
