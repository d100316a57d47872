/*
 * Keeps the Volume table and the households filed under each volume. VolumeStore reads volumes,
 * checks the dialog's values, and adds, changes or deletes volumes, each change inside a
 * Transaction together with its WriteLog entry. LOCALIT and SIRUTA text passes through fitVolume
 * both when written and when looked up. Changing a volume also moves or renumbers its Identificare
 * positions. Deleting one clears the chapter tables before removing the position rows they are
 * reached through.
 */
#include "households/volumestore.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "feedback/busysteps.h"
#include "history/changelog.h"
#include "households/householdrows.h"
#include "text/romanian.h"

#include <algorithm>

namespace {

// Passes the table and column name to StoredText. Every write and the duplicate lookup go through
// it, so a value is compared in the same form it was stored in.
QString fitVolume(const char *column, const QString &text)
{
    return StoredText(QStringLiteral("Volume"), QString::fromLatin1(column), text);
}

// Column indexes follow the order of VolumeColumns, so a new column must be added to both at the
// same place.
VolumeRecord readVolume(QSqlQuery &q)
{
    VolumeRecord r;
    r.idvol = q.value(0).toLongLong();
    r.values.locality = q.value(1).toString();
    r.values.type = q.value(2).toInt();
    r.values.siruta = q.value(3).toString();
    r.values.volume = q.value(4).toInt();
    r.values.capacity = q.value(5).toInt();
    r.values.firstPosition = q.value(6).toInt();
    return r;
}

// Ends in a blank so that a WHERE clause can be appended directly.
const QString VolumeColumns =
    QStringLiteral("SELECT IDVOL, LOCALIT, TIPRA, SIRUTA, VOLUM, NRFILE, POZSTART FROM Volume ");

} // namespace

QString VolumeProblemText(VolumeProblem problem)
{
    switch (problem) {
    case VolumeProblem::NoVolume:
        return QStringLiteral("Lipseste numarul volumului!");
    case VolumeProblem::NoCapacity:
        return QStringLiteral("Lipseste numarul de pozitii!");
    case VolumeProblem::NoFirstPosition:
        return QStringLiteral("Lipseste numarul primei pozitii!");
    case VolumeProblem::ShortLocality:
        return QStringLiteral("Numele localitatii este incomplet!");
    case VolumeProblem::Duplicate:
        return QStringLiteral("Volumul exista deja !!");
    case VolumeProblem::None:
    case VolumeProblem::FirstPositionNotOne:
        break;
    }
    return {};
}

// GROUP BY gives each distinct pair once, so a locality stored with two codes appears twice. The
// rows are then sorted again with LessRomanian, and stable_sort keeps the SQL order among
// localities it counts as equal.
QList<QPair<QString, QString>> VolumeStore::LocalityCodes()
{
    QList<QPair<QString, QString>> pairs;
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral("SELECT LOCALIT, SIRUTA FROM Volume GROUP BY LOCALIT, SIRUTA ORDER BY LOCALIT"));
    while (q.next())
        pairs.append({q.value(0).toString(), q.value(1).toString()});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto &a, const auto &b) { return LessRomanian(a.first, b.first); });
    return pairs;
}

std::optional<VolumeRecord> VolumeStore::find(const QString &locality, int type, int volume)
{
    QSqlQuery q =
        m_ctx.db.query(VolumeColumns + QStringLiteral("WHERE LOCALIT = ? AND TIPRA = ? AND VOLUM = ?"),
                       {locality, type, volume});
    if (!q.next())
        return std::nullopt;
    return readVolume(q);
}

std::optional<VolumeRecord> VolumeStore::byId(qint64 idvol)
{
    QSqlQuery q = m_ctx.db.query(VolumeColumns + QStringLiteral("WHERE IDVOL = ?"), {idvol});
    if (!q.next())
        return std::nullopt;
    return readVolume(q);
}

