#include "reports/parcellist.h"

#include "chapters/chapterdata.h"
#include "db/database.h"
#include "db/rowreader.h"
#include "db/schema.h"
#include "documents/exportxlsmodel.h"
#include "documents/templates.h"
#include "feedback/progress.h"
#include "text/romanian.h"
#include "text/textutil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <tuple>

const QString ParcelAny = QStringLiteral("* INDIFERENT *");
const QString ParcelListModel::DefaultOrder = QStringLiteral("LOCALIT, TIPRA, VOLUM, POZ, TARLA, NRTARLA");

namespace {

// A deed date counts when its day number (days since 30.12.1899) is above 1000.
const QString LastIgnoredDate = QDate(1899, 12, 30).addDays(1000).toString(Qt::ISODate);

// The column a filter compares, and how.
struct FilterRule
{
    const char *field;
    enum Kind { Text, Typed, TypedOrNothing, Number, Category, Placement, Leased } kind;
};
const FilterRule Rules[ParcelFilterCount] = {
    {"LOCALIT", FilterRule::Text},         {"TIPRA", FilterRule::Number},
    {"NUME1", FilterRule::Text},           {"ACTDATA", FilterRule::Text},
    {"ACTNR", FilterRule::Typed},          {"CATEG", FilterRule::Category},
    {"SUPIN", FilterRule::Placement},      {"TARLA", FilterRule::Text},
    {"NRTARLA", FilterRule::Typed},        {"NRPARC", FilterRule::Typed},
    {"NRCAD", FilterRule::TypedOrNothing}, {"BLOCF", FilterRule::TypedOrNothing},
    {"ARENDAT", FilterRule::Text},         {"IDCINEL", FilterRule::Leased}};

const FilterRule &ruleOf(ParcelFilter f)
{
    return Rules[int(f)];
}

} // namespace

bool FilterAllowsTyping(ParcelFilter filter)
{
    const auto kind = ruleOf(filter).kind;
    return kind == FilterRule::Typed || kind == FilterRule::TypedOrNothing;
}

bool FilterFilledOnDemand(ParcelFilter filter)
{
    return FilterAllowsTyping(filter) || filter == ParcelFilter::Nume1;
}

ParcelCondition ParcelConditions(const QList<FilterState> &filters)
{
    ParcelCondition c;
    for (int f = 0; f < ParcelFilterCount; ++f)
        for (const FilterState &s : filters) {
            if (int(s.filter) != f)
                continue;
            switch (ruleOf(s.filter).kind) {
            case FilterRule::TypedOrNothing:
                if (s.text.trimmed().isEmpty())
                    break;
                [[fallthrough]];
            case FilterRule::Text:
            case FilterRule::Typed:
                // An emptied box asks for the rows whose value is empty.
                c.tests.append({s.filter, CleanText(s.text).trimmed()});
                break;
            case FilterRule::Number:
                c.tests.append({s.filter, {}, s.text.trimmed().toInt()});
                break;
            case FilterRule::Category:
                c.tests.append({s.filter, {}, LandCategories.indexOf(s.text) + 1});
                break;
            case FilterRule::Placement:
            case FilterRule::Leased:
                c.tests.append({s.filter, s.text});
                break;
            }
        }
    return c;
}

const QList<ParcelColumn> &ParcelListColumns()
{
    static const QList<ParcelColumn> columns = {
        {"LOCALIT", "Localitatea", ""},
        {"TIPRA", "TIP", ""},
        {"VOLUM", "Volum", ""},
        {"POZ", "Pozitia", ""},
        {"ROL", "ROL", ""},
        {"NUME1", "Cap de gospodarie", ""},
        {"TARLA", "Denumire", "Tarlaua"},
        {"NRTARLA", "Numar", "Tarlaua"},
        {"NRPARC", "Parcela", ""},
        {"CATEGS", "Categoria", ""},
        {"SUPINC", "Intravilan", "Suprafata - ha -"},
        {"SUPEXC", "Extravilan", "Suprafata - ha -"},
        {"ARENDAT", "Dat in arenda lui", ""},
        {"ACTDATA", "Denumire / Data", "Act de proprietate"},
        {"ACTNR", "Numarul", "Act de proprietate"},
        {"NRCAD", "Nr. cadastral", ""},
        {"BLOCF", "Bloc Fizic", ""},
        {"VECN", "Nord", "Vecinatati"},
        {"VECS", "Sud", "Vecinatati"},
        {"VECE", "Est", "Vecinatati"},
        {"VECV", "Vest", "Vecinatati"},
    };
    return columns;
}

