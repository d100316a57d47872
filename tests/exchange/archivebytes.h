#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <QtTest>
#include <zlib.h>

// Files and archive bytes built by hand for the archive tests, independently of the writer.
namespace archivebytes {

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray le32(qint32 v)
{
    const qint32 le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char *>(&le), 4);
}

// One entry exactly as the format lays it out, built here independently of the writer.
inline QByteArray entry(const QByteArray &name, const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray z(int(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(z.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    z.resize(int(size));
    return le32(name.size()) + name + le32(data.size()) + z;
}

} // namespace archivebytes