// Counts matching rows other than exceptIdvol, so a volume being changed is not reported as its
// own duplicate.
bool VolumeStore::exists(const QString &locality, int type, int volume, qint64 exceptIdvol)
{
    return m_ctx.db
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Volume WHERE LOCALIT = ? AND TIPRA = ? "
                                      "AND VOLUM = ? AND IDVOL <> ?"),
                       {locality, type, volume, exceptIdvol})
               .toInt() > 0;
}

int VolumeStore::positionCount(qint64 idvol)
{
    return m_ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare WHERE IDVOL = ?"), {idvol})
        .toInt();
}

// Example: volume 3, capacity 100 and first position 5, not yet accepted, give FirstPositionNotOne
// even if the locality is also too short. Once accepted, the same values go on to the locality and
// duplicate checks. The length test uses the locality as typed; the duplicate test uses its stored
// form.
VolumeProblem VolumeStore::check(const VolumeValues &v, qint64 exceptIdvol, bool firstPositionAccepted)
{
    if (v.volume < 1)
        return VolumeProblem::NoVolume;
    if (v.capacity < 1)
        return VolumeProblem::NoCapacity;
    if (v.firstPosition < 1)
        return VolumeProblem::NoFirstPosition;
    if (v.firstPosition > 1 && !firstPositionAccepted)
        return VolumeProblem::FirstPositionNotOne;
    if (v.locality.size() < 2)
        return VolumeProblem::ShortLocality;
    if (exists(fitVolume("LOCALIT", v.locality), v.type, v.volume, exceptIdvol))
        return VolumeProblem::Duplicate;
    return VolumeProblem::None;
}

// Takes the new IDVOL from counters.NextId under the Transaction, then writes the row with LOCALIT
// and SIRUTA in their stored form.
qint64 VolumeStore::AddVolume(const VolumeValues &v)
{
    Transaction tx(m_ctx.db);
    const qint64 idvol = m_ctx.counters.NextId(QStringLiteral("IDVOL"));
    m_ctx.db.exec(QStringLiteral("INSERT INTO Volume (IDVOL, LOCALIT, TIPRA, SIRUTA, VOLUM, NRFILE, "
                                 "POZSTART) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {idvol, fitVolume("LOCALIT", v.locality), v.type, fitVolume("SIRUTA", v.siruta), v.volume,
                   v.capacity, v.firstPosition});
    tx.commit();
    return idvol;
}

// Opens its own Transaction around AddVolume, the first position row, the history entry and the
// locality code, and commits once at the end. busy steps twice, after the volume row and after the
// position row. firstIdid, when given, is written only after commit has returned.
qint64 VolumeStore::AddVolumeWithFirstPosition(const VolumeValues &v, BusySteps &busy, qint64 *firstIdid)
{
    Transaction tx(m_ctx.db);
    const qint64 idvol = AddVolume(v);
    busy.step();
    const qint64 idid = CreatePositionRows(m_ctx, idvol, v.firstPosition, 0, QStringLiteral("0"));
    busy.step();
    WriteLog(m_ctx, QStringLiteral("Adaugare volum %1 tip %2 loc.%3, %4 pozitii.")
                        .arg(v.volume)
                        .arg(v.type)
                        .arg(v.locality)
                        .arg(v.capacity));
    SetLocalityCode(v.locality, v.siruta);
    tx.commit();
    if (firstIdid)
        *firstIdid = idid;
    return idvol;
}

