#include "db/bulkload.h"

#include "db/batchinsert.h"
#include "db/database.h"
#include "db/rowreader.h"
#include "db/sqlerror.h"

#include <QSqlDriver>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

// The server's connection under the Qt driver: the COPY statements go through it, so that they
// run in the transaction the program opened on it.
PGconn *serverHandle(Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    // The driver names the type by libpq's own struct.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        throw SqlError(QStringLiteral("Legatura cu serverul nu poate copia tabele intregi."));
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    if (!conn)
        throw SqlError(QStringLiteral("Legatura cu serverul nu este deschisa."));
    // The texts are sent and read as UTF-8 bytes, as they are held.
    if (qstrcmp(pg_encoding_to_char(PQclientEncoding(conn)), "UTF8") != 0)
        throw SqlError(QStringLiteral("Legatura cu serverul nu foloseste codificarea UTF-8."));
    return conn;
}

// A name of the schema, quoted; a name that is not a plain word is refused.
QString quotedName(const QString &name)
{
    bool plain = !name.isEmpty() && !name.at(0).isDigit();
    for (const QChar c : name)
        plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    if (!plain)
        throw SqlError(QStringLiteral("Numele %1 nu este un nume de tabela sau de coloana.").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The name as the server knows it: it reads quoted names in lower case, as the program's
// statements name them.
QString serverName(const QString &name)
{
    return quotedName(name).toLower();
}

QString copyStatement(const QString &table, const QStringList &columns, const char *direction)
{
    QStringList names;
    for (const QString &c : columns)
        names << serverName(c);
    return QStringLiteral("COPY %1 (%2) %3")
        .arg(serverName(table), names.join(QStringLiteral(", ")), QLatin1String(direction));
}

QString serverError(PGconn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Takes every result the connection still has for the last statement; the first failure's text,
// empty when all succeeded.
QString drainResults(PGconn *conn)
{
    QString failure;
    while (Result r{PQgetResult(conn)}) {
        const ExecStatusType status = PQresultStatus(r.get());
        if (failure.isEmpty() && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            failure = QString::fromUtf8(PQresultErrorMessage(r.get())).trimmed();
    }
    return failure;
}

RowReader::Kind kindOfType(Oid type)
{
    switch (type) {
    case 20: // bigint
    case 21: // smallint
    case 23: // integer
    case 26: // oid
        return RowReader::Kind::Integer;
    case 700:  // real
    case 701:  // double precision
    case 1700: // numeric
        return RowReader::Kind::Real;
    case 17: // bytea
        return RowReader::Kind::Bytes;
    default:
        return RowReader::Kind::Text;
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One field of a COPY text row with its escapes undone (\\, \t, \n, \r, \b, \f, \v, octal \ooo and
// \xhh), appended to out.
void unescapeField(const char *from, const char *to, std::string &out)
{
    while (from < to) {
        const char *slash = static_cast<const char *>(std::memchr(from, '\\', size_t(to - from)));
        if (!slash) {
            out.append(from, size_t(to - from));
            return;
        }
        out.append(from, size_t(slash - from));
        from = slash + 1;
        if (from == to)
            return;
        const char c = *from++;
        switch (c) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'x': {
            int value = 0;
            for (int i = 0; i < 2 && from < to && hexDigit(*from) >= 0; ++i)
                value = value * 16 + hexDigit(*from++);
            out += char(value);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int i = 0; i < 2 && from < to && *from >= '0' && *from <= '7'; ++i)
                    value = value * 8 + (*from++ - '0');
                out += char(value);
            } else
                out += c;
        }
    }
}

// The rows of a server table as its COPY ... TO STDOUT gives them: one text line a row, the
// values in the text format, their kinds told by the columns' types.
class CopyOutReader : public RowReader
{
public:
    CopyOutReader(PGconn *conn, const QString &table, const QStringList &columns) : m_conn(conn)
    {
        QStringList names;
        for (const QString &c : columns)
            names << serverName(c);
        const QString probe = QStringLiteral("SELECT %1 FROM %2 LIMIT 0")
                                  .arg(names.join(QStringLiteral(", ")), serverName(table));
        Result types{PQexec(conn, probe.toUtf8().constData())};
        if (PQresultStatus(types.get()) != PGRES_TUPLES_OK)
            throw SqlError::fromEngine(serverError(conn), probe);
        for (int i = 0; i < PQnfields(types.get()); ++i)
            m_kinds.push_back(kindOfType(PQftype(types.get(), i)));
        m_statement = copyStatement(table, columns, "TO STDOUT");
        Result copy{PQexec(conn, m_statement.toUtf8().constData())};
        if (PQresultStatus(copy.get()) != PGRES_COPY_OUT)
            throw SqlError::fromEngine(serverError(conn), m_statement);
        m_copying = true;
        m_fields.resize(m_kinds.size());
        m_null.resize(m_kinds.size());
    }
    ~CopyOutReader() override
    {
        freeLine();
        // A read left midway is read to its end: the connection takes no other statement before.
        if (m_copying) {
            char *line = nullptr;
            while (PQgetCopyData(m_conn, &line, 0) > 0)
                PQfreemem(line);
            drainResults(m_conn);
        }
    }

    bool next() override
    {
        freeLine();
        if (!m_copying)
            return false;
        const int length = PQgetCopyData(m_conn, &m_line, 0);
        if (length < 0) {
            m_copying = false;
            const QString failure = length == -2 ? serverError(m_conn) : drainResults(m_conn);
            if (length == -2)
                drainResults(m_conn);
            if (!failure.isEmpty())
                throw SqlError::fromEngine(failure, m_statement);
            return false;
        }
        split(m_line, m_line + length);
        return true;
    }
    int columnCount() const override { return int(m_kinds.size()); }
    bool isNull(int column) const override { return m_null[size_t(column)]; }
    qint64 integer(int column) const override
    {
        const std::string &f = m_fields[size_t(column)];
        qint64 value = 0;
        if (std::from_chars(f.data(), f.data() + f.size(), value).ec != std::errc())
            return qRound64(real(column));
        return value;
    }
    double real(int column) const override
    {
        const std::string &f = m_fields[size_t(column)];
        if (f == "Infinity")
            return HUGE_VAL;
        if (f == "-Infinity")
            return -HUGE_VAL;
        if (f == "NaN")
            return std::nan("");
        double value = 0;
        std::from_chars(f.data(), f.data() + f.size(), value);
        return value;
    }
    QString text(int column) const override
    {
        const std::string &f = m_fields[size_t(column)];
        return m_null[size_t(column)] ? QString() : QString::fromUtf8(f.data(), qsizetype(f.size()));
    }
    QByteArrayView utf8(int column) override
    {
        const std::string &f = m_fields[size_t(column)];
        return QByteArrayView(f.data(), qsizetype(f.size()));
    }
    Kind kind(int column) const override
    {
        return m_null[size_t(column)] ? Kind::Null : m_kinds[size_t(column)];
    }
    QByteArrayView bytes(int column) override { return utf8(column); }

private:
    void freeLine()
    {
        if (m_line)
            PQfreemem(m_line);
        m_line = nullptr;
    }
    // The fields of one line (its line end dropped), NULL told by \N.
    void split(const char *from, const char *end)
    {
        if (end > from && end[-1] == '\n')
            --end;
        for (size_t i = 0; i < m_kinds.size(); ++i) {
            const char *tab = static_cast<const char *>(std::memchr(from, '\t', size_t(end - from)));
            const char *stop = tab ? tab : end;
            std::string &field = m_fields[i];
            field.clear();
            m_null[i] = stop - from == 2 && from[0] == '\\' && from[1] == 'N';
            if (!m_null[i])
                unescapeField(from, stop, field);
            if (m_kinds[i] == Kind::Bytes && !m_null[i])
                decodeBytes(field);
            from = tab ? tab + 1 : end;
        }
    }
    // A byte string comes in the form the connection's bytea_output names (hex, or the escapes
    // Qt's driver asks for); libpq reads both.
    static void decodeBytes(std::string &field)
    {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(field.c_str()), &size);
        if (!bytes)
            throw SqlError(QStringLiteral("Nu mai este memorie pentru copierea datelor."));
        field.assign(reinterpret_cast<const char *>(bytes), size);
        PQfreemem(bytes);
    }

    PGconn *m_conn;
    QString m_statement;
    std::vector<Kind> m_kinds;
    std::vector<std::string> m_fields;
    std::vector<bool> m_null;
    char *m_line = nullptr;
    bool m_copying = false;
};

} // namespace

class BulkLoad::Writer
{
public:
    virtual ~Writer() = default;
    virtual void add(RowReader &row) = 0;
    virtual void finish() = 0;
};

namespace {

// The file's rows go through BatchInsert, each value as the engine held it.
class BatchWriter : public BulkLoad::Writer
{
public:
    BatchWriter(Database &db, const QString &table, const QStringList &columns)
        : m_insert(db, table, columns), m_columns(int(columns.size()))
    {
        m_row.reserve(m_columns);
    }
    void add(RowReader &row) override
    {
        m_row.clear();
        for (int i = 0; i < m_columns; ++i)
            m_row << valueOf(row, i);
        m_insert.add(m_row);
    }
    void finish() override { m_insert.finish(); }

private:
    static QVariant valueOf(RowReader &row, int i)
    {
        switch (row.kind(i)) {
        case RowReader::Kind::Null:
            return QVariant();
        case RowReader::Kind::Integer:
            return qlonglong(row.integer(i));
        case RowReader::Kind::Real:
            return row.real(i);
        case RowReader::Kind::Bytes: {
            const QByteArrayView b = row.bytes(i);
            return QByteArray(b.data(), b.size());
        }
        case RowReader::Kind::Text:
            break;
        }
        return QString::fromUtf8(row.utf8(i));
    }

    BatchInsert m_insert;
    int m_columns;
    QVariantList m_row;
};

// A server's rows as one COPY ... FROM STDIN in the text format, sent a block at a time.
class CopyInWriter : public BulkLoad::Writer
{
public:
    static constexpr size_t Block = 1 << 20;

    CopyInWriter(PGconn *conn, const QString &table, const QStringList &columns)
        : m_conn(conn), m_columns(int(columns.size())),
          m_statement(copyStatement(table, columns, "FROM STDIN"))
    {
        Result r{PQexec(conn, m_statement.toUtf8().constData())};
        if (PQresultStatus(r.get()) != PGRES_COPY_IN)
            throw SqlError::fromEngine(serverError(conn), m_statement);
        m_copying = true;
        m_buffer.reserve(Block + 64 * 1024);
    }
    ~CopyInWriter() override
    {
        // Ended as failed: the server drops the rows sent, and the transaction is the caller's to
        // roll back.
        if (m_copying) {
            PQputCopyEnd(m_conn, "copia a fost oprita");
            drainResults(m_conn);
        }
    }

    void add(RowReader &row) override
    {
        for (int i = 0; i < m_columns; ++i) {
            if (i > 0)
                m_buffer += '\t';
            appendValue(row, i);
        }
        m_buffer += '\n';
        if (m_buffer.size() >= Block)
            send();
    }

    void finish() override
    {
        send();
        m_copying = false;
        if (PQputCopyEnd(m_conn, nullptr) != 1) {
            const QString why = serverError(m_conn);
            drainResults(m_conn);
            throw SqlError::fromEngine(why, m_statement);
        }
        const QString failure = drainResults(m_conn);
        if (!failure.isEmpty())
            throw SqlError::fromEngine(failure, m_statement);
    }

private:
    void send()
    {
        if (m_buffer.empty())
            return;
        if (PQputCopyData(m_conn, m_buffer.data(), int(m_buffer.size())) != 1) {
            m_copying = false;
            const QString why = serverError(m_conn);
            drainResults(m_conn);
            throw SqlError::fromEngine(why, m_statement);
        }
        m_buffer.clear();
    }

    void appendValue(RowReader &row, int i)
    {
        switch (row.kind(i)) {
        case RowReader::Kind::Null:
            m_buffer += "\\N";
            return;
        case RowReader::Kind::Integer:
            appendNumber(row.integer(i));
            return;
        case RowReader::Kind::Real:
            appendReal(row.real(i));
            return;
        case RowReader::Kind::Bytes:
            appendBytes(row.bytes(i));
            return;
        case RowReader::Kind::Text:
            appendText(row.utf8(i));
            return;
        }
    }
    void appendNumber(qint64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_buffer.append(digits, size_t(end - digits));
    }
    // The shortest digits that read back as the same double.
    void appendReal(double value)
    {
        if (std::isnan(value)) {
            m_buffer += "NaN";
            return;
        }
        if (std::isinf(value)) {
            m_buffer += value > 0 ? "Infinity" : "-Infinity";
            return;
        }
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_buffer.append(digits, size_t(end - digits));
    }
    // A text's own backslashes, tabs and line ends are escaped: none of them can end a value or
    // a row, or read as \N.
    void appendText(QByteArrayView text)
    {
        const char *from = text.data();
        const char *end = from + text.size();
        for (const char *p = from; p < end; ++p) {
            const char c = *p;
            const char *escape = c == '\\'   ? "\\\\"
                                 : c == '\t' ? "\\t"
                                 : c == '\n' ? "\\n"
                                 : c == '\r' ? "\\r"
                                             : nullptr;
            if (!escape)
                continue;
            m_buffer.append(from, size_t(p - from));
            m_buffer += escape;
            from = p + 1;
        }
        m_buffer.append(from, size_t(end - from));
    }
    // A byte string in the server's hex form, its backslash escaped for the COPY text.
    void appendBytes(QByteArrayView bytes)
    {
        static const char hex[] = "0123456789abcdef";
        m_buffer += "\\\\x";
        for (const char b : bytes) {
            m_buffer += hex[(uchar(b) >> 4) & 0xf];
            m_buffer += hex[uchar(b) & 0xf];
        }
    }

    PGconn *m_conn;
    int m_columns;
    QString m_statement;
    std::string m_buffer;
    bool m_copying = false;
};

} // namespace

void ReadTableRows(Database &db, const QString &table, const QStringList &columns,
                   const std::function<void(RowReader &)> &read)
{
    if (db.engine() == Database::Engine::PostgreSQL) {
        CopyOutReader reader(serverHandle(db), table, columns);
        read(reader);
        return;
    }
    QStringList names;
    for (const QString &c : columns)
        names << quotedName(c);
    db.readRows(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), quotedName(table)),
                {}, read);
}

BulkLoad::BulkLoad(Database &db, const QString &table, const QStringList &columns)
{
    if (db.engine() == Database::Engine::PostgreSQL)
        m_writer = std::make_unique<CopyInWriter>(serverHandle(db), table, columns);
    else
        m_writer = std::make_unique<BatchWriter>(db, table, columns);
}

BulkLoad::~BulkLoad() = default;

void BulkLoad::addFrom(RowReader &row)
{
    m_writer->add(row);
    ++m_written;
}

void BulkLoad::finish()
{
    m_writer->finish();
}
