// The parcel list window and the person search of a commune of --households N households
// (5,000 when not given): 6 parcels and 3 persons each, in the selected year and the year
// before. Prints how long the parcel list takes to open (its logic alone, then the window shown
// and painted), to follow a filter change and how long the person search takes to open, each
// beside its floor measured in the same run: the same rows read by the same SELECT through the
// SQLite C API on the same connection, and the ratio. The commune is the varied one of
// benchcommune.h, built once per size and kept for the next runs. Built on request:
//   cmake --build <dir> --target bench_parcellist && <dir>/tests/bench_parcellist --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "db/schemaupgrade.h"
#include "households/personsearch.h"
#include "households/ui/personfind.h"
#include "reports/parcellist.h"
#include "reports/ui/parcellistwindow.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlDriver>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int Year = CommuneYear;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

sqlite3 *handleOf(Database &db)
{
    const QVariant v = db.connection().driver()->handle();
    return v.isValid() ? *static_cast<sqlite3 *const *>(v.data()) : nullptr;
}

// Steps a statement to its end reading every column as the list reads it; the rows read.
int readAll(sqlite3 *h, const char *sql, const QList<QByteArray> &texts = {})
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor statement failed: %s\n", sqlite3_errmsg(h));
        return -1;
    }
    for (int i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(st, i + 1, texts[i].constData(), int(texts[i].size()), SQLITE_TRANSIENT);
    int rows = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                sqlite3_column_text(st, c);
            else
                sqlite3_column_int64(st, c);
    }
    sqlite3_finalize(st);
    return rows;
}

// The year's parcels with every field of the list, their holder's and lessee's names.
const char *const ParcelsOfYear =
    "SELECT C.LOCALIT, C.TIPRA, C.VOLUM, B.POZ, B.ROL, CASE WHEN C.TIPRA = 3 THEN B.NUME3 "
    "WHEN C.TIPRA = 4 THEN B.NUME4 ELSE B.NUME1 END, A.ACT, A.DATAELIB, A.NRACT, A.TARLA, A.NRTARLA, "
    "A.NRPARC, A.CATEG, A.NRCAD, A.BLOCF, A.VECN, A.VECS, A.VECE, A.VECV, A.SUPIN, A.SUPEX, A.IDCINEL, "
    "CASE WHEN LV.TIPRA = 3 THEN L.NUME3 WHEN LV.TIPRA = 4 THEN L.NUME4 ELSE L.NUME1 END "
    "FROM Cap2b A JOIN Identificare B ON A.IDID = B.IDID JOIN Volume C ON B.IDVOL = C.IDVOL "
    "LEFT JOIN Identificare L ON L.IDID = A.IDCINEL LEFT JOIN Volume LV ON LV.IDVOL = L.IDVOL "
    "WHERE A.ANUL = 2012 AND C.TIPRA BETWEEN 1 AND 4 AND COALESCE(TRIM(B.ANULAT), '') <> 'DA'";

// The rows a locality filter lets through, read by the engine from the register.
const char *const FilteredRows =
    "SELECT A.IDID, A.RAND, C.TIPRA, C.VOLUM, B.POZ, A.TARLA, A.NRTARLA, A.SUPIN, A.SUPEX "
    "FROM Cap2b A JOIN Identificare B ON A.IDID = B.IDID JOIN Volume C ON B.IDVOL = C.IDVOL "
    "WHERE A.ANUL = 2012 AND C.TIPRA BETWEEN 1 AND 4 AND COALESCE(TRIM(B.ANULAT), '') <> 'DA' "
    "AND C.LOCALIT = ?";

const char *const PersonsOfYear =
    "SELECT I.IDID, V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ, I.ROL, I.NUME1, I.NUME3, I.NUME4, I.LOC2, I.LOC3, "
    "I.LOC4, I.STRADA1, I.STRADA3, I.STRADA4, I.NR1, I.NR3, I.NR4, I.BLOC1, I.SCARA1, I.ETAJ1, I.APART1, "
    "M.RAND, M.COD, M.CNP, M.DECEDAT, M.NUME, M.PRENUME FROM Cap1 M JOIN Identificare I ON I.IDID = M.IDID "
    "JOIN Volume V ON V.IDVOL = I.IDVOL WHERE M.ANUL = 2012 AND V.TIPRA BETWEEN 1 AND 4";

struct Figure
{
    const char *what;
    double time;
    double floor;
};

