#pragma once

#include "settings/inifile.h"

// The two settings files of a run: the machine's "GMT.dII" (all keys in section "43") and the
// data folder's "BZ2010.set".
class Settings
{
public:
    static constexpr const char *MachineFileName = "GMT.dII";
    static constexpr const char *DataFileName = "BZ2010.set";
    static constexpr const char *MachineSection = "43";

    void setMachineFolder(const QString &folder);
    void setDataFolder(const QString &folder);

    QString ReadMachineSetting(const QString &key) const;
    bool WriteMachineSetting(const QString &key, const QString &text);

    QString ReadDataText(const QString &section, const QString &key) const;
    bool WriteDataText(const QString &section, const QString &key, const QString &text);
    double ReadDataNumber(const QString &section, const QString &key) const;
    bool WriteDataNumber(const QString &section, const QString &key, double number);
    bool EraseDataSection(const QString &section);

    IniFile &machineFile() { return m_machine; }
    IniFile &dataFile() { return m_data; }

private:
    IniFile m_machine;
    IniFile m_data;
};
