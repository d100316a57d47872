/*
 * Writes three person reports into spreadsheet templates: living people of a year by locality, sex
 * and birth date, positions with their count of people born in a period, and households counted by
 * number of members. Each function shows a progress window, opens a template, runs one query,
 * fills the header cells, then writes the rows re-sorted in Romanian order and saves. None is
 * returned when the template cannot be opened, and no query runs then.
 */
#include "reports/personlists.h"

#include "db/database.h"
#include "reports/reportfiles.h"
#include "reports/sortedrows.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// COALESCE makes a missing DECEDAT count as living, and TRIM lets a padded 'DA' still match.
const QString Living = QStringLiteral("COALESCE(TRIM(C.DECEDAT), '') <> 'DA'");
const QString NotCancelled = QStringLiteral("COALESCE(TRIM(I.ANULAT), '') <> 'DA'");

// Dates are bound to the queries as ISO text, e.g. 2024-03-05.
QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

// This date is earlier than the 1900-01-09 threshold in WriteEviPop, so a request starting here
// puts no lower bound on birth dates.
QDate EviPopFirstDate()
{
    return QDate(1899, 12, 31);
}

std::optional<ReportFile> WriteEviPop(Database &db, TExportXLSModel &engine, const QString &dataFolder,
                                      const EviPopRequest &r, int year, bool open)
{
    ReportProgress progress(QStringLiteral("Calculez Lista..."), 3);
    QString sql = QStringLiteral("SELECT C.NUME || ' ' || C.INIT || '. ' || C.PRENUME AS NUMEP, C.CNP, "
                                 "C.DATAN, I.POZ, I.STRADA1, I.NR1, "
                                 "I.BLOC1, I.SCARA1, I.ETAJ1, I.APART1, V.VOLUM, V.LOCALIT "
                                 "FROM \"Cap1\" C INNER JOIN \"Identificare\" I ON C.IDID = I.IDID "
                                 "INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL "
                                 "WHERE %1 AND C.ANUL = ? AND V.TIPRA = 1 AND %2")
                      .arg(Living, NotCancelled);
    // Values are appended in the same order as the "?" marks they fill, with the year first.
    QVariantList values{year};
    if (!r.locality.isEmpty()) {
        sql += QStringLiteral(" AND V.LOCALIT = ?");
        values << r.locality;
    }
    // Only 1 or 2 filter by sex, bound as the text "1" or "2"; any other value lists both sexes.
    if (r.sex == 1 || r.sex == 2) {
        sql += QStringLiteral(" AND C.CODSEX = ?");
        values << QString::number(r.sex);
    }
    // A start on or before 1900-01-09 adds no condition, so EviPopFirstDate selects everyone born
    // up to the end date.
    if (r.from > QDate(1900, 1, 9)) {
        sql += QStringLiteral(" AND C.DATAN >= ?");
        values << iso(r.from);
    }
    sql += QStringLiteral(" AND C.DATAN <= ? ORDER BY V.LOCALIT, NUMEP");
    values << iso(r.to);

    // This template is kept in the data folder and written only when it is missing there, while
    // the other two reports use temporary copies.
    const QString model = QDir(dataFolder).filePath(TemplateFileName(Template::EviPop));
    if (!QFileInfo::exists(model))
        WriteTemplate(Template::EviPop, model);
    if (!engine.OpenModel(model))
        return std::nullopt;
    progress.step();
    QSqlQuery rows = db.query(sql, values);
    progress.step();
    engine.SetCellsText(QStringLiteral("#LOCALITATEA"), r.localityText);
    engine.SetCellsText(QStringLiteral("#SEX"), r.sexText);
    engine.SetCellsText(QStringLiteral("#DATANASTERII"),
                        DayText(r.from) + QStringLiteral(" - ") + DayText(r.to));
    // The rows are re-sorted in Romanian order by locality and then name, on top of the SQL ORDER
    // BY.
    engine.FillRows(RowsInRomanianOrder(rows, {QStringLiteral("LOCALIT"), QStringLiteral("NUMEP")}));
    progress.step();
    return engine.SaveAndOpen(open);
}

// NRP counts, per position, the living people born between the two dates, leaving out cancelled
// positions.
std::optional<ReportFile> WriteListaPers(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                         const QDate &from, const QDate &to, int year, bool open)
{
    ReportProgress progress(QStringLiteral("Calculez Lista..."), 2);
    TemplateCopy model(Template::ListaPers, tempFolder);
    if (!engine.OpenModel(model.path()))
        return std::nullopt;
    QSqlQuery rows =
        db.query(QStringLiteral(
                     "SELECT I.POZ, I.NUME1, I.ROL, V.LOCALIT, V.VOLUM, COUNT(*) AS NRP "
                     "FROM \"Identificare\" I INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL "
                     "INNER JOIN \"Cap1\" C ON C.IDID = I.IDID "
                     "WHERE V.TIPRA = 1 AND %1 AND C.ANUL = ? AND %2 AND C.DATAN >= ? AND C.DATAN <= ? "
                     "GROUP BY I.POZ, I.NUME1, I.ROL, V.LOCALIT, V.VOLUM ORDER BY V.LOCALIT, I.ROL, I.NUME1")
                     .arg(NotCancelled, Living),
                 {year, iso(from), iso(to)});
    progress.step();
    engine.SetCellsText(QStringLiteral("#NASCUTE"), QStringLiteral("nascute in perioada ") + DayText(from) +
                                                        QStringLiteral(" - ") + DayText(to));
    engine.FillRows(RowsInRomanianOrder(
        rows, {QStringLiteral("LOCALIT"), QStringLiteral("ROL"), QStringLiteral("NUME1")}));
    progress.step();
    return engine.SaveAndOpen(open);
}

std::optional<ReportFile> WriteNrMem(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                     int year, bool open)
{
    ReportProgress progress(QStringLiteral("Calculez Lista..."), 2);
    TemplateCopy model(Template::NrMem, tempFolder);
    if (!engine.OpenModel(model.path()))
        return std::nullopt;
    // The inner query counts the members of each household per locality, and the outer one counts
    // households per member count. For example, two households of 3 and one of 5 give the rows (3,
    // 2) and (5, 1).
    QSqlQuery rows =
        db.query(QStringLiteral("SELECT N.LOCALIT, N.NRM, COUNT(*) AS NRFAM FROM ("
                                "SELECT V.LOCALIT AS LOCALIT, C.IDID AS IDID, COUNT(*) AS NRM "
                                "FROM \"Cap1\" C INNER JOIN \"Identificare\" I ON C.IDID = I.IDID "
                                "INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL "
                                "WHERE V.TIPRA = 1 AND C.ANUL = ? GROUP BY V.LOCALIT, C.IDID) N "
                                "GROUP BY N.LOCALIT, N.NRM ORDER BY N.LOCALIT, N.NRM"),
                 {year});
    progress.step();
    engine.SetCellsText(QStringLiteral("#ANULX"), QStringLiteral("anul %1").arg(year));
    engine.FillRows(RowsInRomanianOrder(rows, {QStringLiteral("LOCALIT")}));
    progress.step();
    return engine.SaveAndOpen(open);
}
