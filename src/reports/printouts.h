#pragma once

#include "documents/exportxlsmodel.h"
#include "households/members.h"
#include "households/parcels.h"

#include <QList>
#include <QString>
#include <optional>

// The household reports filled into the data folder's workbook templates: the volume index
// ("ModelOpis.xlsx"), the chapter 1 printout ("RapC1.xlsx") and the parcels ("RapC2b.xlsx").

// The order of the volume index.
enum class OpisOrder {
    ByPosition, // "Ordonare dupa numarul pozitiei"
    ByName      // "Ordonare dupa numele gospodariei"
};

// One line of the volume index: a household of the volume.
struct OpisLine
{
    qint64 position = 0;
    QString name;    // NUMEAF
    QString rol;     // ROL
    QString address; // ADRESAAF
};

// The volume a report heads with.
struct VolumeHeading
{
    QString locality;
    QString type;
    QString volume;
};

// Orders the lines for the index: by position, or by name as a Romanian reader sorts (letters
// with diacritics in their place, capitals and small letters alike), positions deciding between
// equal names.
QList<OpisLine> OrderedOpisLines(QList<OpisLine> lines, OpisOrder order);

// Fills the volume index into ModelOpis.xlsx of the data folder with the engine and saves it
// (opening it when asked). None when the template is missing; raises WorkbookError when the
// template cannot be read or the result cannot be saved.
std::optional<ReportFile> WriteVolumeIndex(TExportXLSModel &engine, const QString &dataFolder,
                                           const VolumeHeading &volume, const QList<OpisLine> &lines,
                                           OpisOrder order, bool open);

// Fills the members of a household into RapC1.xlsx of the data folder: the place heading, one
// row per member in row order and the head's name wherever the template names it outside the
// rows. None when the template is missing; raises WorkbookError as above.
std::optional<ReportFile> WriteMembersPrintout(TExportXLSModel &engine, const QString &dataFolder,
                                               const HouseholdPlace &place, const QString &headName,
                                               const QList<Member> &members, bool open);

// Fills the parcels of a household into RapC2b.xlsx of the data folder: the place heading and
// one row per parcel in code order, the areas in square metres (the template shows them in
// hectares and totals them). None when the template is missing; raises WorkbookError as above.
std::optional<ReportFile> WriteParcelsPrintout(TExportXLSModel &engine, const QString &dataFolder,
                                               const HouseholdPlace &place, const QList<Parcel> &parcels,
                                               bool open);
