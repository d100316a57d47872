/*
 * Reads, checks and writes the members of one household in one year (the Cap1 rows), keeping their
 * row numbers consecutive from 1 and exactly one living head. The free functions serve the member
 * dialog: relationship codes, names and CheckMember, which needs no database. MemberStore runs
 * each change inside RunWriting with its history entry, first confirming through requireSeen that
 * the row still holds the person the clerk saw. When the head's data changes, it is copied into
 * Identificare. MemberListModel displays a list that the caller reads with ReadMembers and passes
 * to setMembers.
 */
#include "households/members.h"

#include "context/appcontext.h"
#include "db/database.h"
#include "db/writing.h"
#include "history/changelog.h"
#include "households/cnp.h"
#include "households/householdlist.h"
#include "households/householdrows.h"
#include "text/textutil.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

const QString LineBreak = QStringLiteral("\r\n");
// A row number no household reaches: the member being moved waits there.
constexpr int ParkingRow = 1000;

// The column order here fixes the indexes readMember uses (0 is RAND … 10 is MENTIUNI), so the two
// must change together.
const QString MemberColumns =
    QStringLiteral("RAND, DECEDAT, NUME, INIT, PRENUME, CNP, CODSEX, COD, DENUM, DATAN, MENTIUNI");

// DATAN is kept as ISO text; a NULL or unparsable value gives an invalid QDate, which the rest of
// the code treats as an unknown date.
Member readMember(const QSqlQuery &q)
{
    Member m;
    m.rand = q.value(0).toInt();
    m.decedat = q.value(1).toString();
    m.nume = q.value(2).toString();
    m.init = q.value(3).toString();
    m.prenume = q.value(4).toString();
    m.cnp = q.value(5).toString();
    m.codsex = q.value(6).toString();
    m.cod = q.value(7).toString();
    m.denum = q.value(8).toString();
    m.datan = QDate::fromString(q.value(9).toString(), Qt::ISODate);
    m.mentiuni = q.value(10).toString();
    return m;
}

QString stored(const QString &column, const QString &text)
{
    return StoredText(QStringLiteral("Cap1"), column, text);
}

// An unknown date is bound as a null QVariant of string type, so DATAN is stored as NULL rather
// than as an empty string.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

const QString HeadRelation = QStringLiteral("cap de gospodarie");
const QString MemberListChanged =
    QStringLiteral("Lista persoanelor a fost schimbata intre timp de alt calculator.\r"
                   "Nu s-a schimbat nimic; lista se reincarca, alegeti din nou persoana.");

const QStringList &RelationTexts()
{
    // RelationCode works from positions in this list, so inserting or reordering texts changes the
    // codes that are stored.
    static const QStringList texts = {HeadRelation,         "sot/sotie",    "fiu/fiica",
                                      "frate/sora",         "ginere/nora",  "mama/tata",
                                      "nepot/nepoata",      "socru/soacra", "stranepot/stranepoata",
                                      "unchi/matusa",       "var/vara",     "alte rude",
                                      "concubin/concubina", "neinrudit"};
    return texts;
}

// Positions 0–2 give "1"–"3" (head, spouse, child); 3–11 give "4"; 12–13 give "5". For example,
// "frate/sora" (position 3) gives "4" and "neinrudit" gives "5", the same code that demoteHead
// writes.
QString RelationCode(const QString &text)
{
    const int at = RelationTexts().indexOf(text);
    if (at < 0)
        return QStringLiteral("0");
    if (at <= 2)
        return QString::number(at + 1);
    return at <= 11 ? QStringLiteral("4") : QStringLiteral("5");
}

QString PersonFullName(const QString &nume, const QString &init, const QString &prenume)
{
    QString name = nume;
    // The initial is trimmed, so an initial of only blanks adds nothing; an empty first name still
    // leaves the trailing blank.
    if (!init.trimmed().isEmpty())
        name += QLatin1Char(' ') + init.trimmed() + QLatin1Char('.');
    return name + QLatin1Char(' ') + prenume;
}

QString MemberName(const Member &m)
{
    // Cut to 68 characters. The grid and the history texts show this form.
    return PersonFullName(m.nume, m.init, m.prenume).left(68);
}

QString MemberDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("-");
}

QList<Member> ReadMembers(Database &db, qint64 idid, const QString &year)
{
    QList<Member> list;
    // ANUL is compared with NumberOrZero of the year text. The RAND order is what gives
    // ReadMembers its row order.
    QSqlQuery q = db.query(QStringLiteral("SELECT ") + MemberColumns +
                               QStringLiteral(" FROM Cap1 WHERE IDID = ? AND ANUL = ? ORDER BY RAND"),
                           {idid, NumberOrZero(year)});
    while (q.next())
        list << readMember(q);
    return list;
}

