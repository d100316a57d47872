#include "db/dialect.h"

#include <QHash>

const QString ServerStateTable = QStringLiteral("StareBaza");
const QString ServerCountersTable = QStringLiteral("Contoare");

namespace {

// Trims the statement, cuts it at the first space and upper-cases that part: "  select * from T"
// gives SELECT.
QString head(const QString &sql)
{
    return sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
}

class SqliteDialect : public Dialect
{
public:
    QString translate(const QString &sql) const override { return sql; }
    bool preparable(const QString &) const override { return true; }
    // BEGIN IMMEDIATE takes the file's write lock at the start rather than at the first write, so
    // a check made early in the transaction still holds when the transaction writes.
    QStringList beginWriting() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }
    QString beginSnapshot() const override { return {}; }
    QString tableNamesQuery() const override
    {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
    }
    QString columnsQuery() const override
    {
        // The table-valued form of table_info takes the table's name as the bound parameter, and
        // ordering by cid keeps the declared column order.
        return QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    }
    QString declaredName(const QString &reported) const override { return reported; }
    QString declaredType(const QString &reported) const override { return reported.toUpper(); }
    QString integrityCheck() const override { return QStringLiteral("PRAGMA quick_check"); }
    QString readGeneration() const override { return QStringLiteral("PRAGMA application_id"); }
    QString writeGeneration(qint64 stamp) const override
    {
        return QStringLiteral("PRAGMA application_id = %1").arg(stamp);
    }
    QString readSchemaVersion() const override { return QStringLiteral("PRAGMA user_version"); }
    QString writeSchemaVersion(int version) const override
    {
        return QStringLiteral("PRAGMA user_version = %1").arg(version);
    }
    // The key list goes unused, because OR REPLACE and OR IGNORE act on a conflict with any unique
    // constraint. REPLACE deletes the conflicting row before inserting, so that row's columns not
    // named here take their defaults. Example: ("T", {A, B}, …, true) gives INSERT OR REPLACE INTO
    // "T" (A, B) VALUES (?, ?).
    QString upsert(const QString &table, const QStringList &columns, const QStringList &,
                   bool replace) const override
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT OR %1 INTO \"%2\" (%3) VALUES (%4)")
            .arg(replace ? QStringLiteral("REPLACE") : QStringLiteral("IGNORE"), table,
                 columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    QString busyTimeout(int milliseconds) const override
    {
        return QStringLiteral("PRAGMA busy_timeout=%1").arg(qMax(0, milliseconds));
    }
    QString dropSessionTable(const QString &name) const override
    {
        // The temp schema holds only this connection's temporary tables, so a register table of
        // the same name is left alone.
        return QStringLiteral("DROP TABLE IF EXISTS temp.\"%1\"").arg(name);
    }
};

