#include "settings/counters.h"

#include "db/database.h"
#include "settings/inifile.h"

namespace {
const QString Section = QStringLiteral("INDEX");
}

qint64 KeyCounters::PeekId(const QString &counter) const
{
    const qint64 v = static_cast<qint64>(m_settings.readNumber(Section, counter));
    return v < 1 ? 1 : v;
}

qint64 KeyCounters::NextId(const QString &counter)
{
    Transaction lock(m_db); // the write lock serialises every workstation's counters
    const qint64 v = PeekId(counter);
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

void KeyCounters::ResyncIds()
{
    const struct
    {
        const char *counter;
        const char *table;
    } pairs[] = {{"IDVOL", "Volume"}, {"IDID", "Identificare"}, {"IDADEV", "Adeverinte"}};
    Transaction lock(m_db);
    for (const auto &p : pairs) {
        const QString column = QString::fromLatin1(p.counter);
        const qint64 max = m_db.scalar(QStringLiteral("SELECT MAX(\"%1\") AS MAX1 FROM \"%2\"")
                                           .arg(column, QString::fromLatin1(p.table)))
                               .toLongLong();
        store(column, QString::number(max + 1));
    }
    lock.commit();
}

void KeyCounters::store(const QString &counter, const QString &text)
{
    if (!m_settings.write(Section, counter, text))
        throw SqlError(QStringLiteral("Nu pot scrie contorul %1 in %2").arg(counter, m_settings.path()));
}