QString SortField(const QString &field)
{
    if (field == QLatin1String("SUPINC"))
        return QStringLiteral("SUPIN");
    if (field == QLatin1String("SUPEXC"))
        return QStringLiteral("SUPEX");
    return field;
}

QString TotalAreaText(qint64 squareMetres)
{
    return ScaledText(squareMetres, 4);
}

// ---- the table ------------------------------------------------------------------------------

const QStringList &ParcelTable::Fields()
{
    static const QStringList fields = {"NRCRT",   "LOCALIT", "TIPRA",  "VOLUM",   "POZ",    "ROL",   "NUME1",
                                       "ACTDATA", "ACTNR",   "TARLA",  "NRTARLA", "NRPARC", "CATEG", "CATEGS",
                                       "NRCAD",   "BLOCF",   "VECN",   "VECS",    "VECE",   "VECV",  "SUPIN",
                                       "SUPEX",   "SUPINC",  "SUPEXC", "IDCINEL", "ARENDAT"};
    return fields;
}

const QStringList &ParcelTable::TextFields()
{
    static const QStringList fields = {"LOCALIT", "ROL",    "NUME1",  "ACTDATA", "ACTNR", "TARLA",
                                       "NRTARLA", "NRPARC", "CATEGS", "NRCAD",   "BLOCF", "VECN",
                                       "VECS",    "VECE",   "VECV",   "ARENDAT"};
    return fields;
}

