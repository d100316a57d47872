/*
 * Brings the chapter 2b parcels of a Rotarexim dBase folder into this register's Cap2b table for
 * 2010. ReadRotareximParcels reads Cap2b.dbf through DbfReader into RotareximParcel values sorted
 * by entry number, and it must run first. walk then builds a fresh Targets from the database: the
 * wanted households, their highest 2010 row and counts of parcels already present under an
 * identity key. Each source parcel is skipped, or else numbered after those rows.
 * PreviewRotareximImport only counts, while ImportRotareximParcels runs the same walk inside one
 * transaction with a writer that inserts each taken parcel.
 */
#include "exchange/rotareximimport.h"

#include "db/database.h"
#include "exchange/dbfreader.h"
#include "feedback/progress.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

struct CategoryName
{
    const char *part;
    int category;
};

// Tested in this order; the last one contained wins.
const CategoryName CategoryNames[] = {{"Alte terenuri", 7}, {"Constructii", 9}, {"Drumuri", 8},
                                      {"Fanete", 3},        {"Gradini", 6},     {"Livezi", 5},
                                      {"Pasuni", 2},        {"Teren ar", 1},    {"Terenuri degr", 10}};

// ReadRotareximParcels reads each value through at[i], so this order is what ties v[at[0]] to the
// household, v[at[7]] to SUPIN and so on; reordering the names silently swaps fields.
const char *const SourceColumns[] = {"ID_INTRARE", "MENTIUNI", "DENUMIREPA", "CAT_FOLOSI", "NR_CADASTR",
                                     "NR_BLOC_FI", "NR_TOPO",  "SUPIN",      "SUPEX"};

// A null or non-numeric value gives 0, and a fraction is rounded half away from zero: " 12.5 "
// trims to 12.5 and becomes 13.
qint64 wholeNumber(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(std::llround(d)) : 0;
}

// What tells a parcel from the household's other parcels of the year.
QString identity(const QString &tarla, const QString &tarlaNumber, const QString &cadastral,
                 const QString &block, int category, qint64 inside, qint64 outside)
{
    // The fields are joined with the 0x1f control character so that neighbours cannot run
    // together: tarla "1" with number "23" and tarla "12" with number "3" give different keys. The
    // areas enter as whole numbers, matching how both sides are read.
    return QStringList{tarla.trimmed(),         tarlaNumber.trimmed(),     cadastral.trimmed(),
                       block.trimmed(),         QString::number(category), QString::number(inside),
                       QString::number(outside)}
        .join(QChar(0x1f));
}

QString identity(const RotareximParcel &p)
{
    return identity(p.tarla, p.tarlaNumber, p.cadastral, p.block, p.category, p.inside, p.outside);
}

// The households of the entry numbers, with their highest 2010 parcel number and how many of
// each parcel they already hold.
struct Targets
{
    QSet<qint64> existing;
    QHash<qint64, int> lastRow;
    QHash<qint64, QHash<QString, int>> present;
};

// Every IDID of Identificare is read and filtered here against the wanted entry numbers, so
// households absent from the parcels never enter the maps.
Targets readTargets(Database &db, const QList<RotareximParcel> &parcels)
{
    Targets t;
    QSet<qint64> wanted;
    for (const RotareximParcel &p : parcels)
        wanted.insert(p.household);
    QSqlQuery ids = db.query(QStringLiteral("SELECT IDID FROM Identificare"));
    while (ids.next()) {
        const qint64 id = ids.value(0).toLongLong();
        if (wanted.contains(id))
            t.existing.insert(id);
    }
    QSqlQuery rows =
        db.query(QStringLiteral("SELECT IDID, RAND, TARLA, NRTARLA, NRCAD, BLOCF, CATEG, SUPIN, SUPEX "
                                "FROM Cap2b WHERE ANUL = ?"),
                 {2010});
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        if (!t.existing.contains(id))
            continue;
        // value() gives 0 for a household with no 2010 row yet, so its first parcel gets row 1.
        t.lastRow[id] = std::max(t.lastRow.value(id), rows.value(1).toInt());
        // Identical rows are counted, not just marked, so two equal present parcels can absorb two
        // equal source parcels.
        ++t.present[id][identity(rows.value(2).toString(), rows.value(3).toString(), rows.value(4).toString(),
                                 rows.value(5).toString(), rows.value(6).toInt(), rows.value(7).toLongLong(),
                                 rows.value(8).toLongLong())];
    }
    return t;
}

// Goes through the parcels against the current data; write receives each parcel to take with
// its row number.
RotareximOutcome walk(Database &db, const QList<RotareximParcel> &parcels,
                      const std::function<void(const RotareximParcel &, int)> &write)
{
    Targets t = readTargets(db, parcels);
    RotareximOutcome out;
    out.sourceParcels = int(parcels.size());
    QSet<qint64> unmatched, receiving;
    for (const RotareximParcel &p : parcels) {
        if (!t.existing.contains(p.household)) {
            ++out.unmatched;
            unmatched.insert(p.household);
            continue;
        }
        // The reference points into the count, and decrementing it uses up one present copy. If a
        // household holds one copy and the source has two, the first is skipped and the second is
        // taken.
        int &same = t.present[p.household][identity(p)];
        if (same > 0) {
            --same;
            ++out.alreadyPresent;
            continue;
        }
        // Counted once per household, at its first taken parcel, and only when its existing 2010
        // rows had a RAND above 0.
        if (!receiving.contains(p.household) && t.lastRow.value(p.household) > 0)
            ++out.householdsWithParcels;
        receiving.insert(p.household);
        // Rows continue from the highest present one: with RAND 4 already there, the next parcels
        // get 5, then 6.
        const int row = ++t.lastRow[p.household];
        ++out.taken;
        // The preview passes an empty function, so it only counts.
        if (write)
            write(p, row);
    }
    out.unmatchedEntries = int(unmatched.size());
    out.households = int(receiving.size());
    return out;
}

} // namespace

