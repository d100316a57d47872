/*
 * Describes the register's fixed set of tables and turns that description into SQL. Each TableDef
 * holds key columns chosen by its TableKind, followed by its data columns, and columnSql and
 * indexSql render it as CREATE TABLE and CREATE INDEX statements run through a Database.
 * SchemaTables builds the list once, and FindTable, FitText and the table lists read that same
 * list. CreateSchema first checks without writing, then creates whatever is still missing,
 * together with the certificate ledger, inside one Transaction. FitText and StoredText trim a text
 * to its column's declared width, since the SQL itself sets no width.
 */
#include "db/schema.h"

#include "db/database.h"

#include <QSqlQuery>

namespace {

ColumnDef dec(const QString &name, int width)
{
    return {name, ColumnType::Decimal, width};
}
ColumnDef chr(const QString &name, int width)
{
    return {name, ColumnType::Char, width};
}
// A date has no width: it becomes a TEXT column that may be NULL, unlike the other two kinds.
ColumnDef date(const QString &name)
{
    return {name, ColumnType::Date, 0};
}

// The leading columns every table of a kind shares; Other gets none, so its own definition must
// list its key columns itself.
QList<ColumnDef> keyColumns(TableKind kind)
{
    switch (kind) {
    case TableKind::YearSingle:
        return {dec("IDID", 10), dec("ANUL", 6)};
    case TableKind::YearMany:
        return {dec("IDID", 10), dec("ANUL", 6), dec("RAND", 6)};
    case TableKind::NoYearMany:
        return {dec("IDID", 10), dec("RAND", 6)};
    case TableKind::Other:
        break;
    }
    return {};
}

// A chapter table with numbered families interleaved per k: for k in 1..count, each family's
// column k in the order given.
TableDef numbered(const QString &name, int count, const QList<ColumnDef> &families)
{
    // Worked example: numbered("Cap5a", 23, {R, T}) gives IDID, ANUL, R1, T1, R2, T2, …, R23, T23,
    // which is 48 columns. The loop over k is the outer one, so each number's family columns sit
    // next to each other.
    TableDef t{name, TableKind::YearSingle, keyColumns(TableKind::YearSingle)};
    for (int k = 1; k <= count; ++k)
        for (const ColumnDef &f : families)
            t.columns << ColumnDef{f.name + QString::number(k), f.type, f.width};
    return t;
}

// Its look-up key is the pair (IDVOL) plus the unique triple LOCALIT, TIPRA, VOLUM, both declared
// in indexSql from the first column's name.
TableDef volume()
{
    return {"Volume",
            TableKind::Other,
            {dec("IDVOL", 10), chr("LOCALIT", 40), dec("TIPRA", 6), chr("SIRUTA", 8), dec("VOLUM", 6),
             dec("NRFILE", 6), dec("POZSTART", 6)}};
}

TableDef identificare()
{
    // An Other table with IDID first: indexSql gives it a unique IDID and a plain index on IDVOL,
    // POZ.
    TableDef t{"Identificare", TableKind::Other, {}};
    t.columns = {
        dec("IDID", 10),   dec("IDVOL", 10),  dec("POZ", 6),      chr("ROL", 9),      dec("PAG", 6),
        chr("ANULAT", 2),  chr("NUME1", 68),  chr("STRADA1", 32), chr("NR1", 32),     chr("BLOC1", 16),
        chr("SCARA1", 10), chr("ETAJ1", 8),   chr("APART1", 8),   chr("CODEXPL1", 6), chr("NUI1", 12),
        chr("CNP1", 13),   chr("JUD2", 24),   chr("LOC2", 40),    chr("STRADA2", 32), chr("NR2", 32),
        chr("BLOC2", 16),  chr("SCARA2", 10), chr("ETAJ2", 8),    chr("APART2", 8),   chr("SIRUTA2", 8),
        chr("NUME3", 68),  chr("JUD3", 24),   chr("LOC3", 40),    chr("STRADA3", 32), chr("NR3", 32),
        chr("BLOC3", 16),  chr("SCARA3", 10), chr("ETAJ3", 8),    chr("APART3", 8),   chr("SIRUTA3", 8),
        chr("NUMER", 68),  chr("LOCR", 40),   chr("SIRUTAR", 8),  chr("STRADAR", 32), chr("NRR", 32),
        chr("BLOCR", 16),  chr("SCARAR", 10), chr("ETAJR", 8),    chr("APARTR", 8),   chr("NUIR", 12),
        chr("CUIR", 13),   chr("NUME4", 68),  chr("JUD4", 24),    chr("LOC4", 40),    chr("STRADA4", 32),
        chr("NR4", 32),    chr("BLOC4", 16),  chr("SCARA4", 10),  chr("ETAJ4", 8),    chr("APART4", 8),
        chr("CODEXPL4", 6)};
    return t;
}

TableDef cap1()
{
    // RAND numbers the several rows a household has for one year; Cap1ColumnList must follow this
    // order.
    TableDef t{"Cap1", TableKind::YearMany, keyColumns(TableKind::YearMany)};
    t.columns << chr("DECEDAT", 2) << chr("NUME", 32) << chr("INIT", 1) << chr("PRENUME", 32)
              << chr("CNP", 13) << chr("CODSEX", 1) << chr("COD", 1) << chr("DENUM", 24) << date("DATAN")
              << chr("MENTIUNI", 240);
    return t;
}

TableDef cap2b()
{
    // IDCINEL is the one column whose default is not the implicit one, and its presence alone adds
    // the lessee index in indexSql. Cap2bColumnList must follow this order.
    TableDef t{"Cap2b", TableKind::YearMany, keyColumns(TableKind::YearMany)};
    t.columns << chr("MENTIUNI", 240) << chr("ACT", 45) << chr("NRACT", 15) << date("DATAELIB")
              << chr("TARLA", 32) << chr("NRTARLA", 16) << chr("NRPARC", 32) << dec("CATEG", 6)
              << chr("NRCAD", 30) << chr("BLOCF", 20) << chr("VECN", 60) << chr("VECS", 60) << chr("VECE", 60)
              << chr("VECV", 60) << dec("SUPIN", 12) << dec("SUPEX", 12) << chr("FISIER", 240)
              << ColumnDef{"IDCINEL", ColumnType::Decimal, 10, -1}; // -1: not leased
    return t;
}

TableDef cap2bTitulari()
{
    TableDef t{"Cap2bTitulari", TableKind::YearMany, keyColumns(TableKind::YearMany)};
    t.columns << chr("TITULAR", 40);
    return t;
}

TableDef cap2c()
{
    // NoYearMany: the rows are keyed by IDID and RAND only, with no year.
    TableDef t{"Cap2c", TableKind::NoYearMany, keyColumns(TableKind::NoYearMany)};
    t.columns << chr("PROPRIET", 40) << chr("UP", 40) << chr("UA", 40) << dec("TOTAL", 12) << dec("S1", 12)
              << dec("S2", 12) << dec("S3", 12) << dec("S4", 12) << dec("S5", 12);
    return t;
}

// Cap12 and Cap13 share this one shape and differ only by name.
TableDef mentions(const QString &name)
{
    TableDef t{name, TableKind::NoYearMany, keyColumns(TableKind::NoYearMany)};
    t.columns << chr("OBS", 120);
    return t;
}

TableDef cap11()
{
    // 19 pairs S1, DET1 … S19, DET19 follow IDID and ANUL, then FISIER is appended last, for 41
    // columns in all.
    TableDef t = numbered("Cap11", 19, {dec("S", 9), chr("DET", 60)});
    t.columns << chr("FISIER", 240);
    return t;
}

// The order here must match TableNames and TableTitles entry for entry (26 of each), because
// HouseholdTables reaches these definitions through positions in TableNames.
QList<TableDef> buildTables()
{
    return {
        volume(),
        identificare(),
        cap1(),
        numbered("Cap2a", 18,
                 {dec("TOT", 12), dec("LOC", 12), dec("ALTE", 12), dec("INTRA", 12), dec("EXTRA", 12)}),
        cap2b(),
        cap2bTitulari(),
        cap2c(),
        numbered("Cap3", 17, {dec("S", 12)}),
        numbered("Cap4a", 166, {dec("S", 12)}),
        numbered("Cap4b", 15, {dec("S", 12)}),
        numbered("Cap4c", 17, {dec("S", 12)}),
        numbered("Cap5a", 23, {dec("R", 9), dec("T", 9)}),
        numbered("Cap5b", 27, {dec("S", 12), dec("N", 9)}),
        numbered("Cap5c", 5, {dec("S", 12)}),
        numbered("Cap5d", 13, {dec("S", 12)}),
        numbered("Cap6", 25, {dec("S", 12)}),
        numbered("Cap7", 72, {dec("SEMI", 9), dec("SEMII", 9)}),
        numbered("Cap8", 79, {dec("SEMI", 9), dec("SEMII", 9)}),
        numbered("Cap9", 61, {dec("N", 9)}),
        numbered("Cap10a", 8, {dec("S", 12), dec("C", 12)}),
        numbered("Cap10b", 20,
                 {dec("TS", 12), dec("TC", 12), dec("AZS", 12), dec("AZC", 12), dec("FOS", 12),
                  dec("FOC", 12), dec("POS", 12), dec("POC", 12)}),
        cap11(),
        mentions("Cap12"),
        mentions("Cap13"),
        {"Log",
         TableKind::Other,
         {dec("IDLOG", 10), date("DATAL"), chr("ORA", 12), chr("ACTIUNE", 120), chr("UTILIZATOR", 16)}},
        {"Adeverinte", TableKind::Other, {dec("IDADEV", 10), chr("TIPADEV", 50), chr("SERVESTE", 50)}},
    };
}

// The width never reaches the SQL: a Decimal is an INTEGER defaulting to its initial value
// (IDCINEL gives DEFAULT -1), and a Char is a TEXT defaulting to ''. Both are NOT NULL, so text
// written to a Char column must not be a null QString, which is why StoredText exists.
QString columnSql(const ColumnDef &c)
{
    switch (c.type) {
    case ColumnType::Decimal:
        return QStringLiteral("\"%1\" INTEGER NOT NULL DEFAULT %2").arg(c.name).arg(c.initial);
    case ColumnType::Char:
        return QStringLiteral("\"%1\" TEXT NOT NULL DEFAULT ''").arg(c.name);
    case ColumnType::Date:
        return QStringLiteral("\"%1\" TEXT").arg(c.name);
    }
    return {};
}

// The keys the program guarantees, declared so that a broken guarantee fails loudly, and the
// indexes its look-ups need.
QStringList indexSql(const TableDef &shape, const QString &name, bool temporary, Database::Engine engine)
{
    const QString on = QStringLiteral("\"%1\"").arg(name);
    // A server keeps a table's indexes beside it, temporary or not: their names take no schema.
    const QString prefix =
        temporary && engine == Database::Engine::SQLite ? QStringLiteral("temp.") : QString();
    // For example, unique("key", "IDID, ANUL") on Cap3 gives CREATE UNIQUE INDEX IF NOT EXISTS
    // "ux_Cap3_key" ON "Cap3"(IDID, ANUL). On a temporary SQLite table the name becomes
    // temp."ux_Cap3_key".
    auto unique = [&](const QString &suffix, const QString &cols) {
        return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1\"ux_%2_%3\" ON %4(%5)")
            .arg(prefix, name, suffix, on, cols);
    };
    auto plain = [&](const QString &suffix, const QString &cols) {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1\"ix_%2_%3\" ON %4(%5)")
            .arg(prefix, name, suffix, on, cols);
    };
    // The whole commune's reads of one year (lists, totals, checks, the year transfer) go by
    // the year first; a household's own reads go by its key.
    switch (shape.kind) {
    case TableKind::YearSingle:
        return {unique("key", "IDID, ANUL"), plain("year", "ANUL, IDID")};
    case TableKind::YearMany: {
        // The key index here is not unique, so two rows with the same IDID, ANUL and RAND are not
        // rejected by the engine.
        QStringList list{plain("key", "IDID, ANUL, RAND"), plain("year", "ANUL, IDID")};
        if (shape.column("IDCINEL"))
            list << plain("lessee", "IDCINEL, ANUL");
        return list;
    }
    case TableKind::NoYearMany:
        return {plain("key", "IDID, RAND")};
    case TableKind::Other:
        break;
    }
    // Other tables have no shared key, so the first column's name picks their indexes. This needs
    // at least one column; Adeverinte falls through to a unique index on IDADEV.
    const QString first = shape.columns.first().name;
    if (first == QLatin1String("IDVOL"))
        return {unique("key", "IDVOL"), unique("volume", "LOCALIT, TIPRA, VOLUM")};
    if (first == QLatin1String("IDID"))
        return {unique("key", "IDID"), plain("volume", "IDVOL, POZ")};
    if (first == QLatin1String("IDLOG"))
        return {unique("key", "IDLOG")}; // WriteLog never draws a key that is already present
    return {unique("key", first)};
}

} // namespace

