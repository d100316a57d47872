// The same commune on both engines: the data folder's SQLite file and a throwaway PostgreSQL
// cluster on this machine. Prints, for each engine, a chapter 2a cell save, a household list of
// one volume, the totals of the commune and the adding of 5,000 households (three runs each:
// min/median/max) and the ratio of the server's median to the file's. Built on request:
//   cmake --build <dir> --target bench_server && <dir>/tests/bench_server [--households N] [--move-only]
// With --move-only it times the move of the commune to the server alone (checked table by table)
// beside a plain copy of the same tables into an SQLite file, the floor of any copy, and beside
// psql's \copy of the same rows into an empty database of the same schema, the floor of the
// server's own bulk load (no reading of the file, no check).
// The commune is built once per size and kept in $BRAZDA_BENCHCACHE (/work/benchcache by
// default) as servercommune-N.
#include "chapters/catalogue.h"
#include "chapters/chaptersave.h"
#include "chapters/chapterstore.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "exchange/dbcopy.h"
#include "exchange/servermove.h"
#include "exchange/tablecopy.h"
#include "feedback/busysteps.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "reports/totals.h"
#include "support/pgcluster.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int PerVolume = 500;
constexpr int Year = 2011;
constexpr int Runs = 3;
constexpr int SavesPerRun = 50;
constexpr int AddedHouseholds = 5000;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

QList<int> positionsAfterFirst()
{
    QList<int> rest;
    for (int p = 2; p <= PerVolume; ++p)
        rest << p;
    return rest;
}

void addHouseholds(AppContext &ctx, const QString &locality, int households)
{
    NoBusySteps none;
    VolumeStore volumes(ctx);
    const QList<int> rest = positionsAfterFirst();
    for (int v = 1; v <= households / PerVolume; ++v) {
        const qint64 idvol =
            volumes.AddVolumeWithFirstPosition({locality, 1, QStringLiteral("12345"), v, PerVolume, 1}, none);
        CreateHouseholds(ctx, idvol, rest, 0, QStringLiteral("0"));
    }
}

// Every numeric cell of every chapter of the year filled, so that the totals add real figures.
void fillChapters(Database &db)
{
    Transaction tx(db);
    QList<qint64> households;
    db.rows(QStringLiteral("SELECT IDID FROM Identificare"), {}, [&](QSqlQuery &q) {
        while (q.next())
            households << q.value(0).toLongLong();
    });
    for (const Chapter &c : ChapterCatalogue::instance().chapters()) {
        if (!c.yearBound)
            continue;
        QStringList columns{QStringLiteral("IDID"), QStringLiteral("ANUL")};
        for (const ValueFamily &f : c.families)
            for (int row = 1; row <= c.rowCount(); ++row)
                if (c.kindAt(f.name, row) != ValueKind::FreeText)
                    columns << c.columnName(f.name, row);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db.exec(QStringLiteral("DELETE FROM %1 WHERE ANUL = ?").arg(c.table), {Year});
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(c.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        int seed = 0;
        for (qint64 idid : households) {
            QVariantList values{idid, Year};
            for (int i = 2; i < columns.size(); ++i)
                values << (++seed * 7919) % 50000;
            db.exec(sql, values);
        }
    }
    tx.commit();
}

// The commune of the given size, built once and kept.
QString fixtureFolder(int households)
{
    QString cache = qEnvironmentVariable("BRAZDA_BENCHCACHE");
    if (cache.isEmpty())
        cache = QStringLiteral("/work/benchcache");
    const QString folder = QDir(cache).filePath(QStringLiteral("servercommune-%1").arg(households));
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("BZ2010.db"))))
        return folder;
    std::printf("building the commune of %d households in %s ...\n", households, qPrintable(folder));
    std::fflush(stdout);
    TestContext build;
    addHouseholds(build.ctx, QStringLiteral("MORII"), households / 2);
    addHouseholds(build.ctx, QStringLiteral("DEAL"), households - households / 2);
    fillChapters(build.ctx.db);
    const QString staging = folder + QStringLiteral(".part");
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    CopyDatabaseTo(build.ctx.db, QDir(staging).filePath(QStringLiteral("BZ2010.db")));
    QFile::copy(build.ctx.settings.dataFile().path(), QDir(staging).filePath(QStringLiteral("BZ2010.set")));
    QDir(folder).removeRecursively();
    QDir().rename(staging, folder);
    return folder;
}

