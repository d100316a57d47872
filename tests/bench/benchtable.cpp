/*
 * Times work and gathers the figures into a table for printing. Ms turns an elapsed clock into
 * milliseconds. ShellMs times a shell command and ends the run through BenchFail if the command
 * fails. BenchTable collects rows through add and addValue until print writes them out. print
 * first appends the process's peak memory as one more row, then writes the aligned human table,
 * then one tab-separated "@bench" line per row, so every figure must be added before print is
 * called.
 */
#include "benchtable.h"

#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

double Ms(const QElapsedTimer &clock)
{
    // nsecsElapsed counts nanoseconds; dividing by 1e6 keeps fractions of a millisecond.
    return double(clock.nsecsElapsed()) / 1e6;
}

double ShellMs(const QString &command)
{
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // Waiting with -1 has no timeout. A command that cannot start, crashes or exits with any
    // nonzero code ends the benchmark instead of giving a time. The time measured includes
    // starting the shell.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        BenchFail(QStringLiteral("failed: ") + command);
    return Ms(clock);
}

double PeakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BenchFail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(2);
}

void BenchTable::add(const QString &what, double figureMs, double floorMs, double aimMs)
{
    m_rows << Row{what, figureMs, floorMs, aimMs, QStringLiteral("ms")};
}

void BenchTable::addValue(const QString &what, double value, const QString &unit, double aim)
{
    // A floor of 0 makes print show "-" in both the floor and ratio columns.
    m_rows << Row{what, value, 0, aim, unit};
}

int BenchTable::print(int exitCode)
{
    // The memory row is added at print time so that it covers everything the run did before; its
    // aim is 300 MB.
    m_rows << Row{QStringLiteral("peak memory of the run"), PeakMemoryMb(), 0, 300, QStringLiteral("MB")};
    std::printf("\n%d households\n", m_households);
    std::printf("%-58s %12s %12s %8s %10s\n", "what", "figure", "floor", "ratio", "aim");
    for (const Row &r : m_rows) {
        const QString floor = r.floor > 0 ? QString::number(r.floor, 'f', 1) : QStringLiteral("-");
        // Worked example: a figure of 120 ms over a floor of 40 ms prints the ratio 3.00.
        const QString ratio = r.floor > 0 ? QString::number(r.figure / r.floor, 'f', 2) : QStringLiteral("-");
        const QString aim = r.aim > 0 ? QStringLiteral("< %1").arg(r.aim, 0, 'f', 0) : QStringLiteral("-");
        std::printf("%-58s %9.1f %-2s %12s %8s %10s\n", qPrintable(r.what), r.figure, qPrintable(r.unit),
                    qPrintable(floor), qPrintable(ratio), qPrintable(aim));
    }
    // The machine lines come after the human table, tab-separated as what, households, figure,
    // floor, unit, aim.
    for (const Row &r : m_rows)
        std::printf("@bench\t%s\t%d\t%.3f\t%.3f\t%s\t%g\n", qPrintable(r.what), m_households, r.figure,
                    r.floor, qPrintable(r.unit), r.aim);
    std::fflush(stdout);
    return exitCode;
}
