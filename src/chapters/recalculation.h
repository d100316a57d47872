#pragma once

#include "chapters/chapterdata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class AppContext;
class BusySteps;
class Database;
class Settings;

// Chapters 2a and 3 rebuilt from the parcels of chapter 2b, for many households at once.

// The item that means "any" at the head of each selection list.
extern const QString RecalcAny; // "* indiferent *"

// Which households: an empty optional (or RecalcAny) means any.
struct RecalcSelection
{
    std::optional<QString> locality;
    std::optional<int> type;
    std::optional<int> volume;
    std::optional<int> position;
};

// Which chapters are rewritten.
struct RecalcChapters
{
    bool cap2a = true;
    bool cap3 = true;
};

// A selected household with the place that names it in messages.
struct RecalcHousehold
{
    qint64 idid = 0;
    QString locality;
    int type = 0;
    int volume = 0;
    int position = 0;

    // "loc.MORII TIP 1 Vol.2 Poz.7"
    QString place() const;
};

// The items of the selection dialog's lists, each headed by RecalcAny.
struct RecalcLists
{
    QStringList localities; // distinct non-blank volume localities, sorted
    QStringList types;      // fixed: 1 to 4
    QStringList volumes;    // distinct volume numbers, ascending
    QStringList positions;  // distinct positions, ascending
};
RecalcLists LoadRecalcLists(Database &db);

// The two settings ("CONST", "Cap2aRecalc" / "Cap3Recalc"): anything but "NU" reads as ticked.
RecalcChapters ReadRecalcChapters(const Settings &settings);
bool WriteRecalcChapters(Settings &settings, const RecalcChapters &chapters);

// The households of the selection, ordered by locality, type, volume and position. A single
// household whose volume has a blank locality counts as none.
QList<RecalcHousehold> SelectRecalcHouseholds(Database &db, const RecalcSelection &selection);

// "Cap.2a)", "Cap.2a) si Cap.3" or "Cap.3".
QString RecalcChapterLabel(const RecalcChapters &chapters);
// The history text of a run, from the texts the four lists show.
QString RecalcLogText(const RecalcChapters &chapters, const QString &locality, const QString &type,
                      const QString &volume, const QString &position);

// Chapter 2a of one household as the parcels give it: the stored record (all 0 when there is
// none) with every category row replaced by its parcels' areas (TOT = ALTE + the parcels, LOC =
// the parcels, INTRA and EXTRA their split), the rows that no category feeds (05, 06, 08, 12)
// and every ALTE kept; once all categories are in, rows 05/06 are held within row 04 and row 08
// within row 07, then rows 10, 17 and 18 are summed and row 12 is held within row 11.
struct ParcelGroup
{
    int category = 0;
    qint64 inside = 0;  // SUPIN, square metres
    qint64 outside = 0; // SUPEX
};
ChapterData Cap2aFromParcels(const ChapterData &stored, const QList<ParcelGroup> &groups);

// Rewrites the chosen chapters of one household for the year, in one transaction (a savepoint
// inside the caller's): chapter 2a
// (TOT, LOC, INTRA, EXTRA of every row; ALTE stays) when it has a record, and chapter 3 row 01
// (chapter 2a row 10 LOC as the parcels give it), row 10 (its own parcels leased to any
// household), row 03 (other owners' parcels leased to it) and the totals, when it has a record.
// Raises SqlError; nothing of the household is changed then.
void RecalculateHousehold(Database &db, qint64 idid, int year, const RecalcChapters &chapters);

// A recalculation that stopped at a household: which one, how many were done before it, and the
// engine's message. The households before it keep their new values, it and those after it are
// as they were.
struct RecalcFailure : std::runtime_error
{
    RecalcFailure(RecalcHousehold household, int done, QString engine);
    RecalcHousehold household;
    int done = 0;
    QString engine;
    // The clerk's message, in Romanian.
    QString text() const;
};

// Every household in turn, each as one step that is kept or taken back whole, stepping `busy`
// once per household. Raises RecalcFailure at the first household that fails: those before it
// keep their new values, it and those after it stay as they were.
void RecalculateHouseholds(Database &db, const QList<RecalcHousehold> &households, int year,
                           const RecalcChapters &chapters, BusySteps &busy);
