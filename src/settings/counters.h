#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Database;
class IniFile;

// Key counters of the data folder, kept in the data settings, section "INDEX", or, when the
// database is on a server, in the server's own table (a counter it does not hold yet starts from
// the data settings' value). A counter is read, advanced and written while the database's write
// lock is held, so two workstations sharing a data folder never draw the same key; on a server
// the drawing is part of the writing transaction, and one rolled back draws nothing.
class KeyCounters
{
public:
    KeyCounters(Database &db, IniFile &dataSettings) : m_db(db), m_settings(dataSettings) {}

    qint64 NextId(const QString &counter);
    QString NextIdText(const QString &counter);
    qint64 PeekId(const QString &counter) const;
    void SetId(const QString &counter, qint64 value);
    void SetIdText(const QString &counter, const QString &text);
    // Raises the counter to value when it is lower, under the write lock; a higher one stays.
    // After a restore or a merge: numbers already given out on paper are never given again.
    void RaiseId(const QString &counter, qint64 value);
    // The counter as another data settings file (a backup's) holds it; 1 when it holds none.
    static qint64 IdIn(const QString &settingsFile, const QString &counter);
    // The counters kept for a table's key, with their table: IDVOL, IDID, IDADEV and IDLOG.
    // (NRADEV and IDFIL number things no table keeps, so nothing can repair them.)
    static const QList<QPair<QString, QString>> &TableCounters();

    enum class Resync {
        FollowTables, // each counter becomes one more than its table's largest key, even if lower
        OnlyRaise     // a counter below that is raised, a higher one kept (a shared folder: another
                      // workstation may hold a key it has drawn and not yet written)
    };
    // Repairs every table counter from its table, all under one write lock.
    void ResyncIds(Resync mode = Resync::FollowTables);

private:
    qint64 current(const QString &counter) const;
    void store(const QString &counter, const QString &text);

    Database &m_db;
    IniFile &m_settings;
};