void print(const Figure &f, const char *aim)
{
    std::printf("%-44s %9.1f ms   floor %8.1f ms   ratio %6.2f   (%s)\n", f.what, f.time, f.floor,
                f.time / f.floor, aim);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    t.ctx.selectedYear = QString::number(Year);
    OpenCommune(t, count, {}, {}, CommuneShape::Varied);
    // The program's own start-up step: missing tables and the upgrade steps (indexes included).
    PrepareStorage(t.ctx.db);
    sqlite3 *h = handleOf(t.ctx.db);
    const int parcels =
        t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap2b WHERE ANUL = ?"), {Year}).toInt();
    const int members =
        t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1 WHERE ANUL = ?"), {Year}).toInt();
    std::printf("commune: %d households, %d parcels and %d persons in %d (and as many in %d)\n", count,
                parcels, members, Year, Year - 1);
    // A first read warms the file cache for every figure alike.
    readAll(h, ParcelsOfYear);
    readAll(h, PersonsOfYear);

    QElapsedTimer clock;
    // The logic alone: the table, the lists filled at the opening (the others are read when the
    // clerk turns to them), the first query.
    clock.start();
    {
        ParcelTable table(t.ctx.db);
        table.build(Year);
        for (int f = 0; f < ParcelFilterCount; ++f)
            if (!FilterFilledOnDemand(ParcelFilter(f)))
                table.filterItems(ParcelFilter(f));
        ParcelListModel model;
        model.setTable(&table);
        model.requery({});
    }
    const double logic = ms(clock);
    clock.restart();
    const int floorRows = readAll(h, ParcelsOfYear);
    const double openFloor = ms(clock);

    // The window: built, prepared, shown and painted.
    clock.restart();
    auto lists = std::make_unique<TParcele>(t.ctx);
    lists->prepare();
    lists->show();
    QApplication::processEvents();
    const double window = ms(clock);
    const int shown = lists->LiniiAfis->text().toInt();

    clock.restart();
    lists->filter(ParcelFilter::Localit)->setCurrentText(QStringLiteral("DEALU"));
    QApplication::processEvents();
    const double filter = ms(clock);
    const int filtered = lists->LiniiAfis->text().toInt();
    clock.restart();
    const int floorFiltered = readAll(h, FilteredRows, {QByteArrayLiteral("DEALU")});
    const double filterFloor = ms(clock);
    lists->hide();
    lists->afterClose();
    lists.reset();
    // The run's peak so far: the commune's opening and the parcel list, before the person search.
    const double parcelPeak = PeakMemoryMb();

    // The person search: its reading alone, then the window's reading, filling and first filter.
    clock.restart();
    const int read = int(ReadPersons(t.ctx.db, QString::number(Year)).size());
    const double reading = ms(clock);
    clock.restart();
    int found = 0;
    {
        TOmFind find(t.ctx);
        find.prepare();
        found = find.model()->shownCount();
    }
    const double persons = ms(clock);
    clock.restart();
    const int floorPersons = readAll(h, PersonsOfYear);
    const double personsFloor = ms(clock);

    std::printf("parcel list: %d rows shown (floor read %d), %d after the filter (floor %d); person search: "
                "%d shown, %d read, %d read by the floor\n",
                shown, floorRows, filtered, floorFiltered, found, read, floorPersons);
    print({"parcel list logic (table, lists, first query)", logic, openFloor}, "floor: the year's rows");
    print({"parcel list window opened and painted", window, openFloor}, "aim < 1000 ms at 50,000");
    print({"parcel list filter change (locality)", filter, filterFloor}, "aim < 100 ms at 50,000");
    std::printf("%-44s %9.1f MB   (aim < 300 MB at 50,000)\n", "peak memory up to the parcel list's closing",
                parcelPeak);
    print({"person search reading (logic)", reading, personsFloor}, "floor: the same rows");
    print({"person search opened", persons, personsFloor}, "aim < 500 ms at 50,000");

    BenchTable table(count);
    table.add(QStringLiteral("parcel list logic (table, lists, first query)"), logic, openFloor);
    table.add(QStringLiteral("parcel list window opened and painted"), window, openFloor, 1000);
    table.add(QStringLiteral("parcel list filter change (locality)"), filter, filterFloor, 100);
    table.addValue(QStringLiteral("peak memory up to the parcel list's closing"), parcelPeak,
                   QStringLiteral("MB"), 300);
    table.add(QStringLiteral("person search reading (logic)"), reading, personsFloor);
    table.add(QStringLiteral("person search opened"), persons, personsFloor, 500);
    return table.print();
}
