#include "settings/inifile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

QAtomicInt g_sequence;

bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool splitKeyLine(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the section header line, or -1.
int findSection(const QStringList &lines, const QString &section)
{
    QString name;
    for (int i = 0; i < lines.size(); ++i)
        if (isSectionLine(lines[i], &name) && sameName(name, section))
            return i;
    return -1;
}

// One past the last line belonging to the section that starts at header.
int sectionEnd(const QStringList &lines, int header)
{
    int i = header + 1;
    while (i < lines.size() && !isSectionLine(lines[i]))
        ++i;
    return i;
}

} // namespace

QStringList IniFile::load() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IniFile::save(const QStringList &lines) const
{
    QByteArray data;
    for (const QString &line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    // Write beside the file, then rename over it: a reader sees the old or the new file, never
    // half of one. The rename is atomic; no sync is forced, since counters are written often and
    // the journaling file system orders a replacing rename after the data.
    const QFileInfo target(m_path);
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".%1-%2.tmp")
                             .arg(QCoreApplication::applicationPid())
                             .arg(g_sequence.fetchAndAddRelaxed(1));
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = f.write(data) == data.size() && f.flush();
    f.close();
    if (!written ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_path).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

QString IniFile::read(const QString &section, const QString &key) const
{
    const QStringList lines = load();
    const int header = findSection(lines, section);
    if (header < 0)
        return {};
    const int end = sectionEnd(lines, header);
    QString k, v;
    for (int i = header + 1; i < end; ++i)
        if (splitKeyLine(lines[i], &k, &v) && sameName(k, key))
            return v;
    return {};
}

double IniFile::readNumber(const QString &section, const QString &key) const
{
    return parseNumber(read(section, key));
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = load();
    const QString entry = key + QLatin1Char('=') + value;
    const int header = findSection(lines, section);
    if (header < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        return save(lines);
    }
    const int end = sectionEnd(lines, header);
    int lastKey = header;
    QString k;
    for (int i = header + 1; i < end; ++i) {
        if (!splitKeyLine(lines[i], &k, nullptr))
            continue;
        if (sameName(k, key)) {
            lines[i] = k + QLatin1Char('=') + value;
            return save(lines);
        }
        lastKey = i;
    }
    lines.insert(lastKey + 1, entry);
    return save(lines);
}

bool IniFile::writeNumber(const QString &section, const QString &key, double value)
{
    return write(section, key, formatNumber(value));
}

bool IniFile::eraseSection(const QString &section)
{
    QStringList lines = load();
    const int header = findSection(lines, section);
    if (header < 0)
        return true;
    lines.erase(lines.begin() + header, lines.begin() + sectionEnd(lines, header));
    return save(lines);
}

QString IniFile::formatNumber(double value)
{
    return QString::number(value, 'g', 15);
}

double IniFile::parseNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}
