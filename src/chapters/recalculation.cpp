/*
 * Recalculates chapters 2a and 3 for the households picked by locality, type, volume and position,
 * using one year's parcel records in table Cap2b. For each household, the stored 2a record is
 * loaded and each category row is rebuilt from the parcel sums of its category plus the land in
 * other localities (ALTE). The "of which" rows are then held within their parents and the 2a
 * formulas are evaluated again, and only TOT, LOC, INTRA and EXTRA are written back. Chapter 3
 * then takes its row 01 from the new 2a row 10 and its leased rows from Cap2b.
 * RecalculateHouseholds runs the households in timed batches and reports the first failure
 * together with how many households were done before it.
 */
#include "chapters/recalculation.h"

#include "chapters/catalogue.h"
#include "chapters/chapterstore.h"
#include "db/database.h"
#include "feedback/busysteps.h"
#include "settings/settings.h"
#include "text/romanian.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <optional>

// Put first in every choice list. Only the locality is compared against it here; the other filters
// are skipped when their optional is empty.
const QString RecalcAny = QStringLiteral("* indiferent *");

namespace {

const QString Const = QStringLiteral("CONST");
const QString Cap2aKey = QStringLiteral("Cap2aRecalc");
const QString Cap3Key = QStringLiteral("Cap3Recalc");

// The families the recalculation writes; ALTE is read, never written.
const QStringList Written = {QStringLiteral("TOT"), QStringLiteral("LOC"), QStringLiteral("INTRA"),
                             QStringLiteral("EXTRA")};

const Chapter &cap2a()
{
    // Precondition: the catalogue holds chapter 2a, since the returned pointer is dereferenced
    // directly.
    return *ChapterCatalogue::instance().chapter(QStringLiteral("2a"));
}

QStringList withAny(QStringList items)
{
    items.prepend(RecalcAny);
    return items;
}

// Collects the first column of each result row, trimmed of spaces.
QStringList column(Database &db, const QString &sql)
{
    QStringList list;
    QSqlQuery q = db.query(sql);
    while (q.next())
        list << q.value(0).toString().trimmed();
    return list;
}

// Where the families of chapter 2a stand in its data, found once: the recalculation reads and
// writes them for every household of the commune.
struct Cap2aFamilies
{
    int tot, loc, intra, extra, alte;
    QList<int> written; // those of Written, in its order
};

const Cap2aFamilies &families()
{
    // Built on the first call and kept from then on; the indexes come from a ChapterData of
    // chapter 2a, so they apply to every later ChapterData of that chapter.
    static const Cap2aFamilies f = [] {
        const ChapterData d(cap2a());
        Cap2aFamilies found{d.familyIndex(QStringLiteral("TOT")),   d.familyIndex(QStringLiteral("LOC")),
                            d.familyIndex(QStringLiteral("INTRA")), d.familyIndex(QStringLiteral("EXTRA")),
                            d.familyIndex(QStringLiteral("ALTE")),  {}};
        // written follows the order of Written, the same order cap2aUpdate lists its columns in
        // and storeCap2a binds its values in.
        for (const QString &family : Written)
            found.written << d.familyIndex(family);
        return found;
    }();
    return f;
}

// Writes only the four families in Written; ALTE is left as it is, and callers read it to build
// TOT.
void setRow(ChapterData &d, int row, qint64 tot, qint64 loc, qint64 intra, qint64 extra)
{
    const Cap2aFamilies &f = families();
    d.setValueAt(f.tot, row, tot);
    d.setValueAt(f.loc, row, loc);
    d.setValueAt(f.intra, row, intra);
    d.setValueAt(f.extra, row, extra);
}

// The rows that a "din care" row must stay within: 05 and 06 within 04, 08 within 07. The row
// 05 keeps what fits, as land outside the built-up area; row 06 is dropped.
void holdWithinParents(ChapterData &d)
{
    const auto tot = [&](int row) { return d.valueAt(families().tot, row); };
    // Example: row 04 TOT 10, row 05 TOT 7 and row 06 TOT 5 give 12 > 10, so row 06 becomes all 0
    // and row 05 becomes TOT 10, LOC 10, INTRA 0, EXTRA 10.
    if (tot(5) + tot(6) > tot(4)) {
        setRow(d, 6, 0, 0, 0, 0);
        setRow(d, 5, tot(4), tot(4), 0, tot(4));
    }
    // Example: row 07 TOT 3 under row 08 TOT 4 sets row 08 to TOT 3, LOC 3, INTRA 0, EXTRA 3.
    if (tot(8) > tot(7))
        setRow(d, 8, tot(7), tot(7), 0, tot(7));
}

// The statement texts of chapter 2a, made once: the recalculation runs them for every household.
const QString &cap2aSelect()
{
    // Columns are listed family by family, each family over rows 1 to rowCount; loadCap2a reads
    // the result in exactly this order, so its two loops have to stay nested the same way.
    static const QString sql = [] {
        const Chapter &c = cap2a();
        QStringList columns;
        for (const ValueFamily &f : c.families)
            for (int row = 1; row <= c.rowCount(); ++row)
                columns << c.columnName(f.name, row);
        return QStringLiteral("SELECT %1 FROM \"Cap2a\" WHERE IDID = ? AND ANUL = ?")
            .arg(columns.join(QStringLiteral(", ")));
    }();
    return sql;
}

const QString &cap2aUpdate()
{
    static const QString sql = [] {
        const Chapter &c = cap2a();
        QStringList set;
        // Here the order is row by row, and within a row the four Written families; storeCap2a
        // binds its values in the same order, followed by IDID and ANUL for the WHERE clause.
        for (int row = 1; row <= c.rowCount(); ++row)
            for (const QString &family : Written)
                set << c.columnName(family, row) + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE \"Cap2a\" SET %1 WHERE IDID = ? AND ANUL = ?")
            .arg(set.join(QStringLiteral(", ")));
    }();
    return sql;
}

