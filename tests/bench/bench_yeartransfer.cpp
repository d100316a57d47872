// A commune of --households N households (5,000 when not given) with values in every chapter of 2010 (two
// members and three parcels each): prints how long the year transfer of all chapters into 2011 takes, beside
// the floor of a plain INSERT ... SELECT of the same rows (each table's 2011 rows deleted and copied in one
// statement, one transaction), and their ratio. Built on request:
//   cmake --build <dir> --target bench_yeartransfer && <dir>/tests/bench_yeartransfer --households 50000
#include "benchcommune.h"
#include "benchtable.h"
#include "db/schema.h"
#include "exchange/yeartransfer.h"
#include "feedback/busysteps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int From = 2010;
constexpr int To = 2011;

const QStringList &copiedTables()
{
    static const QStringList tables = {"Cap1",  "Cap2a", "Cap2b",  "Cap2bTitulari", "Cap3",  "Cap4a", "Cap4b",
                                       "Cap4c", "Cap5a", "Cap5b",  "Cap5c",         "Cap5d", "Cap6",  "Cap7",
                                       "Cap8",  "Cap9",  "Cap10a", "Cap10b",        "Cap11"};
    return tables;
}

// Values in the source year: every numbered column of every single-record chapter, members and
// parcels.
void fillSourceYear(Database &db)
{
    Transaction t(db);
    for (const QString &table : copiedTables()) {
        const TableDef *shape = FindTable(table);
        if (shape->kind != TableKind::YearSingle)
            continue;
        QStringList sets;
        for (const ColumnDef &c : shape->columns)
            if (c.type == ColumnType::Decimal && c.name != QLatin1String("IDID") &&
                c.name != QLatin1String("ANUL"))
                sets << QStringLiteral("%1 = (IDID % 97) + %2").arg(c.name).arg(sets.size());
        db.exec(
            QStringLiteral("UPDATE \"%1\" SET %2 WHERE ANUL = ?").arg(table, sets.join(QStringLiteral(", "))),
            {From});
    }
    db.exec(
        QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME, PRENUME, COD, DENUM) SELECT IDID, ANUL, 2, "
                       "'POPESCU', 'Ana', '2', 'sotie' FROM Cap1 WHERE ANUL = ? AND RAND = 1"),
        {From});
    for (int rand = 1; rand <= 3; ++rand) {
        db.exec(QStringLiteral(
                    "INSERT INTO Cap2b (IDID, ANUL, RAND, ACT, TARLA, CATEG, SUPIN, SUPEX, IDCINEL) "
                    "SELECT IDID, ANUL, ?, 'TP 1', 'T 4', 1, 1500, 2500, -1 FROM Cap1 WHERE ANUL = ? AND "
                    "RAND = 1"),
                {rand, From});
        db.exec(QStringLiteral("INSERT INTO Cap2bTitulari (IDID, ANUL, RAND, TITULAR) SELECT IDID, ANUL, ?, "
                               "'POPESCU ION' FROM Cap1 WHERE ANUL = ? AND RAND = 1"),
                {rand, From});
    }
    t.commit();
}

// The floor: each table's target rows deleted and the source rows copied by one statement.
void plainCopy(Database &db)
{
    Transaction t(db);
    for (const QString &table : copiedTables()) {
        const QStringList names = FindTable(table)->columnNames();
        QStringList values = names;
        values[names.indexOf(QStringLiteral("ANUL"))] = QStringLiteral("CAST(? AS INTEGER)");
        db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE ANUL = ?").arg(table), {To});
        db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %3 FROM \"%1\" WHERE ANUL = ?")
                    .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                {To, From});
    }
    db.exec(QStringLiteral("UPDATE Cap2c SET S2 = S1"));
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int households = BenchHouseholds(QCoreApplication::arguments());
    TestContext t;
    NoBusySteps none;
    OpenCommune(t, households, QStringLiteral("yeartransfer"),
                [](AppContext &ctx) { fillSourceYear(ctx.db); });
    int rows = 0;
    for (const QString &table : copiedTables())
        rows +=
            t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE ANUL = ?").arg(table), {From})
                .toInt();

    TransferRequest request;
    request.source = From;
    request.target = To;
    const QList<TransferHousehold> all = SelectTransferHouseholds(t.ctx.db, {});
    QElapsedTimer clock;
    clock.start();
    TransferYears(t.ctx.db, all, request, none);
    const double transfer = Ms(clock);

    clock.restart();
    plainCopy(t.ctx.db);
    const double floor = Ms(clock);

    std::printf("year transfer of %d households, all chapters (%d rows of %d)\n", int(all.size()), rows,
                From);
    BenchTable table(households);
    table.add(QStringLiteral("year transfer, all chapters"), transfer, floor);
    return table.print(int(all.size()) == households ? 0 : 1);
}
