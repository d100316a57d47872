#include "db/rowreader.h"

#include "db/database.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>
#include <vector>

namespace {

sqlite3 *sqliteHandle(Database &db)
{
    if (db.engine() != Database::Engine::SQLite || !db.isOpen())
        return nullptr;
    const QVariant v = db.connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

class SqliteRow : public ReadRow
{
public:
    explicit SqliteRow(sqlite3_stmt *statement) : m_statement(statement) {}
    bool isNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    QByteArrayView utf8(int column) const override
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
    }

private:
    sqlite3_stmt *m_statement;
};

class QueryRow : public ReadRow
{
public:
    explicit QueryRow(QSqlQuery &query) : m_query(query), m_texts(size_t(query.record().count())) {}
    bool isNull(int column) const override { return m_query.isNull(column); }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }
    QByteArrayView utf8(int column) const override
    {
        QByteArray &text = m_texts[size_t(column)];
        text = m_query.value(column).toString().toUtf8();
        return text;
    }

private:
    QSqlQuery &m_query;
    mutable std::vector<QByteArray> m_texts;
};

struct Finalize
{
    sqlite3_stmt *statement = nullptr;
    ~Finalize() { sqlite3_finalize(statement); }
};

void bind(sqlite3 *handle, sqlite3_stmt *statement, const QVariantList &values, const QString &sql)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        int rc = SQLITE_OK;
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, i + 1, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                rc = sqlite3_bind_null(statement, i + 1);
            } else {
                const QByteArray text = v.toString().toUtf8();
                rc =
                    sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            throw SqlError::fromEngine(QString::fromUtf8(sqlite3_errmsg(handle)), sql);
    }
}

} // namespace

void ReadRows(Database &db, const QString &sql, const QVariantList &values,
              const std::function<void(const ReadRow &)> &row)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle) {
        db.rows(sql, values, [&](QSqlQuery &q) {
            QueryRow current(q);
            while (q.next())
                row(current);
        });
        return;
    }
    Finalize f;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &f.statement, nullptr) != SQLITE_OK)
        throw SqlError::fromEngine(QString::fromUtf8(sqlite3_errmsg(handle)), sql);
    bind(handle, f.statement, values, sql);
    const SqliteRow current(f.statement);
    int rc;
    while ((rc = sqlite3_step(f.statement)) == SQLITE_ROW)
        row(current);
    if (rc != SQLITE_DONE)
        throw SqlError::fromEngine(QString::fromUtf8(sqlite3_errmsg(handle)), sql);
}
