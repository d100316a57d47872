#include "settings/inifile.h"

#include "text/cp1250.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// What identifies one version of the file: its size, modification time to the nanosecond, and
// the file itself (a replacing rename gives a new inode even within one clock tick).
QByteArray fileStamp(const QString &path, bool *exists, qint64 *size)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        *exists = false;
        *size = 0;
        return QByteArray("none");
    }
    *exists = true;
    *size = st.st_size;
    return QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(quint64(st.st_ino)) + ':' + QByteArray::number(quint64(st.st_dev));
}

void setKey(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + QLatin1Char('=') + value;
    const int header = findSection(lines, section);
    if (header < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        return;
    }
    const int end = sectionEnd(lines, header);
    int lastKey = header;
    QString k;
    for (int i = header + 1; i < end; ++i) {
        if (!splitKeyLine(lines[i], &k, nullptr))
            continue;
        if (sameName(k, key)) {
            lines[i] = k + QLatin1Char('=') + value;
            return;
        }
        lastKey = i;
    }
    lines.insert(lastKey + 1, entry);
}

bool writeAll(int fd, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Replaces the file at path by data: a fresh, uniquely named file beside it, written, synced
// to the disk once, then renamed over it. A reader (or a crash) finds the old or the new file,
// never half of one, and two machines sharing the folder never write into one temporary file.
// The new file keeps the permissions of the one it replaces (a folder shared by the office's
// group stays writable for it).
bool replaceFile(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old = {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    if (existed)
        (void)::fchmod(fd, old.st_mode & 07777); // a share that keeps no modes refuses it: harmless
    bool ok = writeAll(fd, data) && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

} // namespace

void IniFile::setPath(const QString &path)
{
    m_path = path;
    m_cached = false;
}

const IniFile::Parsed &IniFile::load(bool fresh) const
{
    bool exists = false;
    qint64 size = 0;
    const QByteArray stamp = fileStamp(m_path, &exists, &size);
    if (m_cached && !fresh && stamp == m_cache.stamp)
        return m_cache;
    Parsed parsed;
    parsed.stamp = stamp;
    parsed.exists = exists;
    if (exists && size > MaxFileSize) {
        parsed.tooLarge = true;
    } else if (exists) {
        QFile f(m_path);
        QByteArray data;
        if (f.open(QIODevice::ReadOnly))
            data = f.readAll();
        if (data.startsWith("\xEF\xBB\xBF")) {
            parsed.bom = true;
            data.remove(0, 3);
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(data);
        if (utf8.hasError()) {
            text = Cp1250::decode(data);
            parsed.encoding = Encoding::Cp1250;
        }
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        parsed.lines = text.split(QLatin1Char('\n'));
        if (!parsed.lines.isEmpty() && parsed.lines.last().isEmpty())
            parsed.lines.removeLast();
        // The first section of a name and the first key of a name in it are the ones read.
        QHash<QString, QString> *current = nullptr;
        QString name, key, value;
        for (const QString &line : parsed.lines) {
            if (isSectionLine(line, &name)) {
                const QString upper = name.toUpper();
                current = parsed.values.contains(upper) ? nullptr : &parsed.values[upper];
            } else if (current && splitKeyLine(line, &key, &value) && !current->contains(key.toUpper())) {
                current->insert(key.toUpper(), value);
            }
        }
    }
    m_cache = parsed;
    m_cached = true;
    return m_cache;
}

bool IniFile::save(const Parsed &parsed) const
{
    if (parsed.tooLarge)
        return false;
    const QString text = parsed.lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    QByteArray data;
    // A file of the older program stays in its code page; a character the code page lacks turns
    // the file into UTF-8 rather than into a question mark.
    if (parsed.encoding == Encoding::Cp1250 && Cp1250::canEncode(text))
        data = Cp1250::encode(text);
    else
        data = (parsed.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    if (!replaceFile(m_path, data))
        return false;
    m_cached = false; // the next read looks at the new file
    return true;
}

QString IniFile::read(const QString &section, const QString &key) const
{
    return load(false).values.value(section.toUpper()).value(key.toUpper());
}

QString IniFile::readFresh(const QString &section, const QString &key) const
{
    return load(true).values.value(section.toUpper()).value(key.toUpper());
}

double IniFile::readNumber(const QString &section, const QString &key) const
{
    return parseNumber(read(section, key));
}

bool IniFile::tooLarge() const
{
    return load(false).tooLarge;
}

IniFile::Encoding IniFile::encoding() const
{
    return load(false).encoding;
}

bool IniFile::write(const QString &section, const QString &key, const QString &value)
{
    return write(section, {{key, value}});
}

bool IniFile::write(const QString &section, const QList<QPair<QString, QString>> &values)
{
    Parsed file = load(true); // another workstation may have written since the last read
    for (const auto &[key, value] : values)
        setKey(file.lines, section, key, value);
    return save(file);
}

bool IniFile::writeNumber(const QString &section, const QString &key, double value)
{
    return write(section, key, formatNumber(value));
}

bool IniFile::eraseSection(const QString &section)
{
    Parsed file = load(true);
    const int header = findSection(file.lines, section);
    if (header < 0)
        return !file.tooLarge;
    file.lines.erase(file.lines.begin() + header, file.lines.begin() + sectionEnd(file.lines, header));
    return save(file);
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
