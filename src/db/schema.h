#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The register's tables, declared once. Types keep the register's dBase meaning:
// Decimal(w,0) is an integer, Char(n) a text of at most n characters, Date an ISO date or NULL.
enum class ColumnType { Decimal, Char, Date };

struct ColumnDef
{
    QString name;
    ColumnType type;
    int width;          // digits of a Decimal, characters of a Char, 0 for a Date
    qint64 initial = 0; // a Decimal's value in a row written without it
};

enum class TableKind {
    Other,      // Volume, Identificare, Log, Adeverinte
    YearSingle, // one row per household and year (Cap2a, Cap3, ...)
    YearMany,   // many rows per household and year (Cap1, Cap2b, Cap2bTitulari)
    NoYearMany  // many rows per household, no year (Cap2c, Cap12, Cap13)
};

struct TableDef
{
    QString name; // as the register spells it: "Cap2bTitulari"
    TableKind kind;
    QList<ColumnDef> columns;

    const ColumnDef *column(const QString &name) const;
    QStringList columnNames() const;
};

constexpr int TableCount = 26;

// The ordered table list, its titles and the value lists of the coded columns.
extern const QStringList TableNames;
extern const QStringList TableTitles;
extern const QStringList RelationNames;
extern const QStringList LandCategories;
extern const QStringList BuildingMaterials;

// Column lists used where rows are copied column by column.
extern const QString Cap1ColumnList;
extern const QString Cap2bColumnList;

// Every table in creation order (which is the order of TableNames).
const QList<TableDef> &SchemaTables();
// The definition of a table, found without regard to case; nullptr when unknown.
const TableDef *FindTable(const QString &name);

// Creates every table of the list that the database lacks, and the certificate ledger when it
// lacks it; existing ones are left as they are. A database that lacks nothing is only read (the
// write lock is taken only to create). Returns the names of the tables it created.
QStringList CreateSchema(Database &db);
// The tables of the list that the database lacks, in creation order.
QStringList MissingTables(Database &db);
// Creates one table of the given shape under a name (a TEMP table when temporary is set),
// with the keys and indexes of its shape. Nothing happens when the table exists.
void CreateTable(Database &db, const TableDef &shape, const QString &name, bool temporary = false);
// The CREATE TABLE statement of a shape under a name, without its indexes.
QString TableSql(const TableDef &shape, const QString &name, bool temporary = false);
// The keys and indexes of a shape, on the table of that name (existing ones are kept).
void CreateIndexes(Database &db, const TableDef &shape, const QString &name, bool temporary = false);

// The single-table creators other parts call for working tables of these shapes.
void CreateCap1(Database &db, const QString &name, bool temporary = false);
void CreateCap2a(Database &db, const QString &name, bool temporary = false);
void CreateCap2b(Database &db, const QString &name, bool temporary = false);
void CreateCap2bTitulari(Database &db, const QString &name, bool temporary = false);
void CreateAdeverinte(Database &db, const QString &name, bool temporary = false);

// The ledger of issued certificates: one row per certificate number ever given, with the
// document as it was written (compressed). It stands beside the register's tables, outside their
// list: the older program never had it and a backup may lack it.
extern const QString CertificateLedgerTable; // "RegistruAdeverinte"
// The ledger's columns in their order, the document (a BLOB) last.
const QStringList &CertificateLedgerColumns();
// Creates the ledger under a name with its unique number (nothing when it exists).
void CreateCertificateLedger(Database &db, const QString &name = CertificateLedgerTable);

// True when the database holds every table of the list.
bool HasAllTables(Database &db);

// A text as stored in a Char column: cut to the column's width, without trailing blanks.
QString FitText(const QString &table, const QString &column, const QString &text);

// A text as a Char column stores it: cut to the width, no trailing blanks, and never NULL (an
// empty text is stored empty).
QString StoredText(const QString &table, const QString &column, const QString &text);

// The years of the register, in the order of the main window's year box: a new household gets
// its chapter rows for each of them.
const QList<int> &RegisterYears();

// The household tables a position is removed from: entries 2 to 24 of TableNames (Identificare
// and Cap1 ... Cap13), spelled as the schema declares them.
QStringList HouseholdTables();
// The chapter tables only: entries 3 to 24 (Cap1 ... Cap13).
QStringList ChapterTables();
