/*
 * Builds the temporary work tables behind the tax office's accounting extracts and writes them
 * into spreadsheet templates. The arrays Land, Buildings and Groups drive both createStatement and
 * insertStatement, so the CREATE and INSERT column names match, and one INSERT runs per register
 * type group. BuildAccountingTable creates and fills the table, blanks addresses left with only
 * their labels and sets each role's sort key; ExtractRows then reads it in locality and role
 * order. WriteAccountingExtract chains these steps, copies the chosen template, fills and saves
 * it, and drops the work table on every way out.
 */
#include "reports/accountinglists.h"

#include "db/database.h"
#include "reports/reportfiles.h"
#include "reports/sortedrows.h"

#include <QSqlQuery>

namespace {

// Land columns of the work table and the chapter 2a rows they add up.
struct LandColumn
{
    // The number of the INTRA and EXTRA column pair this entry adds to the work table.
    int n;
    // The chapter 2a rows whose values are added into that column; column 1 adds rows 1 and 9.
    QList<int> rows;
};
// Each of the 11 entries yields one INTRA and one EXTRA column, 22 land columns in all.
const LandColumn Land[] = {{1, {1, 9}}, {2, {2}},   {3, {3}},   {5, {4}},   {8, {7}},  {11, {11}},
                           {12, {12}},  {13, {13}}, {14, {14}}, {16, {16}}, {15, {15}}};

// Building columns of the work table from chapter 11: areas in square metres (hundredths), the
// material codes and years swapped into the template's order.
struct BuildingColumn
{
    // S column of the work table that receives the value.
    int target;
    // S column of chapter 11 the value is read from.
    int source;
    // Whether the value is divided by 100.0 instead of copied as it is.
    bool area;
};
// Entries two and three show the swap: work column S3 takes chapter 11's S2 and S2 takes S3; area
// entries such as S1 are divided by 100.0.
const BuildingColumn Buildings[] = {{1, 1, true},   {3, 2, false},  {2, 3, false},   {4, 4, true},
                                    {6, 5, false},  {5, 6, false},  {7, 7, true},    {9, 8, false},
                                    {8, 9, false},  {10, 10, true}, {12, 11, false}, {11, 12, false},
                                    {19, 19, true}, {13, 13, true}, {15, 15, true},  {18, 18, true}};

// The register types in groups, with their name, code, address and domicile columns.
struct TypeGroup
{
    // A WHERE condition on V.TIPRA; each group gets its own INSERT.
    const char *types;
    // Identificare columns copied into NUMEP and CNP; types 3 and 4 both take CUIR as their code.
    const char *name;
    const char *code;
    const char *address;  // suffix of STRADA, NR ...
    const char *domicile; // suffix of LOC, STRADA ...
};
const TypeGroup Groups[] = {{"V.TIPRA IN (1, 2)", "NUME1", "CNP1", "1", "2"},
                            {"V.TIPRA = 3", "NUME3", "CUIR", "3", "4"},
                            {"V.TIPRA = 4", "NUME4", "CUIR", "3", "4"}};

// Cumulat and Terenuri carry land, Cumulat and Constructii carry buildings, and only the two
// single-subject extracts carry the place columns.
bool hasLand(AccountingExtract w)
{
    return w != AccountingExtract::Constructii;
}
bool hasBuildings(AccountingExtract w)
{
    return w != AccountingExtract::Terenuri;
}
bool hasPlace(AccountingExtract w)
{
    return w != AccountingExtract::Cumulat;
}

// For the suffix "1" the expression reads I.STRADA1, I.NR1 and so on, each behind its label; when
// every part is empty the text is exactly 'str. nr. bl. sc. et. ap.', which BuildAccountingTable
// blanks afterwards.
QString addressOf(const QString &s)
{
    return QStringLiteral(
               "'str.' || I.STRADA%1 || ' nr.' || I.NR%1 || ' bl.' || I.BLOC%1 || ' sc.' || I.SCARA%1 "
               "|| ' et.' || I.ETAJ%1 || ' ap.' || I.APART%1")
        .arg(s);
}

// Follows the same conditions and order as insertStatement; ROLK starts at 1, the text kind, until
// BuildAccountingTable sets it.
QString createStatement(AccountingExtract w)
{
    QStringList columns{"IDID INTEGER NOT NULL DEFAULT 0"};
    if (hasPlace(w))
        columns << "VOLUM INTEGER NOT NULL DEFAULT 0"
                << "POZ INTEGER NOT NULL DEFAULT 0"
                << "TIPRA INTEGER NOT NULL DEFAULT 0"
                << "ADRESA TEXT NOT NULL DEFAULT ''"
                << "DOMICILIUL TEXT NOT NULL DEFAULT ''";
    columns << "LOCALIT TEXT NOT NULL DEFAULT ''"
            << "ROL TEXT NOT NULL DEFAULT ''"
            << "NUMEP TEXT NOT NULL DEFAULT ''"
            << "CNP TEXT NOT NULL DEFAULT ''";
    if (hasLand(w))
        for (const LandColumn &l : Land)
            columns << QStringLiteral("INTRA%1 NUMERIC(12,4) NOT NULL DEFAULT 0").arg(l.n)
                    << QStringLiteral("EXTRA%1 NUMERIC(12,4) NOT NULL DEFAULT 0").arg(l.n);
    if (hasBuildings(w))
        for (const BuildingColumn &b : Buildings)
            columns << QStringLiteral("S%1 NUMERIC(9,2) NOT NULL DEFAULT 0").arg(b.target);
    columns << "ROLK INTEGER NOT NULL DEFAULT 1"
            << "ROLN INTEGER NOT NULL DEFAULT 0";
    return QStringLiteral("CREATE TEMP TABLE \"%1\" (%2)")
        .arg(AccountingTableName(w), columns.join(QStringLiteral(", ")));
}

// For land column 1 the target INTRA1 gets the value (A.INTRA1 + A.INTRA9) / 10000.0, and EXTRA1
// likewise. The joins are INNER, so a household without a chapter 2a or chapter 11 row for the
// year gives no row, and one whose trimmed ANULAT is 'DA' is left out.
QString insertStatement(AccountingExtract w, const TypeGroup &g)
{
    QStringList targets{"IDID"}, values{"I.IDID"};
    if (hasPlace(w)) {
        targets << "VOLUM"
                << "POZ"
                << "TIPRA"
                << "ADRESA"
                << "DOMICILIUL";
        values << "V.VOLUM"
               << "I.POZ"
               << "V.TIPRA" << addressOf(QLatin1String(g.address))
               << QStringLiteral("'loc.' || I.LOC%1 || ' ' || ").arg(QLatin1String(g.domicile)) +
                      addressOf(QLatin1String(g.domicile));
    }
    targets << "LOCALIT"
            << "ROL"
            << "NUMEP"
            << "CNP";
    values << "V.LOCALIT"
           << "I.ROL" << QStringLiteral("I.") + QLatin1String(g.name)
           << QStringLiteral("I.") + QLatin1String(g.code);
    QString from = QStringLiteral("\"Identificare\" I INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL");
    QString years;
    if (hasLand(w)) {
        from += QStringLiteral(" INNER JOIN \"Cap2a\" A ON A.IDID = I.IDID");
        // The land year condition is appended before the buildings one, the order in which
        // yearValues binds them.
        years += QStringLiteral(" AND A.ANUL = :year");
        for (const LandColumn &l : Land)
            for (const char *family : {"INTRA", "EXTRA"}) {
                targets << QStringLiteral("%1%2").arg(QLatin1String(family)).arg(l.n);
                QStringList sum;
                for (int row : l.rows)
                    sum << QStringLiteral("A.%1%2").arg(QLatin1String(family)).arg(row);
                values << QStringLiteral("(%1) / 10000.0").arg(sum.join(QStringLiteral(" + ")));
            }
    }
    if (hasBuildings(w)) {
        from += QStringLiteral(" INNER JOIN \"Cap11\" B ON B.IDID = I.IDID");
        years += QStringLiteral(" AND B.ANUL = :year2");
        for (const BuildingColumn &b : Buildings) {
            targets << QStringLiteral("S%1").arg(b.target);
            values << (b.area ? QStringLiteral("B.S%1 / 100.0").arg(b.source)
                              : QStringLiteral("B.S%1").arg(b.source));
        }
    }
    return QStringLiteral(
               "INSERT INTO \"%1\" (%2) SELECT %3 FROM %4 WHERE %5 AND COALESCE(TRIM(I.ANULAT), '') <> "
               "'DA'%6")
        .arg(AccountingTableName(w), targets.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
             from, QLatin1String(g.types), years);
}

// The year bound once per chapter table read.
QVariantList yearValues(AccountingExtract w, int year)
{
    // One value per placeholder, land before buildings; Cumulat gets two.
    QVariantList v;
    if (hasLand(w))
        v << year;
    if (hasBuildings(w))
        v << year;
    return v;
}

} // namespace

