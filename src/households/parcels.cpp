/*
 * Reads and writes a household's parcels for one year in Cap2b, with their titular lines in
 * Cap2bTitulari, and holds the helpers that format areas, dates and categories and check the
 * parcel dialog. ParcelStore runs every change through inTransaction, which wraps the work in
 * RunWriting, checks again that the household exists, and prefixes any SqlError with the
 * household's place text. ChangeParcel and DeleteParcel start with requireSeen, which compares the
 * stored row with the one the clerk picked. When autoLease is on, changes to leased parcels call
 * RecomputeGiven and RecomputeReceived in the same transaction. HouseholdParcelsModel keeps a copy
 * of the list for the grid and formats it with HectareText, CategoryText and DeedDateText.
 */
#include "households/parcels.h"

#include "admin/adminsettings.h"
#include "chapters/chapterstore.h"
#include "context/appcontext.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/writing.h"
#include "history/changelog.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "households/members.h"
#include "text/textutil.h"

#include <QSqlQuery>
#include <algorithm>
#include <type_traits>

namespace {

// readParcel reads these columns by position, 0 to 18, so reordering or adding a column here means
// changing readParcel to match.
const QString ParcelColumns =
    QStringLiteral("RAND, TARLA, NRTARLA, NRPARC, NRCAD, BLOCF, CATEG, SUPIN, SUPEX, ACT, NRACT, DATAELIB, "
                   "VECN, VECS, VECE, VECV, MENTIUNI, IDCINEL, FISIER");

// Expects a row selected with ParcelColumns. DATAELIB text that is NULL or not ISO yields an
// invalid QDate, which is how a parcel without a deed date is represented.
Parcel readParcel(const QSqlQuery &q)
{
    Parcel p;
    p.rand = q.value(0).toInt();
    p.tarla = q.value(1).toString();
    p.nrtarla = q.value(2).toString();
    p.nrparc = q.value(3).toString();
    p.nrcad = q.value(4).toString();
    p.blocf = q.value(5).toString();
    p.categ = q.value(6).toInt();
    p.supin = q.value(7).toLongLong();
    p.supex = q.value(8).toLongLong();
    p.act = q.value(9).toString();
    p.nract = q.value(10).toString();
    p.dataelib = QDate::fromString(q.value(11).toString(), Qt::ISODate);
    p.vecn = q.value(12).toString();
    p.vecs = q.value(13).toString();
    p.vece = q.value(14).toString();
    p.vecv = q.value(15).toString();
    p.mentiuni = q.value(16).toString();
    p.idcinel = q.value(17).toLongLong();
    p.fisier = q.value(18).toString();
    return p;
}

// Passes the text through StoredText together with the Cap2b table name and the target column.
QString stored(const QString &column, const QString &text)
{
    return StoredText(QStringLiteral("Cap2b"), column, text);
}

// A valid date is stored as ISO text (yyyy-MM-dd). An invalid one becomes a null QVariant of
// string type, so DATAELIB is written as NULL.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

// The values of a parcel's columns from MENTIUNI to IDCINEL, FISIER left out, in the order of
// ValueColumns.
const QStringList ValueColumns = {"MENTIUNI", "ACT",   "NRACT", "DATAELIB", "TARLA",  "NRTARLA",
                                  "NRPARC",   "CATEG", "NRCAD", "BLOCF",    "VECN",   "VECS",
                                  "VECE",     "VECV",  "SUPIN", "SUPEX",    "IDCINEL"};

// Must match ValueColumns one for one. The single area goes to SUPIN or SUPEX and the other is
// zeroed: 5000 m² extravilan gives SUPIN 0 and SUPEX 5000. Any negative lessee is stored as
// NotLeased.
QVariantList values(const ParcelInput &in)
{
    return {stored("MENTIUNI", in.mentiuni),
            stored("ACT", in.act),
            stored("NRACT", in.nract),
            dateValue(in.dataelib),
            stored("TARLA", in.tarla),
            stored("NRTARLA", in.nrtarla),
            stored("NRPARC", in.nrparc),
            in.categ,
            stored("NRCAD", in.nrcad),
            stored("BLOCF", in.blocf),
            stored("VECN", in.vecn),
            stored("VECS", in.vecs),
            stored("VECE", in.vece),
            stored("VECV", in.vecv),
            in.intravilan ? in.area : qint64(0),
            in.intravilan ? qint64(0) : in.area,
            in.lessee < 0 ? NotLeased : in.lessee};
}

} // namespace

