// Totals per chapter over a commune of --households N households (5,000 when not given) with every chapter of
// one year filled: the sums alone, then the whole report (sums, volume list, 17 sheets written and saved),
// beside the floor of plain SQL SUMs of the same chapter columns in the same run. Built on request:
//   cmake --build <dir> --target bench_totals && <dir>/tests/bench_totals --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "chapters/catalogue.h"
#include "reports/totals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

// The one year filled and totalled: the fill, the floor queries and both timed calls all restrict
// to this ANUL, so they read the same rows.
constexpr int Year = 2011;

// Every value column of every yearly chapter, with a value in each household's record.
void fillChapters(Database &db)
{
    // All deletes and inserts of every chapter share this one transaction, and nothing is
    // committed before tx.commit() at the end.
    Transaction tx(db);
    // The household ids are gathered once, before any chapter, so each chapter table gets exactly
    // one row per household.
    QSqlQuery ids = db.query("SELECT IDID FROM Identificare");
    QList<qint64> households;
    while (ids.next())
        households << ids.value(0).toLongLong();
    for (const Chapter &c : ChapterCatalogue::instance().chapters()) {
        // Only year-bound chapters are filled, since every inserted row carries ANUL = Year.
        if (!c.yearBound)
            continue;
        // The first two columns are fixed as IDID and ANUL, matching the first two entries of each
        // row's values below.
        QStringList columns{"IDID", "ANUL"};
        // Each family crossed with each row number names one column; free-text cells are left out,
        // so only columns that take numbers receive the generated values.
        for (const ValueFamily &f : c.families)
            for (int row = 1; row <= c.rowCount(); ++row)
                if (c.kindAt(f.name, row) != ValueKind::FreeText)
                    columns << c.columnName(f.name, row);
        // One "?" per column, joined into the VALUES list so the statement is prepared with bound
        // values rather than literals.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        // Clears the chapter's existing rows for Year so each household ends with only the one row
        // inserted here.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE ANUL = ?").arg(c.table), {Year});
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(c.table, columns.join(','), marks.join(','));
        // The seed restarts for each chapter; value = (seed * 7919) % 50000, so the first three
        // values are 7919, 15838, 23757 and the seventh wraps to 55433 % 50000 = 5433.
        int seed = 0;
        for (qint64 idid : households) {
            QVariantList values{idid, Year};
            for (int i = 2; i < columns.size(); ++i)
                values << (++seed * 7919) % 50000;
            db.exec(sql, values);
        }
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
    OpenCommune(t, households, QStringLiteral("totals"), [](AppContext &ctx) {
        fillChapters(ctx.db);
        ctx.db.exec("ANALYZE");
    });
    BenchTable table(households);

    // Two passes: the default selection for the whole commune, then locality MORII with 1, which
    // the floor mirrors by its TIPRA = 1 filter.
    for (const TotalsSelection &selection :
         {TotalsSelection{}, TotalsSelection{QStringLiteral("MORII"), 1}}) {
        // Empty for the whole commune; otherwise a subquery keeping only households whose volume
        // has LOCALIT 'MORII' and TIPRA 1, appended to every floor query's WHERE.
        const QString restrict =
            selection.locality.isEmpty()
                ? QString()
                : QStringLiteral(" AND IDID IN (SELECT i.IDID FROM Identificare i JOIN Volume v ON v.IDVOL = "
                                 "i.IDVOL WHERE v.LOCALIT = 'MORII' AND v.TIPRA = 1)");
        // Floor: the bare SUM of every reported column, one statement per chapter table.
        QElapsedTimer clock;
        clock.start();
        // Only the first sum of each sheet is added here, so the floor's results are actually
        // fetched and the printed check ties the two passes to real data.
        qint64 check = 0;
        for (const TotalsSheet &s : TotalsSheets()) {
            QStringList sums;
            // For each row n and each family the column is the family's column with n appended, so
            // a family column "S" on row 3 gives SUM(S3).
            for (int n = 1; n <= s.rows; ++n)
                for (const TotalsFamily &f : s.families)
                    sums << QStringLiteral("SUM(%1%2)").arg(f.column).arg(n);
            QSqlQuery q = t.ctx.db.query(QStringLiteral("SELECT %1 FROM %2 WHERE ANUL = %3%4")
                                             .arg(sums.join(','), s.table)
                                             .arg(Year)
                                             .arg(restrict));
            q.next();
            check += q.value(0).toLongLong();
        }
        // Cap11 is summed by a fixed list of its columns, still inside the floor's clock.
        QSqlQuery q11 =
            t.ctx.db.query(QStringLiteral("SELECT SUM(S1), SUM(S4), SUM(S7), SUM(S10), SUM(S13), SUM(S14), "
                                          "SUM(S15), SUM(S16), SUM(S17), SUM(S18), SUM(S19) FROM Cap11 "
                                          "WHERE ANUL = %1%2")
                               .arg(Year)
                               .arg(restrict));
        q11.next();
        // The floor time covers every sheet's statement plus the Cap11 statement.
        const double floorMs = Ms(clock);

        clock.restart();
        // The sums alone, timed apart from the writing of sheets.
        const auto totals = ChapterTotals(t.ctx.db, selection, Year);
        const double sumsMs = Ms(clock);

        // The engine is built before the clock restarts, so its construction is not in the
        // report's time.
        TExportXLSModel engine(t.ctx.folders.ProgramFolder);
        clock.restart();
        // Times the whole report, sheets written and saved; done tells whether the save happened
        // and is printed below.
        const auto done = BuildTotals(t.ctx.db, engine, t.ctx.folders.DataFolder, {"MORII", "Prahova"},
                                      selection, Year, false);
        const double reportMs = Ms(clock);

        const QString what = selection.locality.isEmpty() ? QStringLiteral("whole commune")
                                                          : QStringLiteral("locality MORII, type 1");
        std::printf("totals, %s: %d sheets, check %lld, saved %s\n", qPrintable(what), int(totals.size()),
                    check, done ? "yes" : "no");
        // Both figures are set against the same floor of bare SQL sums.
        table.add(QStringLiteral("totals sums, ") + what, sumsMs, floorMs);
        table.add(QStringLiteral("totals report with save, ") + what, reportMs, floorMs);
    }
    return table.print();
}
