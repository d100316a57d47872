/*
 * Reads query results row by row through two RowReader implementations: one drives a prepared
 * SQLite statement directly, the other walks a QSqlQuery. The SQLite reader prepares and binds in
 * its constructor, steps in next() and finalises in its destructor. The views its utf8() and
 * bytes() return point into the statement's own memory and last only until the next step.
 * SharedTexts and TextPool turn repeated UTF-8 texts into one shared QString or one small id.
 * BindSqliteValue and SqliteValue convert values between QVariant and SQLite, with NULLs typed as
 * the Qt driver types them.
 */
#include "db/rowreader.h"

#include "db/sqlerror.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

SqliteRowReader::SqliteRowReader(sqlite3 *handle, const QString &sql, const QVariantList &values)
    : m_handle(handle), m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    // When the prepare fails there is no statement, and fail() throws the engine's message
    // together with the statement's text.
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_statement, nullptr) !=
            SQLITE_OK ||
        !m_statement)
        fail();
    // Every ? must get exactly one value; a count that differs either way raises SqlError before
    // anything is bound.
    if (sqlite3_bind_parameter_count(m_statement) != values.size())
        throw SqlError(QStringLiteral("Comanda primeste alt numar de valori decat i s-au dat."), m_sql);
    // SQLite numbers its parameters from 1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    m_columns = sqlite3_column_count(m_statement);
}

SqliteRowReader::~SqliteRowReader()
{
    // Finishing the statement gives back the shared lock a read holds on the file.
    sqlite3_finalize(m_statement);
}

void SqliteRowReader::fail()
{
    throw SqlError::fromEngine(QString::fromUtf8(sqlite3_errmsg(m_handle)), m_sql);
}

void SqliteRowReader::bind(int position, const QVariant &value)
{
    if (BindSqliteValue(m_statement, position, value) != SQLITE_OK)
        fail();
}

bool SqliteRowReader::next()
{
    // Once the statement has finished or failed, next() keeps answering false without stepping it
    // again.
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    // Any result other than a row or the end, such as a busy file or a broken constraint, becomes
    // SqlError.
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

int SqliteRowReader::columnCount() const
{
    return m_columns;
}

bool SqliteRowReader::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteRowReader::integer(int column) const
{
    // A fraction is rounded, as Qt's reading of the same value does.
    if (sqlite3_column_type(m_statement, column) == SQLITE_FLOAT)
        return qRound64(sqlite3_column_double(m_statement, column));
    return sqlite3_column_int64(m_statement, column);
}

double SqliteRowReader::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqliteRowReader::text(int column) const
{
    // The text is fetched before its length, so the byte count is that of the UTF-8 form just
    // produced; a NULL gives a null QString.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
}

QByteArrayView SqliteRowReader::utf8(int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

RowReader::Kind SqliteRowReader::kind(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return Kind::Null;
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_BLOB:
        return Kind::Bytes;
    // SQLITE_TEXT is the only type left.
    default:
        return Kind::Text;
    }
}

QByteArrayView SqliteRowReader::bytes(int column)
{
    // A blob is given as it is stored; a text or number as its UTF-8 text.
    if (sqlite3_column_type(m_statement, column) == SQLITE_BLOB) {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        // A zero-length blob can come back as a null pointer, and then yields an empty view.
        return blob ? QByteArrayView(blob, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
    }
    return utf8(column);
}

// The column count is read once. m_utf8 keeps one buffer per column, so each view handed out stays
// valid until that column is read again.
QueryRowReader::QueryRowReader(QSqlQuery &query) : m_query(query), m_columns(query.record().count())
{
    m_utf8.resize(m_columns);
}

bool QueryRowReader::next()
{
    if (m_query.next())
        return true;
    // QSqlQuery::next() answers false both at the end and on an error, and only lastError tells
    // the two apart.
    if (m_query.lastError().isValid())
        throw SqlError::fromEngine(m_query.lastError().text(), m_query.lastQuery());
    return false;
}

bool QueryRowReader::isNull(int column) const
{
    return m_query.isNull(column);
}

qint64 QueryRowReader::integer(int column) const
{
    return m_query.value(column).toLongLong();
}

double QueryRowReader::real(int column) const
{
    return m_query.value(column).toDouble();
}

QString QueryRowReader::text(int column) const
{
    return m_query.value(column).toString();
}

QByteArrayView QueryRowReader::utf8(int column)
{
    m_utf8[column] = text(column).toUtf8();
    return m_utf8.at(column);
}

RowReader::Kind QueryRowReader::kind(int column) const
{
    const QVariant value = m_query.value(column);
    // A typed null counts as Null, whatever its type.
    if (value.isNull())
        return Kind::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    default:
        return Kind::Text;
    }
}

QByteArrayView QueryRowReader::bytes(int column)
{
    const QVariant value = m_query.value(column);
    if (value.typeId() != QMetaType::QByteArray)
        return utf8(column);
    m_utf8[column] = value.toByteArray();
    return m_utf8.at(column);
}

QString SharedTexts::operator()(QByteArrayView utf8)
{
    // The bytes are looked up in place, without a copy; only a new text is kept.
    const QByteArray key = QByteArray::fromRawData(utf8.data(), utf8.size());
    const auto found = m_texts.constFind(key);
    if (found != m_texts.cend())
        return found.value();
    const QString text = QString::fromUtf8(utf8);
    m_texts.insert(QByteArray(utf8.data(), utf8.size()), text);
    return text;
}

namespace {

quint32 hashOf(QByteArrayView utf8)
{
    // The hash is cut to 32 bits. Stored in each slot, it lets a probe pass most other texts
    // without comparing their bytes.
    return quint32(qHash(utf8));
}

} // namespace

// Probes linearly from the hash's place and wraps with a mask, so the table size must be a power
// of two (64, then doubled). It returns the first empty place or the place already holding these
// bytes. The loop ends because id() keeps at least a quarter of the places empty.
size_t TextPool::slotOf(QByteArrayView utf8, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (slot.id < 0 || (slot.hash == hash && SameBytes(this->at(slot.id), utf8)))
            return at;
    }
}

