#pragma once

#include <QString>

class Database;
class IniFile;

// Key counters of the data folder, kept in the data settings, section "INDEX". A counter is read,
// advanced and written while the database's write lock is held, so two workstations sharing a
// data folder never draw the same key.
class KeyCounters
{
public:
    KeyCounters(Database &db, IniFile &dataSettings) : m_db(db), m_settings(dataSettings) {}

    qint64 NextId(const QString &counter);
    QString NextIdText(const QString &counter);
    qint64 PeekId(const QString &counter) const;
    void SetId(const QString &counter, qint64 value);
    void SetIdText(const QString &counter, const QString &text);
    // Sets IDVOL, IDID and IDADEV to one more than the largest key in their tables.
    void ResyncIds();

private:
    void store(const QString &counter, const QString &text);

    Database &m_db;
    IniFile &m_settings;
};
