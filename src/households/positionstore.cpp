/*
 * Checks and writes where a household stands: its position number POZ within a volume, its ROL,
 * which must be unique within a locality, and its volume. CheckPosition runs before a write and
 * reports the first problem it finds. The PositionStore writers then check the place again within
 * their own write, either refusing a taken place or shifting the later positions up to make room.
 * SuggestedPosition and RememberPosition keep the next proposed number in a machine setting,
 * paired with the volume it belongs to.
 */
#include "households/positionstore.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/writing.h"
#include "feedback/busysteps.h"
#include "history/changelog.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "text/textutil.h"

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString LastPositionKey = QStringLiteral("ULTIMAPOZ");
const QString LastVolumeKey = QStringLiteral("ULTIMAPOZVOL");

// Text that is not a whole number gives 0.
int typeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString fitRol(const QString &rol)
{
    // Passes the ROL through StoredText for Identificare.ROL, the same form ChangePosition writes,
    // so lookups and writes compare like with like.
    return StoredText(QStringLiteral("Identificare"), QStringLiteral("ROL"), rol);
}

// The household holding the ROL elsewhere in the locality, as a balloon text; empty when free.
QString rolHolder(Database &db, const PositionInput &in)
{
    // Excludes the household itself (in.idid), so a position keeps its own ROL. When there are
    // several holders, only the first row read is reported.
    QSqlQuery q =
        db.query(QStringLiteral("SELECT I.POZ, V.TIPRA, V.VOLUM FROM Identificare I, "
                                "Volume V WHERE V.IDVOL = I.IDVOL AND I.ROL = ? "
                                "AND V.LOCALIT = ? AND I.IDID <> ?"),
                 {fitRol(in.rol),
                  StoredText(QStringLiteral("Volume"), QStringLiteral("LOCALIT"), in.locality), in.idid});
    if (!q.next())
        return {};
    return QStringLiteral("ROLUL ") + in.rol + QStringLiteral(" exista in ") + in.locality +
           QStringLiteral(" la Volumul ") + q.value(2).toString() + LineBreak + QStringLiteral(" pozitia ") +
           q.value(0).toString() + QStringLiteral(" TIP ") + q.value(1).toString() + QStringLiteral("!");
}

bool positionTaken(Database &db, qint64 idvol, int position, qint64 idid)
{
    // Any other row at that place counts as taken. -1 is passed for a position not yet stored.
    QSqlQuery q = db.query(QStringLiteral("SELECT NUME1 FROM Identificare WHERE IDVOL = ? AND POZ = ? "
                                          "AND IDID <> ?"),
                           {idvol, position, idid});
    return q.next();
}

} // namespace

QString NormalizeRol(const QString &text)
{
    const QString rol = CleanText(text);
    // Blank input becomes "0", the ROL that CheckPosition does not test for duplicates.
    return rol.isEmpty() ? QStringLiteral("0") : rol;
}

