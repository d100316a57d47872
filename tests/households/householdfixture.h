#pragma once

// Small helpers shared by the household tests: volumes and positions made through the
// program's own operations, and readings of the tables.

#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/positionstore.h"
#include "households/volumestore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

class CountingBusy : public BusySteps
{
public:
    void setMaximum(int m) override { maximum = m; }
    void step() override { ++steps; }
    int maximum = -1;
    int steps = 0;
};

inline VolumeValues Vol(const QString &locality, int type, int volume, int capacity = 100, int first = 1,
                        const QString &siruta = QString())
{
    VolumeValues v;
    v.locality = locality;
    v.type = type;
    v.volume = volume;
    v.capacity = capacity;
    v.firstPosition = first;
    v.siruta = siruta;
    return v;
}

// A volume whose positions are exactly the given numbers (the first one made with the volume).
inline qint64 MakeVolume(AppContext &ctx, const VolumeValues &v, const QList<int> &positions,
                         QList<qint64> *ids = nullptr)
{
    NoBusySteps none;
    VolumeValues first = v;
    first.firstPosition = positions.isEmpty() ? v.firstPosition : positions.first();
    qint64 idid = -1;
    qint64 idvol = -1;
    try {
        idvol = VolumeStore(ctx).AddVolumeWithFirstPosition(first, none, &idid);
    } catch (const SqlError &e) {
        qFatal("%s / %s", qPrintable(e.message()), qPrintable(e.statement()));
    }
    if (first.firstPosition != v.firstPosition)
        ctx.db.exec("UPDATE Volume SET POZSTART = ? WHERE IDVOL = ?", {v.firstPosition, idvol});
    if (ids)
        *ids << idid;
    const QList<qint64> more = CreateHouseholds(ctx, idvol, positions.mid(1), 0, "0");
    if (ids)
        *ids << more;
    return idvol;
}

inline int Count(Database &db, const QString &table, const QString &where = QString(),
                 const QVariantList &values = {})
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table) +
                    (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                values)
        .toInt();
}

// The positions of a volume in their order.
inline QList<int> Positions(Database &db, qint64 idvol)
{
    QList<int> list;
    QSqlQuery q = db.query("SELECT POZ FROM Identificare WHERE IDVOL = ? ORDER BY POZ", {idvol});
    while (q.next())
        list << q.value(0).toInt();
    return list;
}

inline QStringList LogTexts(Database &db)
{
    QStringList list;
    QSqlQuery q = db.query("SELECT ACTIUNE FROM Log ORDER BY IDLOG");
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// Every row of every table of the list, as text, rows sorted within each table: equal snapshots
// mean the same data.
inline QString Snapshot(Database &db)
{
    QString all;
    for (const TableDef &t : SchemaTables()) {
        all += t.name + QLatin1Char('\n');
        QSqlQuery q = db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(t.name));
        QStringList lines;
        const int columns = q.record().count();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < columns; ++i)
                cells << q.value(i).toString();
            lines << cells.join(QLatin1Char('|'));
        }
        lines.sort();
        for (const QString &line : lines)
            all += line + QLatin1Char('\n');
    }
    return all;
}
