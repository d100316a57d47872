#pragma once

#include "documents/exportxlsmodel.h"
#include "reports/listconditions.h"

#include <optional>

class Database;

// "Liste Diverse": the households of a locality and register type (empty, 0: any) whose chapter
// values of the year meet the conditions, one workbook row each, with one value column per
// condition titled by its description.
struct ConditionListRequest
{
    QString locality;
    int type = 0;
    int year = 0;
    bool allMustHold = true;
};

// The household work table "Gospo" (a TEMP table of the connection): one row per household not
// cancelled, with its locality, type, volume, position, role and the name, address and code of
// its register type. Rebuilt at every call.
void BuildHouseholdTable(Database &db, const QString &locality, int type);

// The whole list: progress "Calculez Lista...", the work table, the selection, the template
// "ModList" written to the temporary folder with one value column per condition, filled, saved
// as a "Rap" workbook and opened when asked. None when the template could not be written or
// opened. Raises SqlError or WorkbookError.
std::optional<ReportFile> WriteConditionList(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                             const QList<ListCondition> &conditions,
                                             const ConditionListRequest &request, bool open);