namespace {

// The text fields by their place in TextFields().
enum TextColumn {
    TLocalit,
    TRol,
    TNume1,
    TActData,
    TActNr,
    TTarla,
    TNrTarla,
    TNrParc,
    TCategS,
    TNrCad,
    TBlocF,
    TVecN,
    TVecS,
    TVecE,
    TVecV,
    TArendat,
    TextColumns
};

// A household as its parcels show it: the holder's fields when it holds a listed position, and
// the name it is given as a lessee.
struct Household
{
    int holder = -1; // its place among the holders, when it holds a listed position
    int name = -1;   // the text id of its name among the holders' names
};

// The text fields a parcel row keeps itself, by their place in TextFields() (-1: the holder's,
// or the category's text).
constexpr int OwnTexts = 12;
constexpr int OwnSlot[TextColumns] = {-1, -1, -1, 0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9, 10, 11};

// The number fields by which the list may be ordered (the row number is the row's place, not
// kept).
enum NumberField { NTipra, NVolum, NPoz, NCateg, NSupin, NSupex, NIdcinel };
int numberField(const QString &field)
{
    static const QStringList names = {"TIPRA", "VOLUM", "POZ", "CATEG", "SUPIN", "SUPEX"};
    const qsizetype at = names.indexOf(field);
    return at < 0 ? NIdcinel : int(at);
}

// The households of the volumes of types 1 to 4, with their volume (driven by the few volumes
// through the households' volume index); the name by the type's own column (the head of
// household, the legal person). The cancelled ones too: they may still be named as lessees.
const char *const Households =
    "SELECT B.IDID, C.LOCALIT, C.TIPRA, C.VOLUM, B.POZ, B.ROL, CASE WHEN C.TIPRA IN (1, 2) THEN B.NUME1 "
    "WHEN C.TIPRA = 3 THEN B.NUME3 WHEN C.TIPRA = 4 THEN B.NUME4 END, "
    "CASE WHEN COALESCE(TRIM(B.ANULAT), '') <> 'DA' THEN 1 ELSE 0 END "
    "FROM \"Volume\" C CROSS JOIN \"Identificare\" B WHERE B.IDVOL = C.IDVOL AND C.TIPRA BETWEEN 1 AND 4";

const char *const ParcelsOfYear =
    "SELECT IDID, RAND, ACT, DATAELIB, NRACT, TARLA, NRTARLA, NRPARC, CATEG, NRCAD, BLOCF, VECN, VECS, "
    "VECE, VECV, SUPIN, SUPEX, IDCINEL FROM \"Cap2b\" WHERE ANUL = ?";

// A deed's text with its date when the date counts: "TITLU / 14.03.2005".
QString deedText(const QString &act, const QString &date)
{
    if (date.isEmpty() || date <= LastIgnoredDate)
        return act;
    return act + QStringLiteral(" / ") + date.mid(8, 2) + QLatin1Char('.') + date.mid(5, 2) +
           QLatin1Char('.') + date.left(4);
}

// The same text made of the bytes as read, in `out`, without a QString for each parcel; a date
// that is not plain ASCII takes the way above, where its characters are counted.
QByteArrayView deedText(QByteArrayView act, QByteArrayView date, QByteArray &out)
{
    static const QByteArray lastIgnored = LastIgnoredDate.toLatin1();
    const std::string_view day(date.data(), size_t(date.size()));
    if (day.empty() || day <= std::string_view(lastIgnored.constData(), size_t(lastIgnored.size())))
        return act;
    if (std::any_of(day.begin(), day.end(), [](char c) { return uchar(c) >= 0x80; })) {
        out = deedText(QString::fromUtf8(act), QString::fromUtf8(date)).toUtf8();
        return out;
    }
    // As QString::mid and left cut a short text.
    const auto piece = [&](size_t from, size_t length) {
        return from < day.size() ? day.substr(from, length) : std::string_view();
    };
    const auto add = [&](std::string_view part) { out.append(part.data(), qsizetype(part.size())); };
    out.resize(0);
    out.append(act.data(), act.size());
    add(" / ");
    add(piece(8, 2));
    add(".");
    add(piece(5, 2));
    add(".");
    add(piece(0, 4));
    return out;
}

// The register types in the order their parcels are numbered: types 1 and 2, then 3, then 4.
int typeGroup(int tipra)
{
    return tipra <= 2 ? 0 : (tipra == 3 ? 1 : 2);
}

// The indexes 0..count-1 ordered by their keys (`width` numbers each, `key(index, field)`,
// compared in turn), ties by index. When the keys' ranges fit in one 64-bit number together with
// the index (ranks, types, volumes, positions mostly do), each index is sorted as that one number,
// several times faster than comparing field by field, and no table of every key is made.
template <typename Key> std::vector<int> sortedByKeys(size_t count, size_t width, Key key)
{
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    if (count < 2)
        return order;
    std::vector<qint64> low(width, std::numeric_limits<qint64>::max());
    std::vector<qint64> high(width, std::numeric_limits<qint64>::min());
    for (size_t i = 0; i < count; ++i)
        for (size_t f = 0; f < width; ++f) {
            const qint64 k = key(i, f);
            low[f] = qMin(low[f], k);
            high[f] = qMax(high[f], k);
        }
    std::vector<int> bits(width);
    const int indexBits = int(std::bit_width(quint64(count - 1)));
    int total = indexBits;
    for (size_t f = 0; f < width; ++f) {
        bits[f] = int(std::bit_width(quint64(high[f]) - quint64(low[f])));
        total += bits[f];
    }
    if (total >= 64) {
        std::vector<qint64> keys(count * width);
        for (size_t i = 0; i < count; ++i)
            for (size_t f = 0; f < width; ++f)
                keys[i * width + f] = key(i, f);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const qint64 *ka = keys.data() + size_t(a) * width;
            const qint64 *kb = keys.data() + size_t(b) * width;
            for (size_t f = 0; f < width; ++f)
                if (ka[f] != kb[f])
                    return ka[f] < kb[f];
            return a < b;
        });
        return order;
    }
    std::vector<quint64> packed(count);
    for (size_t i = 0; i < count; ++i) {
        quint64 packedKey = 0;
        for (size_t f = 0; f < width; ++f)
            packedKey = (packedKey << bits[f]) | (quint64(key(i, f)) - quint64(low[f]));
        packed[i] = (packedKey << indexBits) | i;
    }
    std::sort(packed.begin(), packed.end());
    const quint64 mask = (quint64(1) << indexBits) - 1;
    for (size_t i = 0; i < count; ++i)
        order[i] = int(packed[i] & mask);
    return order;
}

// Only the list's own fields may order it.
QStringList checkedOrder(const QString &orderBy)
{
    QStringList fields;
    for (const QString &part : orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString field = part.trimmed().toUpper();
        if (!ParcelTable::Fields().contains(field))
            throw SqlError(QStringLiteral("Coloana necunoscuta: %1").arg(field));
        fields << SortField(field);
    }
    return fields;
}

} // namespace

