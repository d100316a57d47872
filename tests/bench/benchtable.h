#pragma once

// What every benchmark prints: each figure beside its floor measured in the same run (the same
// work done by the bare engine, gzip/gunzip or libxlsxwriter) and their ratio, a human table at
// the end and one "@bench" line per figure for tests/bench/run-all.sh, which runs each
// benchmark three times and prints the minimum, median and maximum.

#include <QElapsedTimer>
#include <QList>
#include <QString>

double Ms(const QElapsedTimer &clock);

// The time one call of work takes, in milliseconds.
template <typename Work> double TimeMs(Work &&work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return Ms(clock);
}

// The time a shell command takes, in milliseconds; the benchmark ends when it fails.
double ShellMs(const QString &command);

// The largest resident set of this process so far, in megabytes.
double PeakMemoryMb();

// Ends the benchmark with a message on the error stream.
[[noreturn]] void BenchFail(const QString &what);

class BenchTable
{
public:
    explicit BenchTable(int households) : m_households(households) {}
    // A figure and its floor in milliseconds (floor 0 when the figure has none); aim in
    // milliseconds, 0 when there is none.
    void add(const QString &what, double figureMs, double floorMs, double aimMs = 0);
    // A figure in another unit (megabytes, rows per second), without a floor.
    void addValue(const QString &what, double value, const QString &unit, double aim = 0);
    // Prints the table and the peak memory of the run; returns exitCode.
    int print(int exitCode = 0);

private:
    struct Row
    {
        QString what;
        double figure;
        double floor;
        double aim;
        QString unit;
    };
    int m_households;
    QList<Row> m_rows;
};