// The sign is taken off first because C++ % keeps the sign of a negative operand, so -12345 would
// otherwise show a negative remainder. With it taken off, -12345 gives "-1.2345" and 50 gives
// "0.0050".
QString HectareText(qint64 squareMetres)
{
    const QString sign = squareMetres < 0 ? QStringLiteral("-") : QString();
    const qint64 m = qAbs(squareMetres);
    return sign + QStringLiteral("%1.%2").arg(m / 10000).arg(m % 10000, 4, 10, QLatin1Char('0'));
}

// The boxes are only summed, never normalised: 1 ha, 2.5 ari and 3 mp give 10000 + 250 + 3 =
// 10253. Ares over 100 simply add up.
qint64 AreaFromBoxes(double hectares, double ares, qint64 squareMetres)
{
    // Each box rounded on its own: 1.2345 ha is 12345 square metres, not 12344.999...
    return qRound64(hectares * 10000.0) + qRound64(ares * 100.0) + squareMetres;
}

// Uses integer division. 10253 gives 1 ha, 2 ari and 53 mp: the same area as the 1 / 2.5 / 3
// entry, but split differently. Negative input gives negative parts because of truncation.
AreaParts SplitArea(qint64 squareMetres)
{
    return {squareMetres / 10000, (squareMetres % 10000) / 100, squareMetres % 100};
}

// The cut-off is 01.01.1900, while FirstDeedDate accepts dates from 30.12.1899. A stored 30 or 31
// December 1899 therefore shows as "-".
QString DeedDateText(const QDate &date)
{
    return date.isValid() && date >= QDate(1900, 1, 1) ? date.toString(QStringLiteral("dd.MM.yyyy"))
                                                       : QStringLiteral("-");
}

// Categories are 1-based indexes into LandCategories: 1 gives its first entry, and 0 or a value
// past the end gives an empty string.
QString CategoryText(int category)
{
    return category >= 1 && category <= LandCategories.size() ? LandCategories.at(category - 1) : QString();
}

// A function-local static, built once, so the returned reference stays valid for the whole
// program.
const QDate &FirstDeedDate()
{
    static const QDate first(1899, 12, 30);
    return first;
}

// Works on a copy. Titular lines that clean to empty are dropped. The listed texts are cleaned in
// place through pointers. rand, dataelib, intravilan, categ, area and lessee are copied unchanged.
ParcelInput ParcelInput::cleaned() const
{
    ParcelInput out = *this;
    QStringList lines;
    for (const QString &line : titulari) {
        const QString clean = CleanText(line);
        if (!clean.isEmpty())
            lines << clean;
    }
    out.titulari = lines;
    for (QString *text : {&out.act, &out.nract, &out.mentiuni, &out.tarla, &out.nrtarla, &out.nrparc,
                          &out.nrcad, &out.blocf, &out.vecn, &out.vecs, &out.vece, &out.vecv})
        *text = CleanText(*text);
    return out;
}

// There is no default case, so a new enumerator leads to a compiler warning here. None falls
// through to an empty string.
QString ParcelProblemText(ParcelProblem problem)
{
    switch (problem) {
    case ParcelProblem::BadDate:
        return QStringLiteral("Data aiurita!");
    case ParcelProblem::NoCode:
        return QStringLiteral("Codul Rand lipseste!");
    case ParcelProblem::NoArea:
        return QStringLiteral("Nu ati scris suprafata!");
    case ParcelProblem::CodeInUse:
        return QStringLiteral("Acest Cod Rand exista deja !");
    case ParcelProblem::None:
        break;
    }
    return {};
}

// Only the first failing check is reported, in enum order: rand 0 with area 0 gives NoCode. A null
// date skips the date check. When changing a parcel, codesInUse must not contain that parcel's own
// code.
ParcelProblem CheckParcel(const ParcelInput &in, const QList<int> &codesInUse)
{
    if (in.dataelib.isValid() && in.dataelib < FirstDeedDate())
        return ParcelProblem::BadDate;
    if (in.rand < 1)
        return ParcelProblem::NoCode;
    if (in.area < 1)
        return ParcelProblem::NoArea;
    if (codesInUse.contains(in.rand))
        return ParcelProblem::CodeInUse;
    return ParcelProblem::None;
}

