#include "reports/parcellist.h"

#include "reports/sortedrows.h"

#include "chapters/chapterdata.h"
#include "db/database.h"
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
#include <QSqlQuery>
#include <algorithm>

const QString ParcelAny = QStringLiteral("* INDIFERENT *");
const QString ParcelListModel::DefaultOrder = QStringLiteral("LOCALIT, TIPRA, VOLUM, POZ, TARLA, NRTARLA");

namespace {

const QString Table = QStringLiteral("Parcele");

// A deed date counts when its day number (days since 30.12.1899) is above 1000.
const QString LastIgnoredDate = QDate(1899, 12, 30).addDays(1000).toString(Qt::ISODate);

const char *const Create =
    "CREATE TEMP TABLE \"Parcele\" ("
    "NRCRT INTEGER PRIMARY KEY, LOCALIT TEXT NOT NULL DEFAULT '', TIPRA INTEGER NOT NULL DEFAULT 0, "
    "VOLUM INTEGER NOT NULL DEFAULT 0, POZ INTEGER NOT NULL DEFAULT 0, ROL TEXT NOT NULL DEFAULT '', "
    "NUME1 TEXT NOT NULL DEFAULT '', ACTDATA TEXT NOT NULL DEFAULT '', ACTNR TEXT NOT NULL DEFAULT '', "
    "TARLA TEXT NOT NULL DEFAULT '', NRTARLA TEXT NOT NULL DEFAULT '', NRPARC TEXT NOT NULL DEFAULT '', "
    "CATEG INTEGER NOT NULL DEFAULT 0, CATEGS TEXT NOT NULL DEFAULT '', NRCAD TEXT NOT NULL DEFAULT '', "
    "BLOCF TEXT NOT NULL DEFAULT '', VECN TEXT NOT NULL DEFAULT '', VECS TEXT NOT NULL DEFAULT '', "
    "VECE TEXT NOT NULL DEFAULT '', VECV TEXT NOT NULL DEFAULT '', SUPIN INTEGER NOT NULL DEFAULT 0, "
    "SUPEX INTEGER NOT NULL DEFAULT 0, IDCINEL INTEGER NOT NULL DEFAULT -1, ARENDAT TEXT NOT NULL DEFAULT "
    "'')";

// The register types in the order their parcels are numbered: types 1 and 2, then 3, then 4; the
// holder's name comes from the type's own column (the head of household, the legal person).
const char *const TypeGroup = "CASE WHEN C.TIPRA IN (1, 2) THEN 0 WHEN C.TIPRA = 3 THEN 1 ELSE 2 END";
const char *const Holder =
    "CASE WHEN C.TIPRA = 3 THEN B.NUME3 WHEN C.TIPRA = 4 THEN B.NUME4 ELSE B.NUME1 END";

// The localities' Romanian order as a CASE over bound values: the list is numbered in it.
QString localityRank(int localities)
{
    QString ranks;
    for (int rank = 1; rank <= localities; ++rank)
        ranks += QStringLiteral(" WHEN ? THEN %1").arg(rank);
    return localities == 0 ? QStringLiteral("0") : QStringLiteral("CASE C.LOCALIT%1 END").arg(ranks);
}

// Every parcel of the year in one statement, read through the year's index.
QString fillStatement(int localities)
{
    QString categories;
    for (int code = 1; code <= LandCategories.size(); ++code)
        categories += QStringLiteral(" WHEN %1 THEN ?").arg(code);
    return QStringLiteral(
               "INSERT INTO \"Parcele\" (NRCRT, LOCALIT, TIPRA, VOLUM, POZ, ROL, NUME1, ACTDATA, ACTNR, "
               "TARLA, "
               "NRTARLA, NRPARC, CATEG, CATEGS, NRCAD, BLOCF, VECN, VECS, VECE, VECV, SUPIN, SUPEX, IDCINEL) "
               "SELECT ROW_NUMBER() OVER (ORDER BY %4, %3, C.TIPRA, C.VOLUM, B.POZ, A.RAND), "
               "C.LOCALIT, C.TIPRA, C.VOLUM, B.POZ, B.ROL, %1, "
               "A.ACT || CASE WHEN A.DATAELIB > ? THEN ' / ' || SUBSTR(A.DATAELIB, 9, 2) || '.' || "
               "SUBSTR(A.DATAELIB, 6, 2) || '.' || SUBSTR(A.DATAELIB, 1, 4) ELSE '' END, "
               "A.NRACT, A.TARLA, A.NRTARLA, A.NRPARC, A.CATEG, COALESCE(CASE A.CATEG%2 END, ''), A.NRCAD, "
               "A.BLOCF, A.VECN, A.VECS, A.VECE, A.VECV, A.SUPIN, A.SUPEX, A.IDCINEL "
               "FROM \"Cap2b\" A INNER JOIN \"Identificare\" B ON A.IDID = B.IDID "
               "INNER JOIN \"Volume\" C ON B.IDVOL = C.IDVOL "
               "WHERE A.ANUL = ? AND COALESCE(TRIM(B.ANULAT), '') <> 'DA' AND C.TIPRA BETWEEN 1 AND 4")
        .arg(QLatin1String(Holder), categories, localityRank(localities), QLatin1String(TypeGroup));
}

// The lessee's name from the lessee's own name column by its type; a lessee that no longer
// exists (or of another type) leaves the name empty.
const char *const LesseeStatement =
    "UPDATE \"Parcele\" SET ARENDAT = COALESCE((SELECT CASE WHEN LV.TIPRA IN (1, 2) THEN L.NUME1 "
    "WHEN LV.TIPRA = 3 THEN L.NUME3 WHEN LV.TIPRA = 4 THEN L.NUME4 END FROM \"Identificare\" L "
    "INNER JOIN \"Volume\" LV ON L.IDVOL = LV.IDVOL WHERE L.IDID = \"Parcele\".IDCINEL), ARENDAT) "
    "WHERE IDCINEL >= 0";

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

SqlCondition ParcelConditions(const QList<FilterState> &filters)
{
    QStringList parts;
    SqlCondition c;
    for (int f = 0; f < ParcelFilterCount; ++f)
        for (const FilterState &s : filters) {
            if (int(s.filter) != f)
                continue;
            const FilterRule &rule = ruleOf(s.filter);
            const QString field = QLatin1String(rule.field);
            switch (rule.kind) {
            case FilterRule::TypedOrNothing:
                if (s.text.trimmed().isEmpty())
                    break;
                [[fallthrough]];
            case FilterRule::Text:
            case FilterRule::Typed:
                // An emptied box asks for the rows whose value is empty.
                parts << QStringLiteral("(%1 = ?)").arg(field);
                c.values << CleanText(s.text).trimmed();
                break;
            case FilterRule::Number:
                parts << QStringLiteral("(%1 = ?)").arg(field);
                c.values << s.text.trimmed().toInt();
                break;
            case FilterRule::Category:
                parts << QStringLiteral("(CATEG = ?)");
                c.values << int(LandCategories.indexOf(s.text)) + 1;
                break;
            case FilterRule::Placement:
                parts << (s.text == QLatin1String("EXTRAVILAN") ? QStringLiteral("(SUPEX > 0)")
                                                                : QStringLiteral("(SUPIN > 0)"));
                break;
            case FilterRule::Leased:
                parts << (s.text == QLatin1String("NU") ? QStringLiteral("(IDCINEL = -1)")
                                                        : QStringLiteral("(IDCINEL <> -1)"));
                break;
            }
        }
    c.text = parts.join(QStringLiteral(" AND "));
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

QString selectList()
{
    QStringList list = ParcelTable::Fields();
    list.replace(int(list.indexOf(QStringLiteral("SUPINC"))), QStringLiteral("SUPIN / 10000.0 AS SUPINC"));
    list.replace(int(list.indexOf(QStringLiteral("SUPEXC"))), QStringLiteral("SUPEX / 10000.0 AS SUPEXC"));
    return list.join(QStringLiteral(", "));
}

QString where(const SqlCondition &c)
{
    return c.text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.text;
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

ParcelTable::ParcelTable(Database &db) : m_db(db)
{
}

ParcelTable::~ParcelTable()
{
    try {
        if (m_db.isOpen())
            m_db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.\"Parcele\""));
    } catch (const SqlError &) {
        // a temporary table goes with the connection anyway
    }
}

void ParcelTable::build(int year)
{
    struct Hide
    {
        ~Hide() { HideProgress(); }
    } hide;
    m_built = false;
    m_items.clear();
    m_positions.clear();
    SetProgressText(QStringLiteral("Pregatesc datele..."));
    SetProgressMaximum(3);
    ShowProgress();
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.\"Parcele\""));
    m_db.exec(QString::fromLatin1(Create));
    QStringList localities;
    QSqlQuery names = m_db.query(QStringLiteral("SELECT DISTINCT LOCALIT FROM \"Volume\""));
    while (names.next())
        localities << names.value(0).toString();
    names.finish();
    SortRomanian(localities);
    StepProgress();
    QVariantList values;
    for (const QString &locality : localities)
        values << locality;
    values << LastIgnoredDate;
    for (const QString &text : LandCategories)
        values << text;
    values << year;
    m_db.exec(fillStatement(int(localities.size())), values);
    StepProgress();
    SetProgressText(QStringLiteral("Recalculez..."));
    SetProgressMaximum(2);
    ShowProgress();
    m_db.exec(QString::fromLatin1(LesseeStatement));
    StepProgress();
    // The lists chosen from are read now; those typed into wait until the clerk turns to them.
    QList<ParcelFilter> chosen;
    for (int f = 0; f < ParcelFilterCount; ++f)
        if (!FilterAllowsTyping(ParcelFilter(f)))
            chosen << ParcelFilter(f);
    readFilterItems(chosen);
    StepProgress();
    m_built = true;
}