// The match ignores case, and the pointer is into this TableDef's own list, so it stays valid only
// as long as the TableDef does; for SchemaTables entries that is the whole run.
const ColumnDef *TableDef::column(const QString &wanted) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

// Upper-case names in the same order as buildTables; FindTable matches them regardless of case.
const QStringList TableNames = {
    "VOLUME", "IDENTIFICARE", "CAP1",   "CAP2A", "CAP2B", "CAP2BTITULARI", "CAP2C", "CAP3",      "CAP4A",
    "CAP4B",  "CAP4C",        "CAP5A",  "CAP5B", "CAP5C", "CAP5D",         "CAP6",  "CAP7",      "CAP8",
    "CAP9",   "CAP10A",       "CAP10B", "CAP11", "CAP12", "CAP13",         "LOG",   "ADEVERINTE"};

// One title per entry of TableNames, at the same position. Where a table has no title of its own,
// its name stands in its place.
const QStringList TableTitles = {
    "VOLUME",
    "Identificare - adresa",
    "Componenta gospodariei/exploatatiei agricole fara pesonalitate juridica",
    "Terenuri aflate in proprietate",
    "Identificarea pe parcele a terenurilor aflate in proprietate",
    "CAP2BTITULARI",
    "Identificarea padurilor proprietate privata in raport cu grupa functionala si varsta",
    "Modul de utilizare a suprafetelor agricole situate pe raza localitatii",
    "Suprafata arabila situata pe raza localitatii",
    "Suprafata cultivata in sere si solarii pe raza localitatii",
    "Suprafata cultivata cu legume in gradinile familiale pe raza localitatii",
    "Numarul pomilor razleti pe raza localitatii",
    "Suprafata plantatiilor pomicole si numarul pomilor pe raza localitatii",
    "Alte plantatii pomicole aflate in teren agricol pe raza localitatii",
    "Vii, pepiniere viticole si hameisti situate pe raza localitatii",
    "Suprafete efectiv irigate in camp situate pe raza localitatii",
    "Animale domestice si/sau salbatice crescute in captivitate in conditiile legii.",
    "Evolutia efectivelor de animale, in cursul anului, aflate in prop.gospodariilor/exploatatiilor "
    "agricole fara pers.juridica, cu domiciliul stabil in localitate si/sau in prop.unitatilor cu "
    "pers.juridica",
    "Utilaje, instalatii pentru agricultura si silvicultura, mijloace de transport cu tract.animala "
    "si mecanica",
    "Aplicarea ingrasamintelor, amendamentelor si pesticidelor pe suprafete situate pe raza loc.",
    "Utilizarea ingrasamintelor chimice (in echivalent substanta activa) la principalele culturi",
    "Constructii existente la inceputul anului pe raza localitatii",
    "Modificari efectuate cu privire la situatia juridica a terenului",
    "Mentiuni speciale",
    "LOG",
    "ADEVERINTE"};

