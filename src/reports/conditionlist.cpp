/*
 * Builds the "Liste Diverse" workbook. BuildHouseholdTable fills the connection's temporary table
 * "Gospo" with the households that are not cancelled. WriteConditionList then runs the condition
 * selection over that table joined to the chapter tables, rewrites the template's title and marker
 * rows so there is one value column per condition, and hands the rows, sorted by locality and
 * name, to the export engine. The work table lives only between these steps: the query reading it
 * is finished first, and then the table is dropped once the rows are written.
 */
#include "reports/conditionlist.h"

#include "db/database.h"
#include "documents/templates.h"
#include "reports/reportfiles.h"
#include "reports/sortedrows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// The template's first value column, and the rows of its title and of the repeated row.
constexpr int FirstValueColumn = 15;
constexpr int TitleRow = 6;
constexpr int MarkerRow = 7;

// The name, address and code columns of each register type.
struct TypeColumns
{
    // The register type these columns serve, compared with the volume's TIPRA and with the
    // requested type.
    int type;
    const char *name, *suffix, *code;
};
// Types 1 and 2 share the first name, address and CNP columns; 3 and 4 take their own name and
// address columns with the CUIR code. Each entry becomes one INSERT, so with type 0 all four run.
const TypeColumns Types[] = {{1, "NUME1", "1", "CNP1"},
                             {2, "NUME1", "1", "CNP1"},
                             {3, "NUME3", "3", "CUIR"},
                             {4, "NUME4", "4", "CUIR"}};

} // namespace

void BuildHouseholdTable(Database &db, const QString &locality, int type)
{
    // Dropping first lets the CREATE succeed on every call, even when an earlier list left the
    // table behind.
    db.dropSessionTable(QStringLiteral("Gospo"));
    db.exec(QStringLiteral(
        "CREATE TEMP TABLE \"Gospo\" (IDID INTEGER NOT NULL DEFAULT 0, LOCALIT TEXT NOT NULL DEFAULT '', "
        "TIPRA INTEGER NOT NULL DEFAULT 0, VOLUM INTEGER NOT NULL DEFAULT 0, POZ INTEGER NOT NULL DEFAULT 0, "
        "ROL TEXT NOT NULL DEFAULT '', NUME TEXT NOT NULL DEFAULT '', STRADA TEXT NOT NULL DEFAULT '', "
        "NR TEXT NOT NULL DEFAULT '', BLOC TEXT NOT NULL DEFAULT '', SCARA TEXT NOT NULL DEFAULT '', "
        "ETAJ TEXT NOT NULL DEFAULT '', APART TEXT NOT NULL DEFAULT '', CNP TEXT NOT NULL DEFAULT '')"));
    for (const TypeColumns &t : Types) {
        // Type 0 keeps every entry and any other type keeps only its own, so a type outside 1 to 4
        // inserts nothing and the table stays empty.
        if (type != 0 && type != t.type)
            continue;
        // The suffix picks the address set: for type 3, STRADA3, NR3 and so on.
        const QString s = QString::fromLatin1(t.suffix);
        QString sql =
            QStringLiteral(
                "INSERT INTO \"Gospo\" (IDID, LOCALIT, TIPRA, VOLUM, POZ, ROL, NUME, STRADA, NR, BLOC, "
                "SCARA, ETAJ, APART, CNP) SELECT I.IDID, V.LOCALIT, V.TIPRA, V.VOLUM, I.POZ, I.ROL, "
                "I.%1, I.STRADA%2, I.NR%2, I.BLOC%2, I.SCARA%2, I.ETAJ%2, I.APART%2, I.%3 "
                "FROM \"Identificare\" I INNER JOIN \"Volume\" V ON I.IDVOL = V.IDVOL "
                "WHERE V.TIPRA = ? AND COALESCE(TRIM(I.ANULAT), '') <> 'DA'")
                .arg(QLatin1String(t.name), s, QLatin1String(t.code));
        QVariantList values{t.type};
        // An empty locality adds no filter, so every locality enters; the bound values follow the
        // placeholders in order, type then locality.
        if (!locality.isEmpty()) {
            sql += QStringLiteral(" AND V.LOCALIT = ?");
            values << locality;
        }
        db.exec(sql, values);
    }
}

std::optional<ReportFile> WriteConditionList(Database &db, TExportXLSModel &engine, const QString &tempFolder,
                                             const QList<ListCondition> &conditions,
                                             const ConditionListRequest &request, bool open)
{
    ReportProgress progress(QStringLiteral("Calculez Lista..."), 6);
    BuildHouseholdTable(db, request.locality, request.type);
    progress.step();
    const BoundQuery selection =
        BuildConditionQuery(conditions, QStringLiteral("Gospo"), request.year, request.allMustHold);
    QSqlQuery rows = db.query(selection.sql, selection.values);
    progress.step();

    TemplateCopy model(Template::ModList, tempFolder);
    if (!engine.OpenModel(model.path()))
        return std::nullopt;
    progress.step();
    // One value column per condition, titled with its description; the repeated row's mark,
    // in the column after the template's last, moves after the last value column.
    Workbook &book = engine.XCell();
    // Clears every "#DBF" mark right of the first value column, wherever the template put it, so
    // only the one set below remains.
    for (int c = FirstValueColumn + 1; c <= book.lastColumn(); ++c)
        if (TExportXLSModel::NormalMarker(book.cellText(MarkerRow, c)) == QLatin1String("#DBF"))
            book.setEmpty(MarkerRow, c);
    // Example: three conditions fill columns 15 to 17 and the mark goes to 18; with no conditions
    // it still goes to 16.
    book.setText(MarkerRow, FirstValueColumn + int(std::max<qsizetype>(conditions.size(), 1)),
                 QStringLiteral("#DBF"));
    for (int n = 1; n <= conditions.size(); ++n) {
        // Condition n titles column 14 + n, and its cell in the repeated row reads "#VALn",
        // matching the VALn alias the selection gives its value.
        book.setText(TitleRow, FirstValueColumn - 1 + n, conditions.at(n - 1).descriere.trimmed());
        book.setText(MarkerRow, FirstValueColumn - 1 + n, QStringLiteral("#VAL%1").arg(n));
    }
    progress.step();
    engine.FillRows(RowsInRomanianOrder(rows, {QStringLiteral("LOCALIT"), QStringLiteral("NUME")}));
    rows.finish(); // the work table is not dropped under a statement still reading it
    progress.step();
    db.dropSessionTable(QStringLiteral("Gospo"));
    std::optional<ReportFile> done = engine.SaveAndOpen(open);
    progress.step();
    return done;
}
