/*
 * Builds the person search list and the table model that shows it. ReadPersons makes two reads,
 * the households first and then the year's members, and joins them in memory by household IDID. It
 * returns the members ordered by name, each carrying its household's texts and a pointer to one
 * shared FoundHousehold. PersonSearchModel never reorders that list. It shows it through m_shown,
 * a list of indexes that rebuild recomputes whenever the persons, the filter or the sort column
 * change. person, rowOfKey and data all read through m_shown.
 */
#include "households/personsearch.h"

#include "db/database.h"
#include "db/rowreader.h"
#include "households/householdlist.h"
#include "text/romanian.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Every household with its name, domicile and address columns by register type.
const QString HouseholdsSql = QStringLiteral(
    "SELECT I.IDID, V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ, I.ROL, "
    "CASE WHEN V.TIPRA = 3 THEN I.NUME3 WHEN V.TIPRA = 4 THEN I.NUME4 ELSE I.NUME1 END, "
    "CASE V.TIPRA WHEN 1 THEN V.LOCALIT WHEN 2 THEN I.LOC2 WHEN 3 THEN I.LOC3 ELSE I.LOC4 END, "
    "CASE V.TIPRA WHEN 3 THEN I.STRADA3 WHEN 4 THEN I.STRADA4 ELSE I.STRADA1 END, "
    "CASE V.TIPRA WHEN 3 THEN I.NR3 WHEN 4 THEN I.NR4 ELSE I.NR1 END, "
    "CASE V.TIPRA WHEN 3 THEN I.BLOC3 WHEN 4 THEN I.BLOC4 ELSE I.BLOC1 END, "
    "CASE V.TIPRA WHEN 3 THEN I.SCARA3 WHEN 4 THEN I.SCARA4 ELSE I.SCARA1 END, "
    "CASE V.TIPRA WHEN 3 THEN I.ETAJ3 WHEN 4 THEN I.ETAJ4 ELSE I.ETAJ1 END, "
    "CASE V.TIPRA WHEN 3 THEN I.APART3 WHEN 4 THEN I.APART4 ELSE I.APART1 END "
    "FROM Identificare I JOIN Volume V ON V.IDVOL = I.IDVOL WHERE V.TIPRA BETWEEN 1 AND 4");

// The members of the year.
const QString MembersSql =
    QStringLiteral("SELECT IDID, RAND, COD, CNP, DECEDAT, NUME, PRENUME FROM Cap1 WHERE ANUL = ?");

// An empty typed text matches every value. Otherwise the match is a case-insensitive prefix, so
// "io" matches "Ion".
bool startsWith(const QString &value, const QString &typed)
{
    return typed.isEmpty() || value.startsWith(typed, Qt::CaseInsensitive);
}

// Follows the same empty rule as startsWith, but the whole value must equal the typed text,
// ignoring case.
bool equals(const QString &value, const QString &typed)
{
    return typed.isEmpty() || value.compare(typed, Qt::CaseInsensitive) == 0;
}

// The text a column sorts by. rebuild calls it only for text columns, so the numeric columns fall
// to the default here, along with Numep, for which rebuild does not sort at all.
const QString &sortText(const FoundPerson &p, int column)
{
    switch (column) {
    case PersonSearchModel::Numeg:
        return p.numeg;
    case PersonSearchModel::Localit:
        return p.localit();
    case PersonSearchModel::Rol:
        return p.rol();
    case PersonSearchModel::Cnp:
        return p.cnp;
    case PersonSearchModel::Locdom:
        return p.locdom;
    case PersonSearchModel::Adresa:
        return p.adresa;
    default:
        return p.numep;
    }
}

// Returned by reference from the FoundPerson accessors when a person has no household, so they can
// hand out a reference without a temporary.
const QString NoText;

// A household as its members take it.
struct Household
{
    int tipra = 0;
    int volum = 0;
    int poz = 0;
    // Kept once per household and copied into each member's own fields by ReadPersons.
    QString numeg;
    QString locdom;
    QString adresa;
    // The one FoundHousehold that every member of this household points to.
    QExplicitlySharedDataPointer<FoundHousehold> shared;
};