std::optional<Member> HeadOfHousehold(Database &db, qint64 idid, const QString &year)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT ") + MemberColumns +
                               QStringLiteral(" FROM Cap1 WHERE IDID = ? AND ANUL = ? AND COD = '1' "
                                              "ORDER BY RAND"),
                           {idid, NumberOrZero(year)});
    // With several COD "1" rows, the lowest RAND wins because of the ORDER BY.
    if (!q.next())
        return std::nullopt;
    return readMember(q);
}

QString HouseholdPlace::logSuffix() const
{
    return QStringLiteral(", loc.") + locality + QStringLiteral(" TIP ") + QString::number(type) +
           QStringLiteral(" vol.") + QString::number(volume) + QStringLiteral(" poz.") +
           QString::number(position);
}

HouseholdPlace PlaceOf(Database &db, qint64 idid)
{
    // An unknown household leaves the defaults: an empty locality and zeros.
    HouseholdPlace place;
    QSqlQuery q = db.query(QStringLiteral("SELECT V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ FROM Identificare I "
                                          "JOIN Volume V ON V.IDVOL = I.IDVOL WHERE I.IDID = ?"),
                           {idid});
    if (q.next()) {
        place.locality = q.value(0).toString();
        place.type = q.value(1).toInt();
        place.volume = q.value(2).toInt();
        place.position = q.value(3).toInt();
    }
    return place;
}

Member MemberInput::toMember() const
{
    Member m;
    m.rand = rand;
    // Only an exact "DA" is kept; any other text becomes "NU".
    m.decedat = decedat == QLatin1String("DA") ? decedat : QStringLiteral("NU");
    m.nume = nume;
    m.init = init;
    m.prenume = prenume;
    m.cnp = cnp;
    // "F" gives "2"; every other value, an empty one included, gives "1".
    m.codsex = sex == QLatin1String("F") ? QStringLiteral("2") : QStringLiteral("1");
    // COD is derived from the relationship text, and DENUM keeps that text as chosen.
    m.cod = RelationCode(relation);
    m.denum = relation;
    m.datan = datan;
    m.mentiuni = CleanText(mentiuni);
    return m;
}

QString MemberProblemText(MemberProblem problem)
{
    switch (problem) {
    case MemberProblem::BadRow:
        return QStringLiteral("Numar rand incorect!");
    case MemberProblem::RowOne:
        return QStringLiteral("Nu puteti inlocui linia 1!");
    case MemberProblem::BadSurname:
        return QStringLiteral("Nume incorect!");
    case MemberProblem::BadFirstName:
        return QStringLiteral("Prenume incorect!");
    case MemberProblem::BadCnp:
        return QStringLiteral("CNP incorect!");
    case MemberProblem::FutureBirthDate:
        return QStringLiteral("Data nasterii e aiurea!");
    case MemberProblem::LivingHead:
        return QStringLiteral("Exista deja un cap de gospodarie in viata!");
    case MemberProblem::HeadLeaves:
        return QStringLiteral("Nu puteti lasa gospodaria fara cap!") + LineBreak +
               QStringLiteral("V-am corectat eu...");
    case MemberProblem::None:
        break;
    }
    return {};
}

MemberProblem CheckMember(const MemberInput &in, const MemberCheckContext &context)
{
    // The checks run in the enum's order and the first one that fails is returned. RowOne applies
    // only while the row box is editable.
    if (in.rand < 1)
        return MemberProblem::BadRow;
    if (context.rowEditable && in.rand == 1)
        return MemberProblem::RowOne;
    // A name needs at least three characters: "Ion" passes, "Io" fails.
    if (in.nume.size() <= 2)
        return MemberProblem::BadSurname;
    if (in.prenume.size() <= 2)
        return MemberProblem::BadFirstName;
    if (!in.cnp.isEmpty() && !CnpIsValid(in.cnp))
        return MemberProblem::BadCnp;
    // Only a date still to come is impossible: a child born today or yesterday is recorded.
    if (in.datan.isValid() && in.datan > context.today)
        return MemberProblem::FutureBirthDate;
    // Picking the head's relationship for someone else is refused while a head is alive. Giving
    // the current head another relationship is refused in every case.
    const bool head = in.relation == HeadRelation;
    if (head && !context.editingHead && context.headAlive)
        return MemberProblem::LivingHead;
    if (!head && context.editingHead)
        return MemberProblem::HeadLeaves;
    return MemberProblem::None;
}