const QStringList RelationNames = {"cap de gospodarie", "sot/sotie", "fiu/fiica", "alte rude", "neinrudit"};

const QStringList LandCategories = {"Teren arabil",
                                    "Pasuni naturale",
                                    "Fanete naturale",
                                    "Vii, pepiniere viticole si hameisti",
                                    "Livezi de pomi, pepiniere pomicole, arbusti fructiferi",
                                    "Gradini familiale",
                                    "Paduri si alte terenuri cu vegetatie forestiera",
                                    "Drumuri si cai ferate",
                                    "Constructii",
                                    "Terenuri degradate si neproductive",
                                    "Ape si balti"};

const QStringList BuildingMaterials = {"beton armat sau prefabricate din beton,",
                                       "caramida, piatra sau inlocuitori", "lemn (barne, bile,etc)",
                                       "paianta, chirpici", "alte materiale"};

// The key and data columns of Cap1 and Cap2b in their declared order, so that a select built from
// these lists reads each column at the same position the schema gives it.
const QString Cap1ColumnList =
    "IDID, ANUL, RAND, DECEDAT, NUME, INIT, PRENUME, CNP, CODSEX, COD, DENUM, DATAN, MENTIUNI";
const QString Cap2bColumnList =
    "IDID, ANUL, RAND, MENTIUNI, ACT, NRACT, DATAELIB, TARLA, NRTARLA, NRPARC, CATEG, NRCAD, BLOCF, "
    "VECN, VECS, VECE, VECV, SUPIN, SUPEX, FISIER, IDCINEL";

