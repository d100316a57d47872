#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// What the two engines a data folder's database may live in (the SQLite file, a PostgreSQL
// server) say differently. Only the Database class holds one; the rest of the program writes
// its statements once, in the portable SQL both engines read.
class Dialect
{
public:
    virtual ~Dialect() = default;

    // The statement as this engine reads it.
    virtual QString translate(const QString &sql) const = 0;
    // Whether the engine can keep a statement of this text prepared for the next run.
    virtual bool preparable(const QString &sql) const = 0;

    // The statements that open the outermost write transaction: when they return, this
    // connection holds the write lock, and no other workstation writes until it commits.
    virtual QStringList beginWriting() const = 0;
    // The statement that opens a read-only transaction seeing the data of one moment without
    // keeping writers waiting; empty where only the write lock gives that moment.
    virtual QString beginSnapshot() const = 0;

    // The names of the database's own tables (not the temporary ones).
    virtual QString tableNamesQuery() const = 0;
    // One table's columns, name and declared type, in their order; the table's name bound.
    virtual QString columnsQuery() const = 0;
    // A column's or table's name as the schema declares it, from the name the engine reports.
    virtual QString declaredName(const QString &reported) const = 0;
    // The declared type as the schema spells it (INTEGER, TEXT, REAL, BLOB) from the engine's.
    virtual QString declaredType(const QString &reported) const = 0;

    // A cheap, or whole, reading for damage: its rows are "ok" when nothing was found; no
    // statement at all when the engine keeps its own storage whole.
    virtual QString integrityCheck() const = 0;

    // The generation stamp and the schema version: how they are read and written (the value
    // bound last).
    virtual QString readGeneration() const = 0;
    virtual QString writeGeneration(qint64 stamp) const = 0;
    virtual QString readSchemaVersion() const = 0;
    virtual QString writeSchemaVersion(int version) const = 0;

    // An insertion that replaces (or, when replace is false, leaves) a row whose keys are taken.
    virtual QString upsert(const QString &table, const QStringList &columns, const QStringList &keys,
                           bool replace) const = 0;

    virtual QString busyTimeout(int milliseconds) const = 0;

    // Removes a TEMP table of this connection, if there is one of that name.
    virtual QString dropSessionTable(const QString &name) const = 0;
};

std::unique_ptr<Dialect> MakeSqliteDialect();
std::unique_ptr<Dialect> MakePostgresDialect();

// The tables a server database keeps beside the register's: the stamp and the schema version,
// and the key counters.
extern const QString ServerStateTable;    // "StareBaza"
extern const QString ServerCountersTable; // "Contoare"
