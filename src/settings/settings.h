#pragma once

#include "settings/inifile.h"

#include <functional>

class Database;

// The two settings files of a run: the machine's "GMT.dII" (all keys in section "43") and the
// data folder's "BZ2010.set".
//
// The data settings are shared by every workstation of a data folder: each write re-reads the
// file and changes its one key while holding the database's write lock (BEGIN IMMEDIATE), the
// lock under which the key counters are drawn, so that no workstation undoes another's keys.
class Settings
{
public:
    static constexpr const char *MachineFileName = "GMT.dII";
    static constexpr const char *DataFileName = "BZ2010.set";
    static constexpr const char *MachineSection = "43";

    void setMachineFolder(const QString &folder);
    void setDataFolder(const QString &folder);
    // The database of the data folder, whose write lock guards the data settings. Writes made
    // while it is not open on the data settings' folder take no lock (nothing else can share a
    // file whose database is not in use).
    void setDataLock(Database *db) { m_lock = db; }

    QString ReadMachineSetting(const QString &key) const;
    bool WriteMachineSetting(const QString &key, const QString &text);

    QString ReadDataText(const QString &section, const QString &key) const;
    bool WriteDataText(const QString &section, const QString &key, const QString &text);
    // Several keys of one section at once: all written or none.
    bool WriteDataTexts(const QString &section, const QList<QPair<QString, QString>> &values);
    double ReadDataNumber(const QString &section, const QString &key) const;
    bool WriteDataNumber(const QString &section, const QString &key, double number);
    bool EraseDataSection(const QString &section);

    // Why the last data write failed, in Romanian; empty after a write that succeeded.
    QString lastDataError() const { return m_lastDataError; }

    IniFile &machineFile() { return m_machine; }
    IniFile &dataFile() { return m_data; }
    const IniFile &machineFile() const { return m_machine; }
    const IniFile &dataFile() const { return m_data; }

private:
    bool underLock(const std::function<bool()> &write);

    IniFile m_machine;
    IniFile m_data;
    Database *m_lock = nullptr;
    QString m_lastDataError;
};