int TextPool::find(QByteArrayView utf8) const
{
    if (m_slots.empty())
        return -1;
    // Gives the matching slot's id, or the empty slot's negative id when the text is not in the
    // pool.
    return m_slots[slotOf(utf8, hashOf(utf8))].id;
}

int TextPool::id(QByteArrayView utf8)
{
    // At most three places in four taken: a text sought passes few others.
    if (size_t(size() + 1) * 4 > m_slots.size() * 3)
        grow();
    const quint32 hash = hashOf(utf8);
    Slot &slot = m_slots[slotOf(utf8, hash)];
    if (slot.id >= 0)
        return slot.id;
    // Texts are stored back to back, and m_starts records where each one ends; the new id is that
    // entry's index.
    m_bytes.append(utf8.data(), size_t(utf8.size()));
    m_starts.push_back(qsizetype(m_bytes.size()));
    slot = {hash, size() - 1};
    return slot.id;
}

void TextPool::grow()
{
    // The new, empty table is swapped in, and each old entry is placed again by its stored hash.
    // No bytes are compared, since every entry is already distinct.
    std::vector<Slot> old(qMax<size_t>(64, m_slots.size() * 2));
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.id < 0)
            continue;
        size_t at = slot.hash & mask;
        while (m_slots[at].id >= 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

namespace {

// A value the Qt driver binds as NULL: none, or a null text, byte string or date.
bool boundAsNull(const QVariant &value)
{
    // A null QString is bound as NULL, while an empty QString("") is bound as empty text.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(value.constData())->isNull();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt *statement, int position, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the UTF-8 buffer is freed when this
    // function returns.
    return sqlite3_bind_text64(statement, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

int BindSqliteValue(sqlite3_stmt *statement, int position, const QVariant &value)
{
    if (boundAsNull(value))
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::Int:
    // A bool is stored as 0 or 1.
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray *bytes = static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob64(statement, position, bytes->constData(), sqlite3_uint64(bytes->size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        // A date with time goes in as ISO text with milliseconds. A QDate and any type not listed
        // fall to the default and are bound as their QVariant text.
        return bindText(statement, position, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(statement, position, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString:
        return bindText(statement, position, *static_cast<const QString *>(value.constData()));
    default:
        return bindText(statement, position, value.toString());
    }
}

QVariant SqliteValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>()); // as the Qt driver gives it: typed, null
    default:
        // The text is copied out, since the statement's memory changes at the next step.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    }
}
