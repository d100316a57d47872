#pragma once

#include "db/serveraddress.h"
#include "db/sqlerror.h"

#include <QHash>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

class Dialect;
class RowReader;

// Raised by a write that finds the database replaced under this connection since it was opened:
// another workstation (or another program folder on the same data) restored a backup, merged
// one replacing households, or packed the tables. Nothing was written; the windows that show the
// old data close and the database is opened again (Database::reopen).
class DatabaseReplaced : public SqlError
{
public:
    DatabaseReplaced();
};

// The database of a data folder: the SQLite file "BZ2010.db" in the folder, or a database on a
// PostgreSQL server. Owns its Qt SQL connection; every statement goes through exec()/query()
// with bound values, and a failure raises SqlError. Statements are written once, in SQL both
// engines read; what the engines say differently stays in db/ (dialect.h).
class Database
{
public:
    static constexpr const char *FileName = "BZ2010.db";

    enum class Engine { SQLite, PostgreSQL };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Whether opening reads the whole file for damage (PRAGMA quick_check): seconds on a large
    // commune, so the program's own start asks for it only after a run that did not end cleanly.
    enum class OpenCheck { Whole, None };
    // Opens (creating when missing) the database file of the folder. A file that is not a
    // SQLite database, or (checked whole) is damaged, is refused with the engine's message and
    // left untouched. reopen() checks as the last opening did.
    void open(const QString &folder, OpenCheck check = OpenCheck::Whole);
    // Opens the database of a server for the data folder (which keeps the settings and the
    // templates), creating the register's tables when the database has none. A server that
    // cannot be reached raises SqlError naming it (host:port/database) and saying why.
    void openServer(const ServerAddress &address, const QString &folder);
    Engine engine() const { return m_engine; }
    // The server opened last (without its password); empty for the SQLite file.
    ServerAddress server() const;
    // Reads the whole file for damage; raises SqlError, with the engine's findings, on any.
    void checkWhole();
    void close();
    bool isOpen() const;
    QString folder() const { return m_folder; }
    // The database file "BZ2010.db" of the folder; empty on a server, where there is no file.
    QString filePath() const;
    // Where the data are, as the clerk is told: the file's path, or the server (host:port/database).
    QString place() const;

