/*
 * Builds three register lists as workbooks. Each entry point runs one query over positions joined
 * to their volumes, re-sorts the rows with RowsInRomanianOrder on its keys, and passes them to
 * `fill`. `fill` opens a copy of the template, optionally sets fixed cells, writes the rows and
 * saves. A template that cannot be opened yields none, and nothing is written.
 */
#include "reports/registerlists.h"

#include "db/database.h"
#include "reports/reportfiles.h"
#include "reports/sortedrows.h"

#include <QSqlQuery>

namespace {

// A NULL ANULAT counts as not cancelled through COALESCE. Only a trimmed 'DA' excludes the
// position.
const QString NotCancelled = QStringLiteral("COALESCE(TRIM(I.ANULAT), '') <> 'DA'");
// Types 1 and 2 take NUME1 and type 3 takes NUME3. Any other type, 4 or unexpected, falls to
// NUME4.
const QString NameOfType =
    QStringLiteral("CASE WHEN V.TIPRA IN (1, 2) THEN I.NUME1 WHEN V.TIPRA = 3 THEN I.NUME3 ELSE I.NUME4 END");
const QString FromPositions =
    QStringLiteral("FROM \"Identificare\" I INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL");

// Progress takes two steps here, one after the rows are written and one after saving. When the
// template fails to open, neither step is taken.
std::optional<ReportFile> fill(TExportXLSModel &engine, const TemplateCopy &model,
                               const QList<QSqlRecord> &rows, ReportProgress &progress, bool open,
                               const std::function<void()> &texts = {})
{
    if (!engine.OpenModel(model.path()))
        return std::nullopt;
    // `texts` runs only after OpenModel, so the cells it sets belong to the freshly opened
    // template and not to the previous one.
    if (texts)
        texts();
    engine.FillRows(rows);
    progress.step();
    std::optional<ReportFile> done = engine.SaveAndOpen(open);
    progress.step();
    return done;
}

} // namespace

std::optional<ReportFile> WriteRepertoar(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                         bool open)
{
    ReportProgress progress(QStringLiteral("Creez Repertoarul..."), 5);
    // The code column follows the name: CNP1 for types 1 and 2, CUIR otherwise. The SQL ORDER BY
    // is applied first, and the list is then re-sorted on the same keys.
    QSqlQuery rows = db.query(QStringLiteral("SELECT V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ, %1 AS NUME, "
                                             "CASE WHEN V.TIPRA IN (1, 2) THEN I.CNP1 ELSE I.CUIR END AS CNP "
                                             "%2 WHERE %3 ORDER BY V.TIPRA, V.LOCALIT, NUME, V.VOLUM, I.POZ")
                                  .arg(NameOfType, FromPositions, NotCancelled));
    const QList<QSqlRecord> sorted =
        RowsInRomanianOrder(rows, {QStringLiteral("TIPRA"), QStringLiteral("LOCALIT"), QStringLiteral("NUME"),
                                   QStringLiteral("VOLUM"), QStringLiteral("POZ")});
    progress.step();
    TemplateCopy model(Template::ModRap, tempFolder);
    return fill(engine, model, sorted, progress, open);
}

