// A commune of 5,000 households with values in every chapter of 2010 (two members and three
// parcels each): prints how long the year transfer of all chapters into 2011 takes, beside the
// floor of a plain INSERT ... SELECT of the same rows (each table's 2011 rows deleted and copied
// in one statement, one transaction), and their ratio. Built on request:
//   cmake --build <dir> --target bench_yeartransfer && <dir>/tests/bench_yeartransfer
#include "db/schema.h"
#include "exchange/yeartransfer.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "support/testfolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int Households = 5000;
constexpr int PerVolume = 500;
constexpr int From = 2010;
constexpr int To = 2011;

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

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
    fillSourceYear(t.ctx.db);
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
    const double transfer = ms(clock);

    clock.restart();
    plainCopy(t.ctx.db);
    const double floor = ms(clock);

    std::printf("Year transfer of %d households, all chapters (%d rows of %d):\n", int(all.size()), rows,
                From);
    std::printf("  transfer, households in groups:   %9.1f ms\n", transfer);
    std::printf("  plain INSERT ... SELECT (floor):  %9.1f ms\n", floor);
    std::printf("  ratio:                            %9.2f x\n", transfer / floor);
    return 0;
}
