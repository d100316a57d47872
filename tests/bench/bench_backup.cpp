// Backup and restore of a commune of --households N households (5,000 when not given), beside
// gzip and gunzip of the same database file in the same run. Built only on request:
//   cmake --build <dir> --target bench_backup && <dir>/tests/bench_backup --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "db/sqlerror.h"
#include "exchange/archive.h"
#include "exchange/backupimport.h"
#include "exchange/dbcopy.h"
#include "exchange/restore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int size = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    ScriptedMessages messages;
    OpenCommune(t, size);
    const int households = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();
    const QString root = t.folders.root();
    const QString archive = root + QStringLiteral("/copie.bz1");

    const double backupMs = TimeMs([&] {
        if (!WriteArchive(t.ctx, archive))
            BenchFail(QStringLiteral("backup failed"));
    });
    // The floor: the same database file, as the backup copies it, through gzip.
    const QString dbFile = root + QStringLiteral("/snapshot.db");
    if (!CopyDatabaseTo(t.ctx.db, dbFile))
        BenchFail(QStringLiteral("copy failed"));
    const double gzipMs = ShellMs(QStringLiteral("gzip -9 -c '%1' > '%1.gz'").arg(dbFile));
    const double gunzipMs = ShellMs(QStringLiteral("gunzip -c '%1.gz' > '%1.out'").arg(dbFile));
    // The day's automatic backup at closing: the fastest level, beside gzip -1.
    const QString daily = root + QStringLiteral("/zilnic.bz1");
    const double dailyMs = TimeMs([&] {
        if (!WriteArchive(t.ctx, daily, nullptr, ArchivePacking::Fast))
            BenchFail(QStringLiteral("daily backup failed"));
    });
    const double gzipFastMs = ShellMs(QStringLiteral("gzip -1 -c '%1' > '%1.1.gz'").arg(dbFile));

    const double restoreMs = TimeMs([&] {
        if (!RestoreArchive(t.ctx, archive))
            BenchFail(QStringLiteral("restore failed: ") + messages.shown.value(0).text);
    });
    const int restored = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();

    // Where a restore's time goes.
    QElapsedTimer clock;
    clock.start();
    const QString unpacked = root + QStringLiteral("/unpacked");
    if (!DecompressFiles(archive, unpacked))
        BenchFail(QStringLiteral("unpack failed"));
    const double unpackMs = Ms(clock);
    clock.restart();
    // The restore checks the pages and b-trees: every row is read again into the program's shapes.
    if (!VerifyDatabaseFile(unpacked + QStringLiteral("/BZ2010.db"), nullptr, FileCheck::Structure))
        BenchFail(QStringLiteral("verify failed"));
    const double verifyMs = Ms(clock);
    clock.restart();
    const QString takenIn = ImportBackupDatabaseInPlace(unpacked);
    if (!takenIn.isEmpty())
        BenchFail(QStringLiteral("the register's tables were not taken in: ") + takenIn);
    const double takeInMs = Ms(clock);
    // As the restore keeps and replaces when no other workstation has the data open: the current
    // file keeps a second name in DataBAK, and the prepared one, moved beside it, takes its place
    // by one rename.
    clock.restart();
    if (::link(QFile::encodeName(t.ctx.db.filePath()).constData(),
               QFile::encodeName(root + QStringLiteral("/kept.db")).constData()) != 0)
        BenchFail(QStringLiteral("the current file could not be kept"));
    const double keepMs = Ms(clock);
    clock.restart();
    const QString staged = t.ctx.db.filePath() + QStringLiteral("-restaurare");
    if (::rename(QFile::encodeName(unpacked + QStringLiteral("/BZ2010.db")).constData(),
                 QFile::encodeName(staged).constData()) != 0)
        BenchFail(QStringLiteral("the prepared file could not be staged"));
    bool swapped = false;
    try {
        swapped = t.ctx.db.runAlone([&] {
            if (!t.ctx.db.canSwapFile())
                BenchFail(QStringLiteral("the file cannot be swapped here"));
            t.ctx.db.swapFile(staged);
        });
    } catch (const SqlError &e) {
        BenchFail(QStringLiteral("replace failed: ") + e.message());
    }
    if (!swapped)
        BenchFail(QStringLiteral("replace failed: the data are in use"));
    const double replaceMs = Ms(clock);

    const qint64 dbSize = QFileInfo(dbFile).size();
    std::printf(
        "commune: %d households, database %.1f MB, archive %.2f MB, the day's archive %.2f MB, gzip -9 "
        "%.2f MB\n",
        households, dbSize / 1e6, QFileInfo(archive).size() / 1e6, QFileInfo(daily).size() / 1e6,
        QFileInfo(dbFile + QStringLiteral(".gz")).size() / 1e6);
    BenchTable table(size);
    table.add(QStringLiteral("backup"), backupMs, gzipMs);
    table.add(QStringLiteral("the day's backup (fastest packing)"), dailyMs, gzipFastMs);
    table.add(QStringLiteral("restore"), restoreMs, gunzipMs, 3 * gunzipMs);
    table.add(QStringLiteral("  restore: unpacking"), unpackMs, gunzipMs);
    table.add(QStringLiteral("  restore: checking the unpacked database"), verifyMs, gunzipMs);
    table.add(QStringLiteral("  restore: the register's tables taken in"), takeInMs, gunzipMs);
    table.add(QStringLiteral("  restore: keeping the data it replaces"), keepMs, gunzipMs);
    table.add(QStringLiteral("  restore: putting it in place"), replaceMs, gunzipMs);
    return table.print(households == size && restored == size ? 0 : 1);
}
