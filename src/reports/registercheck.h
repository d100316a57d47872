#pragma once

#include "documents/exportxlsmodel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;
class QSqlQuery;

// "Verificare registru": one pass over the register of a year that lists every household
// breaking a rule that looks across chapters, members, households and years. It only reads.

enum class CheckSeverity { Error, Warning };

// A household of the pass: where it stands in the register and who heads it.
struct CheckedHousehold
{
    qint64 idid = -1;
    QString locality;
    int type = 0;
    int volume = 0;
    int position = 0;
    QString head;
};

// The households of the selected localities (all of them for an empty list), by key.
using CheckedHouseholds = QHash<qint64, CheckedHousehold>;

// Which values a rule's query binds, in order of its placeholders.
enum class CheckBind { Year, PreviousYear };

// One rule of the check: its code, its text for the clerk, its severity, and one query over the
// stored values. The query returns the key of the household (IDID) as its first field and the
// figures after it; `figures` turns a returned row (and the year checked) into the text that shows
// the disagreement, or none when the row keeps the rule after all (what SQL cannot judge, a CNP's
// control digit).
struct CheckRule
{
    QString code;
    QString text;
    CheckSeverity severity = CheckSeverity::Error;
    QString sql;
    QList<CheckBind> binds;
    int page = 1; // the register window's page that shows what the rule looks at
    std::function<std::optional<QString>(const QSqlQuery &row, int year)> figures;
};

// The rules of the town hall, errors and warnings, in code order. A new rule is one more entry.
const QList<CheckRule> &RegisterCheckRules();

// The values a rule's query binds for the year.
QVariantList RuleBinds(const CheckRule &rule, int year);

// A household breaking a rule.
struct CheckFinding
{
    CheckedHousehold household;
    QString code;
    QString text;
    CheckSeverity severity = CheckSeverity::Error;
    QString figures;
    int page = 1;
};

// "Eroare" or "Avertisment".
QString SeverityText(CheckSeverity severity);

// The households of the localities for the pass (every household, cancelled or not).
CheckedHouseholds HouseholdsToCheck(Database &db, const QStringList &localities);

// Runs every rule for the year over the households of the localities (all for an empty list):
// errors first, then warnings; within a severity by locality (Romanian order), volume, position
// and rule. `step` is called after each rule. Raises SqlError.
QList<CheckFinding> CheckRegister(Database &db, int year, const QStringList &localities,
                                  const QList<CheckRule> &rules = RegisterCheckRules(),
                                  const std::function<void()> &step = {});

// The findings into "Verificare.xlsx" (written fresh into tempFolder), saved as a "Rap" workbook
// in the engine's program folder and opened when asked. The findings go through a temporary
// table of the connection, which the register does not see. None when the template could not be
// opened. Raises WorkbookError or SqlError.
std::optional<ReportFile> WriteRegisterCheck(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                             const QList<CheckFinding> &findings, int year,
                                             const QStringList &localities, bool open);