// A context on a private copy of the commune.
void openCopy(TestContext &t, const QString &fixture)
{
    t.ctx.db.close();
    const QDir data(t.folders.dataFolder());
    for (const QString &name : {QStringLiteral("BZ2010.db"), QStringLiteral("BZ2010.set")}) {
        QFile::remove(data.filePath(name));
        QFile::copy(QDir(fixture).filePath(name), data.filePath(name));
    }
    t.ctx.openDataFolder(t.folders.dataFolder(), Database::OpenCheck::None);
}

struct Figures
{
    QList<double> cellSave, householdList, totals, adding;
    QStringList failures; // a measure the engine could not run, with the engine's reason
};

Figures measure(AppContext &ctx)
{
    Figures f;
    const Chapter &cap2a = *ChapterCatalogue::instance().chapter(QStringLiteral("2a"));
    const qint64 idid = ctx.db.scalar(QStringLiteral("SELECT MIN(IDID) FROM Identificare")).toLongLong();
    SaveTarget target{idid,
                      Year,
                      QStringLiteral("MORII"),
                      QStringLiteral("1"),
                      QStringLiteral("1"),
                      QStringLiteral("1"),
                      QStringLiteral("POPESCU ION")};
    ChapterData data = LoadChapter(ctx.db, cap2a, idid, Year);
    ChapterData stored = data;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < SavesPerRun; ++i) {
            SetCell(data, 4, 0, QString::number(1 + (run * SavesPerRun + i) % 9));
            SaveChapter(ctx, data, stored, {4, 0}, target);
            stored = data;
        }
        f.cellSave << ms(clock) / SavesPerRun;

        HouseholdList list;
        clock.restart();
        list.requery(ctx.db, QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("1"));
        f.householdList << ms(clock);

        clock.restart();
        const auto sums = ChapterTotals(ctx.db, TotalsSelection{}, Year);
        f.totals << ms(clock);

        clock.restart();
        try {
            addHouseholds(ctx, QStringLiteral("NOU%1").arg(run + 1), AddedHouseholds);
            f.adding << ms(clock);
        } catch (const SqlError &e) {
            f.failures << QStringLiteral("adding households: ") + e.message();
        }
        if (list.count() == 0 || sums.isEmpty())
            std::printf("warning: nothing listed or summed\n");
    }
    return f;
}

