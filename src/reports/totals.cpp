/*
 * Adds up the agricultural register chapters for a year and writes the sums into the totals
 * workbook. buildSheets gives each chapter sheet its table, its row count from the catalogue and
 * its column families with divisors. ChapterTotals runs one aggregate query per sheet, restricted
 * by restrictionFor, plus two queries for chapter 11 in buildingSums, and returns values keyed by
 * sheet number and normalised placeholder. BuildTotals opens the model, fills the summary heading
 * and the volume list, then computes all totals and fills sheets 2 to 17 through fillSheet before
 * saving.
 */
#include "reports/totals.h"

#include "chapters/catalogue.h"
#include "db/database.h"
#include "documents/templates.h"
#include "feedback/progress.h"
#include "reports/sortedrows.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

constexpr int Hectares = 10000; // square metres in a hectare
// Divisors for values that give two or three decimals; they match the Dec2 and Dec3 formats of the
// matching template cells.
constexpr int Hundredths = 100;
constexpr int Thousandths = 1000;

// The chapter must exist in the catalogue; its table name and row count bound the columns summed.
TotalsSheet sheet(int number, const QString &chapter, const QList<TotalsFamily> &families)
{
    const Chapter *c = ChapterCatalogue::instance().chapter(chapter);
    return {number, chapter, c->table, c->rowCount(), families};
}

// Sheet numbers and markers must match the template plan. Example: 2a row 1 sums LOC1 into
// "#LOCT1", so a sum of 25000 becomes 2.5.
QList<TotalsSheet> buildSheets()
{
    const QList<TotalsFamily> areaHa{{"#ST", "S", Hectares}};
    const QList<TotalsFamily> areaM2{{"#ST", "S", Hundredths}};
    const QList<TotalsFamily> halfYears{{"#SEMIT", "SEMI", 1}, {"#SEMIIT", "SEMII", 1}};
    return {
        sheet(2, "2a",
              {{"#LOCT", "LOC", Hectares}, {"#INTRAT", "INTRA", Hectares}, {"#EXTRAT", "EXTRA", Hectares}}),
        sheet(3, "3", areaHa),
        sheet(4, "4a", areaHa),
        sheet(5, "4b", areaM2),
        sheet(6, "4c", areaM2),
        sheet(7, "5a", {{"#RT", "R", 1}, {"#TT", "T", 1}}),
        sheet(8, "5b", {{"#ST", "S", Hectares}, {"#NT", "N", 1}}),
        sheet(9, "5c", areaHa),
        sheet(10, "5d", areaHa),
        sheet(11, "6", areaHa),
        sheet(12, "7", halfYears),
        sheet(13, "8", halfYears),
        sheet(14, "9", {{"#NT", "N", 1}}),
        sheet(15, "10a", {{"#ST", "S", Hundredths}, {"#CT", "C", Thousandths}}),
        sheet(16, "10b",
              {{"#TST", "TS", Hundredths},
               {"#TCT", "TC", Thousandths},
               {"#AZST", "AZS", Hundredths},
               {"#AZCT", "AZC", Thousandths},
               {"#FOST", "FOS", Hundredths},
               {"#FOCT", "FOC", Thousandths},
               {"#POST", "POS", Hundredths},
               {"#POCT", "POC", Thousandths}}),
    };
}

// The households of the selection, as a condition on a chapter table's IDID with its values.
struct Restriction
{
    QString sql; // " AND IDID IN (...)": the households of the selection that exist
    // Bound in order to the "?" marks of sql, after the year.
    QVariantList values;
};

// With both filters the condition is "v.LOCALIT = ? AND v.TIPRA = ?" with values [locality, type];
// with one filter, only that one.
Restriction restrictionFor(const TotalsSelection &s)
{
    // Rows left behind by a household deleted elsewhere never count.
    if (s.locality.isEmpty() && s.type == 0)
        return {QStringLiteral(" AND IDID IN (SELECT IDID FROM Identificare)"), {}};
    QStringList where;
    QVariantList values;
    if (!s.locality.isEmpty()) {
        where << QStringLiteral("v.LOCALIT = ?");
        values << s.locality;
    }
    if (s.type != 0) {
        where << QStringLiteral("v.TIPRA = ?");
        values << s.type;
    }
    return {QStringLiteral(" AND IDID IN (SELECT i.IDID FROM Identificare i JOIN Volume v ON v.IDVOL = "
                           "i.IDVOL WHERE %1)")
                .arg(where.join(QStringLiteral(" AND "))),
            values};
}

// Always yields a double, so integer columns are written as numbers too.
QVariant scaled(qint64 sum, int divisor)
{
    if (divisor == 1)
        return QVariant(double(sum));
    return QVariant(double(sum) / divisor);
}