// ---- MemberStore -------------------------------------------------------------------------------

QList<Member> MemberStore::members()
{
    return ReadMembers(m_ctx.db, m_idid, m_year);
}

int MemberStore::memberCount()
{
    // Counts every row of the household and year, deceased members included.
    return m_ctx.db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1 WHERE IDID = ? AND ANUL = ?"),
                {m_idid, NumberOrZero(m_year)})
        .toInt();
}

QString MemberStore::DuplicateCnpQuestion(const QString &cnp)
{
    // An empty code is never looked up.
    if (cnp.isEmpty())
        return {};
    // Heads, this household and cancelled positions are left out. By SQL rules, a row whose ANULAT
    // is NULL also fails the <> test and is left out. The ORDER BY decides which match is named.
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral(
            "SELECT C.NUME, C.INIT, C.PRENUME, I.POZ, V.LOCALIT, V.TIPRA, V.VOLUM "
            "FROM Cap1 C JOIN Identificare I ON I.IDID = C.IDID JOIN Volume V ON V.IDVOL = I.IDVOL "
            "WHERE C.ANUL = ? AND C.IDID <> ? AND C.COD <> '1' AND C.CNP = ? AND I.ANULAT <> 'DA' "
            "ORDER BY V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ"),
        {NumberOrZero(m_year), m_idid, cnp});
    while (q.next()) {
        const QString locality = q.value(4).toString();
        // A match with a blank locality is skipped and the next row is tried, so only the first
        // named place is reported.
        if (locality.trimmed().isEmpty())
            continue;
        return QStringLiteral("CNP-ul deja exista loc.") + locality + QStringLiteral(" TIP ") +
               q.value(5).toString() + QStringLiteral(" Vol. ") + q.value(6).toString() +
               QStringLiteral(" Poz. ") + q.value(3).toString() + QStringLiteral(", ") +
               PersonFullName(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()) +
               LineBreak + QStringLiteral("Continuam asa ?");
    }
    return {};
}

// Rows start at 1, so an exceptRand of 0 leaves nothing out. Only the exact value "NU" counts as
// living.
bool MemberStore::LivingSpouseExists(int exceptRand)
{
    return m_ctx.db
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1 WHERE IDID = ? AND ANUL = ? AND COD = '2' "
                                      "AND DECEDAT = 'NU' AND RAND <> ?"),
                       {m_idid, NumberOrZero(m_year), exceptRand})
               .toInt() > 0;
}

void MemberStore::refuseSecondLivingHead(int exceptRand)
{
    // Here any DECEDAT other than "DA" counts as living. The SqlError is thrown from inside the
    // caller's RunWriting.
    const int living =
        m_ctx.db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Cap1 WHERE IDID = ? AND ANUL = ? AND COD = '1' "
                                   "AND DECEDAT <> 'DA' AND RAND <> ?"),
                    {m_idid, NumberOrZero(m_year), exceptRand})
            .toInt();
    if (living > 0)
        throw SqlError(MemberProblemText(MemberProblem::LivingHead));
}

void MemberStore::demoteHead()
{
    // Every COD "1" row of the year is demoted. The callers first refuse a living head, so only
    // deceased heads reach this point. The values match RelationCode("neinrudit").
    m_ctx.db.exec(QStringLiteral("UPDATE Cap1 SET COD = '5', DENUM = 'neinrudit' "
                                 "WHERE IDID = ? AND ANUL = ? AND COD = '1'"),
                  {m_idid, NumberOrZero(m_year)});
}

void MemberStore::copyHeadToIdentification(const Member &head)
{
    const QString name =
        StoredText(QStringLiteral("Identificare"), QStringLiteral("NUME1"), MemberName(head));
    // The type is the volume's TIPRA, read through PlaceOf.
    if (PlaceOf(m_ctx.db, m_idid).type >= 3) {
        // A legal person's own code (CUIR) is not its representative's CNP: only the name follows.
        m_ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUMER = ? WHERE IDID = ?"), {name, m_idid});
        return;
    }
    const QString code = StoredText(QStringLiteral("Identificare"), QStringLiteral("CNP1"), head.cnp);
    m_ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = ?, CNP1 = ? WHERE IDID = ?"),
                  {name, code, m_idid});
}

