#pragma once

#include <QString>
#include <QStringList>

// A settings file with the Windows profile semantics: [sections], key=value lines, names compared
// without regard to case, one value per call, the rest of the file kept as it was. Missing keys
// read as empty or 0. Every write goes through a temporary file and a rename.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path) : m_path(path) {}

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    QString read(const QString &section, const QString &key) const;
    double readNumber(const QString &section, const QString &key) const;
    // False when the file could not be written; the file then stays as it was.
    bool write(const QString &section, const QString &key, const QString &value);
    bool writeNumber(const QString &section, const QString &key, double value);
    bool eraseSection(const QString &section);

    // Numbers as the profile service writes them: "." as separator, no needless zeros (1.0138, 3).
    static QString formatNumber(double value);
    static double parseNumber(const QString &text);

private:
    QStringList load() const;
    bool save(const QStringList &lines) const;

    QString m_path;
};
