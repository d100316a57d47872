#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A settings file with the Windows profile semantics: [sections], key=value lines, names compared
// without regard to case, one value per call, the rest of the file kept as it was. Missing keys
// read as empty or 0.
//
// A file is read as UTF-8 when it is valid UTF-8 and as code page 1250 otherwise (the older
// program's files), and written back in the encoding it was read in. Reads use the file as last
// parsed while it has not changed on disk; every write reads the file afresh, changes its one key
// and replaces the file through a uniquely named temporary file, flushed to disk before the
// rename, so a crash or another machine never leaves half a file.
class IniFile
{
public:
    // Larger files are refused: no settings file of the register comes near it.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    enum class Encoding { Utf8, Cp1250 };

    IniFile() = default;
    explicit IniFile(const QString &path) : m_path(path) {}

    QString path() const { return m_path; }
    void setPath(const QString &path);

    QString read(const QString &section, const QString &key) const;
    double readNumber(const QString &section, const QString &key) const;
    // The value as the file holds it on disk now, ignoring what was parsed before; for reads
    // made under the database's write lock.
    QString readFresh(const QString &section, const QString &key) const;
    // False when the file could not be written; the file then stays as it was.
    bool write(const QString &section, const QString &key, const QString &value);
    // Several keys of one section in one replacement of the file: all written or none.
    bool write(const QString &section, const QList<QPair<QString, QString>> &values);
    bool writeNumber(const QString &section, const QString &key, double value);
    bool eraseSection(const QString &section);

    // True when the file is larger than MaxFileSize: it reads as empty and is never written.
    bool tooLarge() const;
    // The encoding the file was read in (UTF-8 for a missing file).
    Encoding encoding() const;

    // Numbers as the profile service writes them: "." as separator, no needless zeros (1.0138, 3).
    static QString formatNumber(double value);
    static double parseNumber(const QString &text);

private:
    struct Parsed
    {
        QStringList lines;
        QHash<QString, QHash<QString, QString>> values; // upper-case section and key: first value
        Encoding encoding = Encoding::Utf8;
        bool bom = false;
        bool tooLarge = false;
        bool exists = false;
        QByteArray stamp; // size, modification time and identity of the file when it was read
    };
    const Parsed &load(bool fresh) const;
    bool save(const Parsed &parsed) const;

    QString m_path;
    mutable Parsed m_cache;
    mutable bool m_cached = false;
};