// Codes 1,2,3 give 4. Codes 2,5 give 3. Codes 1,3,4 (2 deleted) find 4 taken and give max 4 + 1 =
// 5. An empty list gives 1 and returns before max_element, so the empty range is never
// dereferenced.
int ProposedCode(const QList<int> &codes)
{
    const int next = int(codes.size()) + 1;
    if (!codes.contains(next))
        return next;
    return *std::max_element(codes.begin(), codes.end()) + 1;
}

// None, like ParcelProblem::None, maps to an empty string.
QString MoveProblemText(MoveProblem problem)
{
    switch (problem) {
    case MoveProblem::SameHousehold:
        return QStringLiteral("Alegeti o alta gospodarie, nu tot asta!");
    case MoveProblem::ToLessee:
        return QStringLiteral("Nu puteti muta parcela la Arendas!");
    case MoveProblem::None:
        break;
    }
    return {};
}

// Locality "Deal", type 1, volume 2, position 3 gives "Deal TIP 1 Vol.2 Poz.3". The result appears
// in history entries and in the error prefixes passed to inTransaction.
QString ParcelPlaceText(const HouseholdPlace &place)
{
    return place.locality + QStringLiteral(" TIP ") + QString::number(place.type) + QStringLiteral(" Vol.") +
           QString::number(place.volume) + QStringLiteral(" Poz.") + QString::number(place.position);
}