PositionCheck CheckPosition(AppContext &ctx, const PositionInput &in)
{
    PositionCheck c;
    c.idvol = in.idvol;
    // The checks run in order, and the first failure is returned with its message and the volume
    // known so far.
    if (in.locality.trimmed().isEmpty())
        return {PositionProblem::NoLocality, QStringLiteral("Nu ati ales Localitatea!!"), c.idvol};
    if (in.volume.trimmed().isEmpty())
        return {PositionProblem::NoVolume, QStringLiteral("Nu ati ales Volumul!!"), c.idvol};
    if (in.position < 1)
        return {PositionProblem::NoPosition, QStringLiteral("Nu ati scris nicio pozitie!"), c.idvol};
    if (in.rol != QLatin1String("0")) {
        const QString holder = rolHolder(ctx.db, in);
        if (!holder.isEmpty())
            return {PositionProblem::RolExists, holder, c.idvol};
    }
    // For a stored position (idid other than -1) the volume is found again from locality, type and
    // volume, so a changed choice is checked against its own volume. A new position keeps
    // in.idvol.
    if (in.idid != -1) {
        const std::optional<VolumeRecord> vol =
            VolumeStore(ctx).find(in.locality, typeNumber(in.type), typeNumber(in.volume));
        if (!vol)
            return {PositionProblem::VolumeMissing,
                    QStringLiteral("Volumul ") + in.volume + QStringLiteral(" loc.") + in.locality +
                        QStringLiteral(" TIP ") + in.type + QStringLiteral(" nu exista!"),
                    c.idvol};
        c.idvol = vol->idvol;
    }
    // Occupied is the one problem the clerk can answer by inserting; the caller may then write
    // with makeRoom.
    if (positionTaken(ctx.db, c.idvol, in.position, in.idid))
        return {PositionProblem::Occupied,
                QStringLiteral("Pozitia ") + QString::number(in.position) + QStringLiteral(" exista deja!") +
                    LineBreak + QStringLiteral("Doriti sa inseram pozitia in acel loc ?"),
                c.idvol};
    return c;
}

int SuggestedPosition(AppContext &ctx, qint64 idvol)
{
    const int remembered = ctx.settings.ReadMachineSetting(LastPositionKey).trimmed().toInt();
    const QString volume = ctx.settings.ReadMachineSetting(LastVolumeKey).trimmed();
    // The remembered number applies only to the volume it was saved for, or when no volume was
    // saved.
    if (remembered > 0 && (volume.isEmpty() || volume == QString::number(idvol)))
        return remembered;
    // The remembered number belongs to another volume's numbering.
    return ctx.db
        .scalar(QStringLiteral("SELECT COALESCE(MAX(POZ), 0) + 1 FROM Identificare WHERE IDVOL = ?"), {idvol})
        .toInt();
}

void RememberPosition(Settings &settings, int acceptedPosition, qint64 idvol)
{
    // Stores the number after the accepted one: accepting 7 in volume 3 suggests 8 next time in
    // volume 3.
    settings.WriteMachineSetting(LastPositionKey, QString::number(acceptedPosition + 1));
    settings.WriteMachineSetting(LastVolumeKey, QString::number(idvol));
}

void PositionStore::makeRoomAt(qint64 idvol, int position)
{
    // Shifts the given place and every place after it up by one. For example, positions 3, 4, 5
    // with room made at 4 become 3, 5, 6, which frees 4.
    m_ctx.db.exec(QStringLiteral("UPDATE Identificare SET POZ = POZ + 1 WHERE IDVOL = ? AND POZ >= ?"),
                  {idvol, position});
}

void PositionStore::refuseTaken(qint64 idvol, int position, qint64 idid)
{
    // Another workstation may have taken the place since the dialog checked it.
    if (positionTaken(m_ctx.db, idvol, position, idid))
        throw SqlError(QStringLiteral("Pozitia ") + QString::number(position) +
                       QStringLiteral(" a fost ocupata intre timp de alt calculator."));
}

qint64 PositionStore::insertPosition(qint64 idvol, int position, int page, const QString &rol,
                                     const QString &cancelled)
{
    const qint64 idid = CreatePositionRows(m_ctx, idvol, position, page, rol);
    // Only "DA" is written; any other value leaves ANULAT as CreatePositionRows left it.
    if (cancelled == QLatin1String("DA"))
        m_ctx.db.exec(QStringLiteral("UPDATE Identificare SET ANULAT = ? WHERE IDID = ?"), {cancelled, idid});
    return idid;
}

qint64 PositionStore::AddPosition(qint64 idvol, int position, int page, const QString &rol, bool makeRoom,
                                  const QString &cancelled)
{
    qint64 idid = 0;
    RunWriting(m_ctx.db, [&] {
        // Either room is made, or a taken place stops the write by throwing. The insert runs only
        // after one of them.
        if (makeRoom)
            makeRoomAt(idvol, position);
        else
            refuseTaken(idvol, position, -1);
        idid = insertPosition(idvol, position, page, rol, cancelled);
    });
    return idid;
}