// Moves every person to its place (place[i] for the one now at i) following the cycles of the
// permutation, so that no row is copied and no second list is made; place is left spent.
void MoveToPlaces(QList<FoundPerson> &persons, std::vector<int> &place)
{
    for (std::size_t i = 0; i < place.size(); ++i) {
        // Each swap puts one person in its final place, so the inner loop ends within the length
        // of its cycle. For example, place=[1,0,2] swaps persons 0 and 1 once, after which every
        // entry equals its index.
        while (place[i] != int(i)) {
            const auto to = std::size_t(place[i]);
            std::swap(persons[qsizetype(i)], persons[qsizetype(to)]);
            std::swap(place[i], place[to]);
        }
    }
}

} // namespace

QList<FoundPerson> ReadPersons(Database &db, const QString &year)
{
    // Two plain reads joined in memory: each household's texts are made once and shared by its
    // members, and the texts that repeat over the commune (localities, streets, numbers) once.
    SharedTexts shared;
    // Streets already upper-cased, keyed by their UTF-8 bytes, so each distinct street is
    // converted only once.
    QHash<QByteArray, QString> upperStreets;
    // Reused from row to row and cleared before each address is built.
    QByteArray address;
    std::vector<Household> households;
    // Maps a household's IDID to its index in households, for the join with the members.
    QHash<qint64, qsizetype> householdOf;
    db.readRows(HouseholdsSql, {}, [&](RowReader &r) {
        while (r.next()) {
            Household h;
            h.shared = new FoundHousehold;
            h.shared->localit = shared(r.utf8(1));
            h.tipra = int(r.integer(2));
            h.volum = int(r.integer(3));
            h.poz = int(r.integer(4));
            h.shared->rol = r.text(5);
            h.numeg = r.text(6);
            h.locdom = shared(r.utf8(7));
            const QByteArrayView street = r.utf8(8);
            QString &upper = h.shared->strada;
            // fromRawData looks the bytes up without copying them. A miss gives a null QString,
            // which is how an unseen street is told apart from a cached one. An empty street is
            // never cached and leaves strada null.
            upper = upperStreets.value(QByteArray::fromRawData(street.data(), street.size()));
            if (upper.isNull() && !street.isEmpty()) {
                upper = QString::fromUtf8(street).toUpper();
                upperStreets.insert(street.toByteArray(), upper);
            }
            const QByteArrayView number = r.utf8(9);
            h.shared->nr = shared(number);
            // The address put together in UTF-8 and made a text once.
            address.clear();
            address.append("str.").append(street).append(" nr.").append(number);
            address.append(" bl.").append(r.utf8(10)).append(" sc.").append(r.utf8(11));
            address.append(" et.").append(r.utf8(12)).append(" ap.").append(r.utf8(13));
            h.adresa = QString::fromUtf8(address);
            // Cut after conversion, so the limit of 160 counts characters, not UTF-8 bytes.
            h.adresa.truncate(160);
            // QHash::insert replaces an earlier entry for the same IDID, so only the last
            // household read under that IDID receives members.
            householdOf.insert(r.integer(0), qsizetype(households.size()));
            households.push_back(std::move(h));
        }
    });
    // Each member made whole as read: its household's texts are copied while the household's
    // row is still at hand (the members of a household come together), which costs far less than
    // copying them in name order, where every member lands on another household. Each distinct
    // name (surname and first name) is made once.
    QList<FoundPerson> persons;
    // Four members per household is only a starting capacity; the lists grow past it.
    persons.reserve(qsizetype(households.size()) * 4);
    std::vector<int> nameOfPerson;
    nameOfPerson.reserve(households.size() * 4);
    QList<QString> names;
    QHash<QByteArray, int> nameOf;
    QByteArray pair;
    db.readRows(MembersSql, {NumberOrZero(year)}, [&](RowReader &r) {
        while (r.next()) {
            const qint64 idid = r.integer(0);
            const auto household = householdOf.constFind(idid);
            // Members whose IDID has no household from the first read, such as those in a register
            // type outside 1 to 4, are left out.
            if (household == householdOf.cend())
                continue;
            const QByteArrayView surname = r.utf8(5);
            const QByteArrayView given = r.utf8(6);
            pair.clear();
            // The NUL byte between surname and given name keeps pairs such as "AB"+"C" and
            // "A"+"BC" apart.
            pair.append(surname).append('\0').append(given);
            auto name = nameOf.constFind(pair);
            if (name == nameOf.cend()) {
                // The surname stays as stored and only the given name is upper-cased.
                names << QString::fromUtf8(surname) + QLatin1Char(' ') + QString::fromUtf8(given).toUpper();
                name = nameOf.insert(pair, int(names.size() - 1));
            }
            const Household &h = households[std::size_t(household.value())];
            FoundPerson &p = persons.emplace_back();
            // For example, IDID 57 and RAND 3 give 5703, and idid() recovers 57 by dividing by
            // 100. This holds only while RAND stays below 100.
            p.key = idid * 100 + r.integer(1);
            p.tipra = h.tipra;
            p.volum = h.volum;
            p.poz = h.poz;
            // Exact byte comparisons: only "1" marks the head and only "DA" marks a deceased
            // member.
            p.head = r.utf8(2) == QByteArrayView("1");
            p.cnp = r.text(3);
            p.deceased = r.utf8(4) == QByteArrayView("DA");
            p.numep = names.at(name.value());
            p.numeg = h.numeg;
            p.locdom = h.locdom;
            p.adresa = h.adresa;
            p.household = h.shared;
            // The name index of each person, parallel to persons; it drives the reordering below.
            nameOfPerson.push_back(name.value());
        }
    });
    // Ordered by name, equal names in the order read: the distinct names are sorted once, the
    // members counted into their places by the rank of their name, then moved there.
    std::vector<int> byName(std::size_t(names.size()));
    std::iota(byName.begin(), byName.end(), 0);
    // QString's operator< compares UTF-16 code units and is case-sensitive, so this is not an
    // alphabetical order by Romanian rules.
    std::sort(byName.begin(), byName.end(), [&names](int a, int b) { return names.at(a) < names.at(b); });
    std::vector<int> start(byName.size() + 1, 0);
    std::vector<int> rank(byName.size());
    // Two spellings may make one name ("Ion", "ION"): they share a rank, so that their members
    // keep the order read.
    int ranked = -1;
    for (std::size_t r = 0; r < byName.size(); ++r) {
        if (r == 0 || names.at(byName[r]) != names.at(byName[r - 1]))
            ++ranked;
        rank[std::size_t(byName[r])] = ranked;
    }
    for (int name : nameOfPerson)
        ++start[std::size_t(rank[std::size_t(name)]) + 1];
    // Turns the counts into starting offsets: start[k] becomes the first place for rank k.
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> place(nameOfPerson.size());
    for (std::size_t i = 0; i < nameOfPerson.size(); ++i)
        place[i] = start[std::size_t(rank[std::size_t(nameOfPerson[i])])]++;
    MoveToPlaces(persons, place);
    return persons;
}

