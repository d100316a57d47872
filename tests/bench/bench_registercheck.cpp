// The register check over a commune of 5,000 households with members, parcels and the chapters
// the rules read filled for two years, some of them breaking rules: the whole check beside the
// floor of its rules' plain SQL (every query run and read to its end) in the same run. Built on
// request:
//   cmake --build <dir> --target bench_registercheck && <dir>/tests/bench_registercheck
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "reports/registercheck.h"
#include "support/testfolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

const int Households = qEnvironmentVariableIntValue("BENCH_HOUSEHOLDS") > 0
                           ? qEnvironmentVariableIntValue("BENCH_HOUSEHOLDS")
                           : 5000;
constexpr int PerVolume = 500;
constexpr int Year = 2011;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// A valid CNP from its first twelve digits.
QString cnp(const QString &twelve)
{
    const QString weights = QStringLiteral("279146358279");
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * weights.at(i).digitValue();
    return twelve + QString::number(sum % 11 == 10 ? 1 : sum % 11);
}

// Two members and two parcels a household in both years; land, use, crops and animals in
// agreement except for every 50th household, which breaks a rule of its own.
void fill(Database &db)
{
    Transaction tx(db);
    QSqlQuery ids = db.query("SELECT IDID FROM Identificare ORDER BY IDID");
    QList<qint64> households;
    while (ids.next())
        households << ids.value(0).toLongLong();
    db.exec("DELETE FROM Cap1");
    int n = 0;
    for (qint64 idid : households) {
        ++n;
        for (int year : {Year - 1, Year}) {
            const QString code = cnp(QStringLiteral("1600101%1").arg(n, 5, 10, QLatin1Char('0')));
            db.exec("INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, NUME, PRENUME, CNP, COD) VALUES "
                    "(?, ?, 1, 'NU', 'NUME', 'CAP', ?, '1'), (?, ?, 2, 'NU', 'NUME', 'FIU', ?, '3')",
                    {idid, year, n % 50 == 7 ? QStringLiteral("9%1").arg(n, 12, 10, QLatin1Char('0')) : code,
                     idid, year, cnp(QStringLiteral("5000101%1").arg(n, 5, 10, QLatin1Char('0')))});
            db.exec(
                "INSERT INTO Cap2b (IDID, ANUL, RAND, CATEG, SUPIN, SUPEX) VALUES (?, ?, 1, 1, 5000, 10000), "
                "(?, ?, 2, 2, 0, 20000)",
                {idid, year, idid, year});
        }
        const qint64 pasture = n % 50 == 3 ? 19000 : 20000;
        db.exec("UPDATE Cap2a SET LOC1 = 15000, INTRA1 = 5000, EXTRA1 = 10000, LOC2 = ?, EXTRA2 = ?, "
                "LOC10 = 15000 + ?, LOC18 = 15000 + ? WHERE IDID = ? AND ANUL = ?",
                {pasture, pasture, pasture, pasture, idid, Year});
        db.exec("UPDATE Cap3 SET S1 = 15000 + ?, S17 = 15000 + ? WHERE IDID = ? AND ANUL = ?",
                {pasture, pasture, idid, Year});
        db.exec("UPDATE Cap4a SET S150 = 12000, S153 = ? WHERE IDID = ? AND ANUL = ?",
                {n % 50 == 11 ? 16000 : 12000, idid, Year});
        db.exec(
            "UPDATE Cap7 SET SEMI1 = 3, SEMII1 = ?, SEMI26 = 10, SEMII26 = 10 WHERE IDID = ? AND ANUL = ?",
            {n % 50 == 19 ? 2 : 4, idid, Year});
        db.exec("UPDATE Cap8 SET SEMI1 = 3, SEMI2 = 1, SEMI9 = 4, SEMI18 = 10, SEMI26 = 10 WHERE IDID = ? "
                "AND ANUL = ?",
                {idid, Year});
    }
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestContext t;
    RecordedProgress progress;
    NoBusySteps none;
    VolumeStore volumes(t.ctx);
    QList<int> rest;
    for (int p = 2; p <= PerVolume; ++p)
        rest << p;
    for (int v = 1; v <= Households / PerVolume; ++v) {
        const qint64 idvol =
            volumes.AddVolumeWithFirstPosition({v % 2 ? QStringLiteral("MORII") : QStringLiteral("DEAL"), 1,
                                                QStringLiteral("12345"), v, PerVolume, 1},
                                               none);
        CreateHouseholds(t.ctx, idvol, rest, 0, QStringLiteral("0"));
    }
    fill(t.ctx.db);
    t.ctx.db.exec("ANALYZE");

    for (const QStringList &localities : {QStringList{}, QStringList{QStringLiteral("MORII")}}) {
        // Floor: every rule's query run and read to its end, nothing else.
        QElapsedTimer clock;
        clock.start();
        qint64 rows = 0;
        QStringList perRule;
        for (const CheckRule &rule : RegisterCheckRules()) {
            QElapsedTimer one;
            one.start();
            qint64 found = 0;
            QSqlQuery q = t.ctx.db.query(rule.sql, RuleBinds(rule, Year));
            while (q.next())
                found += q.value(0).toLongLong() > 0 ? 1 : 0;
            rows += found;
            perRule << QStringLiteral("%1 %2 rows %3 ms").arg(rule.code).arg(found).arg(ms(one), 0, 'f', 1);
        }
        const double floorMs = ms(clock);
        for (const QString &line : perRule)
            std::printf("    %s\n", qPrintable(line));

        clock.restart();
        const QList<CheckFinding> findings = CheckRegister(t.ctx.db, Year, localities);
        const double checkMs = ms(clock);

        std::printf("%s: %lld rule rows, %d findings\n",
                    localities.isEmpty() ? "all 5000 households" : "locality MORII (2500)", rows,
                    int(findings.size()));
        std::printf("  plain SQL of the rules  %8.1f ms\n", floorMs);
        std::printf("  whole check             %8.1f ms  (%.2fx the plain SQL)\n", checkMs,
                    checkMs / floorMs);
    }
    return 0;
}