// Every name is tested and a later match overwrites an earlier one: "Pasuni si Fanete" contains
// both, and Pasuni, later in the list, gives 2.
int RotareximCategory(const QString &landUse)
{
    int category = 0;
    for (const CategoryName &c : CategoryNames)
        if (landUse.contains(QLatin1String(c.part), Qt::CaseSensitive))
            category = c.category;
    return category;
}

QString FindFileIgnoringCase(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // Hidden files are listed too; the first name equal apart from case is returned.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

bool IsRotareximFolder(const QString &folder)
{
    return !FindFileIgnoringCase(folder, QStringLiteral("idg2.dbf")).isEmpty();
}

bool ReadRotareximParcels(const QString &folder, QList<RotareximParcel> *parcels, QString *error)
{
    parcels->clear();
    const QString path = FindFileIgnoringCase(folder, QStringLiteral("Cap2b.dbf"));
    if (path.isEmpty()) {
        *error = QStringLiteral("Lipseste tabelul de parcele Cap2b.dbf din dosarul indicat!");
        return false;
    }
    DbfReader reader;
    if (!reader.open(path)) {
        *error = QStringLiteral("Tabelul Cap2b.dbf nu poate fi citit!\r") + reader.error();
        return false;
    }
    // A column missing from the table stops the read before any record, leaving the list empty.
    int at[std::size(SourceColumns)];
    for (size_t i = 0; i < std::size(SourceColumns); ++i) {
        at[i] = reader.fieldIndex(QLatin1String(SourceColumns[i]));
        if (at[i] < 0) {
            *error =
                QStringLiteral("Tabelul Cap2b.dbf nu are coloana %1!").arg(QLatin1String(SourceColumns[i]));
            return false;
        }
    }
    QVariantList v;
    while (reader.next(&v)) {
        // A number the table cannot give (text in a number column) would come as 0: the import
        // stops rather than write a parcel without its area or household.
        if (!reader.unreadable().isEmpty()) {
            const DbfUnreadable &bad = reader.unreadable().first();
            *error =
                QStringLiteral("Tabelul Cap2b.dbf, inregistrarea %1: valoarea \"%2\" din coloana %3 nu este "
                               "un numar!")
                    .arg(reader.recordNumber())
                    .arg(bad.raw, bad.field);
            // A partly read list is dropped so that the caller never imports part of the table.
            parcels->clear();
            return false;
        }
        RotareximParcel p;
        p.household = wholeNumber(v[at[0]]);
        p.mentions = v[at[1]].toString();
        p.tarla = v[at[2]].toString().trimmed();
        p.landUse = v[at[3]].toString();
        p.category = RotareximCategory(p.landUse);
        p.cadastral = v[at[4]].toString().trimmed();
        p.block = v[at[5]].toString().trimmed();
        p.tarlaNumber = v[at[6]].toString().trimmed();
        p.inside = wholeNumber(v[at[7]]);
        p.outside = wholeNumber(v[at[8]]);
        parcels->append(p);
    }
    // The reader reports an error here only when records ended early; everything read so far is
    // dropped.
    if (!reader.error().isEmpty()) {
        *error = QStringLiteral("Tabelul Cap2b.dbf este trunchiat; nu s-a preluat nimic!\r") + reader.error();
        parcels->clear();
        return false;
    }
    // Stable, so parcels of one entry number keep their order in the file, and walk numbers them
    // in that order.
    std::stable_sort(
        parcels->begin(), parcels->end(),
        [](const RotareximParcel &a, const RotareximParcel &b) { return a.household < b.household; });
    return true;
}

QStringList RotareximOutcome::lines() const
{
    QStringList l;
    l << QStringLiteral("Parcele in Cap2b.dbf: %1").arg(sourceParcels)
      << QStringLiteral("Parcele preluate (anul 2010): %1, la %2 gospodarii").arg(taken).arg(households)
      << QStringLiteral("Sarite, existau deja la gospodarie: %1").arg(alreadyPresent)
      << QStringLiteral("Sarite, fara gospodarie cu acelasi IDID: %1 (%2 numere de intrare)")
             .arg(unmatched)
             .arg(unmatchedEntries);
    // This line appears only when some receiving household already had 2010 parcels.
    if (householdsWithParcels > 0)
        l << QStringLiteral("Gospodarii care aveau deja parcele in 2010 (numerotate in continuare): %1")
                 .arg(householdsWithParcels);
    return l;
}

RotareximOutcome PreviewRotareximImport(Database &db, const QList<RotareximParcel> &parcels)
{
    return walk(db, parcels, {});
}

RotareximOutcome ImportRotareximParcels(Database &db, const QList<RotareximParcel> &parcels)
{
    // The households and parcels are read again inside the writing transaction: another
    // workstation may have changed them since the preview.
    Transaction tx(db);
    const QString insert = QStringLiteral(
        "INSERT INTO Cap2b (IDID, ANUL, RAND, MENTIUNI, TARLA, NRTARLA, CATEG, NRCAD, BLOCF, SUPIN, SUPEX, "
        "IDCINEL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Each taken parcel is inserted with the row walk assigned and advances the progress. commit
    // is reached only when the whole walk finishes without an exception.
    const RotareximOutcome out = walk(db, parcels, [&db, &insert](const RotareximParcel &p, int row) {
        db.exec(insert, {p.household, 2010, row, p.mentions, p.tarla, p.tarlaNumber, p.category, p.cadastral,
                         p.block, p.inside, p.outside, -1});
        StepProgress();
    });
    tx.commit();
    return out;
}
