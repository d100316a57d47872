// A commune of 5,000 households with 6 parcels each for one year (30,000 parcels); prints how
// long the recalculation of chapters 2a and 3 takes for every household (through the register
// window's busy bar, each household in its own transaction), how long the parcel list window
// takes to open and to follow one filter change, beside the raw engine's floor. Built on request:
//   cmake --build <dir> --target bench_recalc && <dir>/tests/bench_recalc
#include "chapters/recalculation.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "register/ui/registerwindow.h"
#include "reports/parcellist.h"
#include "reports/ui/parcellistwindow.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>
#include <ctime>

namespace {

constexpr int Households = 5000;
constexpr int PerVolume = 500;
constexpr int ParcelsEach = 6;
constexpr int Year = 2012;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

void fillParcels(Database &db)
{
    Transaction t(db);
    QList<qint64> ids;
    QSqlQuery q = db.query(QStringLiteral("SELECT IDID FROM Identificare ORDER BY IDID"));
    while (q.next())
        ids << q.value(0).toLongLong();
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < ids.size(); i += 10) {
        QStringList rows;
        QVariantList values;
        for (int j = i; j < qMin(i + 10, int(ids.size())); ++j)
            for (int p = 1; p <= ParcelsEach; ++p) {
                rows << row;
                const int n = j * ParcelsEach + p;
                const bool inside = n % 3 == 0;
                values << ids[j] << Year << p << QStringLiteral("TARLA %1").arg(n % 40)
                       << QString::number(n % 17) << QString::number(n) << 1 + n % 11
                       << (inside ? 500 + n % 900 : 0) << (inside ? 0 : 2000 + n % 5000)
                       << QStringLiteral("TITLU %1").arg(n % 300)
                       << (n % 25 == 0 ? ids[(j + 7) % ids.size()] : -1);
            }
        db.exec(QStringLiteral(
                    "INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, NRTARLA, NRPARC, CATEG, SUPIN, SUPEX, "
                    "ACT, IDCINEL) VALUES ") +
                    rows.join(QStringLiteral(", ")),
                values);
    }
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestContext t;
    t.ctx.selectedYear = QString::number(Year);
    NoBusySteps none;
    VolumeStore volumes(t.ctx);
    QList<int> rest;
    for (int p = 2; p <= PerVolume; ++p)
        rest << p;
    for (int v = 1; v <= Households / PerVolume; ++v) {
        const QString locality = v <= 5 ? QStringLiteral("MORII") : QStringLiteral("DEALU");
        const qint64 idvol =
            volumes.AddVolumeWithFirstPosition({locality, 1, QStringLiteral("12345"), v, PerVolume, 1}, none);
        CreateHouseholds(t.ctx, idvol, rest, 0, QStringLiteral("0"));
    }
    fillParcels(t.ctx.db);
    const int parcels = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap2b")).toInt();

    // Recalculation of every household, as the register window runs it.
    TEvidente window(t.ctx);
    window.prepareRegister();
    window.show();
    const QList<RecalcHousehold> all = SelectRecalcHouseholds(t.ctx.db, {});
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuStart = std::clock();
    window.BeginBusy(int(all.size()));
    RecalculateHouseholds(t.ctx.db, all, Year, {true, true}, window.busySteps());
    window.EndBusy();
    const double recalc = ms(clock);
    const double recalcCpu = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    window.hide();
    clock.restart();
    RecalculateHouseholds(t.ctx.db, all, Year, {true, true}, none);
    const double recalcQuiet = ms(clock);

    // The floor: the bare reads and the two updates of every household, in one transaction.
    clock.restart();
    const std::clock_t floorCpuStart = std::clock();
    Transaction floorRun(t.ctx.db);
    for (const RecalcHousehold &h : all) {
        QSqlQuery g =
            t.ctx.db.query(QStringLiteral("SELECT CATEG, SUM(SUPIN), SUM(SUPEX) FROM Cap2b WHERE IDID = ? "
                                          "AND ANUL = ? GROUP BY CATEG"),
                           {h.idid, Year});
        qint64 sum = 0;
        while (g.next())
            sum += g.value(1).toLongLong() + g.value(2).toLongLong();
        t.ctx.db.exec(QStringLiteral("UPDATE Cap2a SET LOC1 = ? WHERE IDID = ? AND ANUL = ?"),
                      {sum, h.idid, Year});
        t.ctx.db.exec(QStringLiteral("UPDATE Cap3 SET S1 = ? WHERE IDID = ? AND ANUL = ?"),
                      {sum, h.idid, Year});
    }
    floorRun.commit();
    const double floorRecalc = ms(clock);
    const double floorCpu = 1000.0 * double(std::clock() - floorCpuStart) / CLOCKS_PER_SEC;

    // The parcel list window: building, first query, shown and painted.
    TParcele lists(t.ctx);
    clock.restart();
    std::clock_t cpu = std::clock();
    lists.prepare();
    lists.show();
    QApplication::processEvents();
    const double open = ms(clock);
    const double openCpu = 1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC;
    const int shown = lists.LiniiAfis->text().toInt();

    clock.restart();
    cpu = std::clock();
    lists.filter(ParcelFilter::Localit)->setCurrentText(QStringLiteral("DEALU"));
    QApplication::processEvents();
    const double filter = ms(clock);
    const double filterCpu = 1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC;
    const int filtered = lists.LiniiAfis->text().toInt();

    clock.restart();
    lists.filter(ParcelFilter::CineL)->setCurrentText(QStringLiteral("DA"));
    QApplication::processEvents();
    const double filter2 = ms(clock);

    clock.restart();
    lists.SMDBGrid3TitleClick(5);
    QApplication::processEvents();
    const double sort = ms(clock);

    // The floor of a filter: the bare count, sum and keys of the same condition.
    clock.restart();
    t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Parcele WHERE LOCALIT = ?"),
                    {QStringLiteral("DEALU")});
    t.ctx.db.scalar(QStringLiteral("SELECT SUM(SUPIN + SUPEX) FROM Parcele WHERE LOCALIT = ?"),
                    {QStringLiteral("DEALU")});
    QSqlQuery keys =
        t.ctx.db.query(QStringLiteral("SELECT NRCRT FROM Parcele WHERE LOCALIT = ? ORDER BY LOCALIT"),
                       {QStringLiteral("DEALU")});
    while (keys.next()) {
    }
    const double floorFilter = ms(clock);
    lists.hide();
    lists.afterClose();

    std::printf("commune: %d households, %d parcels of %d\n", int(all.size()), parcels, Year);
    std::printf("recalculation of every household: %.0f ms (aim < 10000 ms); floor %.0f ms, ratio %.2f\n",
                recalc, floorRecalc, recalc / floorRecalc);
    std::printf(
        "  processor time: %.0f ms, floor %.0f ms (the machine's other work shows in the wall time)\n",
        recalcCpu, floorCpu);
    std::printf("the same without a progress bar: %.0f ms\n", recalcQuiet);
    std::printf("parcel list window opened with %d rows: %.0f ms (aim < 1000 ms); processor time %.0f ms\n",
                shown, open, openCpu);
    std::printf(
        "filter change (locality, %d rows): %.1f ms (aim < 100 ms), processor time %.1f ms; floor %.1f ms, "
        "ratio %.2f\n",
        filtered, filter, filterCpu, floorFilter, filter / floorFilter);
    std::printf("second filter change (leased): %.1f ms; sort by holder: %.1f ms\n", filter2, sort);
    return 0;
}