// Empty name parts are skipped before joining, so a missing NUME3 leaves a single space instead of
// two.
QString LesseeName(Database &db, qint64 idid)
{
    QSqlQuery q =
        db.query(QStringLiteral("SELECT NUME1, NUME3, NUME4 FROM Identificare WHERE IDID = ?"), {idid});
    if (!q.next())
        return QStringLiteral("* neidentificat! *");
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        const QString part = q.value(i).toString().trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// ---- ParcelStore -------------------------------------------------------------------------------

ParcelStore::ParcelStore(AppContext &ctx, qint64 idid, const QString &year)
    : m_ctx(ctx), m_idid(idid), m_year(year), m_yearNumber(NumberOrZero(year))
{
}

// Reads the settings on every call. The change methods call it once, before their transaction, and
// keep the result.
bool ParcelStore::autoLease() const
{
    return ReadAdminIdentity(m_ctx.settings).autoArenda;
}

// "\r" separates the two lines of the message. requireSeen raises it when the chosen parcel is
// missing or differs.
const QString ParcelListChanged =
    QStringLiteral("Parcela aleasa a fost schimbata sau stearsa intre timp de alt calculator.\r"
                   "Nu s-a schimbat nimic; lista se reincarca, alegeti din nou parcela.");

namespace {

// What a clerk sees of a parcel and could have chosen it by; the picture is left aside.
bool sameParcel(const Parcel &a, const Parcel &b)
{
    // fisier is left out, so a picture set or cleared meanwhile by another workstation does not
    // block a change or a delete.
    return a.rand == b.rand && a.tarla == b.tarla && a.nrtarla == b.nrtarla && a.nrparc == b.nrparc &&
           a.nrcad == b.nrcad && a.blocf == b.blocf && a.categ == b.categ && a.supin == b.supin &&
           a.supex == b.supex && a.act == b.act && a.nract == b.nract && a.dataelib == b.dataelib &&
           a.vecn == b.vecn && a.vecs == b.vecs && a.vece == b.vece && a.vecv == b.vecv &&
           a.mentiuni == b.mentiuni && a.idcinel == b.idcinel;
}

} // namespace

// RunWriting's lambda returns nothing, so a valued result is captured into a default-constructed
// local. Because the whole lambda may run again, each work lambda must read everything it checks
// inside itself. HouseholdGone passes through untouched. Any other SqlError gets the who prefix
// and a line saying nothing changed, and keeps the original statement.
template <typename Work> auto ParcelStore::inTransaction(const QString &who, Work work)
{
    try {
        // Run again whole when the server cancels it for another workstation's change.
        if constexpr (std::is_void_v<decltype(work())>) {
            RunWriting(m_ctx.db, [&] {
                RequireHousehold(m_ctx.db, m_idid);
                work();
            });
        } else {
            decltype(work()) result{};
            RunWriting(m_ctx.db, [&] {
                RequireHousehold(m_ctx.db, m_idid);
                result = work();
            });
            return result;
        }
    } catch (const HouseholdGone &) {
        throw;
    } catch (const SqlError &e) {
        throw SqlError(who + QStringLiteral(" a ramas cum era.\r") + e.message(), e.statement());
    }
}

// ANUL is compared with the year as a number (m_yearNumber), and rows come in code order.
QList<Parcel> ParcelStore::parcels()
{
    QList<Parcel> list;
    QSqlQuery q = m_ctx.db.query(QStringLiteral("SELECT ") + ParcelColumns +
                                     QStringLiteral(" FROM Cap2b WHERE ANUL = ? AND IDID = ? ORDER BY RAND"),
                                 {m_yearNumber, m_idid});
    while (q.next())
        list << readParcel(q);
    return list;
}

// Throws SqlError when the code is gone. CheckMove and SetPicture call it partly just for that
// existence check.
Parcel ParcelStore::parcel(int rand)
{
    QSqlQuery q = m_ctx.db.query(QStringLiteral("SELECT ") + ParcelColumns +
                                     QStringLiteral(" FROM Cap2b WHERE ANUL = ? AND IDID = ? AND RAND = ?"),
                                 {m_yearNumber, m_idid, rand});
    if (!q.next())
        throw SqlError(QStringLiteral("Parcela cu codul %1 nu mai exista.").arg(rand));
    return readParcel(q);
}

// Looks the parcel up again by the code seen. Missing or different both give ParcelListChanged.
// The stored row is returned so callers use its current idcinel.
Parcel ParcelStore::requireSeen(const Parcel &seen)
{
    QSqlQuery q = m_ctx.db.query(QStringLiteral("SELECT ") + ParcelColumns +
                                     QStringLiteral(" FROM Cap2b WHERE ANUL = ? AND IDID = ? AND RAND = ?"),
                                 {m_yearNumber, m_idid, seen.rand});
    if (!q.next())
        throw SqlError(ParcelListChanged);
    const Parcel now = readParcel(q);
    if (!sameParcel(now, seen))
        throw SqlError(ParcelListChanged);
    return now;
}

// Ascending, which ProposedCode does not require but the list keeps.
QList<int> ParcelStore::codes()
{
    QList<int> list;
    QSqlQuery q =
        m_ctx.db.query(QStringLiteral("SELECT RAND FROM Cap2b WHERE ANUL = ? AND IDID = ? ORDER BY RAND"),
                       {m_yearNumber, m_idid});
    while (q.next())
        list << q.value(0).toInt();
    return list;
}

// Blank stored lines are skipped and the rest trimmed. Duplicates are kept.
QStringList ParcelStore::titulars(int rand)
{
    QStringList list;
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral("SELECT TITULAR FROM Cap2bTitulari WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
        {m_idid, rand, m_yearNumber});
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        if (!name.isEmpty())
            list << name;
    }
    return list;
}

// Member names that trim to empty are skipped.
QStringList ParcelStore::memberNames()
{
    QStringList list;
    for (const Member &m : ReadMembers(m_ctx.db, m_idid, m_year)) {
        const QString name = MemberName(m).trimmed();
        if (!name.isEmpty())
            list << name;
    }
    return list;
}

// One INSERT per line, with no check for old lines. Callers delete the code's lines first so they
// do not pile up.
void ParcelStore::insertTitulars(int rand, const QStringList &lines)
{
    for (const QString &line : lines)
        m_ctx.db.exec(
            QStringLiteral("INSERT INTO Cap2bTitulari (IDID, ANUL, RAND, TITULAR) VALUES (?, ?, ?, ?)"),
            {m_idid, m_yearNumber, rand,
             StoredText(QStringLiteral("Cap2bTitulari"), QStringLiteral("TITULAR"), line)});
}

