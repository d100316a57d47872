// What the clerk waits for a cell save in the register window: a value typed into a cell of
// chapter 2a and Enter pressed, again and again, on the real window (offscreen). For each save
// the wait is the key's own handling plus the save from its start to the window being idle
// again (its busy state and the repainting after it included); the short pause between the key
// and the save, in which the clerk's next keys are taken at once, is not waited for. Printed
// beside the floor: the same one-cell UPDATE through the SQLite C API on the same database
// file, each its own durable transaction. The benchmarks' commune of each size is built once
// and kept. Built only on request:
//   cmake --build <dir> --target bench_cellsave && <dir>/tests/bench_cellsave --households 5000
#include "benchcommune.h"
#include "chapters/ui/chaptergridview.h"
#include "chapters/ui/chapterregisterpage.h"
#include "households/householdlist.h"
#include "register/ui/registerwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int Saves = 200;

double ms(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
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

// Marks the moment the page's save timer fires, before the page's own handler runs.
class SaveStart : public QObject
{
public:
    QElapsedTimer *clock = nullptr;
    qint64 at = -1;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Timer)
            at = clock->nsecsElapsed();
        return false;
    }
};

// The floor: the same cell's UPDATE through the C API on the same file, durable as the program's;
// run between the window's saves, so that both meet the same disk.
class FloorSave
{
public:
    FloorSave(const QString &file, qint64 idid) : m_idid(idid)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open the database");
        sqlite3_busy_timeout(m_db, 8000);
        sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "UPDATE Cap2a SET LOC1 = ? WHERE IDID = ? AND ANUL = 2011", -1, &m_update,
                           nullptr);
    }
    ~FloorSave()
    {
        sqlite3_finalize(m_update);
        sqlite3_close(m_db);
    }
    double run(int value)
    {
        QElapsedTimer clock;
        clock.start();
        sqlite3_bind_int64(m_update, 1, value);
        sqlite3_bind_int64(m_update, 2, m_idid);
        if (sqlite3_step(m_update) != SQLITE_DONE)
            qFatal("the floor's update failed: %s", sqlite3_errmsg(m_db));
        sqlite3_reset(m_update);
        return ms(clock.nsecsElapsed());
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_update = nullptr;
    qint64 m_idid;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int households = BenchHouseholds(app.arguments());
    TestContext t;
    ScriptedMessages messages;
    OpenCommune(t, households);
    t.ctx.selectedYear = QStringLiteral("2011");

    TEvidente window(t.ctx);
    window.prepareRegister();
    window.selectRow(0);
    window.show();
    window.activateWindow();
    window.But[3]->click(); // chapter 2a
    auto *page = dynamic_cast<ChapterRegisterPage *>(window.Pages->currentWidget());
    if (!page || !page->Grid)
        qFatal("chapter 2a did not open");
    ChapterGridView *grid = page->Grid;
    const qint64 idid = window.households()->idid(0);
    FloorSave floorSave(t.ctx.db.filePath(), window.households()->idid(1)); // another household's cell
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    SaveStart start;
    start.clock = &clock;
    page->SaveTime->installEventFilter(&start);
    qint64 saveEnd = -1;
    QObject::connect(page->SaveTime, &QTimer::timeout, &start, [&] { saveEnd = clock.nsecsElapsed(); });

    QList<double> waits, keys, saves, floor;
    for (int i = 0; i < Saves; ++i) {
        grid->setCurrentIndex(grid->model()->index(0, 4)); // row 01, hectares
        QTest::keyClick(grid, char('1' + i % 9));          // opens the cell's editor with the digit
        QWidget *editor = grid->indexWidget(grid->currentIndex());
        if (!editor)
            qFatal("the cell's editor did not open");
        start.at = saveEnd = -1;
        const qint64 keyDown = clock.nsecsElapsed();
        QTest::keyClick(editor, Qt::Key_Return);
        const qint64 keyDone = clock.nsecsElapsed();
        while (saveEnd < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(); // what the save left to do: repainting the cells
        const qint64 idle = clock.nsecsElapsed();
        keys << ms(keyDone - keyDown);
        saves << ms(idle - start.at);
        waits << keys.last() + saves.last();
        floor << floorSave.run(10000 * (1 + i % 9));
    }
    const qint64 stored =
        t.ctx.db.scalar(QStringLiteral("SELECT LOC1 FROM Cap2a WHERE IDID = ? AND ANUL = 2011"), {idid})
            .toLongLong();
    const qint64 expected = 10000 * (1 + (Saves - 1) % 9);
    window.reject();

    const Figures w = figures(waits), k = figures(keys), s = figures(saves), f = figures(floor);
    std::printf("commune: %d households; %d saves of a cell of chapter 2a\n", households, Saves);
    std::printf("clerk waits:        min %6.2f  median %6.2f  max %6.2f ms (aim < 10 ms)\n", w.min, w.median,
                w.max);
    std::printf("  the key:          min %6.2f  median %6.2f  max %6.2f ms\n", k.min, k.median, k.max);
    std::printf("  save to idle:     min %6.2f  median %6.2f  max %6.2f ms\n", s.min, s.median, s.max);
    std::printf("floor (C API UPDATE, durable): min %6.2f  median %6.2f  max %6.2f ms\n", f.min, f.median,
                f.max);
    std::printf("ratio (median/median): %.1f\n", w.median / f.median);
    if (stored != expected) {
        std::printf("the last value typed is not stored: %lld instead of %lld\n", stored, expected);
        return 1;
    }
    return 0;
}
