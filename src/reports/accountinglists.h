#pragma once

#include "documents/exportxlsmodel.h"

#include <QSqlQuery>
#include <optional>

class Database;

// The accounting extracts for the town hall's tax office: land of chapter 2a in hectares and
// buildings of chapter 11, per household not cancelled, for one year.
enum class AccountingExtract {
    Cumulat,    // land and buildings, "Contab"
    Terenuri,   // land, with the address and domicile, "CCT"
    Constructii // buildings, with the address and domicile, "CCC"
};

// The order of the roles: whole numbers by their value first, then every other text in text
// order. The role is free text, so a role such as "A7" must neither stop the report nor mix
// into the numbers.
struct RolKey
{
    int kind = 1; // 0 a whole number, 1 any other text
    qint64 number = 0;
};
RolKey RolSortKey(const QString &rol);

// The work table of the extract (a TEMP table of the connection), filled for the year and with
// the sort keys of the roles set; the rows in their order are read with ExtractRows. Replaces
// a table left by an earlier run.
void BuildAccountingTable(Database &db, AccountingExtract which, int year);
// The name of the work table ("Contab", "CCT", "CCC").
QString AccountingTableName(AccountingExtract which);
// Its rows ordered by locality, role (as RolSortKey orders them) and name.
QSqlQuery ExtractRows(Database &db, AccountingExtract which);

// The whole extract: progress "Creez Raportul...", the work table, its template copied to the
// temporary folder, filled, saved as a "Rap" workbook and opened when asked; the work table and
// the copy are removed. Raises SqlError or WorkbookError.
std::optional<ReportFile> WriteAccountingExtract(Database &db, TExportXLSModel &engine,
                                                 const QString &tempFolder, AccountingExtract which, int year,
                                                 bool open);
