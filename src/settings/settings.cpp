#include "settings/settings.h"

#include <QDir>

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

bool Settings::WriteDataText(const QString &section, const QString &key, const QString &text)
{
    return m_data.write(section, key, text);
}

double Settings::ReadDataNumber(const QString &section, const QString &key) const
{
    return m_data.readNumber(section, key);
}

bool Settings::WriteDataNumber(const QString &section, const QString &key, double number)
{
    return m_data.writeNumber(section, key, number);
}

bool Settings::EraseDataSection(const QString &section)
{
    return m_data.eraseSection(section);
}