// Built on the first call and kept as a function-local static for the rest of the run; every
// pointer handed out by FindTable and TableDef::column points into it.
const QList<TableDef> &SchemaTables()
{
    static const QList<TableDef> tables = buildTables();
    return tables;
}

// A linear search that ignores case, so "CAP2B" and "Cap2b" find the same definition; an unknown
// name gives nullptr.
const TableDef *FindTable(const QString &name)
{
    for (const TableDef &t : SchemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The column definitions are joined one per line. With temporary set, this renders CREATE TEMP
// TABLE; IF NOT EXISTS makes a repeated call a no-op.
QString TableSql(const TableDef &shape, const QString &name, bool temporary)
{
    QStringList defs;
    for (const ColumnDef &c : shape.columns)
        defs << columnSql(c);
    return QStringLiteral("CREATE %1TABLE IF NOT EXISTS \"%2\" (\n  %3\n)")
        .arg(temporary ? QStringLiteral("TEMP ") : QString(), name, defs.join(QStringLiteral(",\n  ")));
}

void CreateIndexes(Database &db, const TableDef &shape, const QString &name, bool temporary)
{
    for (const QString &sql : indexSql(shape, name, temporary, db.engine()))
        db.exec(sql);
}

// A permanent table that already exists is left as it is, and its indexes are not recreated
// either. A temporary one always runs both statements, and IF NOT EXISTS keeps that harmless.
void CreateTable(Database &db, const TableDef &shape, const QString &name, bool temporary)
{
    if (!temporary && db.tableExists(name))
        return;
    db.exec(TableSql(shape, name, temporary));
    CreateIndexes(db, shape, name, temporary);
}

// Names are compared in upper case, since the engine may report them in another case; each missing
// name is returned in its schema spelling, which is what FindTable and CreateTable expect.
QStringList MissingTables(Database &db)
{
    QStringList present;
    for (const QString &name : db.tableNames())
        present << name.toUpper();
    QStringList missing;
    for (const TableDef &t : SchemaTables())
        if (!present.contains(t.name.toUpper()))
            missing << t.name;
    return missing;
}

const QString CertificateLedgerTable = QStringLiteral("RegistruAdeverinte");

// The ledger's columns in the order CreateCertificateLedger declares them, 16 in all.
const QStringList &CertificateLedgerColumns()
{
    static const QStringList columns = {"NRADEV", "DATAADEV", "ANUL",     "IDID",    "VOLUM",  "POZ",
                                        "TIPRA",  "LOCALIT",  "TITULAR",  "TIPADEV", "STATIE", "STARE",
                                        "MOTIV",  "DATAANUL", "ANULATDE", "DOCUMENT"};
    return columns;
}

void CreateCertificateLedger(Database &db, const QString &name)
{
    if (db.tableExists(name))
        return;
    // STARE is empty for a valid certificate and "anulata" for a cancelled one; a cancelled
    // number keeps its row, so that it is never given again.
    db.exec(QStringLiteral("CREATE TABLE \"%1\" (\n"
                           "  \"NRADEV\" INTEGER NOT NULL,\n"
                           "  \"DATAADEV\" TEXT,\n"
                           "  \"ANUL\" INTEGER NOT NULL DEFAULT 0,\n"
                           "  \"IDID\" INTEGER NOT NULL DEFAULT 0,\n"
                           "  \"VOLUM\" INTEGER NOT NULL DEFAULT 0,\n"
                           "  \"POZ\" INTEGER NOT NULL DEFAULT 0,\n"
                           "  \"TIPRA\" INTEGER NOT NULL DEFAULT 0,\n"
                           "  \"LOCALIT\" TEXT NOT NULL DEFAULT '',\n"
                           "  \"TITULAR\" TEXT NOT NULL DEFAULT '',\n"
                           "  \"TIPADEV\" TEXT NOT NULL DEFAULT '',\n"
                           "  \"STATIE\" TEXT NOT NULL DEFAULT '',\n"
                           "  \"STARE\" TEXT NOT NULL DEFAULT '',\n"
                           "  \"MOTIV\" TEXT NOT NULL DEFAULT '',\n"
                           "  \"DATAANUL\" TEXT,\n"
                           "  \"ANULATDE\" TEXT NOT NULL DEFAULT '',\n"
                           "  \"DOCUMENT\" BLOB\n"
                           ")")
                .arg(name));
    // The unique index on NRADEV makes a number given twice fail at insert time. Together with
    // cancelled rows being kept, this means every number is used at most once.
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"ux_%1_key\" ON \"%1\"(NRADEV)").arg(name));
}

