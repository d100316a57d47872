#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class AppContext;
class BusySteps;
class Database;

// One register volume as the clerk names it: locality, register type and number, with its
// capacity (NRFILE) and the number of its first position (POZSTART).
struct VolumeValues
{
    QString locality;      // LOCALIT
    int type = 1;          // TIPRA, 1 to 4
    QString siruta;        // SIRUTA, the locality's statistical code
    int volume = 0;        // VOLUM
    int capacity = 0;      // NRFILE
    int firstPosition = 0; // POZSTART
};

struct VolumeRecord
{
    qint64 idvol = -1;
    VolumeValues values;
};

// What the volume dialog's checks found, in the order they are made.
enum class VolumeProblem {
    None,
    NoVolume,            // "Lipseste numarul volumului!"
    NoCapacity,          // "Lipseste numarul de pozitii!"
    NoFirstPosition,     // "Lipseste numarul primei pozitii!"
    FirstPositionNotOne, // the law question: volumes start at position 1
    ShortLocality,       // "Numele localitatii este incomplet!"
    Duplicate            // "Volumul exista deja !!"
};

// The balloon text of a problem (empty for None and for the question).
QString VolumeProblemText(VolumeProblem problem);

// Volumes: reading, checking, adding, changing and deleting them. Every change runs in one
// transaction together with its change-history entry: it is all done or not at all.
class VolumeStore
{
public:
    explicit VolumeStore(AppContext &ctx) : m_ctx(ctx) {}

    // The distinct (locality, code) pairs of all volumes, by locality.
    QList<QPair<QString, QString>> LocalityCodes();
    std::optional<VolumeRecord> find(const QString &locality, int type, int volume);
    std::optional<VolumeRecord> byId(qint64 idvol);
    bool exists(const QString &locality, int type, int volume, qint64 exceptIdvol = -1);
    int positionCount(qint64 idvol);

    // The checks of the volume dialog, stopping at the first problem. A first position above 1
    // is a problem until the clerk has accepted it (firstPositionAccepted).
    VolumeProblem check(const VolumeValues &v, qint64 exceptIdvol, bool firstPositionAccepted);

    // Inserts the Volume row only; returns its new IDVOL.
    qint64 AddVolume(const VolumeValues &v);
    // A new volume with its first household (page 0, ROL "0"), the history entry and the code
    // given to every volume of the locality. Returns the new IDVOL; firstIdid gets the household.
    qint64 AddVolumeWithFirstPosition(const VolumeValues &v, BusySteps &busy, qint64 *firstIdid = nullptr);
    // Changes a volume. With renumber its positions become first, first+1, ... in their order;
    // otherwise they move by the change of the first position.
    void ChangeVolume(qint64 idvol, const VolumeValues &v, bool renumber, BusySteps &busy);
    // Removes a volume with all its households and their records (25 steps).
    void DeleteVolume(qint64 idvol, BusySteps &busy);
    // Removes only the Volume row (a volume that has lost its last position).
    void DeleteVolumeRow(qint64 idvol);
    // Gives every volume of the locality the code.
    void SetLocalityCode(const QString &locality, const QString &siruta);

private:
    void moveOrRenumber(qint64 idvol, int oldFirst, int newFirst, bool renumber, BusySteps &busy);

    AppContext &m_ctx;
};