// Column order is row-major, then family (S1, N1, S2, N2 for 5b). The read loop below follows the
// same order, so index i lines up with each placeholder.
SheetValues chapterSums(Database &db, const TotalsSheet &s, int year, const Restriction &r)
{
    QStringList sums;
    for (int n = 1; n <= s.rows; ++n)
        for (const TotalsFamily &f : s.families)
            sums << QStringLiteral("COALESCE(SUM(%1%2), 0)").arg(f.column).arg(n);
    // The year binds to "ANUL = ?", which comes before the restriction's marks in the statement.
    QVariantList values{year};
    values << r.values;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM \"%2\" WHERE ANUL = ?%3")
                               .arg(sums.join(QStringLiteral(", ")), s.table, r.sql),
                           values);
    SheetValues out;
    // An aggregate without GROUP BY returns one row; if none comes back, every value is 0.
    const bool found = q.next();
    int i = 0;
    for (int n = 1; n <= s.rows; ++n)
        for (const TotalsFamily &f : s.families)
            out.insert(f.marker + QString::number(n),
                       scaled(found ? q.value(i++).toLongLong() : 0, f.divisor));
    return out;
}

// Chapter 11: buildings a) to d) counted and measured by their material (pairs 1 to 5, a code
// outside 1 to 5 counting as 4), then the annexes of rows 13 to 19 (pairs 6 to 12).
SheetValues buildingSums(Database &db, int year, const Restriction &r, const std::function<void()> &step)
{
    qint64 count[13] = {};
    qint64 area[13] = {};
    QStringList parts;
    QVariantList values;
    // Each building slot b keeps its area in column S(b) and its material code in S(b+1); only
    // slots with a positive area count. Each branch of the UNION ALL has its own marks, so year
    // and restriction values repeat four times.
    for (int b : {1, 4, 7, 10}) {
        parts << QStringLiteral("SELECT S%1 AS M, S%2 AS A FROM Cap11 WHERE ANUL = ? AND S%2 > 0%3")
                     .arg(b + 1)
                     .arg(b)
                     .arg(r.sql);
        values << year << r.values;
    }
    QSqlQuery q =
        db.query(QStringLiteral("SELECT CASE WHEN M BETWEEN 1 AND 5 THEN M ELSE 4 END AS P, COUNT(*), "
                                "SUM(A) FROM (%1) B GROUP BY CASE WHEN M BETWEEN 1 AND 5 THEN M ELSE 4 END")
                     .arg(parts.join(QStringLiteral(" UNION ALL "))),
                 values);
    // pair is always 1 to 5. Example: a slot with S1 = 120 and S2 = 7 adds one building and 120 to
    // pair 4.
    while (q.next()) {
        const int pair = q.value(0).toInt();
        count[pair] += q.value(1).toLongLong();
        area[pair] += q.value(2).toLongLong();
    }
    if (step)
        step();
    // Per annex row: the number of records with a positive value and the sum of those values, 14
    // columns in all.
    QStringList annexes;
    for (int row = 13; row <= 19; ++row)
        annexes << QStringLiteral("COALESCE(SUM(CASE WHEN S%1 > 0 THEN 1 ELSE 0 END), 0), "
                                  "COALESCE(SUM(CASE WHEN S%1 > 0 THEN S%1 ELSE 0 END), 0)")
                       .arg(row);
    QVariantList annexValues{year};
    annexValues << r.values;
    QSqlQuery a = db.query(QStringLiteral("SELECT %1 FROM Cap11 WHERE ANUL = ?%2")
                               .arg(annexes.join(QStringLiteral(", ")), r.sql),
                           annexValues);
    if (a.next()) {
        // Column pairs 2k and 2k+1 hold row 13 + k, stored as pair 6 + k.
        for (int k = 0; k < 7; ++k) {
            count[6 + k] = a.value(2 * k).toLongLong();
            area[6 + k] = a.value(2 * k + 1).toLongLong();
        }
    }
    SheetValues out;
    // Produces "#T1".."#T12" and "#S1".."#S12", the placeholders of the chapter 11 sheet; index 0
    // of the arrays is unused.
    for (int m = 1; m <= 12; ++m) {
        out.insert(QStringLiteral("#T%1").arg(m), scaled(count[m], 1));
        out.insert(QStringLiteral("#S%1").arg(m), scaled(area[m], Hundredths));
        if (step)
            step();
    }
    return out;
}

// Writes every placeholder of the active sheet in one pass over its cells: a number 0 becomes a
// single blank, any other number a number, a text a text.
void fillSheet(Workbook &book, const SheetValues &values)
{
    const int rows = book.lastRow();
    const int columns = book.lastColumn();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const QString text = book.cellText(r, c);
            if (text.isEmpty())
                continue;
            // Keys must already be in NormalMarker form, which normalise ensures for the sums;
            // cells without a key keep their text.
            const auto found = values.constFind(TExportXLSModel::NormalMarker(text));
            if (found == values.cend())
                continue;
            const QVariant &v = found.value();
            if (v.typeId() == QMetaType::QString)
                book.setText(r, c, v.toString());
            else if (v.toDouble() == 0)
                book.setText(r, c, QStringLiteral(" "));
            else
                book.setNumber(r, c, v.toDouble());
        }
    }
}

