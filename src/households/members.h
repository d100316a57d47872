#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppContext;
class Database;

// One member of a household in a year (a row of Cap1).
struct Member
{
    int rand = 0;
    QString decedat = QStringLiteral("NU"); // "NU" or "DA"
    QString nume;
    QString init;
    QString prenume;
    QString cnp;
    QString codsex = QStringLiteral("1"); // "1" male, "2" female
    QString cod;                          // relationship code, "1" = head of household
    QString denum;                        // relationship text
    QDate datan;                          // null when not known
    QString mentiuni;

    bool isHead() const { return cod == QLatin1String("1"); }
    bool deceased() const { return decedat == QLatin1String("DA"); }
};

// The 14 relationship texts in the order offered; RelationCode gives their code ("0" for a text
// not in the list).
const QStringList &RelationTexts();
QString RelationCode(const QString &text);
extern const QString HeadRelation; // "cap de gospodarie"

// A person's full name as the register writes it: surname, then " I." when the initial is not
// blank, then a blank and the first name ("POPESCU I. Ion", "POPESCU Ion").
QString PersonFullName(const QString &nume, const QString &init, const QString &prenume);
// NUMEAF of a member.
QString MemberName(const Member &m);
// DATANAF: dd.MM.yyyy, or "-" for an unknown date.
QString MemberDateText(const QDate &date);

// The members of a household in a year, in row order.
QList<Member> ReadMembers(Database &db, qint64 idid, const QString &year);
// The head of household is the member whose COD is "1" (the first such row when, against the
// rules, there are several); none when the household has no head in the year. Every part that
// names the head (identification, lists, searches, printouts) asks this.
std::optional<Member> HeadOfHousehold(Database &db, qint64 idid, const QString &year);

// Where a household lies, for the history texts: "loc.X TIP 1 vol.2 poz.15".
struct HouseholdPlace
{
    QString locality;
    int type = 0;
    int volume = 0;
    int position = 0;
    QString logSuffix() const;
};
HouseholdPlace PlaceOf(Database &db, qint64 idid);

// A member as the clerk saw it in the list: its row and what names it. A change or deletion
// goes ahead only while that row still holds the same person (another workstation may have
// added, moved or deleted members meanwhile).
struct MemberRef
{
    MemberRef(const Member &m) : rand(m.rand), nume(m.nume), init(m.init), prenume(m.prenume), cnp(m.cnp) {}
    int rand = 0;
    QString nume;
    QString init;
    QString prenume;
    QString cnp;
};
// The clerk's message when the list changed under him.
extern const QString MemberListChanged;

// What the member dialog gathered.
struct MemberInput
{
    int rand = 0;
    QString nume;
    QString init;
    QString prenume;
    QString cnp;
    QString sex = QStringLiteral("M"); // "M" or "F"
    QDate datan;
    QString relation = QStringLiteral("sot/sotie");
    QString decedat = QStringLiteral("NU");
    QString mentiuni;

    Member toMember() const;
};

// The checks of the member dialog that need no database, in their order.
enum class MemberProblem {
    None,
    BadRow,          // "Numar rand incorect!" at "Numar Rand"
    RowOne,          // "Nu puteti inlocui linia 1!" at "Numar Rand"
    BadSurname,      // "Nume incorect!"
    BadFirstName,    // "Prenume incorect!"
    BadCnp,          // "CNP incorect!"
    FutureBirthDate, // "Data nasterii e aiurea!"
    LivingHead,      // "Exista deja un cap de gospodarie in viata!" at "Grad de rudenie"
    HeadLeaves       // "Nu puteti lasa gospodaria fara cap!..." (the relationship is set back)
};
QString MemberProblemText(MemberProblem problem);

// What the dialog knows of the household: whether the member edited is the head now, whether the
// household's head is alive (no head counts as not alive) and whether the row box may be changed.
struct MemberCheckContext
{
    bool editingHead = false;
    bool headAlive = true;
    bool rowEditable = true;
    QDate today = QDate::currentDate();
};
MemberProblem CheckMember(const MemberInput &in, const MemberCheckContext &context);

// Members: reading, checking against other rows, adding, changing and deleting. Every change runs
// in one transaction together with its history entry.
class MemberStore
{
public:
    MemberStore(AppContext &ctx, qint64 idid, const QString &year) : m_ctx(ctx), m_idid(idid), m_year(year) {}

    QList<Member> members();
    // The question text when the code belongs to a member (not a head) of another household of
    // the year whose position is not cancelled; empty when none.
    QString DuplicateCnpQuestion(const QString &cnp);
    // True when another living spouse ("2", "NU") is listed; exceptRand leaves the member being
    // changed out (0 for a new member).
    bool LivingSpouseExists(int exceptRand);

    // Adds at the row number (a number beyond the end adds at the end); the rows from that number
    // on move down by one. A new head makes the previous one "neinrudit" and is copied into the
    // identification data. Returns the row number given. A second living head is refused.
    int AddMember(const MemberInput &in);
    // Changes the member seen and moves it to in.rand (within the list). The head cannot stop
    // being head; another member becomes head only while the head is deceased. Raises SqlError
    // (MemberListChanged) and changes nothing when the row no longer holds that member.
    int ChangeMember(const MemberRef &seen, const MemberInput &in);
    // Deletes the member seen; the rows after it move up. The head cannot be deleted. Raises
    // SqlError (MemberListChanged) and deletes nothing when the row no longer holds that member.
    void DeleteMember(const MemberRef &seen);

private:
    int memberCount();
    // Inside the change's transaction: the household exists and the row still holds the member.
    void requireSeen(const MemberRef &seen);
    // The rules hold whatever the caller checked: one living head, and never none.
    void refuseSecondLivingHead(int exceptRand);
    void demoteHead();
    void copyHeadToIdentification(const Member &head);
    void writeRow(const QString &where, const QVariantList &whereValues, const Member &m);
    void log(const QString &action, const Member &m);

    AppContext &m_ctx;
    qint64 m_idid;
    QString m_year;
};

// The member grid of page 3.
class MemberListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Rand, Nume, Cnp, CodSex, Denumire, Cod, DataNasterii, Decedat, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setMembers(const QList<Member> &members);
    const QList<Member> &members() const { return m_members; }
    int rowOfRand(int rand) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Member> m_members;
};
