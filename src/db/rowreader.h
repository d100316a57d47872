#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <cstring>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The rows of one read, taken value by value straight from the engine: numbers as numbers and
// texts as texts, without a QVariant for every value. For the reads that take a whole commune
// (hundreds of thousands of rows), where Qt's row-by-row reading costs more than the engine's
// own work. Opened through Database::readRows(), which closes the read when the reader returns.
//
// A NULL reads as 0 or as an empty text; a text that is no number reads as 0, a number asked for
// as a text reads as its digits, as both engines give it.
class RowReader
{
public:
    // What a value is as the engine holds it.
    enum class Kind { Null, Integer, Real, Text, Bytes };

    virtual ~RowReader() = default;
    // Moves to the next row (the first, at the start); false past the last.
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual QString text(int column) const = 0;
    // The text in UTF-8, valid until the next call of next(): to compare or look it up before a
    // QString is made of it.
    virtual QByteArrayView utf8(int column) = 0;
    virtual Kind kind(int column) const = 0;
    // The value's bytes as the engine holds them (a byte string's own, a text's UTF-8, a number's
    // digits), valid until the next call of next(): to copy a value without changing it.
    virtual QByteArrayView bytes(int column) = 0;
};

// Binds a value to a statement of the SQLite engine (position from 1) as the Qt driver binds it:
// a null text or date as NULL, whole numbers and truth values as integers, fractions as reals,
// byte strings as blobs, the rest as text. Returns the engine's result code.
int BindSqliteValue(sqlite3_stmt *statement, int position, const QVariant &value);
// A column of the statement's current row as the Qt driver reads it: a whole number as qlonglong,
// a fraction as double, a text as QString, a blob as QByteArray, NULL as a null value that is
// valid.
QVariant SqliteValue(sqlite3_stmt *statement, int column);

// The rows of a statement the SQLite engine runs on its own connection handle.
class SqliteRowReader : public RowReader
{
public:
    // Prepares sql and binds values (in their order); raises SqlError, naming the statement, when
    // the engine refuses it or the count of values is not the statement's.
    SqliteRowReader(sqlite3 *handle, const QString &sql, const QVariantList &values);
    ~SqliteRowReader() override;
    SqliteRowReader(const SqliteRowReader &) = delete;
    SqliteRowReader &operator=(const SqliteRowReader &) = delete;

    bool next() override;
    int columnCount() const override;
    bool isNull(int column) const override;
    qint64 integer(int column) const override;
    double real(int column) const override;
    QString text(int column) const override;
    QByteArrayView utf8(int column) override;
    Kind kind(int column) const override;
    QByteArrayView bytes(int column) override;

private:
    void bind(int position, const QVariant &value);
    [[noreturn]] void fail();

    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    int m_columns = 0;
    bool m_done = false;
};

// The rows of a Qt query already run (positioned before its first row), for an engine read
// through its Qt driver alone.
class QueryRowReader : public RowReader
{
public:
    explicit QueryRowReader(QSqlQuery &query);

    bool next() override;
    int columnCount() const override { return m_columns; }
    bool isNull(int column) const override;
    qint64 integer(int column) const override;
    double real(int column) const override;
    QString text(int column) const override;
    QByteArrayView utf8(int column) override;
    Kind kind(int column) const override;
    QByteArrayView bytes(int column) override;

private:
    QSqlQuery &m_query;
    int m_columns = 0;
    QList<QByteArray> m_utf8; // the texts of the row asked for in UTF-8, by column
};

// Equal texts read once and then shared: for the columns that take few values over many rows
// (codes, localities, streets), so that a whole commune's rows hold each such text once.
class SharedTexts
{
public:
    QString operator()(QByteArrayView utf8);

private:
    QHash<QByteArray, QString> m_texts;
};

// Whether two texts hold the same bytes.
inline bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

// Distinct texts numbered in the order they are first met, all kept in one block of memory: for
// the columns of a whole-commune read that take many values (a parcel's number, its cadastral
// number), where a separate allocation and hash node per text would cost more than reading the
// rows. A text is sought by its bytes in an open table of numbers, without a copy.
class TextPool
{
public:
    // The number of a text, which is added when it is not held yet.
    int id(QByteArrayView utf8);
    // The number of a text held, -1 when it is not.
    int find(QByteArrayView utf8) const;
    QByteArrayView at(int id) const
    {
        return QByteArrayView(m_bytes.data() + m_starts[size_t(id)],
                              m_starts[size_t(id) + 1] - m_starts[size_t(id)]);
    }
    QString text(int id) const { return QString::fromUtf8(at(id)); }
    int size() const { return int(m_starts.size()) - 1; }
    bool isEmpty() const { return size() == 0; }

private:
    // A taken place of the open table: the text's number and the low bits of its hash, which
    // tell most different texts apart without reading the texts.
    struct Slot
    {
        quint32 hash = 0;
        int id = -1;
    };
    size_t slotOf(QByteArrayView utf8, quint32 hash) const;
    void grow();

    std::string m_bytes;
    std::vector<qsizetype> m_starts{0}; // where each text begins, and the end of the last
    std::vector<Slot> m_slots;          // by hash, at most three in four taken
};