// A parcel: its own texts' ids, its holder and its numbers; the holder's fields are kept once
// for all its parcels.
struct ParcelTable::Row
{
    qint32 own[OwnTexts];
    qint32 holder;
    qint32 categ;
    qint64 supin, supex, idcinel;
};

struct ParcelTable::Holder
{
    qint64 idid;
    qint32 tipra, volum, poz;
    qint32 locality, rol, name; // text ids
};

int ParcelTable::textOf(const Row &r, int column) const
{
    switch (column) {
    case TLocalit:
        return m_holders[size_t(r.holder)].locality;
    case TRol:
        return m_holders[size_t(r.holder)].rol;
    case TNume1:
        return m_holders[size_t(r.holder)].name;
    case TCategS:
        return r.categ >= 1 && size_t(r.categ) <= m_categories.size() ? m_categories[size_t(r.categ - 1)]
                                                                      : m_noCategory;
    default:
        return r.own[OwnSlot[column]];
    }
}

qint64 ParcelTable::numberOf(const Row &r, int field) const
{
    switch (field) {
    case NTipra:
        return m_holders[size_t(r.holder)].tipra;
    case NVolum:
        return m_holders[size_t(r.holder)].volum;
    case NPoz:
        return m_holders[size_t(r.holder)].poz;
    case NCateg:
        return r.categ;
    case NSupin:
        return r.supin;
    case NSupex:
        return r.supex;
    default:
        return r.idcinel;
    }
}

// The distinct texts of a field, each kept once as UTF-8 (a QString is made only for the few
// rows shown); rows hold their ids.
struct ParcelTable::Column
{
    TextPool texts;
    QString text(int id) const { return texts.text(id); }
    std::vector<int> sorted; // the ids in Romanian order, texts alike by their characters
    std::vector<int> ranks;  // by id: the rank in that order, texts alike sharing one
};

// A test of the condition with its text looked up once.
struct ParcelTable::Check
{
    enum Kind { Text, Type, Category, Inside, Outside, Leased, NotLeased } kind;
    int column = 0;
    qint64 value = 0;
};

ParcelTable::ParcelTable(Database &db) : m_db(db)
{
}

ParcelTable::~ParcelTable() = default;

int ParcelTable::textId(int column, QByteArrayView utf8)
{
    return m_columns[size_t(column)].texts.id(utf8);
}

int ParcelTable::textId(int column, const QString &text)
{
    return textId(column, QByteArrayView(text.toUtf8()));
}

void ParcelTable::build(int year)
{
    struct Hide
    {
        ~Hide() { HideProgress(); }
    } hide;
    m_built = false;
    m_rows.clear();
    m_holders.clear();
    m_columns.assign(TextColumns, Column());
    m_orders.clear();
    SetProgressText(QStringLiteral("Pregatesc datele..."));
    SetProgressMaximum(3);
    ShowProgress();
    std::vector<int> lines;
    readRows(year, lines);
    StepProgress();
    SetProgressText(QStringLiteral("Recalculez..."));
    SetProgressMaximum(2);
    ShowProgress();
    number(lines);
    StepProgress();
    m_built = true;
}

namespace {

// Hands every row of a whole-commune read to `row`, straight from the engine.
template <typename Row> void eachRow(Database &db, const QString &sql, const QVariantList &values, Row row)
{
    db.readRows(sql, values, [&](RowReader &q) {
        while (q.next())
            row(q);
    });
}

} // namespace