// The household accessors return the shared texts, or an empty text for a person built without a
// household.
const QString &FoundPerson::localit() const
{
    return household ? household->localit : NoText;
}

const QString &FoundPerson::rol() const
{
    return household ? household->rol : NoText;
}

const QString &FoundPerson::strada() const
{
    return household ? household->strada : NoText;
}

const QString &FoundPerson::nr() const
{
    return household ? household->nr : NoText;
}

bool PersonFilter::matches(const FoundPerson &p) const
{
    // Deceased persons and non-heads are dropped by their flags before any text is compared.
    if (!withDeceased && p.deceased)
        return false;
    if (headsOnly && !p.head)
        return false;
    // The street is compared against the upper-cased strada. The number and the domicile must
    // match as whole values.
    return startsWith(p.numep, name) && startsWith(p.cnp, cnp) && startsWith(p.numeg, household) &&
           startsWith(p.strada(), street) && equals(p.nr(), number) && equals(p.locdom, domicile);
}

void PersonSearchModel::setPersons(QList<FoundPerson> persons)
{
    // Each setter replaces its input and then recomputes the shown rows in full.
    m_persons = std::move(persons);
    rebuild();
}

void PersonSearchModel::setFilter(const PersonFilter &filter)
{
    m_filter = filter;
    rebuild();
}