// Accepts 1 to 18 ASCII digits after trimming, so toLongLong cannot overflow qint64; anything else
// keeps the default kind 1 with number 0. " 042 " gives {0, 42} and "A7" gives {1, 0}; "042" and
// "42" share a key and fall back to ROL in ExtractRows.
RolKey RolSortKey(const QString &rol)
{
    const QString t = rol.trimmed();
    bool whole = !t.isEmpty() && t.size() <= 18;
    for (const QChar c : t)
        whole = whole && c >= u'0' && c <= u'9';
    if (!whole)
        return {};
    return {0, t.toLongLong()};
}

// Constructii breaks out of the switch to the final return, as does any value outside the three
// cases.
QString AccountingTableName(AccountingExtract w)
{
    switch (w) {
    case AccountingExtract::Cumulat:
        return QStringLiteral("Contab");
    case AccountingExtract::Terenuri:
        return QStringLiteral("CCT");
    case AccountingExtract::Constructii:
        break;
    }
    return QStringLiteral("CCC");
}

void BuildAccountingTable(Database &db, AccountingExtract w, int year)
{
    const QString table = AccountingTableName(w);
    // Dropping first lets a table left by an earlier run on the same connection be replaced.
    db.dropSessionTable(table);
    db.exec(createStatement(w));
    for (const TypeGroup &g : Groups) {
        // ":year2" is replaced before ":year" because ":year" is its prefix; the other order would
        // leave "?2" in the SQL. Each "?" then takes the next value of yearValues.
        QString sql = insertStatement(w, g);
        // positional values: the statement names the year once per chapter table
        sql.replace(QStringLiteral(":year2"), QStringLiteral("?"))
            .replace(QStringLiteral(":year"), QStringLiteral("?"));
        db.exec(sql, yearValues(w, year));
    }
    // Only the extracts with place columns have ADRESA and DOMICILIUL to clear.
    if (hasPlace(w)) {
        db.exec(QStringLiteral("UPDATE \"%1\" SET ADRESA = '' WHERE ADRESA = 'str. nr. bl. sc. et. ap.'")
                    .arg(table));
        db.exec(QStringLiteral(
                    "UPDATE \"%1\" SET DOMICILIUL = '' WHERE DOMICILIUL = 'loc. str. nr. bl. sc. et. ap.'")
                    .arg(table));
    }
    // The role's sort key, set here where the program can read every role as it was typed.
    QStringList roles;
    // The distinct roles are all collected before any UPDATE, so the SELECT is finished before the
    // rows it reads change; each UPDATE then sets every row sharing that role.
    QSqlQuery q = db.query(QStringLiteral("SELECT DISTINCT ROL FROM \"%1\"").arg(table));
    while (q.next())
        roles << q.value(0).toString();
    for (const QString &rol : roles) {
        const RolKey k = RolSortKey(rol);
        db.exec(QStringLiteral("UPDATE \"%1\" SET ROLK = ?, ROLN = ? WHERE ROL = ?").arg(table),
                {k.kind, k.number, rol});
    }
}