// The households first, then their parcels: a parcel whose household is not read (deleted, or
// added on another workstation in between, or of another type) belongs to no list. Each row's
// line in the chapter goes to `lines`, for the numbering.
void ParcelTable::readRows(int year, std::vector<int> &lines)
{
    QHash<qint64, Household> known;
    eachRow(m_db, QString::fromLatin1(Households), {}, [&](RowReader &q) {
        Household h;
        // Every name is kept with the holders' names: a lessee's is then taken from there.
        h.name = textId(TNume1, q.utf8(6));
        if (q.integer(7) == 1) {
            h.holder = int(m_holders.size());
            m_holders.push_back({q.integer(0), qint32(q.integer(2)), qint32(q.integer(3)),
                                 qint32(q.integer(4)), textId(TLocalit, q.utf8(1)), textId(TRol, q.utf8(5)),
                                 h.name});
        }
        known.insert(q.integer(0), h);
    });

    const auto expected = size_t(
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Cap2b\" WHERE ANUL = ?"), {year}).toLongLong());
    m_rows.reserve(expected);
    lines.reserve(expected);
    m_categories.clear();
    for (const QString &text : LandCategories)
        m_categories.push_back(textId(TCategS, text));
    m_noCategory = textId(TCategS, QString());
    // Texts often repeat from one parcel to the next (a household's deed, its block): the last
    // text of each field is compared before looking it up.
    int lastId[TextColumns];
    std::fill(std::begin(lastId), std::end(lastId), -1);
    const auto id = [&](int column, QByteArrayView utf8) {
        if (lastId[column] < 0 || !SameBytes(m_columns[size_t(column)].texts.at(lastId[column]), utf8))
            lastId[column] = textId(column, utf8);
        return lastId[column];
    };
    QByteArray deed;
    // A household's parcels mostly come one after another: its look-up is kept for the next.
    qint64 lastHousehold = 0;
    auto household = known.constEnd();
    eachRow(m_db, QString::fromLatin1(ParcelsOfYear), {year}, [&](RowReader &q) {
        const qint64 idid = q.integer(0);
        if (household == known.constEnd() || idid != lastHousehold) {
            household = known.constFind(idid);
            lastHousehold = idid;
        }
        if (household == known.constEnd() || household->holder < 0)
            return;
        Row r;
        r.holder = household->holder;
        const auto own = [&r](int column) -> qint32 & { return r.own[OwnSlot[column]]; };
        own(TActData) = id(TActData, deedText(q.utf8(2), q.isNull(3) ? QByteArrayView() : q.utf8(3), deed));
        own(TActNr) = id(TActNr, q.utf8(4));
        own(TTarla) = id(TTarla, q.utf8(5));
        own(TNrTarla) = id(TNrTarla, q.utf8(6));
        own(TNrParc) = id(TNrParc, q.utf8(7));
        r.categ = qint32(q.integer(8));
        own(TNrCad) = id(TNrCad, q.utf8(9));
        own(TBlocF) = id(TBlocF, q.utf8(10));
        own(TVecN) = id(TVecN, q.utf8(11));
        own(TVecS) = id(TVecS, q.utf8(12));
        own(TVecE) = id(TVecE, q.utf8(13));
        own(TVecV) = id(TVecV, q.utf8(14));
        r.supin = q.integer(15);
        r.supex = q.integer(16);
        r.idcinel = q.isNull(17) ? -1 : q.integer(17);
        own(TArendat) = -1;
        m_rows.push_back(r);
        lines.push_back(int(q.integer(1)));
    });

    // A lessee that no longer exists (or of another type) leaves the name empty.
    const TextPool &names = m_columns[TNume1].texts;
    const int nobody = textId(TArendat, QByteArrayView());
    for (Row &r : m_rows) {
        const auto lessee = r.idcinel >= 0 ? known.constFind(r.idcinel) : known.constEnd();
        r.own[OwnSlot[TArendat]] =
            lessee == known.constEnd() ? nobody : textId(TArendat, names.at(lessee->name));
    }
}

// The rows in the order they are numbered: by type group, locality, type, volume, position and
// line of the chapter. The households are put in order first (a sixth of the rows), then the
// parcels by their household's place and line.
void ParcelTable::number(const std::vector<int> &lines)
{
    const Column &localities = sortedColumn(TLocalit);
    std::vector<int> place(size_t(localities.texts.size()));
    for (size_t i = 0; i < localities.sorted.size(); ++i)
        place[size_t(localities.sorted[i])] = int(i);
    const auto keyOf = [&](const Holder &h) {
        return std::make_tuple(typeGroup(h.tipra), place[size_t(h.locality)], h.tipra, h.volum, h.poz,
                               h.idid);
    };
    std::vector<int> rank(m_holders.size());
    {
        std::vector<int> byKey(m_holders.size());
        std::iota(byKey.begin(), byKey.end(), 0);
        std::sort(byKey.begin(), byKey.end(),
                  [&](int a, int b) { return keyOf(m_holders[size_t(a)]) < keyOf(m_holders[size_t(b)]); });
        for (size_t i = 0; i < byKey.size(); ++i)
            rank[size_t(byKey[i])] = int(i);
    }
    std::vector<int> from = sortedByKeys(m_rows.size(), 2, [&](size_t i, size_t f) {
        return f == 0 ? qint64(rank[size_t(m_rows[i].holder)]) : qint64(lines[i]);
    });
    // The rows moved to their places along the permutation's cycles, without a second copy.
    for (size_t i = 0; i < from.size(); ++i) {
        if (from[i] < 0 || size_t(from[i]) == i)
            continue;
        const Row first = m_rows[i];
        size_t at = i;
        while (size_t(from[at]) != i) {
            const size_t next = size_t(from[at]);
            m_rows[at] = m_rows[next];
            from[at] = -1;
            at = next;
        }
        m_rows[at] = first;
        from[at] = -1;
    }
}

