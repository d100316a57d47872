#pragma once

#include <QList>
#include <QString>

class AppContext;
class BusySteps;

// A volume that holds more households than its capacity after the renumbering.
struct OverfullVolume
{
    int volume = 0;     // its number
    int capacity = 0;   // its number of positions
    int households = 0; // households now in it
};

struct RenumberResult
{
    int households = 0;             // households of the volumes renumbered
    int placed = 0;                 // households given a place within the volumes' capacity
    int lastVolume = 0;             // number of the last volume reached
    int deletedVolumes = 0;         // volumes after it, left empty and deleted
    QList<OverfullVolume> overfull; // volumes past their capacity, by number
};

// The clerk's warning about the volumes past their capacity, one line each; empty when none.
QString OverfullText(const QList<OverfullVolume> &overfull);

// Numbers all households of a locality and type, from a volume on, consecutively by volume and
// position: each volume is filled from its first position up to its capacity, in the order of
// the current volumes and positions. Volumes after the last one reached are left empty and are
// deleted. Households for which no place remains follow on in the last volume, past its
// capacity, so that no two households share a position. Writes the
// history entry; runs in one transaction. busy gets the number of households as maximum.
RenumberResult RenumberLocality(AppContext &ctx, const QString &locality, int type, int fromVolume,
                                BusySteps &busy);