// If two keys normalise to the same marker, only one of their values is kept.
void normalise(SheetValues &values)
{
    SheetValues out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(TExportXLSModel::NormalMarker(it.key()), it.value());
    values = out;
}

} // namespace

const QList<TotalsSheet> &TotalsSheets()
{
    // Built once on first call, so the catalogue must be loaded by then.
    static const QList<TotalsSheet> sheets = buildSheets();
    return sheets;
}

QHash<int, SheetValues> ChapterTotals(Database &db, const TotalsSelection &selection, int year,
                                      const std::function<void()> &step)
{
    const Restriction r = restrictionFor(selection);
    QHash<int, SheetValues> all;
    // step is called once per chapter sheet, 15 times.
    for (const TotalsSheet &s : TotalsSheets()) {
        SheetValues v = chapterSums(db, s, year, r);
        normalise(v);
        all.insert(s.sheet, v);
        if (step)
            step();
    }
    SetProgressText(QStringLiteral("Finalizare total..."));
    SetProgressMaximum(12);
    ShowProgress();
    // Chapter 11 drives the progress bar directly, not through step.
    SheetValues buildings = buildingSums(db, year, r, [] { StepProgress(); });
    normalise(buildings);
    all.insert(BuildingsSheet, buildings);
    return all;
}

std::optional<ReportFile> BuildTotals(Database &db, TExportXLSModel &engine, const QString &dataFolder,
                                      const TotalsHeading &heading, const TotalsSelection &selection,
                                      int year, bool open)
{
    const QString model = QDir(dataFolder).filePath(TemplateFileName(Template::Total));
    ExtractTemplates(dataFolder); // ModelTotal is written anew; a missing one shows below
    // Without a readable model nothing is filled, but the sums below still run before None is
    // returned.
    const bool haveModel = QFileInfo::exists(model) && engine.OpenModel(model);

    const QString yearText = QString::number(year);
    // An empty locality or a type 0 writes a single blank, clearing that placeholder.
    if (haveModel) {
        engine.SelectSheet(1);
        SheetValues summary{
            {QStringLiteral("[PRIMARIA]"), heading.commune},
            {QStringLiteral("[JUDETUL]"), QStringLiteral("JUDETUL ") + heading.county},
            {QStringLiteral("[ANUL]"), yearText},
            {QStringLiteral("[LOCALITATEA]"), selection.locality.isEmpty()
                                                  ? QStringLiteral(" ")
                                                  : QStringLiteral("Localitatea ") + selection.locality},
            {QStringLiteral("[TIPRA]"), selection.type == 0
                                            ? QStringLiteral(" ")
                                            : QStringLiteral("TIP ") + QString::number(selection.type)},
        };
        fillSheet(engine.XCell(), summary);
    }

    SetProgressText(QStringLiteral("Calculez Rezumatul ..."));
    SetProgressMaximum(15);
    ShowProgress();
    // Hides the progress bar on every exit, including exceptions.
    struct Hide
    {
        ~Hide() { HideProgress(); }
    } hide;

    // One line per volume of the selection with its number of positions.
    QStringList where;
    QVariantList values;
    if (!selection.locality.isEmpty()) {
        where << QStringLiteral("v.LOCALIT = ?");
        values << selection.locality;
    }
    if (selection.type != 0) {
        where << QStringLiteral("v.TIPRA = ?");
        values << selection.type;
    }
    QSqlQuery volumes = db.query(
        QStringLiteral(
            "SELECT v.LOCALIT AS LOCALIT, v.TIPRA AS TIPRA, v.VOLUM AS VOLUM, COUNT(i.IDID) AS NRPOZ "
            "FROM Volume v JOIN Identificare i ON i.IDVOL = v.IDVOL%1 "
            "GROUP BY v.LOCALIT, v.TIPRA, v.VOLUM ORDER BY v.LOCALIT, v.TIPRA, v.VOLUM")
            .arg(where.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
        values);
    if (haveModel)
        engine.FillRows(RowsInRomanianOrder(
            volumes, {QStringLiteral("LOCALIT"), QStringLiteral("TIPRA"), QStringLiteral("VOLUM")}));
    StepProgress();

    const QHash<int, SheetValues> totals = ChapterTotals(db, selection, year, [] { StepProgress(); });
    if (!haveModel)
        return std::nullopt;
    // Sheets with no sums get an empty set, so only their year is filled.
    for (int s = 2; s <= BuildingsSheet; ++s) {
        engine.SelectSheet(s);
        SheetValues v = totals.value(s);
        v.insert(QStringLiteral("[ANUL]"), yearText);
        fillSheet(engine.XCell(), v);
    }
    // The summary sheet is selected again before saving.
    engine.SelectSheet(1);
    return engine.SaveAndOpen(open);
}
