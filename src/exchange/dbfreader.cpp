/*
 * Reads a dBase file in one forward pass: open() parses the header and the field descriptors and
 * leaves the file at the first record, then each next() reads one record of fixed size, skips
 * those flagged deleted and turns each field's bytes into a QVariant through value(). The field
 * list, the header's count, the record size and the running record number are shared by these
 * calls, so open() must succeed before next(), and recordNumber() and unreadable() speak only of
 * the record next() gave last.
 */
#include "exchange/dbfreader.h"

#include "text/cp1250.h"

#include <QDate>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace {

constexpr int Level4Header = 32;
constexpr int Level7Header = 68;
constexpr int Level4Field = 32;
constexpr int Level7Field = 48;
constexpr char FieldEnd = 0x0D;

// std::strchr also matches the terminating zero of its list, so a zero type byte has to be refused
// separately.
bool knownType(char t)
{
    return std::strchr("CNFDLMI+O", t) != nullptr && t != 0;
}

quint32 le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

bool DbfReader::open(const QString &path)
{
    m_fields.clear();
    m_read = 0;
    m_file.close();
    m_file.setFileName(path);
    const QString name = QFileInfo(path).fileName();
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Nu pot citi tabela ") + name;
        return false;
    }
    const QByteArray head = m_file.read(Level7Header);
    m_error = QStringLiteral("Tabela ") + name + QStringLiteral(" nu este o tabela dBase valida.");
    if (head.size() < Level4Header)
        return false;
    // Only the low three bits of the first byte decide the layout: 3 gives level 4, 4 gives level
    // 7, and both keep the count and the two sizes at the same places.
    const int version = static_cast<unsigned char>(head[0]) & 0x07;
    if (version != 3 && version != 4)
        return false;
    m_level = version == 4 ? 7 : 4;
    m_count = le32(head, 4);
    m_headerSize = le16(head, 8);
    m_recordSize = le16(head, 10);
    const int start = m_level == 7 ? Level7Header : Level4Header;
    const int step = m_level == 7 ? Level7Field : Level4Field;
    if (m_headerSize <= start || m_recordSize < 1 || head.size() < start)
        return false;
    m_file.seek(start);
    const QByteArray descriptors = m_file.read(m_headerSize - start);
    if (descriptors.size() != m_headerSize - start)
        return false;
    int offset = 0;
    // Descriptors follow one another at a fixed step until the 0x0D mark or the end of the header;
    // a descriptor cut short by the header's end refuses the file.
    for (int at = 0; at < descriptors.size() && descriptors[at] != FieldEnd; at += step) {
        if (at + step > descriptors.size())
            return false;
        const QByteArray d = descriptors.mid(at, step);
        // Level 7 gives the name 32 bytes, with type, length and decimals right after it; level 4
        // gives it 11, with the type at 11 and length and decimals at 16 and 17.
        const int nameLength = m_level == 7 ? 32 : 11;
        const int typeAt = m_level == 7 ? 32 : 11;
        const int lengthAt = m_level == 7 ? 33 : 16;
        DbfField f;
        QByteArray raw = d.left(nameLength);
        const int nul = raw.indexOf('\0');
        // The name ends at its first zero byte and is trimmed and upper-cased, so every later
        // lookup sees one spelling.
        f.name = QString::fromLatin1(nul >= 0 ? raw.left(nul) : raw).trimmed().toUpper();
        f.type = d[typeAt];
        f.length = static_cast<unsigned char>(d[lengthAt]);
        f.decimals = static_cast<unsigned char>(d[lengthAt + 1]);
        f.offset = offset;
        if (f.name.isEmpty() || !knownType(f.type) || f.length == 0) {
            m_error = QStringLiteral("Tabela ") + name + QStringLiteral(" are un camp necunoscut: ") +
                      f.name + QStringLiteral(" (") + QChar::fromLatin1(f.type) + QStringLiteral(").");
            return false;
        }
        offset += f.length;
        m_fields << f;
    }
    // A record is the deletion flag byte plus every field: fields of 10, 4 and 8 bytes need a
    // record size of 23, else the header contradicts itself and the file is refused.
    if (m_fields.isEmpty() || 1 + offset != m_recordSize)
        return false;
    m_error.clear();
    m_file.seek(m_headerSize);
    return true;
}

qint64 DbfReader::recordsInFile() const
{
    // Integer division drops a partial last record: a header of 97 bytes, records of 20 and a file
    // of 158 bytes give 3.
    if (m_recordSize <= 0 || m_file.size() <= m_headerSize)
        return 0;
    return (m_file.size() - m_headerSize) / m_recordSize; // the end-of-file mark is no record
}

int DbfReader::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DbfReader::next(QVariantList *values)
{
    // m_read counts deleted records too, so reading stops after the header's count even when more
    // bytes follow.
    while (m_read < m_count) {
        const QByteArray record = m_file.read(m_recordSize);
        if (record.size() != m_recordSize) {
            m_error = QStringLiteral("Tabela ") + QFileInfo(m_file.fileName()).fileName() +
                      QStringLiteral(" este incompleta: %1 din %2 inregistrari.").arg(m_read).arg(m_count);
            return false;
        }
        ++m_read;
        if (record[0] == '*')
            continue; // deleted
        values->clear();
        m_unreadable.clear();
        for (const DbfField &f : m_fields) {
            const QByteArray raw = record.mid(1 + f.offset, f.length);
            *values << value(f, raw);
            // A number field is reported only when it held something yet came back null, so blank
            // fields never are; asterisks and text such as 12a both are.
            if ((f.type == 'N' || f.type == 'F') && values->last().isNull() && !raw.trimmed().isEmpty())
                m_unreadable << DbfUnreadable{f.name, Cp1250::decode(raw.trimmed())};
        }
        return true;
    }
    return false;
}

QVariant DbfReader::value(const DbfField &f, const QByteArray &raw) const
{
    switch (f.type) {
    case 'C': {
        int end = raw.size();
        while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
            --end;
        return Cp1250::decode(raw.left(end));
    }
    case 'N':
    case 'F': {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty() || t.startsWith('*'))
            return {};
        bool ok = false;
        // A field without decimals and without a point becomes a whole number ("  42" gives 42),
        // anything else a double ("3.50" gives 3.5), null when it does not parse.
        if (f.decimals == 0 && !t.contains('.')) {
            const qint64 n = t.toLongLong(&ok);
            return ok ? QVariant(n) : QVariant();
        }
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case 'D': {
        const QDate d = QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case 'L': {
        // An empty field reads as '?', which, like any letter outside the two lists, falls through
        // to null; the "&& c" tests keep a zero byte from matching strchr's terminator.
        const char c = raw.isEmpty() ? '?' : raw[0];
        if (std::strchr("TtYy", c) && c)
            return true;
        if (std::strchr("FfNn", c) && c)
            return false;
        return {};
    }
    case 'I':
    case '+':
        if (raw.size() != 4)
            return {};
        // The big-endian value has its top bit flipped: stored bytes 80 00 00 05 give 5, and 7F FF
        // FF FF give -1.
        return qint64(qint32(qFromBigEndian<quint32>(raw.constData()) ^ 0x80000000u));
    case 'O': {
        if (raw.size() != 8)
            return {};
        quint64 bits = qFromBigEndian<quint64>(raw.constData());
        // A set top bit is cleared and any other value is inverted whole; the result is then read
        // as the bits of a double.
        bits = (bits & 0x8000000000000000ull) ? (bits ^ 0x8000000000000000ull) : ~bits;
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    default:
        return {}; // memo: the block number in the memo file, not data
    }
}