// The household's chapter 2a record of the year; all 0, and *exists false, without one.
ChapterData loadCap2a(Database &db, qint64 idid, int year, bool *exists)
{
    const Chapter &c = cap2a();
    ChapterData d(c);
    *exists = false;
    // Only the first result row is read.
    db.rows(cap2aSelect(), {idid, year}, [&](QSqlQuery &q) {
        *exists = q.next();
        if (!*exists)
            return;
        int i = 0;
        // i walks through the selected columns in step with the family and row loops.
        for (int f = 0; f < c.families.size(); ++f)
            for (int row = 1; row <= c.rowCount(); ++row)
                d.setValueAt(f, row, q.value(i++).toLongLong());
    });
    return d;
}

void storeCap2a(Database &db, const ChapterData &d, qint64 idid, int year)
{
    const QList<int> &written = families().written;
    const int rows = d.chapter().rowCount();
    QVariantList values;
    values.reserve(rows * written.size() + 2);
    for (int row = 1; row <= rows; ++row)
        for (int f : written)
            values << d.valueAt(f, row);
    values << idid << year;
    // An UPDATE only, so it creates no record; RecalculateHousehold calls it only when loadCap2a
    // found one.
    db.exec(cap2aUpdate(), values);
}

QList<ParcelGroup> parcelGroups(Database &db, qint64 idid, int year)
{
    QList<ParcelGroup> groups;
    // Returns one group per category, with its summed inside (SUPIN) and outside (SUPEX) areas, in
    // ascending category order.
    db.rows(
        QStringLiteral("SELECT CATEG, SUM(SUPIN), SUM(SUPEX) FROM \"Cap2b\" "
                       "WHERE IDID = ? AND ANUL = ? GROUP BY CATEG ORDER BY CATEG"),
        {idid, year}, [&groups](QSqlQuery &q) {
            while (q.next())
                groups << ParcelGroup{q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong()};
        });
    return groups;
}

} // namespace

QString RecalcHousehold::place() const
{
    // Example: locality A, type 2, volume 3 and position 17 give "loc.A TIP 2 Vol.3 Poz.17".
    return QStringLiteral("loc.%1 TIP %2 Vol.%3 Poz.%4").arg(locality).arg(type).arg(volume).arg(position);
}