// Runs psql on the database at address with the script; false (and its output) when it fails.
bool runPsql(const ServerAddress &address, const QString &script, bool oneTransaction)
{
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"),
                     QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-h"), address.host,
                     QStringLiteral("-p"), QString::number(address.port),
                     QStringLiteral("-U"), address.user,
                     QStringLiteral("-d"), address.database,
                     QStringLiteral("-f"), script};
    if (oneTransaction)
        args << QStringLiteral("-1");
    QProcess psql;
    psql.start(QStringLiteral("psql"), args);
    if (!psql.waitForFinished(-1) || psql.exitCode() != 0) {
        std::printf("psql failed: %s\n", psql.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The floor of the server's own bulk path: the rows of every table, exported from the moved
// database in COPY's text format, loaded by psql's \copy into a fresh database of the same schema
// (indexes included) in one transaction. Milliseconds, or a negative value when it failed.
double psqlCopyFloor(const ServerAddress &moved, const QString &folder)
{
    QTemporaryDir dir;
    QString exportScript, importScript;
    for (const QString &table : CopiedTables()) {
        const QStringList columns =
            table == CertificateLedgerTable ? CertificateLedgerColumns() : FindTable(table)->columnNames();
        const QString names = columns.join(QStringLiteral(", ")).toLower();
        const QString file = QDir(dir.path()).filePath(table + QStringLiteral(".tsv"));
        exportScript +=
            QStringLiteral("\\copy (SELECT %1 FROM %2) TO '%3'\n").arg(names, table.toLower(), file);
        importScript += QStringLiteral("\\copy %2 (%1) FROM '%3'\n").arg(names, table.toLower(), file);
    }
    const auto write = [&](const QString &name, const QString &text) {
        QFile f(QDir(dir.path()).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return f.fileName();
    };
    const QString exporting = write(QStringLiteral("export.sql"), exportScript);
    const QString importing = write(QStringLiteral("import.sql"), importScript);
    if (!runPsql(moved, exporting, false))
        return -1;
    const ServerAddress fresh = PgCluster::instance().createDatabase();
    {
        Database empty;
        empty.openServer(fresh, folder);
        PrepareStorage(empty);
    }
    QElapsedTimer clock;
    clock.start();
    if (!runPsql(fresh, importing, true))
        return -1;
    return ms(clock);
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

void printRow(const char *what, const QList<double> &file, const QList<double> &server)
{
    if (file.isEmpty() || server.isEmpty()) {
        const QList<double> &done = file.isEmpty() ? server : file;
        std::printf("%-28s %s", what, file.isEmpty() ? "failed (below) | " : "");
        if (!done.isEmpty())
            std::printf("%9.2f %9.2f %9.2f", *std::min_element(done.begin(), done.end()), median(done),
                        *std::max_element(done.begin(), done.end()));
        std::printf("%s\n", server.isEmpty() ? " | failed (below)" : "");
        return;
    }
    const auto [fmin, fmax] = std::minmax_element(file.begin(), file.end());
    const auto [smin, smax] = std::minmax_element(server.begin(), server.end());
    std::printf("%-28s %9.2f %9.2f %9.2f | %9.2f %9.2f %9.2f | x%.2f\n", what, *fmin, median(file), *fmax,
                *smin, median(server), *smax, median(server) / median(file));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int households = 5000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--households"));
    if (at >= 0 && at + 1 < args.size())
        households = std::max(PerVolume * 2, args.at(at + 1).toInt());
    const QString fixture = fixtureFolder(households);

    TestContext file;
    openCopy(file, fixture);
    const int made = file.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();

    const ServerAddress address = PgCluster::instance().createDatabase();
    if (!address.isSet()) {
        std::printf("no PostgreSQL server: %s\n", qPrintable(PgCluster::instance().error()));
        return 1;
    }
    TestContext server;
    openCopy(server, fixture);
    QElapsedTimer clock;
    clock.start();
    const QString moved = MoveDataToServer(server.ctx, address);
    const double moveMs = ms(clock);
    if (!moved.isEmpty()) {
        std::printf("the move to the server failed: %s\n", qPrintable(moved));
        return 1;
    }
    server.ctx.openDataFolder(server.folders.dataFolder(), Database::OpenCheck::None);
    if (args.contains(QStringLiteral("--move-only"))) {
        TestContext floor;
        openCopy(floor, fixture);
        QTemporaryDir copyDir;
        clock.restart();
        ExportDatabaseInto(floor.ctx.db, copyDir.path());
        const double floorMs = ms(clock);
        const double psqlMs = psqlCopyFloor(address, server.folders.dataFolder());
        std::printf("households: %d; moved to the server in %.1f s; copied into an SQLite file in %.1f s; "
                    "x%.2f; psql \\copy of the same rows into the server in %.1f s; x%.2f\n",
                    made, moveMs / 1000, floorMs / 1000, moveMs / floorMs, psqlMs / 1000, moveMs / psqlMs);
        return made == households ? 0 : 1;
    }

    SetCurrentTestContext(&file.ctx);
    const Figures onFile = measure(file.ctx);
    SetCurrentTestContext(&server.ctx);
    const Figures onServer = measure(server.ctx);

    std::printf("households: %d; moved to the server in %.1f s\n", made, moveMs / 1000);
    std::printf("%-28s %29s | %29s |\n", "ms (min / median / max)", "SQLite file", "PostgreSQL server");
    printRow("cell save, chapter 2a", onFile.cellSave, onServer.cellSave);
    printRow("household list, 1 volume", onFile.householdList, onServer.householdList);
    printRow("totals of the commune", onFile.totals, onServer.totals);
    printRow("adding 5,000 households", onFile.adding, onServer.adding);
    if (!onFile.failures.isEmpty())
        std::printf("SQLite file: %s\n", qPrintable(onFile.failures.first().left(300)));
    if (!onServer.failures.isEmpty())
        std::printf("PostgreSQL server: %s\n", qPrintable(onServer.failures.first().left(300)));
    return made == households ? 0 : 1;
}