AddedPosition PositionStore::AddProposedPosition(qint64 idvol, int proposed, int page, const QString &rol,
                                                 const QString &cancelled)
{
    AddedPosition added;
    RunWriting(m_ctx.db, [&] {
        added.position = proposed;
        // A taken proposal is replaced by the volume's highest position plus one, read within the
        // same write. added.position tells the caller which number was used.
        if (positionTaken(m_ctx.db, idvol, proposed, -1))
            added.position = m_ctx.db
                                 .scalar(QStringLiteral("SELECT COALESCE(MAX(POZ), 0) + 1 FROM Identificare "
                                                        "WHERE IDVOL = ?"),
                                         {idvol})
                                 .toInt();
        added.idid = insertPosition(idvol, added.position, page, rol, cancelled);
    });
    return added;
}

bool PositionStore::ChangePosition(const PositionInput &in, qint64 newIdvol, bool makeRoom)
{
    Transaction tx(m_ctx.db);
    const QVariant found =
        m_ctx.db.scalar(QStringLiteral("SELECT IDVOL FROM Identificare WHERE IDID = ?"), {in.idid});
    // The position may have been deleted since it was loaded.
    if (!found.isValid())
        throw SqlError(QStringLiteral("Pozitia nu mai exista."));
    // Read before the update so that the old volume can be checked for emptiness afterwards.
    const qint64 oldIdvol = found.toLongLong();
    if (makeRoom)
        makeRoomAt(newIdvol, in.position);
    else
        refuseTaken(newIdvol, in.position, in.idid);
    m_ctx.db.exec(QStringLiteral("UPDATE Identificare SET ROL = ?, POZ = ?, PAG = ?, IDVOL = ?, "
                                 "ANULAT = ? WHERE IDID = ?"),
                  {fitRol(in.rol), in.position, in.page, newIdvol,
                   StoredText(QStringLiteral("Identificare"), QStringLiteral("ANULAT"), in.cancelled),
                   in.idid});
    VolumeStore volumes(m_ctx);
    // Counted after the move. A volume left without positions has its row deleted, and the return
    // value tells the caller.
    const bool emptied = volumes.positionCount(oldIdvol) == 0;
    if (emptied)
        volumes.DeleteVolumeRow(oldIdvol);
    tx.commit();
    return emptied;
}

void PositionStore::DeletePosition(qint64 idid, bool renumber, BusySteps &busy)
{
    Transaction tx(m_ctx.db);
    QSqlQuery q = m_ctx.db.query(QStringLiteral("SELECT I.IDVOL, I.POZ, V.VOLUM, V.LOCALIT FROM "
                                                "Identificare I LEFT JOIN Volume V ON V.IDVOL = "
                                                "I.IDVOL WHERE I.IDID = ?"),
                                 {idid});
    // The position may have been deleted since it was loaded.
    if (!q.next())
        throw SqlError(QStringLiteral("Pozitia nu mai exista."));
    const qint64 idvol = q.value(0).toLongLong();
    const int position = q.value(1).toInt();
    const QString volume = q.value(2).toString();
    const QString locality = q.value(3).toString();
    // The read is closed before the deletes and updates run.
    q.finish();
    WriteLog(m_ctx, QStringLiteral("Stergere Pozitie %1 Vol.%2 loc.%3").arg(position).arg(volume, locality));
    RemoveHouseholdRows(m_ctx.db, idid, busy);
    // Renumbering closes the gap: deleting 4 from 3, 4, 5 leaves 3, 4. Without it the gap stays.
    if (renumber) {
        m_ctx.db.exec(QStringLiteral("UPDATE Identificare SET POZ = POZ - 1 WHERE IDVOL = ? AND POZ > ?"),
                      {idvol, position});
        // The busy indicator advances one step only when renumbering ran.
        busy.step();
    }
    tx.commit();
}
