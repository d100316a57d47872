#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The parcels of chapter 2b kept by Rotarexim, another register program, in its dBase tables:
// its household table "idg2.dbf" marks the folder, its parcel table "Cap2b.dbf" is read (never
// changed). A parcel goes to the household of this register whose IDID is the parcel's entry
// number ID_INTRARE, always for 2010, numbered after the household's 2010 parcels already
// present. A parcel already present (same household, tarla, tarla number, cadastral number,
// physical block, category and areas) is not taken again, so that a second run adds nothing.

// The register's land category of a Rotarexim land-use name: the last of the nine names it
// contains (case-sensitive), 0 when it contains none. Vineyards and waters are never given.
int RotareximCategory(const QString &landUse);

// The file of that name in the folder whatever the case of its letters; empty when none.
QString FindFileIgnoringCase(const QString &folder, const QString &fileName);
// True when the folder holds "idg2.dbf".
bool IsRotareximFolder(const QString &folder);

// One source parcel, read into this register's shape.
struct RotareximParcel
{
    qint64 household = 0; // ID_INTRARE
    QString mentions;     // MENTIUNI, unchanged
    QString tarla;        // DENUMIREPA
    QString landUse;      // CAT_FOLOSI as written
    int category = 0;     // 0: none (the column's empty value)
    QString cadastral;    // NR_CADASTR
    QString block;        // NR_BLOC_FI
    QString tarlaNumber;  // NR_TOPO
    qint64 inside = 0;    // SUPIN
    qint64 outside = 0;   // SUPEX
};

// The source parcels in the order they are taken: by entry number, in the order read within
// one. False, with error set (Romanian), when "Cap2b.dbf" is missing, unreadable or lacks one of
// the columns read.
bool ReadRotareximParcels(const QString &folder, QList<RotareximParcel> *parcels, QString *error);

// What an import would do (the preview) or did (its summary).
struct RotareximOutcome
{
    int sourceParcels = 0;
    int taken = 0;                 // parcels written (or to be written)
    int households = 0;            // households receiving parcels
    int alreadyPresent = 0;        // skipped: the household already has that parcel for 2010
    int unmatched = 0;             // skipped: no household of this register has the entry number
    int unmatchedEntries = 0;      // distinct entry numbers among those
    int householdsWithParcels = 0; // receiving households that already had 2010 parcels
    QStringList lines() const;     // the figures as the clerk reads them
};

// The preview: what the import would take and skip against the current data; writes nothing.
RotareximOutcome PreviewRotareximImport(Database &db, const QList<RotareximParcel> &parcels);
// The import in one transaction: all parcels are written or none. Raises SqlError on failure.
RotareximOutcome ImportRotareximParcels(Database &db, const QList<RotareximParcel> &parcels);