std::optional<ReportFile> WriteStreetRegister(Database &db, TExportXLSModel &engine,
                                              const QString &tempFolder, const QString &townHall,
                                              bool byStreets, bool open)
{
    ReportProgress progress(QStringLiteral("Creez Nomenclatorul..."), 4);
    // Only types 1 and 3 pass the WHERE clauses below, so every other type falls to STRADA3 and is
    // never used. UPPER merges spellings such as "Morii" and "MORII" into one street.
    const QString street = QStringLiteral("UPPER(CASE WHEN V.TIPRA = 1 THEN I.STRADA1 ELSE I.STRADA3 END)");
    QString sql;
    // With byStreets, NRLOC counts the positions per locality and street. Two households on
    // "Morii" and one on "MORII" in the same locality give one row with NRLOC 3.
    if (byStreets)
        sql = QStringLiteral("SELECT UPPER(V.LOCALIT) AS LOCALIT, %1 AS STRADA, COUNT(*) AS NRLOC %2 "
                             "WHERE V.TIPRA IN (1, 3) AND %3 GROUP BY UPPER(V.LOCALIT), %1 "
                             "ORDER BY UPPER(V.LOCALIT), %1")
                  .arg(street, FromPositions, NotCancelled);
    else
        sql = QStringLiteral(
                  "SELECT UPPER(V.LOCALIT) AS LOCALIT, CASE WHEN V.TIPRA = 1 THEN I.NUME1 ELSE I.NUME3 END "
                  "AS NUME, %1 AS STRADA, CASE WHEN V.TIPRA = 1 THEN I.NR1 ELSE I.NR3 END AS NR, V.TIPRA "
                  "%2 WHERE V.TIPRA IN (1, 3) AND %3 ORDER BY V.TIPRA, UPPER(V.LOCALIT), STRADA, NR, NUME")
                  .arg(street, FromPositions, NotCancelled);
    QSqlQuery rows = db.query(sql);
    const QList<QSqlRecord> sorted =
        byStreets ? RowsInRomanianOrder(rows, {QStringLiteral("LOCALIT"), QStringLiteral("STRADA")})
                  : RowsInRomanianOrder(rows, {QStringLiteral("TIPRA"), QStringLiteral("LOCALIT"),
                                               QStringLiteral("STRADA"), QStringLiteral("NR"),
                                               QStringLiteral("NUME")});
    progress.step();
    TemplateCopy model(byStreets ? Template::NomStradal2 : Template::NomStradal, tempFolder);
    return fill(engine, model, sorted, progress, open,
                [&] { engine.SetCellsText(QStringLiteral("#LOCALITATEA"), townHall); });
}

std::optional<ReportFile> WriteBordTit(Database &db, TExportXLSModel &engine, const QString &programFolder,
                                       int year, bool open)
{
    ReportProgress progress(QStringLiteral("Prelucrez..."), 3);
    TemplateCopy model(Template::BordTit, programFolder);
    // The copy in the program folder must be written anew. The header describes how an old copy
    // that cannot be replaced is reported.
    model.requireFresh();
    QStringList selects;
    // Each entry becomes one SELECT with its own name column. The three are joined by UNION ALL,
    // and each carries one `?` for the year, so the year is bound three times.
    const std::pair<const char *, const char *> groups[] = {
        {"C.TIPRA IN (1, 2)", "B.NUME1"}, {"C.TIPRA = 3", "B.NUME3"}, {"C.TIPRA = 4", "B.NUME4"}};
    for (const auto &[types, name] : groups)
        selects << QStringLiteral(
                       "SELECT C.LOCALIT AS LOCALIT, C.TIPRA AS TIPRA, C.VOLUM AS VOLUM, B.POZ AS POZ, "
                       "%1 AS NUME, A.ACT AS ACT, A.NRACT AS NRACT, A.DATAELIB AS DATAELIB, "
                       "SUM(A.SUPIN) / 10000.0 AS SUPIN, SUM(A.SUPEX) / 10000.0 AS SUPEX "
                       "FROM \"Cap2b\" A INNER JOIN \"Identificare\" B ON A.IDID = B.IDID "
                       "INNER JOIN \"Volume\" C ON B.IDVOL = C.IDVOL WHERE A.ANUL = ? AND %2 "
                       "GROUP BY A.ACT, A.NRACT, A.DATAELIB, B.POZ, %1, C.LOCALIT, C.TIPRA, C.VOLUM")
                       .arg(QLatin1String(name), QLatin1String(types));
    // This ORDER BY sorts the whole union, not only the last SELECT. SUM(...)/10000.0 turns square
    // metres into hectares, so 12500 becomes 1.25.
    QSqlQuery rows = db.query(selects.join(QStringLiteral(" UNION ALL ")) +
                                  QStringLiteral(" ORDER BY TIPRA, LOCALIT, NUME, VOLUM, POZ, ACT, NRACT"),
                              {year, year, year});
    const QList<QSqlRecord> sorted = RowsInRomanianOrder(
        rows, {QStringLiteral("TIPRA"), QStringLiteral("LOCALIT"), QStringLiteral("NUME")});
    progress.step();
    return fill(engine, model, sorted, progress, open);
}
