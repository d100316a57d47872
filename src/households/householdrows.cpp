/*
 * Creates and removes the database rows of households. CreateHouseholds takes a block of
 * consecutive IDID keys and clears leftover chapter rows under them. It writes the Identificare
 * rows in batches, then seeds Cap1, Cap2c and every year-single table with set-based INSERT ...
 * SELECT statements that pick the new households by key range. All of this runs in one
 * transaction. Each year-bound insert cross-joins the new households with the register years row
 * source built by yearSource.
 */
#include "households/householdrows.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "feedback/busysteps.h"

namespace {

constexpr int Cap2cRows = 20;
// Each Identificare statement carries at most 200 rows, that is 1200 bound values.
constexpr int RowsPerInsert = 200;

// "(?, ?), (?, ?), ..." for n rows of k values each.
QString valueRows(int rows, int valuesPerRow)
{
    // For example, valueRows(2, 3) gives "(?, ?, ?), (?, ?, ?)".
    QStringList marks;
    for (int i = 0; i < valuesPerRow; ++i)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << row;
    return all.join(QStringLiteral(", "));
}

// The register years as a row source "(SELECT CAST(? AS INTEGER) AS ANUL UNION ALL SELECT ? ...)"
// and its values.
QString yearSource(QVariantList &values)
{
    QStringList selects;
    for (int year : RegisterYears()) {
        // The first value says the column's type; a server reads an untyped value as text.
        selects << (selects.isEmpty() ? QStringLiteral("SELECT CAST(? AS INTEGER) AS ANUL")
                                      : QStringLiteral("SELECT ?"));
        // Values are appended in placeholder order. A caller must add the values of earlier
        // placeholders in its statement before calling this, and those of later ones after.
        values << year;
    }
    return QLatin1Char('(') + selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") Y");
}

// The households just created are exactly the keys first..last of Identificare.
const QString NewHouseholds = QStringLiteral(" FROM Identificare I, %1 WHERE I.IDID BETWEEN ? AND ?");

void insertIdentification(Database &db, qint64 firstIdid, qint64 idvol, const QList<int> &positions, int page,
                          const QString &rol)
{
    const QString storedRol = StoredText(QStringLiteral("Identificare"), QStringLiteral("ROL"), rol);
    for (int from = 0; from < positions.size(); from += RowsPerInsert) {
        // With 450 positions the batches hold 200, 200 and 50 rows, and position i gets key
        // firstIdid + i.
        const int n = qMin(RowsPerInsert, int(positions.size()) - from);
        QVariantList values;
        for (int i = from; i < from + n; ++i)
            values << firstIdid + i << idvol << positions.at(i) << page << storedRol << QStringLiteral("NU");
        db.exec(QStringLiteral("INSERT INTO Identificare (IDID, IDVOL, POZ, PAG, ROL, ANULAT) VALUES ") +
                    valueRows(n, 6),
                values);
    }
}

void insertHeadOfHousehold(Database &db, qint64 first, qint64 last)
{
    // These four values fill the SELECT list's placeholders, which come before those of the year
    // source and of the key range in the statement.
    QVariantList values{QStringLiteral("NU"), QStringLiteral("1"), QStringLiteral("1"),
                        RelationNames.first()};
    const QString years = yearSource(values);
    values << first << last;
    db.exec(QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, DECEDAT, CODSEX, COD, DENUM) "
                           "SELECT I.IDID, Y.ANUL, 1, ?, ?, ?, ?") +
                NewHouseholds.arg(years),
            values);
}

void insertForestRows(Database &db, qint64 first, qint64 last)
{
    // The recursive row source counts RAND from 1 up to Cap2cRows, giving 20 rows per household.
    db.exec(QStringLiteral("WITH RECURSIVE R(RAND) AS (SELECT 1 UNION ALL SELECT RAND + 1 FROM R "
                           "WHERE RAND < ?) INSERT INTO Cap2c (IDID, RAND) SELECT I.IDID, R.RAND") +
                NewHouseholds.arg(QStringLiteral("R")),
            {Cap2cRows, first, last});
}

// Every other column of a chapter row is declared with the default 0 (numbers) or '' (texts),
// which is exactly the empty chapter.
void insertYearRows(Database &db, const QString &table, qint64 first, qint64 last)
{
    QVariantList values;
    const QString years = yearSource(values);
    values << first << last;
    db.exec(QStringLiteral("INSERT INTO \"%1\" (IDID, ANUL) SELECT I.IDID, Y.ANUL").arg(table) +
                NewHouseholds.arg(years),
            values);
}

} // namespace

qint64 ReserveKeys(AppContext &ctx, const QString &counter, int count)
{
    // The write lock is held from reading the counter to storing it, as for a single key.
    Transaction lock(ctx.db);
    // With the counter at 500 and count 3, the keys 500, 501 and 502 are taken and the counter is
    // set to 503.
    const qint64 first = ctx.counters.PeekId(counter);
    ctx.counters.SetId(counter, first + count);
    lock.commit();
    return first;
}

qint64 CreatePositionRows(AppContext &ctx, qint64 idvol, int position, int page, const QString &rol)
{
    return CreateHouseholds(ctx, idvol, {position}, page, rol).first();
}

QList<qint64> CreateHouseholds(AppContext &ctx, qint64 idvol, const QList<int> &positions, int page,
                               const QString &rol)
{
    if (positions.isEmpty())
        return {};
    Transaction tx(ctx.db);
    // A single household takes its key through NextId; a block of households goes through
    // ReserveKeys.
    const qint64 first = positions.size() == 1 ? ctx.counters.NextId(QStringLiteral("IDID"))
                                               : ReserveKeys(ctx, QStringLiteral("IDID"), positions.size());
    const qint64 last = first + positions.size() - 1;
    // Leftover rows are removed before the inserts, so no chapter table already holds rows under
    // the new keys.
    RemoveLeftoverRows(ctx.db, QStringLiteral("BETWEEN ? AND ?"), {first, last});
    insertIdentification(ctx.db, first, idvol, positions, page, rol);
    insertHeadOfHousehold(ctx.db, first, last);
    insertForestRows(ctx.db, first, last);
    for (const TableDef &t : SchemaTables())
        if (t.kind == TableKind::YearSingle)
            insertYearRows(ctx.db, t.name, first, last);
    tx.commit();
    QList<qint64> ids;
    // Keys ascend in the order of positions, matching the keys insertIdentification assigned.
    for (qint64 id = first; id <= last; ++id)
        ids << id;
    return ids;
}

void RemoveHouseholdRows(Database &db, qint64 idid, BusySteps &busy)
{
    for (const QString &table : HouseholdTables()) {
        db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE IDID = ?").arg(table), {idid});
        busy.step();
    }
}

void RemoveLeftoverRows(Database &db, const QString &keys, const QVariantList &values)
{
    // Rows under a key still present in Identificare are kept, even inside the given range.
    for (const QString &table : ChapterTables())
        db.exec(
            QStringLiteral("DELETE FROM \"%1\" WHERE IDID %2 AND IDID NOT IN (SELECT IDID FROM Identificare)")
                .arg(table, keys),
            values);
}
