#pragma once

#include <QString>

class AppContext;
class BusySteps;
class Settings;

// What the position dialog gathered. Texts of the lists as shown; numbers already read.
struct PositionInput
{
    qint64 idid = -1;  // the household changed, -1 for a new position
    qint64 idvol = -1; // the volume given by the caller (kept when adding)
    QString rol;       // after NormalizeRol
    QString locality;
    QString type;
    QString volume;
    int position = 0;
    int page = 0;
    QString cancelled = QStringLiteral("NU"); // "NU" or "DA"
};

// What the position dialog's checks found, in the order they are made.
enum class PositionProblem {
    None,
    NoLocality,    // message "Nu ati ales Localitatea!!"
    NoVolume,      // message "Nu ati ales Volumul!!"
    NoPosition,    // balloon at "Pozitia"
    RolExists,     // balloon at "Numar ROL"
    VolumeMissing, // balloon at "Volumul"
    Occupied       // question: make room at that position?
};

struct PositionCheck
{
    PositionProblem problem = PositionProblem::None;
    QString text;      // the message, balloon or question text
    qint64 idvol = -1; // the chosen volume's key (valid once the volume was found)
};

// A ROL as stored: cleaned, "0" when empty.
QString NormalizeRol(const QString &text);

// The checks of the position dialog, stopping at the first problem.
PositionCheck CheckPosition(AppContext &ctx, const PositionInput &in);

// The position suggested for a new one in the volume idvol: the one after the last accepted new
// position (machine setting "ULTIMAPOZ") when that was in this volume (or its volume is not
// known), else the volume's next free position (its largest plus one). RememberPosition keeps
// it, with its volume, after an accepted new position.
int SuggestedPosition(AppContext &ctx, qint64 idvol);
void RememberPosition(Settings &settings, int acceptedPosition, qint64 idvol);

// A household added: its key and the position it was given.
struct AddedPosition
{
    qint64 idid = 0;
    int position = 0;
};

// Positions: adding, changing and deleting them, each in one transaction.
class PositionStore
{
public:
    explicit PositionStore(AppContext &ctx) : m_ctx(ctx) {}

    // A new household at a position of the volume; makeRoom first moves that position and all
    // higher ones up by one, otherwise a position taken meanwhile is refused. The cancel mark is
    // "NU" or "DA". Returns the new IDID.
    qint64 AddPosition(qint64 idvol, int position, int page, const QString &rol, bool makeRoom,
                       const QString &cancelled = QStringLiteral("NU"));
    // A new household at the position proposed to the clerk and kept unchanged. When another
    // workstation has taken it since, the volume's next free position (its largest plus one) is
    // given instead, chosen inside the writing transaction: two workstations adding at once never
    // collide, and the answer says which position was given.
    AddedPosition AddProposedPosition(qint64 idvol, int proposed, int page, const QString &rol,
                                      const QString &cancelled = QStringLiteral("NU"));
    // Moves a household to a volume and position and sets its ROL, page and cancel mark. A volume
    // left without positions is deleted; the answer says whether that happened.
    bool ChangePosition(const PositionInput &in, qint64 newIdvol, bool makeRoom);
    // Removes a household with all its records (23 steps); with renumber the positions after it
    // in its volume move down by one (one more step). Writes the history entry.
    void DeletePosition(qint64 idid, bool renumber, BusySteps &busy);

private:
    qint64 insertPosition(qint64 idvol, int position, int page, const QString &rol, const QString &cancelled);
    void makeRoomAt(qint64 idvol, int position);
    // Raises SqlError when another household holds the position in the volume.
    void refuseTaken(qint64 idvol, int position, qint64 idid);

    AppContext &m_ctx;
};
