/*
 * Hands out keys from named counters kept either in the server's table or in the INDEX section of
 * the data settings. current() reads a counter, and store() writes it wherever the database says
 * counters live. Each changing call opens a Transaction, reads, stores and commits in that order,
 * so reading, advancing and writing happen under one write lock.
 */
#include "settings/counters.h"

#include "db/database.h"
#include "settings/inifile.h"

namespace {
const QString Section = QStringLiteral("INDEX");
}

// Counters are always read from the file as it is on disk now, never from what was parsed
// before: on a network share a replaced file may show the same size and time as the old one.
qint64 KeyCounters::PeekId(const QString &counter) const
{
    return current(counter);
}

qint64 KeyCounters::current(const QString &counter) const
{
    QVariant kept;
    if (m_db.keepsCounters())
        kept = m_db.lockedCounter(counter);
    // A counter the server holds wins; an invalid value falls back to the settings file as it is
    // on disk now.
    const QString text = kept.isValid() ? kept.toString() : m_settings.readFresh(Section, counter);
    const qint64 v = static_cast<qint64>(IniFile::parseNumber(text));
    // A missing, empty or non-numeric counter parses as 0 and reads as 1, as does any value below
    // 1.
    return v < 1 ? 1 : v;
}

const QList<QPair<QString, QString>> &KeyCounters::TableCounters()
{
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("IDVOL"), QStringLiteral("Volume")},
        {QStringLiteral("IDID"), QStringLiteral("Identificare")},
        {QStringLiteral("IDADEV"), QStringLiteral("Adeverinte")},
        {QStringLiteral("IDLOG"), QStringLiteral("Log")}};
    return list;
}

qint64 KeyCounters::NextId(const QString &counter)
{
    Transaction lock(m_db); // the write lock serialises every workstation's counters
    // The value drawn is returned and the one after it stored: a counter at 41 gives 41 and then
    // holds 42.
    const qint64 v = current(counter);
    store(counter, QString::number(v + 1));
    lock.commit();
    return v;
}

QString KeyCounters::NextIdText(const QString &counter)
{
    return QString::number(NextId(counter));
}

void KeyCounters::SetId(const QString &counter, qint64 value)
{
    Transaction lock(m_db);
    store(counter, QString::number(value));
    lock.commit();
}

void KeyCounters::SetIdText(const QString &counter, const QString &text)
{
    Transaction lock(m_db);
    store(counter, text);
    lock.commit();
}

void KeyCounters::RaiseId(const QString &counter, qint64 value)
{
    Transaction lock(m_db);
    if (current(counter) < value)
        store(counter, QString::number(value));
    lock.commit();
}

qint64 KeyCounters::IdIn(const QString &settingsFile, const QString &counter)
{
    const qint64 v =
        static_cast<qint64>(IniFile::parseNumber(IniFile(settingsFile).readFresh(Section, counter)));
    return v < 1 ? 1 : v;
}

void KeyCounters::ResyncIds(Resync mode)
{
    Transaction lock(m_db);
    for (const auto &[column, table] : TableCounters()) {
        // The next key is the table's largest key plus one: a largest IDVOL of 120 sets the
        // counter to 121.
        const qint64 next =
            m_db.scalar(QStringLiteral("SELECT MAX(\"%1\") AS MAX1 FROM \"%2\"").arg(column, table))
                .toLongLong() +
            1;
        if (mode == Resync::OnlyRaise && current(column) >= next)
            continue;
        store(column, QString::number(next));
    }
    lock.commit();
}

void KeyCounters::store(const QString &counter, const QString &text)
{
    if (m_db.keepsCounters()) {
        m_db.storeCounter(counter, text);
        return;
    }
    // A failed file write throws SqlError, so the caller's lock.commit() is never reached.
    if (!m_settings.write(Section, counter, text))
        throw SqlError(QStringLiteral("Nu pot scrie contorul %1 in %2 !\rModificarea nu s-a facut.")
                           .arg(counter, m_settings.path()));
}
