// A commune of --households N households (5,000 when not given) with 3 members each: how fast the
// person search opens on its persons and how fast a quick-filter keystroke narrows them, beside
// the raw engine reading the same persons. Built only on request:
//   cmake --build <dir> --target bench_members && <dir>/tests/bench_members --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "households/ui/personfind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>

namespace {

constexpr int Runs = 10;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    t.ctx.selectedYear = QString::number(CommuneYear);
    OpenCommune(t, households);

    // The raw engine reading the same rows: the floor of the opening.
    QElapsedTimer clock;
    clock.start();
    int raw = 0;
    {
        QSqlQuery q = t.ctx.db.query(
            QStringLiteral(
                "SELECT C.IDID, C.RAND, C.COD, C.CNP, C.DECEDAT, C.NUME, C.PRENUME, I.NUME1 FROM Cap1 C "
                "JOIN Identificare I ON I.IDID = C.IDID WHERE C.ANUL = ?"),
            {CommuneYear});
        while (q.next()) {
            for (int i = 0; i < 8; ++i)
                q.value(i);
            ++raw;
        }
    }
    const double rawMs = Ms(clock);

    TOmFind find(t.ctx);
    find.resize(1150, 640);
    clock.restart();
    find.prepare();
    const double firstMs = Ms(clock);
    double openMs = 0;
    for (int i = 0; i < Runs; ++i) {
        clock.restart();
        find.prepare();
        openMs += Ms(clock);
    }
    openMs /= Runs;
    const int listed = find.model()->shownCount();

    // Keystrokes: "P", "PO", "POP", "POPE", back and forth, each a full refilter of 15,000 rows.
    const QStringList typed = {"P", "PO", "POP", "POPE", "POP", "PO", "P", ""};
    clock.restart();
    int steps = 0;
    for (int i = 0; i < Runs; ++i)
        for (const QString &text : typed) {
            find.NumeE->setText(text);
            ++steps;
        }
    const double keyMs = Ms(clock) / steps;
    find.NumeE->setText(QStringLiteral("POPESCU"));
    const int popescu = find.model()->shownCount();

    BenchTable table(households);
    table.add(QStringLiteral("person search opening"), openMs, rawMs, 500);
    table.add(QStringLiteral("person search, first opening"), firstMs, rawMs, 500);
    table.add(QStringLiteral("quick-filter keystroke"), keyMs, rawMs);
    std::printf("%d persons listed, %d named POPESCU\n", listed, popescu);
    const int persons = households * CommunePersons;
    return table.print(raw == persons && listed == persons ? 0 : 1);
}