QStringList CreateSchema(Database &db)
{
    // Look first: a complete database is only read, so that a workstation starting while
    // others write never waits for, nor takes, the write lock.
    if (MissingTables(db).isEmpty() && db.tableExists(CertificateLedgerTable))
        return {};
    QStringList created;
    // Everything created from here on is committed together at tx.commit().
    Transaction tx(db);
    for (const QString &name : MissingTables(db)) { // again under the lock: another may have made them
        // Dereferencing FindTable is sound here because each name comes from SchemaTables itself.
        CreateTable(db, *FindTable(name), name);
        created << name;
    }
    if (!db.tableExists(CertificateLedgerTable)) {
        CreateCertificateLedger(db);
        created << CertificateLedgerTable;
    }
    tx.commit();
    // The names created, in creation order, with the ledger last; the list is empty when the first
    // check found everything present.
    return created;
}

bool HasAllTables(Database &db)
{
    return MissingTables(db).isEmpty();
}

void CreateCap1(Database &db, const QString &name, bool temporary)
{
    CreateTable(db, *FindTable("Cap1"), name, temporary);
}
void CreateCap2a(Database &db, const QString &name, bool temporary)
{
    CreateTable(db, *FindTable("Cap2a"), name, temporary);
}
void CreateCap2b(Database &db, const QString &name, bool temporary)
{
    CreateTable(db, *FindTable("Cap2b"), name, temporary);
}
void CreateCap2bTitulari(Database &db, const QString &name, bool temporary)
{
    CreateTable(db, *FindTable("Cap2bTitulari"), name, temporary);
}
void CreateAdeverinte(Database &db, const QString &name, bool temporary)
{
    CreateTable(db, *FindTable("Adeverinte"), name, temporary);
}