    // Runs a statement that returns no rows; returns the number of rows it touched.
    int exec(const QString &sql, const QVariantList &values = {});
    // Runs a statement and returns its result set positioned before the first row.
    QSqlQuery query(const QString &sql, const QVariantList &values = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // Runs a statement and hands its result, positioned before the first row, to read; the
    // result is closed when read returns (or throws). Like exec() and scalar(), and unlike
    // query(), the statement is prepared once per text and kept for the next run: for the
    // statements run once per household over a whole commune.
    void rows(const QString &sql, const QVariantList &values, const std::function<void(QSqlQuery &)> &read);
    // Runs a statement that reads (SELECT, WITH) and hands its rows to read value by value, as
    // the engine gives them, without a QVariant per value (db/rowreader.h): for the reads that
    // take a whole commune. The read is closed when read returns (or throws).
    void readRows(const QString &sql, const QVariantList &values,
                  const std::function<void(RowReader &)> &read);

    // How many values one statement may bind on this engine (a batch of rows stays within it).
    int boundValuesLimit() const { return m_boundValues; }

    // Statements are kept prepared per text (for exec(), scalar() and rows()) until the
    // connection closes or this connection changes the schema. How many were prepared so far.
    int statementsPrepared() const { return m_prepared; }

    bool tableExists(const QString &table);
    // The database's own tables, named as the schema declares them where it knows them.
    QStringList tableNames();
    // Removes every trigger and view the database holds. For a private copy of a database that
    // came from outside, before anything is written into it: nothing of it runs on its own.
    void dropTriggersAndViews();
    QStringList columns(const QString &table);
    // The columns with their declared types (INTEGER, TEXT, REAL, BLOB), in their order.
    QList<QPair<QString, QString>> columnTypes(const QString &table);

    // The version of the register's shape the database was last brought to (0 when never).
    int schemaVersion();
    void setSchemaVersion(int version);
    // An INSERT of the columns (values bound in their order) that replaces the row holding the
    // same keys, or (replace false) leaves it and inserts nothing.
    QString upsertSql(const QString &table, const QStringList &columns, const QStringList &keys,
                      bool replace) const;

    // Transaction nesting: the outermost level takes the write lock at once (BEGIN IMMEDIATE),
    // inner levels are savepoints. Use the Transaction guard rather than these directly.
    // A COMMIT that fails rolls the whole transaction back, leaves the connection usable and
    // raises SqlError: nothing of the change is kept.
    void begin();
    void commit();
    void rollback();
    // A reading that sees the data of one moment (ReadSnapshot); ended by rollback().
    void beginSnapshot();
    int transactionDepth() const { return m_depth; }

    // The generation stamp: a number in the database file's header that whoever replaces the
    // data as a whole (restore, replacing merge, packing) changes in the same step. A connection
    // keeps the stamp it opened with; the outermost write transaction compares it (one read of a
    // page the lock has just checked) and refuses, with DatabaseReplaced, when it differs.
    qint64 generation() const { return m_generation; }
    // Writes a new stamp, different from the current one and from avoid, and keeps it as this
    // connection's own. Inside the transaction of the replacing change, or alone.
    void renewGeneration(qint64 avoid = 0);
    // Takes the stamp now in the file as this connection's own (after this connection replaced
    // the data itself).
    void adoptGeneration();
    // A fresh stamp for a database about to replace one whose stamp is current.
    static qint64 NewGeneration(qint64 current);
    // True once a write found the database replaced; every write is refused until reopen().
    bool replacedUnder() const { return m_replaced; }
    // Called once when a write finds the database replaced (before DatabaseReplaced is raised).
    void setReplacedHandler(std::function<void()> handler) { m_onReplaced = std::move(handler); }
    // Closes and opens the same folder again: the connection then works on the data now there.
    void reopen();

    // Key counters the database keeps itself (on a server; the SQLite file's are in the data
    // settings). Read inside the caller's write transaction, the counter's row stays locked until
    // that transaction ends, and a write rolled back takes the new value with it.
    bool keepsCounters() const { return m_engine == Engine::PostgreSQL; }
    // The counter's value, its row locked; an invalid QVariant when the database holds none yet.
    QVariant lockedCounter(const QString &name);
    void storeCounter(const QString &name, const QString &value);

    // How long a statement waits for another workstation's lock before it fails.
    void setBusyTimeout(int milliseconds);

    // Weekly packing: the file is rewritten (VACUUM) only when enough of it is free pages, and
    // the engine's statistics brought up to date; step runs after each part of the work
    // (PackSteps() in all, db/packing.h).
    void pack(const std::function<void()> &step = {});
    // Whether rewriting a file of pages pages, freePages of them free, is worth its time: it
    // takes as long as copying the whole file, so only for a tenth or more to win back.
    static bool VacuumWorthIt(qint64 freePages, qint64 pages);
    // The weekly packing, done only while no other program (another workstation) has the
    // database open: false, and nothing done, when one has. The others are kept from opening it
    // until the packing ends; beforePacking runs then, just before it. A file to be rewritten is
    // checked whole first: a damaged one raises SqlError and is neither packed nor marked packed.
    bool packAlone(const std::function<void()> &beforePacking = {}, const std::function<void()> &step = {});
    // Runs work while no other program (another workstation) has the database open: false, and
    // nothing done, when one has. The others are kept from opening it until the work ends; an
    // exception of the work passes through.
    bool runAlone(const std::function<void()> &work);
    // Inside runAlone, on the SQLite file whose use mark this program holds whole: no other
    // program has the database open, so its file may be swapped (swapFile).
    bool canSwapFile() const;
    // Puts the database file at source (in the same folder, complete and on the disk) in the
    // place of this database's file by one rename, and goes on working on it: a power cut
    // leaves one file or the other, whole. The replaced file gets a new generation stamp first,
    // so that a program still holding it (one whose use mark is not seen) refuses to write into
    // it. Only when canSwapFile(); raises SqlError, the database then still being the old one,
    // when the file cannot be put in place.
    void swapFile(const QString &source);

    // Makes another database file readable under a schema name (schema.Table), opened read-only:
    // nothing done through this connection can change that file. Not inside a transaction.
    void attachReadOnly(const QString &file, const QString &schema);
    void detach(const QString &schema);
    // Removes a TEMP table of this connection (CREATE TEMP TABLE made it), if there is one.
    void dropSessionTable(const QString &name);

    QSqlDatabase &connection() { return m_db; }

private:
    struct Statement;
    QSqlQuery prepare(const QString &sql, const QVariantList &values);
    std::shared_ptr<Statement> keptStatement(const QString &sql);
    void runKept(const QString &sql, const QVariantList &values, const std::function<void(QSqlQuery &)> &use);
    void forgetStatements();
    void abandonTransaction();

    void openConnection(const QString &driver);
    void connectFile();
    void closeConnection();
    void prepareServer();
    bool serverStateMissing();
    void markInUse();
    bool holdUseMark(bool alone);
    qint64 readGeneration();
    void refuseIfReplaced();
    void endTransaction(bool committed);

    QSqlDatabase m_db;
    Engine m_engine = Engine::SQLite;
    std::unique_ptr<Dialect> m_dialect;
    ServerAddress m_server; // its password is kept only while open, for reopen()
    QString m_connectionName;
    int m_useMark = -1; // the open use mark beside the database, shared while this one is open
    QString m_folder;
    OpenCheck m_openCheck = OpenCheck::Whole;
    int m_depth = 0;
    qint64 m_generation = 0;
    qint64 m_generationBefore = -1; // while a transaction that renewed the stamp is open
    bool m_replaced = false;
    bool m_alone = false; // inside runAlone, holding the use mark whole
    std::function<void()> m_onReplaced;
    int m_boundValues = 999;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    int m_prepared = 0;
};

// Several statements that read the data of one moment, whatever other workstations write
// meanwhile: on a server a read-only snapshot transaction, which keeps no one waiting; on the
// SQLite file the write lock, which keeps the others from writing. Inside a transaction already
// open, it reads what that transaction sees. Nothing is written through it.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db) : m_db(db) { m_db.beginSnapshot(); }
    ~ReadSnapshot()
    {
        try {
            m_db.rollback();
        } catch (const SqlError &) {
            // The connection is in trouble; the reading's own error is what the caller reports.
        }
    }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database &m_db;
};

// Rolls back unless commit() was reached: a failing or abandoned change leaves nothing behind.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};