// The column's texts put in Romanian order once: each text's key is worked out once, and texts
// alike in Romanian keep their characters' order (and share a rank).
const ParcelTable::Column &ParcelTable::sortedColumn(int column)
{
    Column &c = m_columns[size_t(column)];
    if (!c.sorted.empty() || c.texts.isEmpty())
        return c;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(c.texts.size()));
    QStringList texts;
    texts.reserve(c.texts.size());
    for (int id = 0; id < c.texts.size(); ++id) {
        texts << c.text(id);
        keys.push_back(RomanianSortKey(texts.last()));
    }
    c.sorted.resize(size_t(c.texts.size()));
    std::iota(c.sorted.begin(), c.sorted.end(), 0);
    std::sort(c.sorted.begin(), c.sorted.end(), [&](int a, int b) {
        const int collated = keys[size_t(a)].compare(keys[size_t(b)]);
        return collated != 0 ? collated < 0 : texts.at(a) < texts.at(b);
    });
    c.ranks.assign(c.sorted.size(), 0);
    int rank = 0;
    for (size_t i = 1; i < c.sorted.size(); ++i) {
        if (keys[size_t(c.sorted[i - 1])].compare(keys[size_t(c.sorted[i])]) != 0)
            ++rank;
        c.ranks[size_t(c.sorted[i])] = rank;
    }
    return c;
}

// The row indexes in an order, worked out once per order: texts by their Romanian rank, numbers
// by value, ties by row number. A filter then walks it and keeps the rows it lets through.
const std::vector<int> &ParcelTable::order(const QStringList &fields)
{
    const QString name = fields.join(QLatin1Char(','));
    const auto found = m_orders.constFind(name);
    if (found != m_orders.constEnd())
        return *found;
    // Each field's way to its key, worked out once.
    struct Field
    {
        int column;                    // a text field's, or -1
        const std::vector<int> *ranks; // its texts' Romanian ranks
        bool numbered;                 // the row's own place
        int number;
    };
    std::vector<Field> ways;
    for (const QString &field : fields) {
        const int column = int(TextFields().indexOf(field));
        ways.push_back({column, column >= 0 ? &sortedColumn(column).ranks : nullptr,
                        field == QLatin1String("NRCRT"), numberField(field)});
    }
    std::vector<int> rows = sortedByKeys(m_rows.size(), ways.size(), [&](size_t i, size_t f) {
        const Field &way = ways[f];
        const Row &r = m_rows[i];
        if (way.ranks)
            return qint64((*way.ranks)[size_t(textOf(r, way.column))]);
        return way.numbered ? qint64(i) : numberOf(r, way.number);
    });
    return *m_orders.insert(name, std::move(rows));
}

std::vector<ParcelTable::Check> ParcelTable::resolve(const ParcelCondition &condition) const
{
    std::vector<Check> checks;
    for (const ParcelCondition::Test &t : condition.tests) {
        switch (ruleOf(t.filter).kind) {
        case FilterRule::Text:
        case FilterRule::Typed:
        case FilterRule::TypedOrNothing: {
            const int column = int(TextFields().indexOf(QLatin1String(ruleOf(t.filter).field)));
            // A text no row holds lets nothing through.
            checks.push_back({Check::Text, column, m_columns[size_t(column)].texts.find(t.text.toUtf8())});
            break;
        }
        case FilterRule::Number:
            checks.push_back({Check::Type, 0, t.number});
            break;
        case FilterRule::Category:
            checks.push_back({Check::Category, 0, t.number});
            break;
        case FilterRule::Placement:
            checks.push_back({t.text == QLatin1String("EXTRAVILAN") ? Check::Outside : Check::Inside});
            break;
        case FilterRule::Leased:
            checks.push_back({t.text == QLatin1String("NU") ? Check::NotLeased : Check::Leased});
            break;
        }
    }
    return checks;
}