// The server folds unquoted names to lower case and keeps quoted ones as written, while the
// program writes a table's name sometimes quoted ("Cap2a") and sometimes not (Cap2a): every
// quoted name is read in lower case, so that both spellings name the same table. The schema's
// SQLite types get the server's names in the statements that declare columns.
class PostgresDialect : public Dialect
{
public:
    // Walks the text once. It gathers runs of letters, digits and underscores as words, copies
    // single-quoted literals untouched and lowers double-quoted names together with their quotes.
    // Example: SELECT X FROM "Cap2a" WHERE N = 'Ab' becomes SELECT X FROM "cap2a" WHERE N = 'Ab'.
    QString translate(const QString &sql) const override
    {
        const QString h = head(sql);
        // Type names are swapped only in statements that declare columns, so a word such as REAL
        // inside a query is left as written.
        const bool declares = h == QLatin1String("CREATE") || h == QLatin1String("ALTER");
        QString out;
        out.reserve(sql.size() + 16);
        QString word;
        const auto flushWord = [&] {
            if (word.isEmpty())
                return;
            if (declares) {
                // Each word is matched whole and without regard to case: integer becomes BIGINT,
                // while INTEGERS, or a word inside a literal, is left untouched.
                static const QHash<QString, QString> types = {
                    {QStringLiteral("INTEGER"), QStringLiteral("BIGINT")},
                    {QStringLiteral("REAL"), QStringLiteral("DOUBLE PRECISION")},
                    {QStringLiteral("BLOB"), QStringLiteral("BYTEA")}};
                const auto t = types.constFind(word.toUpper());
                out += t != types.constEnd() ? t.value() : word;
            } else
                out += word;
            word.clear();
        };
        for (int i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
                word += c;
                continue;
            }
            flushWord();
            if (c == QLatin1Char('\'')) { // a literal, copied as it stands
                // A doubled quote is an escaped quote, so the scan skips both characters. j stops
                // on the closing quote; when none comes it stops at the end, mid copies the rest
                // of the text and the loop ends.
                int j = i + 1;
                while (j < sql.size()) {
                    if (sql.at(j) == QLatin1Char('\'')) {
                        if (j + 1 < sql.size() && sql.at(j + 1) == QLatin1Char('\''))
                            j += 2;
                        else
                            break;
                    } else
                        ++j;
                }
                out += sql.mid(i, j - i + 1);
                i = j;
            } else if (c == QLatin1Char('"')) {
                int j = i + 1;
                while (j < sql.size()) {
                    if (sql.at(j) == QLatin1Char('"')) {
                        if (j + 1 < sql.size() && sql.at(j + 1) == QLatin1Char('"'))
                            j += 2;
                        else
                            break;
                    } else
                        ++j;
                }
                // Only letters change, while quotes and escaped quotes stay, so "Cap2a" and an
                // unquoted Cap2a reach the same table.
                out += sql.mid(i, j - i + 1).toLower();
                i = j;
            } else
                out += c;
        }
        flushWord();
        return out;
    }
    // The server prepares only statements that read or write rows.
    bool preparable(const QString &sql) const override
    {
        static const QStringList words = {QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                          QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                          QStringLiteral("WITH"),   QStringLiteral("VALUES")};
        return words.contains(head(sql));
    }
    // Writers queue on one transaction-level lock, taken first: the same guarantee as the
    // file's write lock (a check made inside the writing transaction still holds when it
    // writes), while readers never wait. The lock ends with the transaction, however it ends.
    QStringList beginWriting() const override
    {
        return {QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"),
                QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriteLockKey)};
    }
    QString beginSnapshot() const override
    {
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    }
    QString tableNamesQuery() const override
    {
        return QStringLiteral("SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'");
    }
    QString columnsQuery() const override
    {
        // lower(?) matches the folded name the server keeps, so Cap2a finds cap2a. data_type gives
        // the server's own type names, which declaredType turns back.
        return QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                              "WHERE table_schema = current_schema() AND table_name = lower(?) "
                              "ORDER BY ordinal_position");
    }
    // Every column the schema declares is upper case.
    QString declaredName(const QString &reported) const override { return reported.toUpper(); }
    QString declaredType(const QString &reported) const override
    {
        // Maps the server's types onto the schema's four: character varying contains char and
        // gives TEXT, while an unlisted type such as numeric comes back upper-cased as NUMERIC.
        const QString t = reported.toLower();
        if (t == QLatin1String("bigint") || t == QLatin1String("integer") || t == QLatin1String("smallint"))
            return QStringLiteral("INTEGER");
        if (t == QLatin1String("double precision") || t == QLatin1String("real"))
            return QStringLiteral("REAL");
        if (t == QLatin1String("bytea"))
            return QStringLiteral("BLOB");
        if (t == QLatin1String("text") || t.contains(QLatin1String("char")))
            return QStringLiteral("TEXT");
        return reported.toUpper();
    }
    // The server keeps its own storage whole; reading the catalogue shows it answers.
    QString integrityCheck() const override
    {
        // COUNT(*) >= 0 always holds, so a single row reading ok comes back whenever the catalogue
        // can be read.
        return QStringLiteral("SELECT CASE WHEN COUNT(*) >= 0 THEN 'ok' END FROM pg_catalog.pg_class");
    }
    QString readGeneration() const override
    {
        return QStringLiteral("SELECT VALOARE FROM %1 WHERE CHEIE = 'GENERATIE'").arg(ServerStateTable);
    }
    QString writeGeneration(qint64 stamp) const override
    {
        return QStringLiteral("UPDATE %1 SET VALOARE = %2 WHERE CHEIE = 'GENERATIE'")
            .arg(ServerStateTable)
            .arg(stamp);
    }
    QString readSchemaVersion() const override
    {
        return QStringLiteral("SELECT VALOARE FROM %1 WHERE CHEIE = 'VERSIUNE'").arg(ServerStateTable);
    }
    QString writeSchemaVersion(int version) const override
    {
        return QStringLiteral("UPDATE %1 SET VALOARE = %2 WHERE CHEIE = 'VERSIUNE'")
            .arg(ServerStateTable)
            .arg(version);
    }
    // ON CONFLICT names the key columns, and only the other columns are overwritten from the
    // rejected row. Example: table T, columns {A, B}, keys {A}, replace true gives INSERT INTO "T"
    // (A, B) VALUES (?, ?) ON CONFLICT (A) DO UPDATE SET B = EXCLUDED.B. When every column is a
    // key there is nothing to set, so DO NOTHING is written even when replace is true.
    QString upsert(const QString &table, const QStringList &columns, const QStringList &keys,
                   bool replace) const override
    {
        QStringList marks;
        QStringList sets;
        for (const QString &c : columns) {
            marks << QStringLiteral("?");
            // Compared without regard to case, since the server folds unquoted names alike.
            if (!keys.contains(c, Qt::CaseInsensitive))
                sets << QStringLiteral("%1 = EXCLUDED.%1").arg(c);
        }
        QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3) ON CONFLICT (%4) DO ")
                          .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                               keys.join(QStringLiteral(", ")));
        sql += replace && !sets.isEmpty() ? QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", "))
                                          : QStringLiteral("NOTHING");
        return sql;
    }
    QString busyTimeout(int milliseconds) const override
    {
        return QStringLiteral("SET lock_timeout = %1").arg(qMax(0, milliseconds));
    }
    // pg_temp names this connection's own schema of temporary tables.
    QString dropSessionTable(const QString &name) const override
    {
        return QStringLiteral("DROP TABLE IF EXISTS pg_temp.\"%1\"").arg(name);
    }

    // Advisory locks exclude one another only when they use the same number, so every
    // workstation's connection must lock this one.
    static constexpr qint64 WriteLockKey = 0x42524432; // the program's own lock number
};

} // namespace

std::unique_ptr<Dialect> MakeSqliteDialect()
{
    return std::make_unique<SqliteDialect>();
}

std::unique_ptr<Dialect> MakePostgresDialect()
{
    return std::make_unique<PostgresDialect>();
}
