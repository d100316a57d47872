#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// dBase tables laid out by hand for the tests: the header of the level asked for (4 or 7), the
// field descriptors, the records (each with its deletion flag) and the end-of-file mark.
namespace DbfWriter {

struct Field
{
    QByteArray name;
    char type;
    int length;
    int decimals;
};

inline QByteArray le(quint32 v, int bytes)
{
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

inline QByteArray table(int level, const QList<Field> &fields, const QList<QByteArray> &records,
                        quint8 version = 0)
{
    const int headerLength = level == 7 ? 68 : 32;
    const int fieldLength = level == 7 ? 48 : 32;
    int recordSize = 1;
    for (const Field &f : fields)
        recordSize += f.length;
    const int headerSize = headerLength + fieldLength * int(fields.size()) + 1;
    QByteArray h(headerLength, '\0');
    h[0] = char(version ? version : (level == 7 ? 0x04 : 0x03));
    h[1] = char(110);
    h[2] = 5;
    h[3] = 17;
    h.replace(4, 4, le(quint32(records.size()), 4));
    h.replace(8, 2, le(quint32(headerSize), 2));
    h.replace(10, 2, le(quint32(recordSize), 2));
    if (level == 7)
        h.replace(32, 7, "DB866WI"); // a language driver name, as level 7 headers carry one
    else
        h[29] = char(0xC8); // code page 1250
    for (const Field &f : fields) {
        QByteArray d(fieldLength, '\0');
        d.replace(0, f.name.size(), f.name);
        const int typeAt = level == 7 ? 32 : 11;
        const int lengthAt = level == 7 ? 33 : 16;
        d[typeAt] = f.type;
        d[lengthAt] = char(f.length);
        d[lengthAt + 1] = char(f.decimals);
        h += d;
    }
    h += char(0x0D);
    for (const QByteArray &r : records) {
        Q_ASSERT(r.size() == recordSize);
        h += r;
    }
    h += char(0x1A);
    return h;
}

// A value laid out in its field: texts to the left, numbers to the right, blank-padded.
inline QByteArray pad(const QByteArray &text, int length, bool right = false)
{
    QByteArray spaces(length - text.size(), ' ');
    return right ? spaces + text : text + spaces;
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

} // namespace DbfWriter