namespace {

// The filters whose lists are the table's own values.
bool listsValues(ParcelFilter f)
{
    return f != ParcelFilter::TipRA && f != ParcelFilter::Categ && f != ParcelFilter::Incadrare &&
           f != ParcelFilter::CineL;
}

} // namespace

// The lists in one statement that hands over only the distinct values: the engine sorts them out
// far faster than the rows could be read one by one.
void ParcelTable::readFilterItems(const QList<ParcelFilter> &filters)
{
    QStringList parts;
    QList<int> asked;
    for (ParcelFilter f : filters)
        if (listsValues(f) && !m_items.contains(int(f)) && !asked.contains(int(f))) {
            asked << int(f);
            parts << QStringLiteral("SELECT %1, V FROM (SELECT DISTINCT %2 AS V FROM \"Parcele\") D%1")
                         .arg(int(f))
                         .arg(QLatin1String(ruleOf(f).field));
        }
    if (parts.isEmpty())
        return;
    QHash<int, QStringList> found;
    QSqlQuery q = m_db.query(parts.join(QStringLiteral(" UNION ALL ")));
    while (q.next()) {
        const QString text = q.value(1).toString();
        if (!text.trimmed().isEmpty())
            found[q.value(0).toInt()] << text;
    }
    q.finish();
    for (int f : asked) {
        QStringList &items = found[f];
        // The stored order first, so that texts alike in Romanian keep it.
        std::sort(items.begin(), items.end());
        SortRomanian(items);
        m_items.insert(f, items);
    }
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
    readFilterItems({filter});
    return m_items.value(int(filter));
}