QSqlQuery ExtractRows(Database &db, AccountingExtract w)
{
    // ROLK puts whole-number roles first, ROLN orders them by value, and ROL orders the text
    // roles, whose ROLN stays 0.
    return db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY LOCALIT, ROLK, ROLN, ROL, NUMEP")
                        .arg(AccountingTableName(w)));
}

std::optional<ReportFile> WriteAccountingExtract(Database &db, TExportXLSModel &engine,
                                                 const QString &tempFolder, AccountingExtract w, int year,
                                                 bool open)
{
    // Four steps: table built, template opened, rows filled, workbook saved.
    ReportProgress progress(QStringLiteral("Creez Raportul..."), 4);
    // Its destructor drops the work table on every exit, the nullopt return and exceptions
    // included; SqlError is swallowed because a destructor that throws while an exception unwinds
    // ends the program.
    struct Drop
    {
        Database &db;
        QString table;
        ~Drop()
        {
            try {
                db.dropSessionTable(table);
            } catch (const SqlError &) {
                // a temporary table goes with the connection anyway
            }
        }
    } drop{db, AccountingTableName(w)};
    BuildAccountingTable(db, w, year);
    progress.step();
    const Template t = w == AccountingExtract::Cumulat    ? Template::Contab
                       : w == AccountingExtract::Terenuri ? Template::Cct
                                                          : Template::Ccc;
    TemplateCopy model(t, tempFolder);
    if (!engine.OpenModel(model.path()))
        return std::nullopt;
    progress.step();
    QSqlQuery rows = ExtractRows(db, w);
    // The rows go through RowsInRomanianOrder with the same five keys as the ORDER BY of
    // ExtractRows before the engine fills them.
    engine.FillRows(
        RowsInRomanianOrder(rows, {QStringLiteral("LOCALIT"), QStringLiteral("ROLK"), QStringLiteral("ROLN"),
                                   QStringLiteral("ROL"), QStringLiteral("NUMEP")}));
    progress.step();
    std::optional<ReportFile> done = engine.SaveAndOpen(open);
    progress.step();
    return done;
}