// Only a known Char column is cut to its width, but trailing spaces are dropped from every text,
// even for an unknown table or column. Example: "DA " on ANULAT (width 2) is cut to "DA"; on an
// unknown column, "x  " becomes "x".
QString FitText(const QString &table, const QString &column, const QString &text)
{
    QString out = text;
    const TableDef *t = FindTable(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    if (c && c->type == ColumnType::Char && out.size() > c->width)
        out.truncate(c->width);
    while (!out.isEmpty() && out.back() == QLatin1Char(' '))
        out.chop(1);
    return out;
}

namespace {

// Maps a TableNames entry such as "CAP2B" to its schema spelling "Cap2b"; an unknown name is
// returned unchanged.
QString schemaName(const QString &listName)
{
    const TableDef *t = FindTable(listName);
    return t ? t->name : listName;
}

} // namespace

// FitText keeps a null input null, and per the header BindSqliteValue binds a null text as NULL,
// which the NOT NULL text columns refuse; a non-null empty text is returned in its place.
QString StoredText(const QString &table, const QString &column, const QString &text)
{
    const QString fitted = FitText(table, column, text);
    return fitted.isNull() ? QStringLiteral("") : fitted;
}

// Five consecutive years, built once and shared for the whole run.
const QList<int> &RegisterYears()
{
    static const QList<int> years = {2010, 2011, 2012, 2013, 2014};
    return years;
}

// Takes TableNames positions 1 to 23, from IDENTIFICARE to CAP13: every table but Volume, Log and
// Adeverinte, in schema order and spelling.
QStringList HouseholdTables()
{
    QStringList tables;
    for (int i = 1; i <= 23; ++i) // entries 2 to 24, counted from 1
        tables << schemaName(TableNames.at(i));
    return tables;
}

// Drops Identificare, the first of HouseholdTables, leaving the 22 tables Cap1 to Cap13.
QStringList ChapterTables()
{
    return HouseholdTables().mid(1);
}
