// The restore of a commune's backup, beside inflating the same archive's bytes with zlib into a
// file (what gunzip does with them), and their ratio; with where the restore's time goes, and
// beside the least any restore into a database of the program's own costs: inflating plus the
// rows copied, unchecked, into a fresh file and its indexes built (the sqlite3 shell). The
// backup of the benchmarks' commune of each size is built once and kept. Built only on request:
//   cmake --build <dir> --target bench_restore && <dir>/tests/bench_restore --households 5000
#include "benchcommune.h"
#include "benchtable.h"
#include "exchange/archive.h"
#include "exchange/restore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <zlib.h>

namespace {

constexpr int Runs = 3;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The backup of the benchmarks' commune of this size, made once and kept.
QString fixtureArchive(int households)
{
    return KeptFile(QStringLiteral("commune-%1.bz1").arg(households), [households](const QString &path) {
        std::printf("building the archive of %d households (once)...\n", households);
        std::fflush(stdout);
        TestContext t;
        OpenCommune(t, households);
        if (!WriteArchive(t.ctx, path))
            BenchFail(QStringLiteral("the archive could not be written"));
    });
}

// The floor: every zlib stream of the archive inflated into a file, as gunzip -c > file does.
double inflateFloorMs(const QString &archive, const QString &folder)
{
    QElapsedTimer clock;
    clock.start();
    QFile in(archive);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read the archive");
    const QByteArray all = in.readAll();
    const char *p = all.constData();
    auto int32 = [&] {
        const qint32 v = qFromLittleEndian<qint32>(p);
        p += 4;
        return v;
    };
    const int count = int32();
    QByteArray outBuf(256 * 1024, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        p += int32();
        int32(); // plain size
        QFile out(folder + QStringLiteral("/entry%1").arg(i));
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the floor's output");
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p));
        zs.avail_in = uInt(all.constData() + all.size() - p);
        int rc = Z_OK;
        while (rc == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            zs.avail_out = uInt(outBuf.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            out.write(outBuf.constData(), outBuf.size() - zs.avail_out);
        }
        if (rc != Z_STREAM_END)
            qFatal("the archive's stream is damaged");
        p = reinterpret_cast<const char *>(zs.next_in);
        inflateEnd(&zs);
    }
    return ms(clock);
}

// The floor of any restore that copies into a database of the program's own: the restored
// database's rows copied by the sqlite3 shell, without a single check, into a fresh file of the
// same tables, the same indexes built once the rows are in, as one transaction.
double uncheckedCopyMs(Database &db, const QString &folder)
{
    QStringList tables, copies, indexes;
    QSqlQuery q =
        db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                                "name NOT LIKE 'sqlite%' ORDER BY type DESC, rowid"));
    while (q.next()) {
        const QString sql = q.value(2).toString() + QLatin1Char(';');
        if (q.value(0).toString() == QLatin1String("table")) {
            tables << sql;
            copies << QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM s.\"%1\";")
                          .arg(q.value(1).toString());
        } else if (q.value(0).toString() == QLatin1String("index")) {
            indexes << sql;
        }
    }
    q.finish();
    const QString script = folder + QStringLiteral("/copy.sql");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        BenchFail(QStringLiteral("cannot write the copy's script"));
    const QStringList lines =
        QStringList{QStringLiteral("PRAGMA journal_mode=MEMORY;"),
                    QStringLiteral("PRAGMA cache_size=-65536;")} +
        tables +
        QStringList{QStringLiteral("ATTACH '%1' AS s;").arg(db.filePath()), QStringLiteral("BEGIN;")} +
        copies + indexes + QStringList{QStringLiteral("COMMIT;")};
    f.write(lines.join(QLatin1Char('\n')).toUtf8());
    f.close();
    return ShellMs(QStringLiteral("sqlite3 '%1/copy.db' < '%2' > /dev/null").arg(folder, script));
}

struct Figures
{
    double min = 0, median = 0, max = 0;
};

Figures figures(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.first(), values.at(values.size() / 2), values.last()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int households = BenchHouseholds(app.arguments());
    const QString archive = fixtureArchive(households);
    TestContext t;
    ScriptedMessages messages;

    // The data being replaced are a commune of the same size, as at a town hall.
    if (!RestoreArchive(t.ctx, archive))
        qFatal("restore failed: %s", qPrintable(messages.shown.value(0).text));
    t.ctx.db.reopen();

    QList<double> restores, floors, copies;
    QList<double> unpack, check, keep, replace;
    for (int i = 0; i < Runs; ++i) {
        messages.clear();
        QElapsedTimer clock;
        QList<double> at;
        RestoreHooks hooks;
        hooks.proceed = [&](RestoreStage) {
            at << ms(clock);
            return true;
        };
        clock.start();
        if (!RestoreArchive(t.ctx, archive, hooks))
            qFatal("restore failed: %s", qPrintable(messages.shown.value(0).text));
        restores << ms(clock);
        t.ctx.db.reopen();
        unpack << at.value(0);
        check << at.value(1) - at.value(0);
        keep << at.value(2) - at.value(1);
        replace << at.value(3) - at.value(2);

        const QString out = t.folders.root() + QStringLiteral("/floor");
        QDir().mkpath(out);
        floors << inflateFloorMs(archive, out);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        copies << uncheckedCopyMs(t.ctx.db, out);
        QDir(out).removeRecursively();
    }
    const int restored = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();

    const Figures r = figures(restores), f = figures(floors), c = figures(copies);
    std::printf("commune: %d households, archive %.1f MB\n", restored, QFileInfo(archive).size() / 1e6);
    std::printf("restore:      min %7.0f  median %7.0f  max %7.0f ms\n", r.min, r.median, r.max);
    std::printf("zlib inflate: min %7.0f  median %7.0f  max %7.0f ms (the floor: the archive's bytes)\n",
                f.min, f.median, f.max);
    std::printf("ratio (median/median): %.2f (aim <= 3)\n", r.median / f.median);
    std::printf(
        "unchecked copy into a fresh database, indexes after: min %7.0f  median %7.0f  max %7.0f ms\n", c.min,
        c.median, c.max);
    std::printf("ratio to inflating plus that copy: %.2f\n", r.median / (f.median + c.median));
    std::printf("restore steps (median): unpack %.0f ms, check into the program's shapes %.0f ms, keep the "
                "previous %.0f ms, replace %.0f ms\n",
                figures(unpack).median, figures(check).median, figures(keep).median, figures(replace).median);
    BenchTable table(households);
    table.add(QStringLiteral("restore"), r.median, f.median, 3 * f.median);
    table.add(QStringLiteral("restore, beside inflating plus an unchecked copy"), r.median,
              f.median + c.median);
    table.add(QStringLiteral("  restore: unpacking"), figures(unpack).median, f.median);
    table.add(QStringLiteral("  restore: checking into the program's shapes"), figures(check).median,
              f.median);
    table.add(QStringLiteral("  restore: keeping the previous data"), figures(keep).median, f.median);
    table.add(QStringLiteral("  restore: putting the database in place"), figures(replace).median, f.median);
    return table.print(restored == households ? 0 : 1);
}
