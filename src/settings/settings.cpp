/*
 * Holds the paths of the machine and data settings files and sends every data-settings write
 * through underLock. underLock runs the write inside a transaction on the data folder's database
 * when that database is open on the same folder, and otherwise runs it directly. It records a
 * Romanian reason when the write fails. Reads go straight to the IniFile objects. Machine-file
 * writes take no lock and leave lastDataError untouched.
 */
#include "settings/settings.h"

#include "db/database.h"

#include <QDir>
#include <QFileInfo>

void Settings::setMachineFolder(const QString &folder)
{
    m_machine.setPath(QDir(folder).filePath(QString::fromLatin1(MachineFileName)));
}

void Settings::setDataFolder(const QString &folder)
{
    m_data.setPath(QDir(folder).filePath(QString::fromLatin1(DataFileName)));
}

QString Settings::ReadMachineSetting(const QString &key) const
{
    return m_machine.read(QString::fromLatin1(MachineSection), key);
}

bool Settings::WriteMachineSetting(const QString &key, const QString &text)
{
    return m_machine.write(QString::fromLatin1(MachineSection), key, text);
}

QString Settings::ReadDataText(const QString &section, const QString &key) const
{
    return m_data.read(section, key);
}

// The lock is taken only when the database's folder and the data file's folder are equal after
// cleanPath, so a database open on another folder gives no lock. An SqlError thrown by taking the
// lock, by the write or by the commit returns false with the exception's message, and skips the
// size check below.
bool Settings::underLock(const std::function<bool()> &write)
{
    // Cleared first, so a write that succeeds leaves it empty.
    m_lastDataError.clear();
    const bool locking =
        m_lock && m_lock->isOpen() &&
        QDir::cleanPath(m_lock->folder()) == QDir::cleanPath(QFileInfo(m_data.path()).absolutePath());
    bool written = false;
    try {
        if (!locking) {
            written = write();
        } else {
            Transaction lock(*m_lock);
            written = write();
            // Reached whether write() returned true or false, so a refused write still ends its
            // transaction through commit.
            lock.commit();
        }
    } catch (const SqlError &e) {
        m_lastDataError = e.message();
        return false;
    }
    // A failed write that threw nothing gets one of two messages, chosen by whether m_data reports
    // the file as too large.
    if (!written)
        m_lastDataError =
            m_data.tooLarge()
                ? QStringLiteral("Fisierul %1 este prea mare si nu a fost modificat.").arg(m_data.path())
                : QStringLiteral("Nu pot scrie in %1 !").arg(m_data.path());
    return written;
}

bool Settings::WriteDataText(const QString &section, const QString &key, const QString &text)
{
    return underLock([&] { return m_data.write(section, key, text); });
}

bool Settings::WriteDataTexts(const QString &section, const QList<QPair<QString, QString>> &values)
{
    return underLock([&] { return m_data.write(section, values); });
}

double Settings::ReadDataNumber(const QString &section, const QString &key) const
{
    return m_data.readNumber(section, key);
}

bool Settings::WriteDataNumber(const QString &section, const QString &key, double number)
{
    return underLock([&] { return m_data.writeNumber(section, key, number); });
}

bool Settings::EraseDataSection(const QString &section)
{
    return underLock([&] { return m_data.eraseSection(section); });
}
