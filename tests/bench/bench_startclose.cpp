// The program's own start and closing on a commune of --households N households (5,000 when not
// given), run in this process as the executable runs it, offscreen: from the start to the main
// window shown (the first start of the week, with its packing, then an ordinary start, then the
// first start of a later week), and from
// the main window closed to the end of the run (with the day's backup, then with nothing changed
// since it). Floors in the same run: the same start on a data folder without households, and
// gzip -1 of the same database file for the backup. Built on request:
//   cmake --build <dir> --target bench_startclose && <dir>/tests/bench_startclose --households 50000
#include "app/ui/application.h"
#include "app/ui/mainwindow.h"
#include "benchcommune.h"
#include "benchtable.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

struct RunTimes
{
    double start = 0;   // from the run's beginning to the main window shown
    double closing = 0; // from the main window closed to the run's end
    bool backedUp = false;
    QStringList unexpected; // windows nobody expected, closed as they came
};

// Answers the backup question with "Da" and closes any other window over the main window.
void answerOver(QWidget *main, RunTimes &times, bool expectQuestion)
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w || w == main || !w->isVisible())
        return;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (expectQuestion && b->text().remove(QLatin1Char('&')) == QLatin1String("Da") && b->isVisible()) {
            b->click();
            return;
        }
    times.unexpected << w->windowTitle();
    w->close();
}

// One whole run of the program on the folders of the environment.
RunTimes runProgram(bool expectQuestion)
{
    RunTimes times;
    QElapsedTimer clock;
    QElapsedTimer closing;
    QTimer poll;
    QTimer answer;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        auto *main = qobject_cast<TForm3 *>(w);
        if (!main) {
            if (w && w->isVisible())
                answerOver(nullptr, times, false);
            return;
        }
        poll.stop();
        times.start = Ms(clock);
        QObject::connect(&answer, &QTimer::timeout, [&, main] { answerOver(main, times, expectQuestion); });
        answer.start(2);
        main->AfterSignIn(); // a clerk signed in: the closing offers the day's backup
        closing.start();
        main->close();
    });
    poll.start(2);
    clock.start();
    BrazdaProgram program;
    if (program.run(*qApp, QStringLiteral("/usr/bin/brazda"), {}) != 0)
        BenchFail(QStringLiteral("the program's run failed"));
    times.closing = Ms(closing);
    return times;
}

int backupsIn(const QString &folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.bz1")}, QDir::Files).size());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());

    // The floor of a start: the same path on data without households (its first start packs).
    double emptyStart = 0;
    {
        TestContext empty;
        empty.ctx.db.close();
        runProgram(true);
        emptyStart = runProgram(false).start;
    }

    TestContext t;
    OpenCommune(t, households);
    const QString dbFile = t.ctx.db.filePath();
    t.ctx.db.close();

    // The closing offers the day's backup only into a folder that exists.
    const QString backups = t.folders.root() + QStringLiteral("/salvari");
    QDir().mkpath(backups);
    t.ctx.settings.WriteMachineSetting(QStringLiteral("CALESALVARI"), backups);
    const RunTimes weekly = runProgram(true);
    // The next closing takes the day's backup again: the remembered state of the data is forgotten.
    t.ctx.settings.WriteMachineSetting(QStringLiteral("AMPRENTASALVARE"), QString());
    const int before = backupsIn(backups);
    RunTimes ordinary = runProgram(true);
    ordinary.backedUp = backupsIn(backups) > before;
    const RunTimes unchanged = runProgram(false);
    // A later week: the statistics gathered by the first packing are only refreshed. The packing
    // renews the data's generation, so the closing offers the day's backup again.
    t.ctx.settings.WriteDataNumber(QStringLiteral("CONST"), QStringLiteral("LASTPACK"), 0);
    const RunTimes laterWeek = runProgram(true);

    const QString copy = t.folders.root() + QStringLiteral("/copy.db");
    QFile::copy(dbFile, copy);
    const double gzipFast = ShellMs(QStringLiteral("gzip -1 -c '%1' > '%1.gz'").arg(copy));

    BenchTable table(households);
    table.add(QStringLiteral("start to main window"), ordinary.start, emptyStart, 2000);
    table.add(QStringLiteral("first start of the week, statistics gathered"), weekly.start, emptyStart, 2000);
    table.add(QStringLiteral("first start of a later week"), laterWeek.start, emptyStart, 2000);
    table.add(QStringLiteral("closing with the day's backup"), ordinary.closing, gzipFast, 15000);
    table.add(QStringLiteral("closing, nothing changed since the backup"), unchanged.closing, gzipFast);
    table.add(QStringLiteral("closing of the week's first run (file read whole, backup)"), weekly.closing,
              gzipFast);
    const QStringList unexpected =
        weekly.unexpected + ordinary.unexpected + unchanged.unexpected + laterWeek.unexpected;
    std::printf("database %.0f MB; backups in %s; the day's backup %s; windows closed unexpectedly: %s\n",
                QFileInfo(dbFile).size() / 1e6, qPrintable(backups),
                ordinary.backedUp ? "written" : "NOT written",
                qPrintable(unexpected.join(QStringLiteral(", "))));
    return table.print(ordinary.backedUp && unexpected.isEmpty() ? 0 : 1);
}
