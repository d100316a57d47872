// The register check over a commune of --households N households (5,000 when not given) with members, parcels
// and the chapters the rules read filled for two years, some of them breaking rules: the whole check beside
// the floor of its rules' plain SQL (every query run and read to its end) in the same run. Built on request:
//   cmake --build <dir> --target bench_registercheck && <dir>/tests/bench_registercheck --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "reports/registercheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int Year = 2011;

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
    db.exec("DELETE FROM Cap1 WHERE ANUL IN (?, ?)", {Year - 1, Year});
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
    const int households = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    RecordedProgress progress;
    OpenCommune(t, households, QStringLiteral("registercheck"), [](AppContext &ctx) {
        fill(ctx.db);
        ctx.db.exec("ANALYZE");
    });
    BenchTable table(households);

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
            perRule << QStringLiteral("%1 %2 rows %3 ms").arg(rule.code).arg(found).arg(Ms(one), 0, 'f', 1);
        }
        const double floorMs = Ms(clock);
        for (const QString &line : perRule)
            std::printf("    %s\n", qPrintable(line));

        clock.restart();
        const QList<CheckFinding> findings = CheckRegister(t.ctx.db, Year, localities);
        const double checkMs = Ms(clock);

        const QString what = localities.isEmpty() ? QStringLiteral("register check, whole commune")
                                                  : QStringLiteral("register check, locality MORII");
        std::printf("%s: %lld rule rows, %d findings\n", qPrintable(what), rows, int(findings.size()));
        table.add(what, checkMs, floorMs);
    }
    return table.print();
}
