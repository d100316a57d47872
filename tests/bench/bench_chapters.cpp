// A commune of 5,000 households; prints how fast a chapter page loads (chapter 4a with its 168
// rows, chapter 7) and how fast one cell of chapter 2a is saved (with chapter 3 and the history),
// each averaged over 200 runs, beside the raw engine doing the bare statements. Built on request:
//   cmake --build <dir> --target bench_chapters && <dir>/tests/bench_chapters
#include "chapters/catalogue.h"
#include "chapters/chaptersave.h"
#include "chapters/chapterstore.h"
#include "chapters/ui/chapterregisterpage.h"
#include "feedback/busysteps.h"
#include "history/changelog.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "households/ui/householdlistpage.h"
#include "households/volumestore.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <cstdio>

namespace {

constexpr int Households = 5000;
constexpr int PerVolume = 500;
constexpr int Runs = 200;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

template <typename Work> double averageMs(Work work)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Runs; ++i)
        work(i);
    return ms(clock) / Runs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestContext t;
    NoBusySteps none;
    VolumeStore volumes(t.ctx);
    QList<int> rest;
    for (int p = 2; p <= PerVolume; ++p)
        rest << p;
    for (int v = 1; v <= Households / PerVolume; ++v) {
        const qint64 idvol = volumes.AddVolumeWithFirstPosition(
            {QStringLiteral("MORII"), 1, QStringLiteral("12345"), v, PerVolume, 1}, none);
        CreateHouseholds(t.ctx, idvol, rest, 0, QStringLiteral("0"));
    }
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
    const double raw4a = averageMs([&](int i) {
        QSqlQuery q = t.ctx.db.query(QStringLiteral("SELECT * FROM Cap4a WHERE IDID = ? AND ANUL = ?"),
                                     {shown.at(i % shown.size()), 2012});
        q.next();
    });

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

    std::printf("households:                   %d\n", made);
    std::printf("page load, chapter 4a:        %.2f ms (aim < 30 ms)\n", load4a);
    std::printf("page load, chapter 7:         %.2f ms (aim < 30 ms)\n", load7);
    std::printf("  of which the window's busy state (disabled, repainted, enabled): %.2f ms; the page itself "
                "%.2f ms\n",
                busyAlone, load4a - busyAlone);
    std::printf("  chapter 4a record alone:    %.3f ms; raw SELECT %.3f ms (x%.1f)\n", data4a, raw4a,
                data4a / raw4a);
    std::printf("cell save, chapter 2a:        %.2f ms (aim < 5 ms); raw one-column UPDATE %.3f ms (x%.1f)\n",
                save2a, rawSave, save2a / rawSave);
    std::printf("  the same without the commit: %.2f ms, of which the record %.2f ms and the history entry "
                "(its key drawn from the data settings) %.2f ms\n",
                save2aWork, storeWork, logWork);
    return made == Households ? 0 : 1;
}
