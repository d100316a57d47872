#include "exchange/dbfreader.h"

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

const char16_t Cp1250High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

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

QString FromCp1250(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += b < 0x80 ? QChar(b) : QChar(Cp1250High[b - 0x80]);
    }
    return text;
}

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
    for (int at = 0; at < descriptors.size() && descriptors[at] != FieldEnd; at += step) {
        if (at + step > descriptors.size())
            return false;
        const QByteArray d = descriptors.mid(at, step);
        const int nameLength = m_level == 7 ? 32 : 11;
        const int typeAt = m_level == 7 ? 32 : 11;
        const int lengthAt = m_level == 7 ? 33 : 16;
        DbfField f;
        QByteArray raw = d.left(nameLength);
        const int nul = raw.indexOf('\0');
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
    if (m_fields.isEmpty() || 1 + offset != m_recordSize)
        return false;
    m_error.clear();
    m_file.seek(m_headerSize);
    return true;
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
        for (const DbfField &f : m_fields)
            *values << value(f, record.mid(1 + f.offset, f.length));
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
        return FromCp1250(raw.left(end));
    }
    case 'N':
    case 'F': {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty() || t.startsWith('*'))
            return {};
        bool ok = false;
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
        return qint64(qint32(qFromBigEndian<quint32>(raw.constData()) ^ 0x80000000u));
    case 'O': {
        if (raw.size() != 8)
            return {};
        quint64 bits = qFromBigEndian<quint64>(raw.constData());
        bits = (bits & 0x8000000000000000ull) ? (bits ^ 0x8000000000000000ull) : ~bits;
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    default:
        return {}; // memo: the block number in the memo file, not data
    }
}
