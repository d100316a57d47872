// Creates a commune of 5,000 households in volumes of 500 and prints how fast the register
// creates households, lists one volume and deletes one volume. Built only on request:
//   cmake --build <dir> --target bench_households && <dir>/tests/bench_households
#include "feedback/busysteps.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "households/positionstore.h"
#include "households/volumestore.h"
#include "support/testfolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int Households = 5000;
constexpr int PerVolume = 500;
constexpr int ListRuns = 20;
constexpr int SinglePositions = 50;

VolumeValues volume(int number)
{
    VolumeValues v;
    v.locality = QStringLiteral("MORII");
    v.type = 1;
    v.siruta = QStringLiteral("12345");
    v.volume = number;
    v.capacity = PerVolume;
    v.firstPosition = 1;
    return v;
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestContext t;
    NoBusySteps none;
    VolumeStore volumes(t.ctx);

    // Each volume as the clerk adds it (with its first household), then its other 499
    // households at once, as a take-over or an import makes them.
    QElapsedTimer clock;
    clock.start();
    QList<int> rest;
    for (int p = 2; p <= PerVolume; ++p)
        rest << p;
    for (int v = 1; v <= Households / PerVolume; ++v) {
        const qint64 idvol = volumes.AddVolumeWithFirstPosition(volume(v), none);
        CreateHouseholds(t.ctx, idvol, rest, 0, QStringLiteral("0"));
    }
    const double createMs = ms(clock);
    const int made = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();

    // The clerk's own path: one position at a time, each its own transaction.
    const qint64 extra = volumes.AddVolumeWithFirstPosition(volume(99), none);
    PositionStore positions(t.ctx);
    clock.restart();
    for (int p = 2; p < 2 + SinglePositions; ++p)
        positions.AddPosition(extra, p, 0, QStringLiteral("0"), false);
    const double singleMs = ms(clock) / SinglePositions;

    HouseholdList list;
    clock.restart();
    list.requery(t.ctx.db, QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("5"));
    const double firstListMs = ms(clock);
    clock.restart();
    for (int i = 0; i < ListRuns; ++i)
        list.requery(t.ctx.db, QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("5"));
    const double listMs = ms(clock) / ListRuns;
    const int listed = list.count();

    const qint64 doomed = volumes.find(QStringLiteral("MORII"), 1, 7)->idvol;
    clock.restart();
    volumes.DeleteVolume(doomed, none);
    const double deleteMs = ms(clock);

    std::printf("households created:        %d in %.0f ms = %.0f households/s\n", made, createMs,
                made / (createMs / 1000.0));
    std::printf("one position (clerk path): %.1f ms each (%d added one by one)\n", singleMs, SinglePositions);
    std::printf("list of one volume:        %d rows, %.1f ms (first run %.1f ms)\n", listed, listMs,
                firstListMs);
    std::printf("deletion of one volume:    %d households, %.0f ms\n", PerVolume, deleteMs);
    return made == Households && listed == PerVolume ? 0 : 1;
}