void PersonSearchModel::sortBy(int column)
{
    // A column out of range falls back to name order.
    m_sortColumn = column >= 0 && column < ColumnCount ? column : int(Numep);
    rebuild();
}

void PersonSearchModel::rebuild()
{
    QVector<int> shown;
    shown.reserve(m_persons.size());
    for (int i = 0; i < m_persons.size(); ++i)
        if (m_filter.matches(m_persons.at(i)))
            shown << i;
    const int column = m_sortColumn;
    // m_persons is already in name order and shown holds ascending indexes, so the name column
    // needs no sort.
    if (column != Numep) {
        auto number = [column](const FoundPerson &p) {
            return column == Tipra ? p.tipra : column == Volum ? p.volum : p.poz;
        };
        const bool numeric = column == Tipra || column == Volum || column == Poz;
        // A stable sort keeps name order among equal values, as sortBy promises.
        std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
            const FoundPerson &pa = m_persons.at(a);
            const FoundPerson &pb = m_persons.at(b);
            if (numeric)
                return number(pa) < number(pb);
            return sortText(pa, column) < sortText(pb, column);
        });
    }
    // A full reset rather than row moves, so every view re-reads rowCount and data afterwards.
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

int PersonSearchModel::rowOfKey(qint64 key) const
{
    // A linear scan over the shown rows, so its cost grows with the number shown.
    for (int r = 0; r < m_shown.size(); ++r)
        if (m_persons.at(m_shown.at(r)).key == key)
            return r;
    return -1;
}

QStringList PersonSearchModel::domiciles() const
{
    // The persons' localities share their texts: most are passed over by where their text lies,
    // without reading it.
    QSet<const QChar *> passed;
    QSet<QString> seen;
    QStringList list;
    for (const FoundPerson &p : m_persons) {
        // Persons whose locdom points at storage already passed are skipped without comparing
        // text. Equal texts held in separate storage still reach the value check below.
        if (passed.contains(p.locdom.constData()))
            continue;
        passed.insert(p.locdom.constData());
        // Blank localities are left out. seen removes the duplicates that the pointer check let
        // through.
        if (!p.locdom.trimmed().isEmpty() && !seen.contains(p.locdom)) {
            seen.insert(p.locdom);
            list << p.locdom;
        }
    }
    SortRomanian(list);
    return list;
}

int PersonSearchModel::rowCount(const QModelIndex &parent) const
{
    // A flat table, so no item has children.
    return parent.isValid() ? 0 : m_shown.size();
}

int PersonSearchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PersonSearchModel::data(const QModelIndex &index, int role) const
{
    // Rows past the shown count give an empty value.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    // Right-aligns the three numeric columns.
    if (role == Qt::TextAlignmentRole &&
        (index.column() == Tipra || index.column() == Volum || index.column() == Poz))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const FoundPerson &p = person(index.row());
    switch (index.column()) {
    case Numep:
        return p.numep;
    case Numeg:
        return p.numeg;
    case Localit:
        return p.localit();
    case Tipra:
        return p.tipra;
    case Volum:
        return p.volum;
    case Poz:
        return p.poz;
    case Rol:
        return p.rol();
    case Cnp:
        return p.cnp;
    case Locdom:
        return p.locdom;
    case Adresa:
        return p.adresa;
    default:
        return {};
    }
}

QVariant PersonSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles follow the order of the Column enum, which the section indexes directly.
    static const char *titles[ColumnCount] = {"Numele si prenume membru / Reprezentant",
                                              "Cap gospodarie / Societatea",
                                              "Localitatea",
                                              "TIP",
                                              "Volum",
                                              "Pozitia",
                                              "ROL",
                                              "CNP",
                                              "Localitatea de domiciliu",
                                              "Adresa"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
