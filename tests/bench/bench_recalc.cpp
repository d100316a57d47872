// A commune of --households N households (5,000 when not given) with 6 parcels each for one year;
// prints how long the recalculation of chapters 2a and 3 takes for every household (through the
// register window's busy bar), how long the parcel list window takes to open and to follow one
// filter change, beside the raw engine's floor. The commune is built once per size and kept
// (in the temporary folder) for the next runs. Built on request:
//   cmake --build <dir> --target bench_recalc && <dir>/tests/bench_recalc --households 50000
#include "chapters/catalogue.h"
#include "chapters/recalculation.h"
#include "db/schema.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "register/ui/registerwindow.h"
#include "reports/parcellist.h"
#include "reports/ui/parcellistwindow.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>
#include <ctime>

namespace {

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
    int households = 5000;
    const QStringList args = QCoreApplication::arguments();
    const int at = int(args.indexOf(QStringLiteral("--households")));
    if (at >= 0 && at + 1 < args.size())
        households = qMax(PerVolume, args.at(at + 1).toInt() / PerVolume * PerVolume);
    TestContext t;
    t.ctx.selectedYear = QString::number(Year);
    // The commune of this size, built once and kept for the next runs.
    const QString kept =
        QDir(QDir::tempPath()).filePath(QStringLiteral("brazda-bench-recalc-%1").arg(households));
    const bool ready = QFileInfo::exists(QDir(kept).filePath(QStringLiteral("ready")));
    if (!ready) {
        QDir(kept).removeRecursively();
        QDir().mkpath(kept);
    }
    t.ctx.openDataFolder(kept);
    QElapsedTimer building;
    building.start();
    if (!ready) {
        CreateSchema(t.ctx.db);
        NoBusySteps quiet;
        VolumeStore volumes(t.ctx);
        QList<int> rest;
        for (int p = 2; p <= PerVolume; ++p)
            rest << p;
        for (int v = 1; v <= households / PerVolume; ++v) {
            const QString locality =
                v <= households / PerVolume / 2 ? QStringLiteral("MORII") : QStringLiteral("DEALU");
            const qint64 idvol = volumes.AddVolumeWithFirstPosition(
                {locality, 1, QStringLiteral("12345"), v, PerVolume, 1}, quiet);
            CreateHouseholds(t.ctx, idvol, rest, 0, QStringLiteral("0"));
        }
        fillParcels(t.ctx.db);
        QFile mark(QDir(kept).filePath(QStringLiteral("ready")));
        if (mark.open(QIODevice::WriteOnly))
            mark.close();
        std::printf("commune built in %.0f s and kept in %s\n", building.elapsed() / 1000.0,
                    qPrintable(kept));
    }
    NoBusySteps none;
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
    const int preparedBefore = t.ctx.db.statementsPrepared();
    RecalculateHouseholds(t.ctx.db, all, Year, {true, true}, window.busySteps());
    window.EndBusy();
    const double recalc = ms(clock);
    const int prepared = t.ctx.db.statementsPrepared() - preparedBefore;
    const double recalcCpu = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    window.hide();
    clock.restart();
    RecalculateHouseholds(t.ctx.db, all, Year, {true, true}, none);
    const double recalcQuiet = ms(clock);

    // The floor: the statements the recalculation runs for every household (the chapter 2a
    // record, its parcels by category, the chapter 2a and chapter 3 updates), each prepared once
    // and run again, in one transaction, without the computing in between: the values read are
    // written back as they are.
    const Chapter &c2a = *ChapterCatalogue::instance().chapter(QStringLiteral("2a"));
    QStringList readColumns, setColumns;
    for (const ValueFamily &f : c2a.families)
        for (int row = 1; row <= c2a.rowCount(); ++row)
            readColumns << c2a.columnName(f.name, row);
    QList<int> written; // the positions, among those read, of the columns written
    for (int row = 1; row <= c2a.rowCount(); ++row)
        for (const QString &family : QStringList{"TOT", "LOC", "INTRA", "EXTRA"}) {
            setColumns << c2a.columnName(family, row) + QStringLiteral(" = ?");
            written << int(readColumns.indexOf(c2a.columnName(family, row)));
        }
    QSqlQuery read(t.ctx.db.connection()), groups(t.ctx.db.connection()), write2a(t.ctx.db.connection()),
        write3(t.ctx.db.connection()), totals3(t.ctx.db.connection());
    read.setForwardOnly(true);
    groups.setForwardOnly(true);
    read.prepare(
        QStringLiteral("SELECT %1 FROM Cap2a WHERE IDID = ? AND ANUL = ?").arg(readColumns.join(", ")));
    groups.prepare(
        QStringLiteral("SELECT CATEG, SUM(SUPIN), SUM(SUPEX) FROM Cap2b WHERE IDID = ? AND ANUL = ? "
                       "GROUP BY CATEG ORDER BY CATEG"));
    write2a.prepare(
        QStringLiteral("UPDATE Cap2a SET %1 WHERE IDID = ? AND ANUL = ?").arg(setColumns.join(", ")));
    write3.prepare(
        QStringLiteral("UPDATE Cap3 SET S1 = ?, S10 = (SELECT COALESCE(SUM(SUPIN + SUPEX), 0) FROM "
                       "Cap2b WHERE IDID = ? AND ANUL = ? AND IDCINEL >= 0), S3 = (SELECT "
                       "COALESCE(SUM(SUPIN + SUPEX), 0) FROM Cap2b WHERE IDCINEL = ? AND IDID <> ? "
                       "AND ANUL = ?) WHERE IDID = ? AND ANUL = ?"));
    totals3.prepare(QStringLiteral("UPDATE Cap3 SET S2 = S3 + S4 + S5 + S6 + S7 + S8, S9 = S10 + S11 + S12 + "
                                   "S13 + S14 + S15, S17 = S1 + (S3 + S4 + S5 + S6 + S7 + S8) - (S10 + S11 + "
                                   "S12 + S13 + S14 + S15) WHERE IDID = ? AND ANUL = ?"));
    clock.restart();
    const std::clock_t floorCpuStart = std::clock();
    Transaction floorRun(t.ctx.db);
    for (const RecalcHousehold &h : all) {
        read.bindValue(0, h.idid);
        read.bindValue(1, Year);
        read.exec();
        QVariantList values;
        if (read.next())
            for (int i : written)
                values << read.value(i);
        read.finish();
        groups.bindValue(0, h.idid);
        groups.bindValue(1, Year);
        groups.exec();
        qint64 sum = 0;
        while (groups.next())
            sum += groups.value(1).toLongLong() + groups.value(2).toLongLong();
        groups.finish();
        if (!values.isEmpty()) {
            for (int i = 0; i < values.size(); ++i)
                write2a.bindValue(i, values.at(i));
            write2a.bindValue(int(values.size()), h.idid);
            write2a.bindValue(int(values.size()) + 1, Year);
            write2a.exec();
        }
        const QVariantList cap3{sum, h.idid, Year, h.idid, h.idid, Year, h.idid, Year};
        for (int i = 0; i < cap3.size(); ++i)
            write3.bindValue(i, cap3.at(i));
        write3.exec();
        totals3.bindValue(0, h.idid);
        totals3.bindValue(1, Year);
        totals3.exec();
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
    std::printf("recalculation of every household: %.0f ms (aim < 6000 ms at 50,000); floor (the same "
                "statements, each prepared once) %.0f ms, ratio %.2f; statements prepared %d\n",
                recalc, floorRecalc, recalc / floorRecalc, prepared);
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
