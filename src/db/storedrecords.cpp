#include "db/storedrecords.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// SQLite's own trees stay far below this depth; a deeper one is a damaged file.
constexpr int MaxDepth = 40;
// Neighbouring pages of one parent are read together: a freshly written file keeps a table's
// leaves in order, and one read of many pages costs about what one read of a page does.
constexpr quint32 RunPages = 64;
constexpr uchar InteriorTablePage = 0x05;
constexpr uchar LeafTablePage = 0x0D;
constexpr int FileHeaderSize = 100;

// The file format's numbers are big-endian.
quint32 be16(const uchar *p)
{
    return qFromBigEndian<quint16>(p);
}

quint32 be32(const uchar *p)
{
    return qFromBigEndian<quint32>(p);
}

// The file format's variable-length integer at p, read no further than end: its length in
// bytes, 0 when it does not fit.
int varint(const uchar *p, const uchar *end, quint64 *value)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            *value = (v << 8) | p[i];
            return 9;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *value = v;
            return i + 1;
        }
    }
    return 0;
}

// Bytes a value of this serial type takes in the record's body; -1 for the reserved types.
qint64 valueSize(quint64 type)
{
    static const qint64 fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    return type < 12 ? fixed[type] : qint64((type - 12) / 2);
}

bool isInteger(quint64 type)
{
    return (type >= 1 && type <= 6) || type == 8 || type == 9;
}

bool isText(quint64 type)
{
    return type >= 13 && (type & 1);
}

// A big-endian two's-complement integer of 1 to 8 bytes, or the constants 0 and 1.
qint64 integerValue(quint64 type, const uchar *p, qint64 size)
{
    if (type == 8 || type == 9)
        return qint64(type - 8);
    quint64 u = 0;
    for (qint64 k = 0; k < size; ++k)
        u = (u << 8) | p[k];
    if (size < 8 && (p[0] & 0x80))
        u |= ~quint64(0) << (8 * size);
    return qint64(u);
}

bool journalBeside(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal"}) {
        const QFileInfo fi(path + QLatin1String(suffix));
        if (fi.exists() && fi.size() > 0)
            return true;
    }
    return false;
}

class TableReader
{
public:
    TableReader(const QList<StoredColumn> &columns, int collect, QList<qint64> *collected)
        : m_columns(columns), m_collect(collected ? collect : -1), m_collected(collected)
    {
    }

    bool open(const QString &path);
    bool walk(qint64 root) { return root >= 1 && root <= m_pages && children({quint32(root)}, 0); }

private:
    bool read(quint32 first, quint32 count, uchar *into);
    bool enter(quint32 page);
    bool children(const std::vector<quint32> &pages, int depth);
    bool node(quint32 page, const uchar *data, int depth);
    bool leaf(const uchar *data, quint32 header);
    bool cell(const uchar *p, const uchar *end);
    bool overflow(quint32 page, quint64 remaining);
    bool record(const uchar *payload, quint64 size);
    bool isAmong(int column, qint64 value);

    const QList<StoredColumn> &m_columns;
    const int m_collect;
    QList<qint64> *m_collected;
    QFile m_file;
    quint32 m_pageSize = 0;
    quint32 m_usable = 0;
    quint32 m_pages = 0;
    std::vector<bool> m_seen;
    std::vector<std::vector<uchar>> m_runs; // one buffer of pages per depth
    std::vector<uchar> m_page;              // an overflow page
    std::vector<uchar> m_payload;           // a record spread over overflow pages
    std::vector<qint64> m_lastAmong;        // per column, the last value found among its list
    std::vector<bool> m_hasLastAmong;
};

bool TableReader::open(const QString &path)
{
    if (journalBeside(path))
        return false; // the engine would read what the journal holds, not only the file
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    uchar header[FileHeaderSize];
    if (m_file.read(reinterpret_cast<char *>(header), FileHeaderSize) != FileHeaderSize ||
        memcmp(header, "SQLite format 3", 16) != 0)
        return false;
    m_pageSize = be16(header + 16) == 1 ? 65536 : be16(header + 16);
    if (m_pageSize < 512 || m_pageSize > 65536 || (m_pageSize & (m_pageSize - 1)))
        return false;
    m_usable = m_pageSize - header[20];
    if (m_usable < 480)
        return false;
    const qint64 pages = m_file.size() / m_pageSize;
    if (pages < 1 || pages > 0x7fffffff)
        return false;
    m_pages = quint32(pages);
    m_seen.assign(m_pages + 1, false);
    m_runs.resize(MaxDepth + 1);
    return true;
}

bool TableReader::read(quint32 first, quint32 count, uchar *into)
{
    const qint64 bytes = qint64(count) * m_pageSize;
    return m_file.seek(qint64(first - 1) * m_pageSize) &&
           m_file.read(reinterpret_cast<char *>(into), bytes) == bytes;
}

// Every page of the table belongs to it once: a page met again is a loop of a damaged file.
bool TableReader::enter(quint32 page)
{
    if (page < 1 || page > m_pages || m_seen[page])
        return false;
    m_seen[page] = true;
    return true;
}

bool TableReader::children(const std::vector<quint32> &pages, int depth)
{
    if (depth > MaxDepth)
        return false;
    std::vector<uchar> &buffer = m_runs[depth];
    for (size_t i = 0; i < pages.size();) {
        size_t j = i + 1;
        while (j < pages.size() && j - i < RunPages && pages[j] == pages[j - 1] + 1)
            ++j;
        const quint32 first = pages[i];
        const quint32 count = quint32(j - i);
        if (first < 1 || first > m_pages || count > m_pages - first + 1)
            return false;
        buffer.resize(size_t(count) * m_pageSize);
        if (!read(first, count, buffer.data()))
            return false;
        for (quint32 k = 0; k < count; ++k)
            if (!node(first + k, buffer.data() + size_t(k) * m_pageSize, depth))
                return false;
        i = j;
    }
    return true;
}