bool ParcelTable::passes(const Row &r, const std::vector<Check> &checks) const
{
    for (const Check &c : checks) {
        bool ok = false;
        switch (c.kind) {
        case Check::Text:
            ok = textOf(r, c.column) == c.value;
            break;
        case Check::Type:
            ok = m_holders[size_t(r.holder)].tipra == c.value;
            break;
        case Check::Category:
            ok = r.categ == c.value;
            break;
        case Check::Inside:
            ok = r.supin > 0;
            break;
        case Check::Outside:
            ok = r.supex > 0;
            break;
        case Check::Leased:
            ok = r.idcinel != -1;
            break;
        case Check::NotLeased:
            ok = r.idcinel == -1;
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

QStringList ParcelTable::filterItems(ParcelFilter filter)
{
    switch (filter) {
    case ParcelFilter::TipRA:
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    case ParcelFilter::Categ:
        return LandCategories;
    case ParcelFilter::Incadrare:
        return {QStringLiteral("INTRAVILAN"), QStringLiteral("EXTRAVILAN")};
    case ParcelFilter::CineL:
        return {QStringLiteral("DA"), QStringLiteral("NU")};
    default:
        break;
    }
    if (!m_built)
        return {};
    const int column = int(TextFields().indexOf(QLatin1String(ruleOf(filter).field)));
    const Column &c = sortedColumn(column);
    std::vector<bool> held(size_t(c.texts.size()), false);
    for (const Row &r : m_rows)
        held[size_t(textOf(r, column))] = true;
    QStringList items;
    for (int id : c.sorted)
        if (held[size_t(id)] && !c.text(id).trimmed().isEmpty())
            items << c.text(id);
    return items;
}

ParcelTable::Totals ParcelTable::totals(const ParcelCondition &condition)
{
    Totals t;
    if (!m_built)
        return t;
    const std::vector<Check> checks = resolve(condition);
    for (const Row &r : m_rows)
        if (passes(r, checks)) {
            ++t.rows;
            t.area += r.supin + r.supex;
        }
    return t;
}

QList<int> ParcelTable::keys(const ParcelCondition &condition, const QString &orderBy)
{
    QList<int> list;
    if (!m_built)
        return list;
    const QStringList fields = checkedOrder(orderBy);
    const std::vector<Check> checks = resolve(condition);
    if (fields.isEmpty()) { // the numbers' own order
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (passes(m_rows[i], checks))
                list << int(i) + 1;
        return list;
    }
    for (int i : order(fields))
        if (passes(m_rows[size_t(i)], checks))
            list << i + 1;
    return list;
}

// Every field of a row, in the order of Fields(): numbers as whole numbers, hectares with decimals.
QVariantList ParcelTable::values(int index) const
{
    const Row &r = m_rows[size_t(index)];
    const Holder &h = m_holders[size_t(r.holder)];
    const auto text = [&](int column) { return QVariant(m_columns[size_t(column)].text(textOf(r, column))); };
    return {qlonglong(index + 1), text(TLocalit),     qlonglong(h.tipra), qlonglong(h.volum),
            qlonglong(h.poz),     text(TRol),         text(TNume1),       text(TActData),
            text(TActNr),         text(TTarla),       text(TNrTarla),     text(TNrParc),
            qlonglong(r.categ),   text(TCategS),      text(TNrCad),       text(TBlocF),
            text(TVecN),          text(TVecS),        text(TVecE),        text(TVecV),
            qlonglong(r.supin),   qlonglong(r.supex), r.supin / 10000.0,  r.supex / 10000.0,
            qlonglong(r.idcinel), text(TArendat)};
}

QHash<int, QVariantList> ParcelTable::rows(const QList<int> &keys)
{
    QHash<int, QVariantList> found;
    if (!m_built)
        return found;
    for (int k : keys)
        if (k >= 1 && size_t(k) <= m_rows.size())
            found.insert(k, values(k - 1));
    return found;
}

QList<QSqlRecord> ParcelTable::listing(const ParcelCondition &condition, const QString &orderBy)
{
    QSqlRecord shape;
    for (const QString &field : Fields()) {
        const bool hectares = field == QLatin1String("SUPINC") || field == QLatin1String("SUPEXC");
        shape.append(QSqlField(field, TextFields().contains(field)
                                          ? QMetaType(QMetaType::QString)
                                          : QMetaType(hectares ? QMetaType::Double : QMetaType::LongLong)));
    }
    QList<QSqlRecord> list;
    for (int key : keys(condition, orderBy)) {
        const QVariantList row = values(key - 1);
        QSqlRecord record = shape;
        for (int i = 0; i < row.size(); ++i)
            record.setValue(i, row.at(i));
        list << record;
    }
    return list;
}

// ---- the displayed list ---------------------------------------------------------------------

namespace {
constexpr int Block = 200; // rows read at once as the view scrolls
}

ParcelListModel::ParcelListModel(QObject *parent) : QAbstractTableModel(parent), m_order(DefaultOrder)
{
}

void ParcelListModel::setTable(ParcelTable *table)
{
    beginResetModel();
    m_table = table;
    m_keys.clear();
    m_cache.clear();
    m_totals = {};
    m_order = DefaultOrder;
    endResetModel();
}

void ParcelListModel::requery(const ParcelCondition &condition)
{
    beginResetModel();
    m_condition = condition;
    m_cache.clear();
    m_keys.clear();
    m_totals = {};
    if (m_table && m_table->built()) {
        try {
            m_keys = m_table->keys(m_condition, m_order);
            m_totals = m_table->totals(m_condition);
        } catch (...) {
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

void ParcelListModel::sortBy(const QString &field)
{
    if (m_keys.isEmpty())
        return;
    m_order = field;
    requery(m_condition);
}

int ParcelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int ParcelListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ParcelListColumns().size());
}

const QVariantList &ParcelListModel::rowAt(int row) const
{
    static const QVariantList none;
    const int key = nrcrt(row);
    auto found = m_cache.constFind(key);
    if (found != m_cache.constEnd())
        return *found;
    if (!m_table)
        return none;
    const int first = row - row % Block;
    const QList<int> block = m_keys.mid(first, Block);
    try {
        const QHash<int, QVariantList> read = m_table->rows(block);
        for (auto it = read.constBegin(); it != read.constEnd(); ++it)
            m_cache.insert(it.key(), it.value());
    } catch (const SqlError &) {
        return none; // the view shows the row empty; the next requery tells the clerk
    }
    found = m_cache.constFind(key);
    return found == m_cache.constEnd() ? none : *found;
}

QVariant ParcelListModel::value(int row, const QString &field) const
{
    const int i = int(ParcelTable::Fields().indexOf(field));
    const QVariantList &r = rowAt(row);
    return i >= 0 && i < r.size() ? r.at(i) : QVariant();
}

QVariant ParcelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= ParcelListColumns().size())
        return {};
    const QString &field = ParcelListColumns().at(index.column()).field;
    const bool hectares = field == QLatin1String("SUPINC") || field == QLatin1String("SUPEXC");
    if (role == Qt::TextAlignmentRole) {
        const bool number = hectares || field == QLatin1String("TIPRA") || field == QLatin1String("VOLUM") ||
                            field == QLatin1String("POZ");
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole)
        return {};
    if (hectares)
        return ScaledText(value(index.row(), SortField(field)).toLongLong(), 4);
    return value(index.row(), field).toString();
}

QVariant ParcelListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= ParcelListColumns().size())
        return {};
    const ParcelColumn &c = ParcelListColumns().at(section);
    return c.band.isEmpty() ? c.title : c.band + QLatin1Char('\n') + c.title;
}

// ---- the listing ----------------------------------------------------------------------------

std::optional<ReportFile> WriteParcelList(TExportXLSModel &engine, const QString &tempFolder,
                                          ParcelTable &table, const ParcelCondition &condition,
                                          const QString &orderBy, bool open)
{
    QDir().mkpath(tempFolder);
    const QString copy = QDir(tempFolder).filePath(TemplateFileName(Template::ModelParc));
    if (!QFileInfo::exists(copy) || QFile::remove(copy))
        WriteTemplate(Template::ModelParc, copy);
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{copy};
    if (!engine.OpenModel(copy))
        return std::nullopt;
    engine.FillRows(table.listing(condition, orderBy));
    return engine.SaveAndOpen(open);
}