void MemberStore::writeRow(const QString &where, const QVariantList &whereValues, const Member &m)
{
    // The values follow the SET column order, and whereValues are appended to fill the WHERE
    // placeholders. RAND is set from m.rand, which is how ChangeMember moves the parked row to its
    // new number.
    QVariantList values{m.rand,
                        stored("DECEDAT", m.decedat),
                        stored("NUME", m.nume),
                        stored("INIT", m.init),
                        stored("PRENUME", m.prenume),
                        stored("CNP", m.cnp),
                        stored("CODSEX", m.codsex),
                        stored("COD", m.cod),
                        stored("DENUM", m.denum),
                        dateValue(m.datan),
                        stored("MENTIUNI", m.mentiuni)};
    values << whereValues;
    m_ctx.db.exec(QStringLiteral("UPDATE Cap1 SET RAND = ?, DECEDAT = ?, NUME = ?, INIT = ?, PRENUME = ?, "
                                 "CNP = ?, CODSEX = ?, COD = ?, DENUM = ?, DATAN = ?, MENTIUNI = ? WHERE ") +
                      where,
                  values);
}

void MemberStore::requireSeen(const MemberRef &seen)
{
    // The household's existence is checked before its row is read.
    RequireHousehold(m_ctx.db, m_idid);
    QSqlQuery q = m_ctx.db.query(
        QStringLiteral("SELECT NUME, INIT, PRENUME, CNP FROM Cap1 WHERE IDID = ? AND ANUL = ? AND RAND = ?"),
        {m_idid, NumberOrZero(m_year), seen.rand});
    // A missing row, or any difference in the four stored texts, counts as a changed list.
    if (!q.next() || q.value(0).toString() != seen.nume || q.value(1).toString() != seen.init ||
        q.value(2).toString() != seen.prenume || q.value(3).toString() != seen.cnp)
        throw SqlError(MemberListChanged);
}

void MemberStore::log(const QString &action, const Member &m)
{
    // For example, "Adaugare persoana POPESCU Ion" followed by the place suffix.
    WriteLog(m_ctx, action + MemberName(m) + PlaceOf(m_ctx.db, m_idid).logSuffix());
}

int MemberStore::AddMember(const MemberInput &in)
{
    const int year = NumberOrZero(m_year);
    int added = 0;
    RunWriting(m_ctx.db, [&] {
        Member m = in.toMember();
        RequireHousehold(m_ctx.db, m_idid);
        // The rows stay consecutive: a number beyond the end adds at the end.
        m.rand = qBound(1, m.rand, memberCount() + 1);
        // The later rows shift first, so the new number is free for the INSERT.
        m_ctx.db.exec(
            QStringLiteral("UPDATE Cap1 SET RAND = RAND + 1 WHERE IDID = ? AND ANUL = ? AND RAND >= ?"),
            {m_idid, year, m.rand});
        // The old head is demoted before writeRow gives the new row COD "1"; in the other order,
        // demoteHead would demote the new head too. Passing 0 to refuseSecondLivingHead leaves no
        // row out.
        if (m.isHead()) {
            refuseSecondLivingHead(0);
            demoteHead();
            copyHeadToIdentification(m);
        }
        // Only the key is inserted; writeRow then fills the row by the same path a change uses.
        m_ctx.db.exec(QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND) VALUES (?, ?, ?)"),
                      {m_idid, year, m.rand});
        writeRow(QStringLiteral("IDID = ? AND ANUL = ? AND RAND = ?"), {m_idid, year, m.rand}, m);
        log(QStringLiteral("Adaugare persoana "), m);
        added = m.rand;
    });
    return added;
}