RecalcLists LoadRecalcLists(Database &db)
{
    RecalcLists lists;
    // The query leaves out blank localities, and the result is then sorted again with
    // SortRomanian.
    QStringList localities = column(
        db,
        QStringLiteral("SELECT DISTINCT LOCALIT FROM \"Volume\" WHERE TRIM(LOCALIT) <> '' ORDER BY LOCALIT"));
    SortRomanian(localities);
    lists.localities = withAny(localities);
    // The types are the fixed values 1 to 4 and are not read from the database.
    lists.types =
        withAny({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    lists.volumes =
        withAny(column(db, QStringLiteral("SELECT DISTINCT VOLUM FROM \"Volume\" ORDER BY VOLUM")));
    lists.positions =
        withAny(column(db, QStringLiteral("SELECT DISTINCT POZ FROM \"Identificare\" ORDER BY POZ")));
    return lists;
}

RecalcChapters ReadRecalcChapters(const Settings &settings)
{
    // Any stored text other than NU after trimming, including an empty one, counts as ticked.
    const auto ticked = [&](const QString &key) {
        return settings.ReadDataText(Const, key).trimmed() != QLatin1String("NU");
    };
    return {ticked(Cap2aKey), ticked(Cap3Key)};
}

bool WriteRecalcChapters(Settings &settings, const RecalcChapters &chapters)
{
    const auto text = [](bool on) { return on ? QStringLiteral("DA") : QStringLiteral("NU"); };
    // Both keys are written in one call as DA or NU, and the result of that call is returned.
    return settings.WriteDataTexts(Const, {{Cap2aKey, text(chapters.cap2a)}, {Cap3Key, text(chapters.cap3)}});
}

QList<RecalcHousehold> SelectRecalcHouseholds(Database &db, const RecalcSelection &s)
{
    QStringList conditions;
    QVariantList values;
    // Each condition is appended together with its value, so the placeholders and the values line
    // up in the order locality, type, volume, position.
    if (s.locality && *s.locality != RecalcAny) {
        conditions << QStringLiteral("V.LOCALIT = ?");
        values << *s.locality;
    }
    if (s.type) {
        conditions << QStringLiteral("V.TIPRA = ?");
        values << *s.type;
    }
    if (s.volume) {
        conditions << QStringLiteral("V.VOLUM = ?");
        values << *s.volume;
    }
    if (s.position) {
        conditions << QStringLiteral("I.POZ = ?");
        values << *s.position;
    }
    QString sql = QStringLiteral("SELECT I.IDID, V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ FROM \"Identificare\" I "
                                 "INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ, I.IDID");
    QList<RecalcHousehold> list;
    QSqlQuery q = db.query(sql, values);
    while (q.next())
        list << RecalcHousehold{q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toInt(),
                                q.value(3).toInt(), q.value(4).toInt()};
    if (list.size() == 1 && list.first().locality.isEmpty())
        list.clear();
    return list;
}

QString RecalcChapterLabel(const RecalcChapters &chapters)
{
    if (chapters.cap2a)
        return chapters.cap3 ? QStringLiteral("Cap.2a) si Cap.3") : QStringLiteral("Cap.2a)");
    return QStringLiteral("Cap.3");
}

QString RecalcLogText(const RecalcChapters &chapters, const QString &locality, const QString &type,
                      const QString &volume, const QString &position)
{
    return QStringLiteral("Recalculare ") + RecalcChapterLabel(chapters) + QStringLiteral(" loc.") +
           locality + QStringLiteral(" TIP ") + type + QStringLiteral(" Vol.") + volume +
           QStringLiteral(" Pozitia ") + position + QStringLiteral(".");
}

ChapterData Cap2aFromParcels(const ChapterData &stored, const QList<ParcelGroup> &groups)
{
    // Works on a copy, so ALTE and the other families that are not written keep the values they
    // were loaded with.
    ChapterData d = stored;
    const Chapter &c = d.chapter();
    // Every category row starts from what lies in other localities alone.
    for (int category = 1; category <= 11; ++category) {
        const int row = Cap2aRowOfCategory(category);
        // Example: a row with ALTE 2 and no parcels ends with TOT 2 and LOC, INTRA and EXTRA all
        // 0.
        setRow(d, row, d.valueAt(families().alte, row), 0, 0, 0);
    }
    for (const ParcelGroup &g : groups) {
        const int row = Cap2aRowOfCategory(g.category);
        if (row == 0)
            continue; // a category outside the list feeds no row
        // Example: ALTE 2 with 3 inside and 1 outside gives TOT 6, LOC 4, INTRA 3 and EXTRA 1.
        setRow(d, row, d.valueAt(families().alte, row) + g.inside + g.outside, g.inside + g.outside, g.inside,
               g.outside);
    }
    // Once every category is in: rows 04 and 07 are final before their parts are held to them.
    holdWithinParents(d);
    // A formula reads rows of its own family only: each family is computed through its index.
    const int rows = c.rowCount();
    for (int f : families().written) {
        // Returns 0 for a row outside 1 to rows; each formula reads d, so it sees the values
        // already set by formulas earlier in computeOrder for the same family.
        const auto valueOfRow = [&](int r) { return r >= 1 && r <= rows ? d.valueAt(f, r) : 0; };
        for (int row : c.computeOrder)
            d.setValueAt(f, row, c.row(row)->formula->evaluate(valueOfRow));
    }
    // Forests (row 12) are held within row 11 by copying all four written families of row 11.
    // Example: row 12 TOT 3 under row 11 TOT 2 makes row 12 equal to row 11 in each of them.
    if (d.valueAt(families().tot, 12) > d.valueAt(families().tot, 11))
        for (int f : families().written)
            d.setValueAt(f, 12, d.valueAt(f, 11));
    return d;
}

void RecalculateHousehold(Database &db, qint64 idid, int year, const RecalcChapters &chapters)
{
    // This transaction runs inside the one RecalculateHouseholds opens for the batch.
    Transaction t(db);
    bool hasCap2a = false;
    const ChapterData stored = loadCap2a(db, idid, year, &hasCap2a);
    // Computed even when only chapter 3 is ticked, because chapter 3's S1 takes the new LOC value
    // of row 10.
    const ChapterData fresh = Cap2aFromParcels(stored, parcelGroups(db, idid, year));
    if (chapters.cap2a && hasCap2a)
        storeCap2a(db, fresh, idid, year);
    // The placeholders come in this order: S1, then IDID and ANUL for S10, then IDCINEL, IDID and
    // ANUL for S3, then IDID and ANUL for the WHERE clause.
    if (chapters.cap3) {
        // A parcel the household leases to itself counts as given, not as received.
        db.exec(QStringLiteral("UPDATE \"Cap3\" SET S1 = ?, "
                               "S10 = (SELECT COALESCE(SUM(SUPIN + SUPEX), 0) FROM \"Cap2b\" "
                               "WHERE IDID = ? AND ANUL = ? AND IDCINEL >= 0), "
                               "S3 = (SELECT COALESCE(SUM(SUPIN + SUPEX), 0) FROM \"Cap2b\" "
                               "WHERE IDCINEL = ? AND IDID <> ? AND ANUL = ?) "
                               "WHERE IDID = ? AND ANUL = ?"),
                {fresh.value(QStringLiteral("LOC"), 10), idid, year, idid, idid, year, idid, year});
        // Runs after S1, S3 and S10 are set, so the chapter's totals are computed from the new
        // values.
        RecomputeCap3Totals(db, idid, year);
    }
    t.commit();
}

// done is the number of households finished before the failing one; engine keeps the database
// message, which text() shows last.
RecalcFailure::RecalcFailure(RecalcHousehold h, int count, QString message)
    : std::runtime_error(message.toStdString()), household(std::move(h)), done(count),
      engine(std::move(message))
{
}

QString RecalcFailure::text() const
{
    return QStringLiteral("Recalcularea s-a oprit la gospodaria ") + household.place() +
           QStringLiteral(": datele ei au ramas cum erau.\r\n") +
           QStringLiteral(
               "Gospodarii recalculate inaintea ei: %1; cele de dupa ea nu au fost recalculate.\r\n")
               .arg(done) +
           engine;
}

void RecalculateHouseholds(Database &db, const QList<RecalcHousehold> &households, int year,
                           const RecalcChapters &chapters, BusySteps &busy)
{
    // One progress step per household.
    busy.setMaximum(int(households.size()));
    // Households are committed together for about half a second at a time, so that the run does
    // not wait for the disk after each of them nor hold other workstations off for long; each
    // one is still its own step inside, taken back alone when it fails.
    constexpr qint64 BatchMs = 500;
    int next = 0;
    while (next < households.size()) {
        const int first = next;
        std::optional<RecalcFailure> failure;
        Transaction batch(db);
        QElapsedTimer clock;
        clock.start();
        // The test next == first makes every batch take at least one household, even one that
        // alone takes longer than BatchMs.
        for (; next < households.size() && (next == first || clock.elapsed() < BatchMs); ++next) {
            try {
                RecalculateHousehold(db, households.at(next).idid, year, chapters);
            } catch (const SqlError &e) {
                // next is both the index of the failing household and the number of households
                // before it.
                failure.emplace(households.at(next), next, e.message());
                // Leaving the loop here skips busy.step, so the progress counts only finished
                // households.
                break;
            }
            busy.step();
        }
        try {
            // Committed even after a failure, which keeps the households of this batch that came
            // before the failing one.
            batch.commit();
        } catch (const SqlError &e) {
            // Nothing of this batch was kept: the run stopped at its first household.
            throw RecalcFailure(households.at(first), first, e.message());
        }
        // Example: a batch holding households 4 to 7, with household 6 failing, keeps 4 and 5, and
        // the failure reports 6 done.
        if (failure)
            throw *failure;
    }
}
