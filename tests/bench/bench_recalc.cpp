// A commune of --households N households (5,000 when not given) with 6 parcels each for one year;
// prints how long the recalculation of chapters 2a and 3 takes for every household (through the
// register window's busy bar), how long the parcel list window takes to open and to follow one
// filter change, beside the raw engine's floor. Built on request:
//   cmake --build <dir> --target bench_recalc && <dir>/tests/bench_recalc --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "chapters/catalogue.h"
#include "chapters/recalculation.h"
#include "feedback/busysteps.h"
#include "register/ui/registerwindow.h"
#include "reports/parcellist.h"
#include "reports/ui/parcellistwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <ctime>

namespace {

constexpr int Year = CommuneYear;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    t.ctx.selectedYear = QString::number(Year);
    OpenCommune(t, households);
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
    const double recalc = Ms(clock);
    const int prepared = t.ctx.db.statementsPrepared() - preparedBefore;
    const double recalcCpu = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    window.hide();
    clock.restart();
    RecalculateHouseholds(t.ctx.db, all, Year, {true, true}, none);
    const double recalcQuiet = Ms(clock);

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
    const double floorRecalc = Ms(clock);
    const double floorCpu = 1000.0 * double(std::clock() - floorCpuStart) / CLOCKS_PER_SEC;

    const double recalcPeak = PeakMemoryMb();

    // The floor of the opening: every parcel of the year with its household and volume, read
    // to the end.
    clock.restart();
    {
        QSqlQuery rows = t.ctx.db.query(
            QStringLiteral(
                "SELECT C.*, I.NUME1, I.POZ, V.LOCALIT, V.VOLUM FROM Cap2b C JOIN Identificare I ON "
                "I.IDID = C.IDID JOIN Volume V ON V.IDVOL = I.IDVOL WHERE C.ANUL = ?"),
            {Year});
        const int columns = rows.record().count();
        while (rows.next())
            for (int i = 0; i < columns; ++i)
                rows.value(i);
    }
    const double floorOpen = Ms(clock);

    // The parcel list window: building, first query, shown and painted.
    TParcele lists(t.ctx);
    clock.restart();
    std::clock_t cpu = std::clock();
    lists.prepare();
    lists.show();
    QApplication::processEvents();
    const double open = Ms(clock);
    const double openCpu = 1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC;
    const int shown = lists.LiniiAfis->text().toInt();

    clock.restart();
    cpu = std::clock();
    lists.filter(ParcelFilter::Localit)->setCurrentText(QStringLiteral("DEALU"));
    QApplication::processEvents();
    const double filter = Ms(clock);
    const double filterCpu = 1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC;
    const int filtered = lists.LiniiAfis->text().toInt();

    clock.restart();
    lists.filter(ParcelFilter::CineL)->setCurrentText(QStringLiteral("DA"));
    QApplication::processEvents();
    const double filter2 = Ms(clock);

    clock.restart();
    lists.SMDBGrid3TitleClick(5);
    QApplication::processEvents();
    const double sort = Ms(clock);

    // The floor of a filter: the bare count, sum and keys of the same condition, read by the
    // engine from the register.
    clock.restart();
    const QString ofLocality = QStringLiteral(
        " FROM Cap2b A JOIN Identificare B ON A.IDID = B.IDID JOIN Volume C ON B.IDVOL = C.IDVOL "
        "WHERE A.ANUL = ? AND C.LOCALIT = ?");
    t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*)") + ofLocality, {Year, QStringLiteral("DEALU")});
    t.ctx.db.scalar(QStringLiteral("SELECT SUM(A.SUPIN + A.SUPEX)") + ofLocality,
                    {Year, QStringLiteral("DEALU")});
    QSqlQuery keys =
        t.ctx.db.query(QStringLiteral("SELECT A.IDID, A.RAND") + ofLocality, {Year, QStringLiteral("DEALU")});
    while (keys.next()) {
    }
    const double floorFilter = Ms(clock);
    lists.hide();
    lists.afterClose();

    BenchTable table(households);
    table.add(QStringLiteral("recalculation of the commune"), recalc, floorRecalc, 6000);
    table.add(QStringLiteral("recalculation, processor time"), recalcCpu, floorCpu);
    table.add(QStringLiteral("recalculation without a progress bar"), recalcQuiet, floorRecalc);
    table.addValue(QStringLiteral("peak memory before the parcel list window"), recalcPeak,
                   QStringLiteral("MB"), 300);
    table.add(QStringLiteral("parcel list window opens"), open, floorOpen, 1000);
    table.add(QStringLiteral("parcel list window opens, processor time"), openCpu, 0);
    table.add(QStringLiteral("parcel list filter change"), filter, floorFilter, 100);
    table.add(QStringLiteral("parcel list second filter change"), filter2, floorFilter, 100);
    table.add(QStringLiteral("parcel list sort by holder"), sort, floorFilter);
    std::printf("%d households, %d parcels of %d; %d statements prepared by the recalculation; %d rows "
                "listed, %d after the filter; filter CPU %.1f ms\n",
                int(all.size()), parcels, Year, prepared, shown, filtered, filterCpu);
    return table.print(int(all.size()) == households ? 0 : 1);
}