ParcelTable::Totals ParcelTable::totals(const SqlCondition &c)
{
    if (!m_built)
        return {};
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(SUPIN + SUPEX), 0) FROM \"Parcele\"") + where(c),
        c.values);
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toLongLong()};
}

// The texts of a column, each with its rank in Romanian collation; texts alike share a rank.
QList<QPair<QString, int>> ParcelTable::textRanks(const QString &field)
{
    QStringList texts;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT DISTINCT %1 FROM \"Parcele\"").arg(field));
    while (q.next())
        texts << q.value(0).toString();
    q.finish();
    std::sort(texts.begin(), texts.end());
    SortRomanian(texts);
    QList<QPair<QString, int>> ranks;
    int rank = 0;
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0 && CompareRomanian(texts.at(i - 1), texts.at(i)) != 0)
            ++rank;
        ranks << qMakePair(texts.at(i), rank);
    }
    return ranks;
}

// The place of every row (by its number) in an order, worked out once per order: a filter then
// reads only the numbers it lets through and puts them in place, which is the order a sort of
// those rows alone would give. The engine orders the rows: texts by their Romanian rank, kept for
// the while in a working table, numbers by value, ties by number.
const QList<int> &ParcelTable::positions(const QStringList &order)
{
    const QString key = order.join(QLatin1Char(','));
    auto found = m_positions.constFind(key);
    if (found != m_positions.constEnd())
        return *found;
    struct Drop
    {
        Database &db;
        ~Drop()
        {
            try {
                db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.\"ParceleRang\""));
            } catch (const SqlError &) {
                // a temporary table goes with the connection anyway
            }
        }
    } drop{m_db};
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.\"ParceleRang\""));
    m_db.exec(QStringLiteral("CREATE TEMP TABLE \"ParceleRang\" (F INTEGER NOT NULL, V TEXT NOT NULL, "
                             "R INTEGER NOT NULL, PRIMARY KEY (F, V))"));
    QStringList joins, sortKeys;
    for (int i = 0; i < order.size(); ++i) {
        const QString &field = order.at(i);
        if (!TextFields().contains(field)) {
            sortKeys << QStringLiteral("P.") + field;
            continue;
        }
        const QList<QPair<QString, int>> ranks = textRanks(field);
        constexpr int Batch = 200;
        for (int first = 0; first < ranks.size(); first += Batch) {
            QStringList rows;
            QVariantList values;
            for (int j = first; j < qMin(first + Batch, int(ranks.size())); ++j) {
                rows << QStringLiteral("(?, ?, ?)");
                values << i << ranks.at(j).first << ranks.at(j).second;
            }
            m_db.exec(QStringLiteral("INSERT INTO \"ParceleRang\" (F, V, R) VALUES ") +
                          rows.join(QStringLiteral(", ")),
                      values);
        }
        joins << QStringLiteral(" INNER JOIN \"ParceleRang\" R%1 ON R%1.F = %1 AND R%1.V = P.%2")
                     .arg(i)
                     .arg(field);
        sortKeys << QStringLiteral("R%1.R").arg(i);
    }
    sortKeys << QStringLiteral("P.NRCRT");
    QList<int> place;
    int at = 0;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT P.NRCRT FROM \"Parcele\" P%1 ORDER BY %2")
                                 .arg(joins.join(QString()), sortKeys.join(QStringLiteral(", "))));
    while (q.next()) {
        const int number = q.value(0).toInt();
        if (number >= place.size())
            place.resize(number + 1, 0);
        place[number] = at++;
    }
    q.finish();
    return *m_positions.insert(key, place);
}

