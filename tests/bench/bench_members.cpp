// A commune of 5,000 households with 3 members each: how fast the person search opens on its
// 15,000 persons and how fast a quick-filter keystroke narrows them. Built only on request:
//   cmake --build <dir> --target bench_members && <dir>/tests/bench_members
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/personsearch.h"
#include "households/ui/personfind.h"
#include "households/volumestore.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <cstdio>

namespace {

constexpr int Households = 5000;
constexpr int PerVolume = 500;
constexpr int Runs = 10;

const char *const Surnames[] = {"POPESCU",  "IONESCU", "POPA",    "RADU",     "DUMITRU", "STAN",   "STOICA",
                                "GHEORGHE", "MATEI",   "CIOBANU", "MOLDOVAN", "BARBU",   "NISTOR", "FLOREA"};
const char *const FirstNames[] = {"Ion", "Maria", "Gheorghe", "Elena", "Vasile", "Ana", "Petru", "Ioana"};

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestContext t;
    NoBusySteps none;
    VolumeStore volumes(t.ctx);

    QList<int> rest;
    for (int p = 2; p <= PerVolume; ++p)
        rest << p;
    for (int v = 1; v <= Households / PerVolume; ++v) {
        VolumeValues values{QStringLiteral("MORII"), 1, QStringLiteral("12345"), v, PerVolume, 1};
        const qint64 idvol = volumes.AddVolumeWithFirstPosition(values, none);
        CreateHouseholds(t.ctx, idvol, rest, 0, QStringLiteral("0"));
    }
    // Heads named and two more members per household, as one bulk change.
    {
        Transaction tx(t.ctx.db);
        QSqlQuery ids = t.ctx.db.query(QStringLiteral("SELECT IDID FROM Identificare ORDER BY IDID"));
        QList<qint64> keys;
        while (ids.next())
            keys << ids.value(0).toLongLong();
        int n = 0;
        for (qint64 idid : keys) {
            const QString surname = QString::fromLatin1(Surnames[n % 14]);
            const QString head = QString::fromLatin1(FirstNames[n % 8]);
            t.ctx.db.exec(
                QStringLiteral("UPDATE Cap1 SET NUME = ?, PRENUME = ? WHERE IDID = ? AND ANUL = 2010"),
                {surname, head, idid});
            t.ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = ?, STRADA1 = 'Morii', NR1 = ? "
                                         "WHERE IDID = ?"),
                          {surname + QLatin1Char(' ') + head, QString::number(n % 300), idid});
            t.ctx.db.exec(
                QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, NUME, PRENUME, COD, DENUM) "
                               "VALUES (?, 2010, 2, 'NU', ?, ?, '2', 'sot/sotie'), "
                               "(?, 2010, 3, 'NU', ?, ?, '3', 'fiu/fiica')"),
                {idid, surname, QString::fromLatin1(FirstNames[(n + 3) % 8]), idid, surname,
                 QString::fromLatin1(FirstNames[(n + 5) % 8])});
            ++n;
        }
        tx.commit();
    }

    // The raw engine reading the same rows: the floor of the opening.
    QElapsedTimer clock;
    clock.start();
    int raw = 0;
    {
        QSqlQuery q =
            t.ctx.db.query(QStringLiteral("SELECT C.IDID, C.NUME, I.NUME1 FROM Cap1 C JOIN Identificare I "
                                          "ON I.IDID = C.IDID WHERE C.ANUL = 2010"));
        while (q.next())
            ++raw;
    }
    const double rawMs = ms(clock);

    TOmFind find(t.ctx);
    find.resize(1150, 640);
    clock.restart();
    find.prepare();
    const double firstMs = ms(clock);
    double openMs = 0;
    for (int i = 0; i < Runs; ++i) {
        clock.restart();
        find.prepare();
        openMs += ms(clock);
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
    const double keyMs = ms(clock) / steps;
    find.NumeE->setText(QStringLiteral("POPESCU"));
    const int popescu = find.model()->shownCount();

    std::printf("persons of the year:        %d (raw engine read %.1f ms)\n", raw, rawMs);
    std::printf("person search, first opening: %.1f ms\n", firstMs);
    std::printf("person search opening:      %.1f ms (%d listed, mean of %d), %.1fx the raw read\n", openMs,
                listed, Runs, openMs / rawMs);
    std::printf("quick-filter keystroke:     %.2f ms (POPESCU: %d persons)\n", keyMs, popescu);
    return raw == Households * 3 && listed == Households * 3 ? 0 : 1;
}