bool TableReader::node(quint32 page, const uchar *data, int depth)
{
    if (!enter(page))
        return false;
    const quint32 header = page == 1 ? FileHeaderSize : 0;
    if (data[header] == LeafTablePage)
        return leaf(data, header);
    if (data[header] != InteriorTablePage)
        return false;
    const quint32 cells = be16(data + header + 3);
    const quint32 pointers = header + 12;
    if (pointers + 2 * cells > m_usable)
        return false;
    std::vector<quint32> below;
    below.reserve(cells + 1);
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 at = be16(data + pointers + 2 * i);
        if (at < pointers + 2 * cells || at + 4 > m_usable)
            return false;
        below.push_back(be32(data + at)); // the left child; the row key after it is not needed
    }
    below.push_back(be32(data + header + 8));
    return children(below, depth + 1);
}

bool TableReader::leaf(const uchar *data, quint32 header)
{
    const quint32 cells = be16(data + header + 3);
    const quint32 pointers = header + 8;
    if (pointers + 2 * cells > m_usable)
        return false;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 at = be16(data + pointers + 2 * i);
        if (at < pointers + 2 * cells || at >= m_usable || !cell(data + at, data + m_usable))
            return false;
    }
    return true;
}

// A leaf cell: the payload's size, the row key, the payload's first part on this page and,
// when it does not fit, the number of its first overflow page.
bool TableReader::cell(const uchar *p, const uchar *end)
{
    quint64 size = 0, rowid = 0;
    int n = varint(p, end, &size);
    if (!n)
        return false;
    p += n;
    n = varint(p, end, &rowid);
    if (!n)
        return false;
    p += n;
    if (size > quint64(m_pages) * m_usable)
        return false;
    const quint64 usable = m_usable;
    const quint64 most = usable - 35;
    quint64 local = size;
    if (size > most) {
        const quint64 least = (usable - 12) * 32 / 255 - 23;
        const quint64 spread = least + (size - least) % (usable - 4);
        local = spread <= most ? spread : least;
    }
    if (quint64(end - p) < local)
        return false;
    if (local == size)
        return record(p, size);
    if (quint64(end - p) < local + 4)
        return false;
    m_payload.assign(p, p + local);
    return overflow(be32(p + local), size - local) && record(m_payload.data(), size);
}

// The rest of a payload from its chain of overflow pages, each holding the next one's number.
bool TableReader::overflow(quint32 page, quint64 remaining)
{
    m_page.resize(m_pageSize);
    while (remaining > 0) {
        if (!enter(page) || !read(page, 1, m_page.data()))
            return false;
        const quint64 take = qMin(remaining, quint64(m_usable - 4));
        m_payload.insert(m_payload.end(), m_page.data() + 4, m_page.data() + 4 + take);
        remaining -= take;
        page = be32(m_page.data());
    }
    return true;
}

// The rows of a table come in key order, many of one owner after another: the value last found
// is asked first.
bool TableReader::isAmong(int column, qint64 value)
{
    if (m_lastAmong.empty()) {
        m_lastAmong.assign(m_columns.size(), 0);
        m_hasLastAmong.assign(m_columns.size(), false);
    }
    if (m_hasLastAmong[column] && m_lastAmong[column] == value)
        return true;
    const QList<qint64> &sorted = *m_columns.at(column).among;
    if (!std::binary_search(sorted.begin(), sorted.end(), value))
        return false;
    m_lastAmong[column] = value;
    m_hasLastAmong[column] = true;
    return true;
}

// A record: its header's size, one serial type per value, then the values in that order.
bool TableReader::record(const uchar *payload, quint64 size)
{
    const uchar *end = payload + size;
    quint64 headerSize = 0;
    const int n = varint(payload, end, &headerSize);
    if (!n || headerSize < quint64(n) || headerSize > size)
        return false;
    const uchar *type = payload + n;
    const uchar *typesEnd = payload + headerSize;
    const uchar *body = typesEnd;
    const quint64 bodySize = size - headerSize;
    quint64 at = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        quint64 t = 0;
        const int tn = varint(type, typesEnd, &t);
        if (!tn)
            return false; // fewer values than columns: the engine would give the defaults
        type += tn;
        const qint64 bytes = valueSize(t);
        if (bytes < 0 || quint64(bytes) > bodySize - at)
            return false;
        const StoredColumn &c = m_columns.at(i);
        if (c.kind == StoredColumn::Integer) {
            if (!isInteger(t))
                return false;
            if (c.least != std::numeric_limits<qint64>::min() || c.among || i == m_collect) {
                const qint64 value = integerValue(t, body + at, bytes);
                if (value < c.least || (c.among && !isAmong(i, value)))
                    return false;
                if (i == m_collect)
                    m_collected->append(value);
            }
        } else if (c.kind == StoredColumn::Text && !isText(t)) {
            return false;
        }
        at += quint64(bytes);
    }
    return type == typesEnd && at == bodySize;
}

} // namespace

bool RecordsStoredAs(const QString &path, qint64 rootPage, const QList<StoredColumn> &columns, int collect,
                     QList<qint64> *collected)
{
    if (collected &&
        (collect < 0 || collect >= columns.size() || columns.at(collect).kind != StoredColumn::Integer))
        return false;
    TableReader reader(columns, collect, collected);
    return reader.open(path) && reader.walk(rootPage);
}