QList<int> ParcelTable::keys(const SqlCondition &c, const QString &orderBy)
{
    QList<int> list;
    if (!m_built)
        return list;
    const QStringList order = checkedOrder(orderBy);
    QSqlQuery q = m_db.query(QStringLiteral("SELECT NRCRT FROM \"Parcele\"") + where(c) +
                                 QStringLiteral(" ORDER BY NRCRT"),
                             c.values);
    while (q.next())
        list << q.value(0).toInt();
    q.finish();
    if (order.isEmpty()) // the numbers' own order
        return list;
    const QList<int> &place = positions(order);
    std::sort(list.begin(), list.end(), [&place](int a, int b) { return place.at(a) < place.at(b); });
    return list;
}

QHash<int, QVariantList> ParcelTable::rows(const QList<int> &keys)
{
    QHash<int, QVariantList> found;
    if (!m_built || keys.isEmpty())
        return found;
    QStringList marks;
    QVariantList values;
    for (int k : keys) {
        marks << QStringLiteral("?");
        values << k;
    }
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1 FROM \"Parcele\" WHERE NRCRT IN (%2)")
                                 .arg(selectList(), marks.join(QLatin1Char(','))),
                             values);
    const int n = int(Fields().size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        found.insert(row.first().toInt(), row);
    }
    return found;
}

QList<QSqlRecord> ParcelTable::listing(const SqlCondition &c, const QString &orderBy)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1 FROM \"Parcele\"").arg(selectList()) + where(c) +
                                 QStringLiteral(" ORDER BY NRCRT"),
                             c.values);
    return RowsInRomanianOrder(q, checkedOrder(orderBy));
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

void ParcelListModel::requery(const SqlCondition &condition)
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
                                          ParcelTable &table, const SqlCondition &condition,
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
