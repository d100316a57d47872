// Backup and restore of a commune of 5,000 households, beside gzip -9 and gunzip of the same
// database file in the same run. Built only on request:
//   cmake --build <dir> --target bench_backup && <dir>/tests/bench_backup
#include "exchange/archive.h"
#include "exchange/dbcopy.h"
#include "exchange/restore.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "support/testfolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

namespace {

constexpr int Households = 5000;
constexpr int PerVolume = 500;
constexpr int Runs = 3;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The best of a few runs of a shell command, in milliseconds.
double bestShell(const QString &command)
{
    double best = 1e18;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess p;
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            qFatal("failed: %s", qPrintable(command));
        best = qMin(best, ms(clock));
    }
    return best;
}

void makeCommune(AppContext &ctx)
{
    NoBusySteps none;
    VolumeStore volumes(ctx);
    QList<int> rest;
    for (int p = 2; p <= PerVolume; ++p)
        rest << p;
    for (int v = 1; v <= Households / PerVolume; ++v) {
        VolumeValues values{QStringLiteral("MORII"), 1, QStringLiteral("12345"), v, PerVolume, 1};
        const qint64 idvol = volumes.AddVolumeWithFirstPosition(values, none);
        CreateHouseholds(ctx, idvol, rest, 0, QStringLiteral("0"));
    }
    ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = 'GOSPODAR ' || IDID, STRADA1 = 'Morii', "
                               "NR1 = CAST(IDID AS TEXT)"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestContext t;
    ScriptedMessages messages;
    makeCommune(t.ctx);
    const int households = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();
    const QString root = t.folders.root();
    const QString archive = root + QStringLiteral("/copie.bz1");

    double backupMs = 1e18;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!WriteArchive(t.ctx, archive))
            qFatal("backup failed");
        backupMs = qMin(backupMs, ms(clock));
    }
    // The floor: the same database file, as the backup copies it, through gzip.
    const QString dbFile = root + QStringLiteral("/snapshot.db");
    if (!CopyDatabaseTo(t.ctx.db, dbFile))
        qFatal("copy failed");
    const double gzipMs = bestShell(QStringLiteral("gzip -9 -c '%1' > '%1.gz'").arg(dbFile));
    const double gunzipMs = bestShell(QStringLiteral("gunzip -c '%1.gz' > '%1.out'").arg(dbFile));
    // The day's automatic backup at closing: the fastest level, beside gzip -1.
    const QString daily = root + QStringLiteral("/zilnic.bz1");
    double dailyMs = 1e18;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!WriteArchive(t.ctx, daily, nullptr, ArchivePacking::Fast))
            qFatal("daily backup failed");
        dailyMs = qMin(dailyMs, ms(clock));
    }
    const double gzipFastMs = bestShell(QStringLiteral("gzip -1 -c '%1' > '%1.1.gz'").arg(dbFile));

    double restoreMs = 1e18;
    int restored = 0;
    for (int i = 0; i < Runs; ++i) {
        messages.clear();
        QElapsedTimer clock;
        clock.start();
        if (!RestoreArchive(t.ctx, archive))
            qFatal("restore failed: %s", qPrintable(messages.shown.value(0).text));
        restoreMs = qMin(restoreMs, ms(clock));
        restored = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();
    }

    // Where a restore's time goes.
    QElapsedTimer clock;
    clock.start();
    const QString unpacked = root + QStringLiteral("/unpacked");
    if (!DecompressFiles(archive, unpacked))
        qFatal("unpack failed");
    const double unpackMs = ms(clock);
    clock.restart();
    if (!VerifyDatabaseFile(unpacked + QStringLiteral("/BZ2010.db")))
        qFatal("verify failed");
    const double verifyMs = ms(clock);
    clock.restart();
    if (!CopyDatabaseTo(t.ctx.db, root + QStringLiteral("/kept.db")))
        qFatal("copy failed");
    const double keepMs = ms(clock);
    clock.restart();
    if (!ReplaceDatabaseFrom(t.ctx.db, unpacked + QStringLiteral("/BZ2010.db")))
        qFatal("replace failed");
    const double replaceMs = ms(clock);

    const qint64 dbSize = QFileInfo(dbFile).size();
    std::printf("commune: %d households, database %.1f MB, archive %.2f MB, gzip -9 %.2f MB\n", households,
                dbSize / 1e6, QFileInfo(archive).size() / 1e6,
                QFileInfo(dbFile + QStringLiteral(".gz")).size() / 1e6);
    std::printf("backup:  %7.0f ms   gzip -9: %7.0f ms   ratio %.2f (aim <= 1.2)\n", backupMs, gzipMs,
                backupMs / gzipMs);
    std::printf("day's backup at closing: %7.0f ms, archive %.2f MB   gzip -1: %7.0f ms   ratio %.2f\n",
                dailyMs, QFileInfo(daily).size() / 1e6, gzipFastMs, dailyMs / gzipFastMs);
    std::printf("restore: %7.0f ms   gunzip:  %7.0f ms   ratio %.2f (aim <= 1.5)\n", restoreMs, gunzipMs,
                restoreMs / gunzipMs);
    std::printf("restore steps: unpack %.0f ms, verify %.0f ms, keep previous %.0f ms, replace %.0f ms\n",
                unpackMs, verifyMs, keepMs, replaceMs);
    return households == Households && restored == Households ? 0 : 1;
}
