/*
 * Renumbers the households of one locality and type, from a given volume on, inside one
 * transaction. The households are read in their current order (volume, position, key) and the
 * target volumes in volume order. Both lists are then walked together, and each household goes
 * into the next slot of the current volume, from its first position up to its capacity. Households
 * left over continue in the last volume reached, past its capacity, and are reported as overfull.
 * Volumes after the last one reached are then deleted. OverfullText turns the overfull reports
 * into the clerk's warning.
 */
#include "households/renumbering.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "feedback/busysteps.h"
#include "history/changelog.h"

#include <QList>

namespace {

// One volume to fill: its key, its number, its number of positions (NRFILE) and its first position
// (POZSTART).
struct TargetVolume
{
    qint64 idvol;
    int volume;
    int capacity;
    int first;
};

// The key is the last sort column, so two households that share a position still keep a fixed
// order. This list order is the order in which they are renumbered.
QList<qint64> householdsInOrder(Database &db, const QString &locality, int type, int fromVolume)
{
    QList<qint64> ids;
    QSqlQuery q = db.query(QStringLiteral("SELECT A.IDID FROM Identificare A, Volume B "
                                          "WHERE A.IDVOL = B.IDVOL AND B.LOCALIT = ? AND B.TIPRA = ? "
                                          "AND B.VOLUM >= ? ORDER BY B.VOLUM, A.POZ, A.IDID"),
                           {locality, type, fromVolume});
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// Only volumes numbered fromVolume or higher, in rising number, so households are poured into them
// in the same order as they were read.
QList<TargetVolume> volumesInOrder(Database &db, const QString &locality, int type, int fromVolume)
{
    QList<TargetVolume> volumes;
    QSqlQuery q = db.query(QStringLiteral("SELECT IDVOL, VOLUM, NRFILE, POZSTART FROM Volume "
                                          "WHERE LOCALIT = ? AND TIPRA = ? AND VOLUM >= ? "
                                          "ORDER BY VOLUM"),
                           {locality, type, fromVolume});
    while (q.next())
        volumes.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
    return volumes;
}

} // namespace

RenumberResult RenumberLocality(AppContext &ctx, const QString &locality, int type, int fromVolume,
                                BusySteps &busy)
{
    Transaction tx(ctx.db);
    WriteLog(ctx, QStringLiteral("Renumerotare localitate %1 TIP %2, incepand cu volumul %3.")
                      .arg(locality)
                      .arg(type)
                      .arg(fromVolume));
    const QList<qint64> households = householdsInOrder(ctx.db, locality, type, fromVolume);
    const QList<TargetVolume> volumes = volumesInOrder(ctx.db, locality, type, fromVolume);
    RenumberResult result;
    result.households = households.size();
    result.lastVolume = fromVolume;
    busy.setMaximum(households.size());
    // next indexes the next household to place. Only place advances it, so when the loops end it
    // also equals the number of households placed.
    int next = 0;
    const TargetVolume *last = nullptr;
    // lastPosition remembers the last position written, so the overflow loop can keep counting on
    // from it.
    int lastPosition = 0;
    auto place = [&](const TargetVolume &v, int n) {
        ctx.db.exec(QStringLiteral("UPDATE Identificare SET IDVOL = ?, POZ = ? WHERE IDID = ?"),
                    {v.idvol, n, households.at(next++)});
        lastPosition = n;
        busy.step();
    };
    for (const TargetVolume &v : volumes) {
        if (next >= households.size())
            break;
        result.lastVolume = v.volume;
        last = &v;
        // Set on entering each volume, so a volume with capacity 0 still lets an overflow start at
        // its first position.
        lastPosition = v.first - 1;
        // Stops at the volume's capacity or when the households run out. Example: first 1,
        // capacity 50, 53 households: positions 1..50 are filled here and three households remain.
        for (int n = v.first; n < v.first + v.capacity && next < households.size(); ++n)
            place(v, n);
    }
    result.placed = next;
    // More households than places: the rest follow on in the last volume, past its capacity.
    // Keeping their old numbers could give two households the same position there.
    if (last && next < households.size())
        result.overfull.append(
            {last->volume, last->capacity, last->capacity + int(households.size()) - next});
    while (last && next < households.size())
        place(*last, lastPosition + 1);
    // The volumes after lastVolume now hold none of these households, because every household was
    // moved into an earlier volume. With no households at all, lastVolume stays fromVolume and
    // every later volume is deleted. deletedVolumes takes the value that exec returns.
    result.deletedVolumes =
        ctx.db.exec(QStringLiteral("DELETE FROM Volume WHERE LOCALIT = ? AND TIPRA = ? AND VOLUM > ?"),
                    {locality, type, result.lastVolume});
    tx.commit();
    return result;
}

QString OverfullText(const QList<OverfullVolume> &overfull)
{
    // One line per overfull volume, joined with CR LF. An empty list gives an empty text.
    QStringList lines;
    for (const OverfullVolume &v : overfull)
        lines << QStringLiteral("Volumul %1 are %2 gospodarii, peste cele %3 pozitii ale sale!")
                     .arg(v.volume)
                     .arg(v.households)
                     .arg(v.capacity);
    return lines.join(QStringLiteral("\r\n"));
}
