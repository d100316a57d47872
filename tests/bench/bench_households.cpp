// Creates a commune of --households N households (5,000 when not given) in volumes of 500 and
// prints how fast the register creates households, lists one volume and deletes one volume,
// beside the engine doing the bare statements in the same run. Built only on request:
//   cmake --build <dir> --target bench_households && <dir>/tests/bench_households --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "feedback/busysteps.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "households/positionstore.h"
#include "households/volumestore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int ListRuns = 20;
constexpr int SinglePositions = 50;

VolumeValues volume(int number)
{
    VolumeValues v;
    v.locality = QStringLiteral("MORII");
    v.type = 1;
    v.siruta = QStringLiteral("12345");
    v.volume = number;
    v.capacity = CommuneVolume;
    v.firstPosition = 1;
    return v;
}

// The tables that hold rows per household.
QStringList householdTables(Database &db)
{
    QStringList tables;
    QSqlQuery q =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                "'sqlite%' ORDER BY name"));
    while (q.next())
        tables << q.value(0).toString();
    QStringList held;
    for (const QString &table : tables)
        if (db.columns(table).contains(QStringLiteral("IDID"), Qt::CaseInsensitive))
            held << table;
    return held;
}

// The floor of the creation: the same rows of every table written again by one INSERT ...
// SELECT per table into an empty copy, in one transaction.
double copyRows(Database &db, const QStringList &tables)
{
    for (const QString &table : tables)
        db.exec(QStringLiteral("CREATE TABLE \"floor_%1\" AS SELECT * FROM \"%1\" WHERE 0").arg(table));
    const double taken = TimeMs([&] {
        Transaction tx(db);
        for (const QString &table : tables)
            db.exec(QStringLiteral("INSERT INTO \"floor_%1\" SELECT * FROM \"%1\"").arg(table));
        tx.commit();
    });
    for (const QString &table : tables)
        db.exec(QStringLiteral("DROP TABLE \"floor_%1\"").arg(table));
    return taken;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    NoBusySteps none;
    VolumeStore volumes(t.ctx);

    // Each volume as the clerk adds it (with its first household), then its other 499
    // households at once, as a take-over or an import makes them.
    QList<int> rest;
    for (int p = 2; p <= CommuneVolume; ++p)
        rest << p;
    const double createMs = TimeMs([&] {
        for (int v = 1; v <= households / CommuneVolume; ++v) {
            const qint64 idvol = volumes.AddVolumeWithFirstPosition(volume(v), none);
            CreateHouseholds(t.ctx, idvol, rest, 0, QStringLiteral("0"));
        }
    });
    const int made = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();
    const QStringList tables = householdTables(t.ctx.db);
    const double copyMs = copyRows(t.ctx.db, tables);

    // The clerk's own path: one position at a time, each its own transaction; beside it the
    // bare identification row inserted in a transaction of its own.
    const qint64 extra = volumes.AddVolumeWithFirstPosition(volume(households / CommuneVolume + 1), none);
    PositionStore positions(t.ctx);
    const double singleMs = TimeMs([&] {
                                for (int p = 2; p < 2 + SinglePositions; ++p)
                                    positions.AddPosition(extra, p, 0, QStringLiteral("0"), false);
                            }) /
                            SinglePositions;
    const double rawSingleMs =
        TimeMs([&] {
            for (int p = 0; p < SinglePositions; ++p) {
                Transaction tx(t.ctx.db);
                t.ctx.db.exec(QStringLiteral("INSERT INTO Identificare (IDID, IDVOL, POZ) "
                                             "VALUES (?, ?, ?)"),
                              {900000000 + p, extra, 1000 + p});
                tx.commit();
            }
        }) /
        SinglePositions;

    HouseholdList list;
    const double firstListMs = TimeMs(
        [&] { list.requery(t.ctx.db, QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("5")); });
    const double listMs =
        TimeMs([&] {
            for (int i = 0; i < ListRuns; ++i)
                list.requery(t.ctx.db, QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("5"));
        }) /
        ListRuns;
    const int listed = list.count();
    const double rawListMs =
        TimeMs([&] {
            for (int i = 0; i < ListRuns; ++i) {
                QSqlQuery q =
                    t.ctx.db.query(QStringLiteral("SELECT I.*, V.* FROM Identificare I JOIN Volume V ON "
                                                  "V.IDVOL = I.IDVOL WHERE V.LOCALIT = ? AND V.TIPRA = ? "
                                                  "AND V.VOLUM = ? ORDER BY I.POZ"),
                                   {QStringLiteral("MORII"), 1, 5});
                const int columns = q.record().count();
                while (q.next())
                    for (int c = 0; c < columns; ++c)
                        q.value(c);
            }
        }) /
        ListRuns;

    // A volume deleted as the clerk does, beside the rows of another volume of the same size
    // deleted by one statement per table.
    const qint64 doomed = volumes.find(QStringLiteral("MORII"), 1, 7)->idvol;
    const double deleteMs = TimeMs([&] { volumes.DeleteVolume(doomed, none); });
    const qint64 other = volumes.find(QStringLiteral("MORII"), 1, 9)->idvol;
    const double rawDeleteMs = TimeMs([&] {
        Transaction tx(t.ctx.db);
        for (const QString &table : tables)
            if (table != QLatin1String("Identificare"))
                t.ctx.db.exec(
                    QStringLiteral("DELETE FROM \"%1\" WHERE IDID IN (SELECT IDID FROM Identificare "
                                   "WHERE IDVOL = ?)")
                        .arg(table),
                    {other});
        t.ctx.db.exec(QStringLiteral("DELETE FROM Identificare WHERE IDVOL = ?"), {other});
        t.ctx.db.exec(QStringLiteral("DELETE FROM Volume WHERE IDVOL = ?"), {other});
        tx.commit();
    });

    BenchTable table(households);
    table.add(QStringLiteral("households created"), createMs, copyMs);
    table.add(QStringLiteral("one position (clerk path)"), singleMs, rawSingleMs);
    table.add(QStringLiteral("list of one volume"), listMs, rawListMs);
    table.add(QStringLiteral("list of one volume, first run"), firstListMs, rawListMs);
    table.add(QStringLiteral("deletion of one volume"), deleteMs, rawDeleteMs);
    return table.print(made == households && listed == CommuneVolume ? 0 : 1);
}