// The old values are read inside the Transaction before anything changes, because the log entry
// names both and moveOrRenumber needs the old first position. SIRUTA is not in the UPDATE: a
// non-blank code goes to all volumes of the new locality through SetLocalityCode, and a blank one
// leaves the stored code alone.
void VolumeStore::ChangeVolume(qint64 idvol, const VolumeValues &v, bool renumber, BusySteps &busy)
{
    Transaction tx(m_ctx.db);
    const std::optional<VolumeRecord> old = byId(idvol);
    if (!old)
        throw SqlError(QStringLiteral("Volumul nu mai exista."));
    const VolumeValues &o = old->values;
    // No blank between the new locality and "TIP ": the history has always read so.
    WriteLog(m_ctx, QStringLiteral("Modificare Volum %1 loc.%2 TIP %3 in Volum %4 / %5TIP %6 "
                                   "pozitii %7 prima %8")
                        .arg(o.volume)
                        .arg(o.locality)
                        .arg(o.type)
                        .arg(v.volume)
                        .arg(v.locality)
                        .arg(v.type)
                        .arg(v.capacity)
                        .arg(v.firstPosition));
    m_ctx.db.exec(QStringLiteral("UPDATE Volume SET LOCALIT = ?, TIPRA = ?, VOLUM = ?, NRFILE = ?, "
                                 "POZSTART = ? WHERE IDVOL = ?"),
                  {fitVolume("LOCALIT", v.locality), v.type, v.volume, v.capacity, v.firstPosition, idvol});
    if (!v.siruta.trimmed().isEmpty())
        SetLocalityCode(v.locality, v.siruta);
    moveOrRenumber(idvol, o.firstPosition, v.firstPosition, renumber, busy);
    tx.commit();
}

// With renumber, position IDIDs are read in POZ order (ties by IDID) and numbered upwards from
// newFirst: positions 1, 4, 9 with newFirst 10 become 10, 11, 12. The read query is finished
// before the updates start. Without renumber, all positions shift by the difference: old first 1
// and new first 5 turn 1, 2, 3 into 5, 6, 7.
void VolumeStore::moveOrRenumber(qint64 idvol, int oldFirst, int newFirst, bool renumber, BusySteps &busy)
{
    if (renumber) {
        QList<qint64> ids;
        QSqlQuery q = m_ctx.db.query(
            QStringLiteral("SELECT POZ, IDID FROM Identificare WHERE IDVOL = ? ORDER BY POZ, IDID"), {idvol});
        while (q.next())
            ids << q.value(1).toLongLong();
        q.finish();
        busy.setMaximum(ids.size());
        int n = newFirst;
        for (qint64 idid : ids) {
            m_ctx.db.exec(QStringLiteral("UPDATE Identificare SET POZ = ? WHERE IDID = ?"), {n++, idid});
            busy.step();
        }
    } else if (newFirst != oldFirst) {
        m_ctx.db.exec(QStringLiteral("UPDATE Identificare SET POZ = POZ + ? WHERE IDVOL = ?"),
                      {newFirst - oldFirst, idvol});
    }
}

// Chapter records go first because they are found through the volume's Identificare rows; deleting
// those earlier would leave the chapter rows unreachable. busy steps once per chapter table, plus
// twice. The log entry is written only when the volume row still exists, but the deletes run
// either way.
void VolumeStore::DeleteVolume(qint64 idvol, BusySteps &busy)
{
    Transaction tx(m_ctx.db);
    const std::optional<VolumeRecord> vol = byId(idvol);
    if (vol)
        WriteLog(
            m_ctx,
            QStringLiteral("Stergere Volumul %1 loc.%2").arg(vol->values.volume).arg(vol->values.locality));
    for (const QString &table : ChapterTables()) {
        m_ctx.db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE IDID IN "
                                     "(SELECT IDID FROM Identificare WHERE IDVOL = ?)")
                          .arg(table),
                      {idvol});
        busy.step();
    }
    m_ctx.db.exec(QStringLiteral("DELETE FROM Volume WHERE IDVOL = ?"), {idvol});
    busy.step();
    m_ctx.db.exec(QStringLiteral("DELETE FROM Identificare WHERE IDVOL = ?"), {idvol});
    busy.step();
    tx.commit();
}

// Runs without a Transaction or a history entry of its own.
void VolumeStore::DeleteVolumeRow(qint64 idvol)
{
    m_ctx.db.exec(QStringLiteral("DELETE FROM Volume WHERE IDVOL = ?"), {idvol});
}

// Matches by locality only, so every volume of that locality gets the code whatever its type.
void VolumeStore::SetLocalityCode(const QString &locality, const QString &siruta)
{
    m_ctx.db.exec(QStringLiteral("UPDATE Volume SET SIRUTA = ? WHERE LOCALIT = ?"),
                  {fitVolume("SIRUTA", siruta), fitVolume("LOCALIT", locality)});
}