// The history text is the action, then the household's place text, then the detail.
void ParcelStore::writeLog(const QString &action, const QString &detail)
{
    WriteLog(m_ctx, action + ParcelPlaceText(PlaceOf(m_ctx.db, m_idid)) + detail);
}

// Cleaning and the lease setting happen outside the transaction, so a retried attempt reuses them.
int ParcelStore::AddParcel(const ParcelInput &raw)
{
    const ParcelInput in = raw.cleaned();
    const bool lease = autoLease();
    return inTransaction(QStringLiteral("Gospodaria ") + ParcelPlaceText(PlaceOf(m_ctx.db, m_idid)), [&] {
        // Checked again inside the transaction because another workstation may have taken the code
        // after the dialog ran CheckParcel.
        if (codes().contains(in.rand))
            throw SqlError(ParcelProblemText(ParcelProblem::CodeInUse));
        writeLog(QStringLiteral("Adaugare Parcela Cap.2 b) "),
                 QStringLiteral(" Rand ") + QString::number(in.rand));
        // IDID, ANUL, RAND, the 17 ValueColumns values and an empty FISIER: 21 values for the 21
        // placeholders.
        QVariantList v{m_idid, m_yearNumber, in.rand};
        v << values(in);
        v << QStringLiteral("");
        m_ctx.db.exec(
            QStringLiteral("INSERT INTO Cap2b (IDID, ANUL, RAND, ") +
                ValueColumns.join(QStringLiteral(", ")) +
                QStringLiteral(
                    ", FISIER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            v);
        // Titular lines left under the code by an older change do not join the new parcel.
        m_ctx.db.exec(QStringLiteral("DELETE FROM Cap2bTitulari WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      {m_idid, in.rand, m_yearNumber});
        insertTitulars(in.rand, in.titulari);
        // Nothing is recomputed for an unleased parcel or when the option is off.
        if (lease && in.lessee >= 0) {
            RecomputeGiven(m_ctx.db, m_idid, m_yearNumber);
            RecomputeReceived(m_ctx.db, in.lessee, m_yearNumber);
        }
        return in.rand;
    });
}

int ParcelStore::ChangeParcel(const Parcel &seen, const ParcelInput &raw)
{
    const ParcelInput in = raw.cleaned();
    const bool lease = autoLease();
    // rand is the old code and in.rand the new one. The WHERE clauses use rand.
    const int rand = seen.rand;
    return inTransaction(QStringLiteral("Gospodaria ") + ParcelPlaceText(PlaceOf(m_ctx.db, m_idid)), [&] {
        // Run first, so a stale choice changes nothing and writes no history entry.
        const Parcel before = requireSeen(seen);
        // The parcel's own code is not a conflict when the code stays the same.
        if (in.rand != rand && codes().contains(in.rand))
            throw SqlError(ParcelProblemText(ParcelProblem::CodeInUse));
        writeLog(QStringLiteral("Modificare Parcela Cap.2 b) "),
                 QStringLiteral(" Rand ") + QString::number(in.rand));
        // The old lines are removed under the old code before the row moves. New lines are then
        // inserted under the new code.
        m_ctx.db.exec(QStringLiteral("DELETE FROM Cap2bTitulari WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      {m_idid, rand, m_yearNumber});
        QStringList set{QStringLiteral("RAND = ?")};
        for (const QString &c : ValueColumns)
            set << c + QStringLiteral(" = ?");
        // Values are the new RAND, the 17 values, then IDID, the old RAND and ANUL for the WHERE
        // clause. FISIER is not in the SET list, so the picture stays.
        QVariantList v{in.rand};
        v << values(in) << m_idid << rand << m_yearNumber;
        m_ctx.db.exec(QStringLiteral("UPDATE Cap2b SET ") + set.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      v);
        insertTitulars(in.rand, in.titulari);
        const qint64 was = before.idcinel;
        const qint64 now = in.lessee < 0 ? NotLeased : in.lessee;
        // When the lessee changes from 7 to 9, given is recomputed and received for both 7 and 9.
        // When it stays 7, received for 7 runs only once. From unleased to 9 recomputes given and
        // 9 only.
        if (lease && (was >= 0 || now >= 0)) {
            RecomputeGiven(m_ctx.db, m_idid, m_yearNumber);
            if (was >= 0)
                RecomputeReceived(m_ctx.db, was, m_yearNumber);
            if (now >= 0 && now != was)
                RecomputeReceived(m_ctx.db, now, m_yearNumber);
        }
        return in.rand;
    });
}

void ParcelStore::DeleteParcel(const Parcel &seen)
{
    const bool lease = autoLease();
    const int rand = seen.rand;
    // The lambda returns 0, so inTransaction takes its valued branch and the result is discarded.
    inTransaction(QStringLiteral("Gospodaria ") + ParcelPlaceText(PlaceOf(m_ctx.db, m_idid)), [&] {
        // The stored row, not the caller's copy, supplies the lessee used for the recompute.
        const Parcel gone = requireSeen(seen);
        writeLog(QStringLiteral("Stergere Parcela Cap.2 b) "),
                 QStringLiteral(" Rand ") + QString::number(rand));
        m_ctx.db.exec(QStringLiteral("DELETE FROM Cap2b WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      {m_idid, rand, m_yearNumber});
        m_ctx.db.exec(QStringLiteral("DELETE FROM Cap2bTitulari WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      {m_idid, rand, m_yearNumber});
        if (lease && gone.leased()) {
            RecomputeGiven(m_ctx.db, m_idid, m_yearNumber);
            RecomputeReceived(m_ctx.db, gone.idcinel, m_yearNumber);
        }
        return 0;
    });
}

// parcel(rand) throws SqlError when the code no longer exists. ToLessee refuses a move into the
// household that holds the parcel on lease.
MoveProblem ParcelStore::CheckMove(int rand, qint64 target)
{
    if (target == m_idid)
        return MoveProblem::SameHousehold;
    if (target == parcel(rand).idcinel)
        return MoveProblem::ToLessee;
    return MoveProblem::None;
}

int ParcelStore::MoveParcel(int rand, qint64 target)
{
    const bool lease = autoLease();
    // Places are read before the transaction, only to build the message prefix and history text.
    const HouseholdPlace from = PlaceOf(m_ctx.db, m_idid);
    const HouseholdPlace to = PlaceOf(m_ctx.db, target);
    const QString who = QStringLiteral("Gospodaria ") + ParcelPlaceText(from) +
                        QStringLiteral(" si gospodaria ") + ParcelPlaceText(to) + QStringLiteral(": parcela");
    return inTransaction(who, [&] {
        // Repeated inside the transaction so a change made since the dialog's own CheckMove is
        // caught.
        const MoveProblem problem = CheckMove(rand, target);
        if (problem != MoveProblem::None)
            throw SqlError(MoveProblemText(problem));
        if (m_ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare WHERE IDID = ?"), {target})
                .toInt() == 0)
            throw SqlError(QStringLiteral("Gospodaria aleasa nu mai exista."));
        // The target's largest code + 1, or 1 when it has none, because COALESCE turns a NULL MAX
        // into 0.
        const int code =
            m_ctx.db
                .scalar(
                    QStringLiteral("SELECT COALESCE(MAX(RAND), 0) FROM Cap2b WHERE ANUL = ? AND IDID = ?"),
                    {m_yearNumber, target})
                .toInt() +
            1;
        WriteLog(m_ctx, QStringLiteral("Mutare Parcela Cap.2 b) ") + ParcelPlaceText(from) +
                            QStringLiteral(" Rand ") + QString::number(rand) + QStringLiteral(" la ") +
                            ParcelPlaceText(to) + QStringLiteral(" Rand ") + QString::number(code));
        // Clears leftover titular lines at the target code so they do not join the moved parcel.
        m_ctx.db.exec(QStringLiteral("DELETE FROM Cap2bTitulari WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      {target, code, m_yearNumber});
        // Both tables get the same IDID and RAND change, so the titular lines follow the parcel.
        for (const QString &table : {QStringLiteral("Cap2b"), QStringLiteral("Cap2bTitulari")})
            m_ctx.db.exec(
                QStringLiteral("UPDATE %1 SET IDID = ?, RAND = ? WHERE ANUL = ? AND IDID = ? AND RAND = ?")
                    .arg(table),
                {target, code, m_yearNumber, m_idid, rand});
        // The parcel's area leaves one household and enters the other, so given is recomputed for
        // both.
        if (lease) {
            RecomputeGiven(m_ctx.db, m_idid, m_yearNumber);
            RecomputeGiven(m_ctx.db, target, m_yearNumber);
        }
        return code;
    });
}

void ParcelStore::SetPicture(int rand, const QString &path)
{
    // A path longer than the FISIER column width is refused before any transaction or history
    // entry.
    if (path.size() > FindTable(QStringLiteral("Cap2b"))->column(QStringLiteral("FISIER"))->width)
        throw SqlError(QStringLiteral("Calea pozei are peste 240 de caractere si nu poate fi memorata."));
    inTransaction(QStringLiteral("Gospodaria ") + ParcelPlaceText(PlaceOf(m_ctx.db, m_idid)), [&] {
        // Called only so a vanished code raises SqlError before the history entry.
        parcel(rand);
        writeLog(QStringLiteral("Alegere Poza Parcela Cap.2 b) "),
                 QStringLiteral(" Rand ") + QString::number(rand));
        m_ctx.db.exec(QStringLiteral("UPDATE Cap2b SET FISIER = ? WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      {path, m_idid, rand, m_yearNumber});
        return 0;
    });
}

void ParcelStore::ClearPicture(int rand)
{
    inTransaction(QStringLiteral("Gospodaria ") + ParcelPlaceText(PlaceOf(m_ctx.db, m_idid)), [&] {
        writeLog(QStringLiteral("Stergere Poza Parcela Cap.2 b) "),
                 QStringLiteral(" Rand ") + QString::number(rand));
        // No picture is stored as an empty string, not NULL, matching AddParcel.
        m_ctx.db.exec(QStringLiteral("UPDATE Cap2b SET FISIER = ? WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      {QStringLiteral(""), m_idid, rand, m_yearNumber});
        return 0;
    });
}

// ---- HouseholdParcelsModel ---------------------------------------------------------------------------

void HouseholdParcelsModel::setParcels(const QList<Parcel> &parcels)
{
    // A full reset, since the whole list is replaced and views must drop their indexes.
    beginResetModel();
    m_parcels = parcels;
    endResetModel();
}

// A linear search by code, returning -1 when the code is not in the list.
int HouseholdParcelsModel::rowOfRand(int rand) const
{
    for (int r = 0; r < m_parcels.size(); ++r)
        if (m_parcels.at(r).rand == rand)
            return r;
    return -1;
}

// A flat table: valid parents have no children.
int HouseholdParcelsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_parcels.size());
}

int HouseholdParcelsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HouseholdParcelsModel::data(const QModelIndex &index, int role) const
{
    // Also guards a row index that is past the end of the list.
    if (!index.isValid() || index.row() >= m_parcels.size())
        return {};
    const Parcel &p = m_parcels.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == SupIn || index.column() == SupEx)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == Rand || index.column() == DataElib)
            return int(Qt::AlignCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Tarla:
        return p.tarla;
    case Rand:
        return p.rand;
    case SupIn:
        return HectareText(p.supin);
    case SupEx:
        return HectareText(p.supex);
    case NrTarla:
        return p.nrtarla;
    case NrParc:
        return p.nrparc;
    case NrCad:
        return p.nrcad;
    case Categ:
        return CategoryText(p.categ);
    case BlocF:
        return p.blocf;
    case Act:
        return p.act;
    case NrAct:
        return p.nract;
    case DataElib:
        return DeedDateText(p.dataelib);
    case VecN:
        return p.vecn;
    case VecS:
        return p.vecs;
    case VecE:
        return p.vece;
    case VecV:
        return p.vecv;
    default:
        return {};
    }
}

QVariant HouseholdParcelsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must follow the Column enum, since section is used directly as the index.
    static const char *titles[ColumnCount] = {"Denumirea parcelei/tarlalei",
                                              "Cod rand",
                                              "Intravilan",
                                              "Extravilan",
                                              "Numar tarla",
                                              "Nr.parcela",
                                              "Nr. cadastral",
                                              "Categoria de folosinta",
                                              "Bloc fizic",
                                              "Denumire act",
                                              "Nr.",
                                              "Din data",
                                              "Nord",
                                              "Sud",
                                              "Est",
                                              "Vest"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