int MemberStore::ChangeMember(const MemberRef &seen, const MemberInput &in)
{
    const int year = NumberOrZero(m_year);
    // The old row number comes from what the clerk saw, not from the dialog.
    const int rand = seen.rand;
    int placed = 0;
    RunWriting(m_ctx.db, [&] {
        Member m = in.toMember();
        requireSeen(seen);
        const QVariantList household{m_idid, year};
        const int count = memberCount();
        // The member is already counted, so the end is count and not count + 1. qMax keeps the
        // upper bound at least 1 for qBound.
        m.rand = qBound(1, m.rand, qMax(1, count));
        // Whether the member was head is read from the database, so it does not depend on what the
        // dialog believed.
        const bool wasHead =
            m_ctx.db
                .scalar(QStringLiteral("SELECT COD FROM Cap1 WHERE IDID = ? AND ANUL = ? AND RAND = ?"),
                        {m_idid, year, rand})
                .toString() == QLatin1String("1");
        if (wasHead && !m.isHead())
            throw SqlError(MemberProblemText(MemberProblem::HeadLeaves));
        if (!wasHead && m.isHead()) {
            // This row is left out of the living-head count, and a deceased head is then demoted.
            refuseSecondLivingHead(rand);
            demoteHead();
        }
        // Example with 5 rows, moving row 2 to 4: row 2 goes to 1000; rows 3–5 become 2–4; the row
        // now at 4 goes to 5; the parked row is written as 4. The "RAND < ParkingRow" limits keep
        // the parked row out of both shifts.
        m_ctx.db.exec(QStringLiteral("UPDATE Cap1 SET RAND = ? WHERE IDID = ? AND ANUL = ? AND RAND = ?"),
                      {ParkingRow, m_idid, year, rand});
        m_ctx.db.exec(
            QStringLiteral("UPDATE Cap1 SET RAND = RAND - 1 WHERE IDID = ? AND ANUL = ? AND RAND > ? "
                           "AND RAND < ?"),
            {m_idid, year, rand, ParkingRow});
        m_ctx.db.exec(
            QStringLiteral("UPDATE Cap1 SET RAND = RAND + 1 WHERE IDID = ? AND ANUL = ? AND RAND >= ? "
                           "AND RAND < ?"),
            {m_idid, year, m.rand, ParkingRow});
        writeRow(QStringLiteral("IDID = ? AND ANUL = ? AND RAND = ?"), {m_idid, year, ParkingRow}, m);
        // Any change to the head, such as its name or CNP, is copied into Identificare again.
        if (m.isHead())
            copyHeadToIdentification(m);
        log(QStringLiteral("Modifica persoana "), m);
        placed = m.rand;
    });
    return placed;
}

void MemberStore::DeleteMember(const MemberRef &seen)
{
    const int year = NumberOrZero(m_year);
    const int rand = seen.rand;
    RunWriting(m_ctx.db, [&] {
        requireSeen(seen);
        // The member is looked up in the full list to get its code and its name for the log.
        const QList<Member> all = members();
        const auto found =
            std::find_if(all.begin(), all.end(), [rand](const Member &m) { return m.rand == rand; });
        if (found == all.end())
            throw SqlError(QStringLiteral("Persoana nu mai exista in lista."));
        // The head's row is refused before anything is written.
        if (found->isHead())
            throw SqlError(QStringLiteral("Nu puteti sterge Capul de gospodarie!"));
        log(QStringLiteral("Stergere persoana "), *found);
        // After the delete, the rows below move up one so the numbers stay consecutive.
        m_ctx.db.exec(QStringLiteral("DELETE FROM Cap1 WHERE IDID = ? AND RAND = ? AND ANUL = ?"),
                      {m_idid, rand, year});
        m_ctx.db.exec(
            QStringLiteral("UPDATE Cap1 SET RAND = RAND - 1 WHERE IDID = ? AND RAND > ? AND ANUL = ?"),
            {m_idid, rand, year});
    });
}

// ---- MemberListModel ---------------------------------------------------------------------------

void MemberListModel::setMembers(const QList<Member> &members)
{
    // A full reset, because the whole list is replaced.
    beginResetModel();
    m_members = members;
    endResetModel();
}

int MemberListModel::rowOfRand(int rand) const
{
    // Returns the grid row holding that row number, or -1 when no listed member has it.
    for (int r = 0; r < m_members.size(); ++r)
        if (m_members.at(r).rand == rand)
            return r;
    return -1;
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: child indexes have no rows.
    return parent.isValid() ? 0 : m_members.size();
}

int MemberListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_members.size())
        return {};
    const Member &m = m_members.at(index.row());
    // The four short code columns are centred.
    if (role == Qt::TextAlignmentRole && (index.column() == Rand || index.column() == CodSex ||
                                          index.column() == Cod || index.column() == Decedat))
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Rand:
        return m.rand;
    case Nume:
        return MemberName(m);
    case Cnp:
        return m.cnp;
    case CodSex:
        return m.codsex;
    case Denumire:
        return m.denum;
    case Cod:
        return m.cod;
    case DataNasterii:
        return MemberDateText(m.datan);
    case Decedat:
        return m.decedat;
    default:
        return {};
    }
}

QVariant MemberListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles follow the Column enum, so the enum and this array must change together.
    static const char *titles[ColumnCount] = {"Rand", "Nume si prenume", "CNP",    "Cod sex", "Denumire",
                                              "Cod",  "Data nasterii",   "Decedat"};
    // A section outside the columns gives an empty QVariant.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
