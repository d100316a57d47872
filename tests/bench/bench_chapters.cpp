// A commune of --households N households (5,000 when not given); prints how fast a chapter page loads
// (chapter 4a with its 168 rows, chapter 7) and how fast one cell of chapter 2a is saved (with chapter 3 and
// the history), each averaged over 200 runs, beside the raw engine doing the bare statements. Built on
// request:
//   cmake --build <dir> --target bench_chapters && <dir>/tests/bench_chapters --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "chapters/catalogue.h"
#include "chapters/chaptersave.h"
#include "chapters/chapterstore.h"
#include "chapters/ui/chapterregisterpage.h"
#include "history/changelog.h"
#include "households/householdlist.h"
#include "households/ui/householdlistpage.h"
#include "register/ui/registerwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>

namespace {

constexpr int Runs = 200;

template <typename Work> double averageMs(Work work)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Runs; ++i)
        work(i);
    return Ms(clock) / Runs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    OpenCommune(t, households);
    const int made = t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();

    TEvidente window(t.ctx);
    window.prepareRegister();
    window.selectRow(0);
    window.show();
    QList<qint64> shown;
    for (int r = 0; r < window.households()->count(); ++r)
        shown << window.households()->idid(r);

    auto pageLoad = [&](int page) {
        window.But[page - 1]->click();
        auto *p = dynamic_cast<ChapterRegisterPage *>(window.Pages->currentWidget());
        return averageMs(
            [&](int i) { p->loadHousehold(shown.at(i % shown.size()), QStringLiteral("2012")); });
    };
    const double load4a = pageLoad(8);
    // With the chapter 4a page shown: what the window's busy state costs, entered and left.
    const double busyAlone = averageMs([&](int) {
        window.BeginBusy(2);
        window.EndBusy();
    });
    const double load7 = pageLoad(16);

    const Chapter &cap4a = *ChapterCatalogue::instance().chapter(QStringLiteral("4a"));
    const double data4a =
        averageMs([&](int i) { LoadChapter(t.ctx.db, cap4a, shown.at(i % shown.size()), 2012); });
    auto rawRecord = [&](const char *table) {
        return averageMs([&](int i) {
            QSqlQuery q = t.ctx.db.query(
                QStringLiteral("SELECT * FROM %1 WHERE IDID = ? AND ANUL = ?").arg(QLatin1String(table)),
                {shown.at(i % shown.size()), 2012});
            q.next();
        });
    };
    const double raw4a = rawRecord("Cap4a");
    const double raw7 = rawRecord("Cap7");

    const Chapter &cap2a = *ChapterCatalogue::instance().chapter(QStringLiteral("2a"));
    SaveTarget target{shown.first(),
                      2012,
                      QStringLiteral("MORII"),
                      QStringLiteral("1"),
                      QStringLiteral("1"),
                      QStringLiteral("1"),
                      QStringLiteral("POPESCU ION")};
    ChapterData data = LoadChapter(t.ctx.db, cap2a, target.idid, target.year);
    ChapterData stored = data; // as the window last read or stored it
    const double save2a = averageMs([&](int i) {
        SetCell(data, 4, 0, QString::number(1 + i % 9));
        SaveChapter(t.ctx, data, stored, {4, 0}, target);
        stored = data;
    });
    // The same saves inside one open transaction (rolled back at the end): the work without the
    // disk's durable commit, which dominates on a slow disk.
    double save2aWork = 0;
    double storeWork = 0;
    double logWork = 0;
    {
        Transaction outer(t.ctx.db);
        save2aWork = averageMs([&](int i) {
            SetCell(data, 4, 0, QString::number(1 + i % 9));
            SaveChapter(t.ctx, data, stored, {4, 0}, target);
            stored = data;
        });
        storeWork = averageMs([&](int) { StoreChapter(t.ctx.db, data, target.idid, target.year); });
        logWork = averageMs([&](int) { WriteLog(t.ctx, QStringLiteral("Modificare la loc.MORII")); });
    }
    const double rawSave = averageMs([&](int i) {
        Transaction tr(t.ctx.db);
        t.ctx.db.exec(QStringLiteral("UPDATE Cap2a SET LOC1 = ? WHERE IDID = ? AND ANUL = ?"),
                      {i, target.idid, target.year});
        tr.commit();
    });

    BenchTable table(households);
    table.add(QStringLiteral("page load, chapter 4a"), load4a, raw4a, 30);
    table.add(QStringLiteral("page load, chapter 7"), load7, raw7, 30);
    table.add(QStringLiteral("  the window's busy state, entered and left"), busyAlone, raw4a);
    table.add(QStringLiteral("  chapter 4a record alone"), data4a, raw4a);
    table.add(QStringLiteral("cell save, chapter 2a"), save2a, rawSave, 5);
    table.add(QStringLiteral("  the same without the commit"), save2aWork, rawSave);
    table.add(QStringLiteral("  the record alone, without the commit"), storeWork, rawSave);
    table.add(QStringLiteral("  the history entry, without the commit"), logWork, rawSave);
    return table.print(made == households ? 0 : 1);
}
