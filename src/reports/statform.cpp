/*
 * Fills the statistical form RAgr.rtf for one year. StatisticalFormPairs builds placeholder-value
 * pairs for the heading, the count of non-cancelled positions in each form column, the Cap9
 * machinery sums and the Cap11 building areas. Each form column groups register types 1, 2 and
 * 3-4. BuildStatisticalForm extracts the template to a work file, shows a three-step progress
 * window, writes the RTF through TRTFReplace and returns its output name. Local guards delete the
 * work file and hide the progress window on every return path.
 */
#include "reports/statform.h"

#include "chapters/chapterdata.h"
#include "db/database.h"
#include "documents/rtfreplace.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"

#include <QFile>
#include <QSqlQuery>

namespace {

// Cap9 columns N1 to N61 fill placeholders [C1L1] to [C3L61].
constexpr int MachineryRows = 61;
// Cap11 columns S13 to S17 fill [C1R1] to [C3R5], so form building k reads S(12+k).
constexpr int FirstBuildingRow = 13;
constexpr int BuildingRows = 5;

// The form's column of a register type: 1, 2, or 3 for types 3 and 4; none outside 1 to 4.
const QString ColumnOfType =
    QStringLiteral("CASE WHEN v.TIPRA = 1 THEN 1 WHEN v.TIPRA = 2 THEN 2 WHEN v.TIPRA IN (3, 4) THEN 3 END");

// Sums of the columns over the year's records of the chapter table for households that are not
// cancelled, by the form's column: result[t - 1][i] for t = 1 to 3.
QList<QList<qint64>> sumsByColumn(Database &db, const QString &table, const QStringList &columns, int year)
{
    QStringList sums;
    for (const QString &c : columns)
        sums << QStringLiteral("COALESCE(SUM(c.%1), 0)").arg(c);
    QSqlQuery q =
        db.query(QStringLiteral("SELECT %1 AS T, %2 FROM %3 c JOIN Identificare i ON i.IDID = c.IDID "
                                "JOIN Volume v ON v.IDVOL = i.IDVOL WHERE c.ANUL = ? AND i.ANULAT <> 'DA' "
                                "AND v.TIPRA BETWEEN 1 AND 4 GROUP BY %1")
                     .arg(ColumnOfType, sums.join(QStringLiteral(", ")), table),
                 {year});
    // Starts at zero, so a form column with no records prints 0.
    QList<QList<qint64>> out(3, QList<qint64>(columns.size(), 0));
    while (q.next()) {
        const int t = q.value(0).toInt();
        if (t < 1 || t > 3)
            continue;
        for (int i = 0; i < columns.size(); ++i)
            out[t - 1][i] = q.value(i + 1).toLongLong();
    }
    return out;
}

} // namespace

QList<QPair<QString, QString>> StatisticalFormPairs(Database &db, const StatFormHeading &heading, int year)
{
    QList<QPair<QString, QString>> pairs;
    pairs << qMakePair(QStringLiteral("[AN]"), QString::number(year))
          << qMakePair(QStringLiteral("[UAT]"), heading.commune)
          << qMakePair(QStringLiteral("[CF]"), heading.fiscal)
          << qMakePair(QStringLiteral("[JUDET]"), heading.county)
          << qMakePair(QStringLiteral("[CS]"),
                       QStringLiteral("%1").arg(heading.countyIndex + 1, 2, 10, QLatin1Char('0')));

    qint64 positions[3] = {0, 0, 0};
    QSqlQuery q =
        db.query(QStringLiteral("SELECT %1 AS T, COUNT(*) FROM Identificare i JOIN Volume v ON v.IDVOL = "
                                "i.IDVOL WHERE i.ANULAT <> 'DA' AND v.TIPRA BETWEEN 1 AND 4 GROUP BY %1")
                     .arg(ColumnOfType));
    while (q.next()) {
        const int t = q.value(0).toInt();
        if (t >= 1 && t <= 3)
            positions[t - 1] = q.value(1).toLongLong();
    }
    // The counts fill [001], [002] and [003]; a column with no positions prints 0.
    for (int t = 1; t <= 3; ++t)
        pairs << qMakePair(QStringLiteral("[00%1]").arg(t), QString::number(positions[t - 1]));
    StepProgress();

    QStringList machinery;
    for (int n = 1; n <= MachineryRows; ++n)
        machinery << QStringLiteral("N%1").arg(n);
    const auto pieces = sumsByColumn(db, QStringLiteral("Cap9"), machinery, year);
    for (int t = 1; t <= 3; ++t)
        for (int n = 1; n <= MachineryRows; ++n)
            pairs << qMakePair(QStringLiteral("[C%1L%2]").arg(t).arg(n),
                               QString::number(pieces[t - 1][n - 1]));
    StepProgress();

    QStringList buildings;
    for (int k = 0; k < BuildingRows; ++k)
        buildings << QStringLiteral("S%1").arg(FirstBuildingRow + k);
    const auto areas = sumsByColumn(db, QStringLiteral("Cap11"), buildings, year);
    for (int t = 1; t <= 3; ++t)
        for (int k = 1; k <= BuildingRows; ++k)
            pairs << qMakePair(QStringLiteral("[C%1R%2]").arg(t).arg(k), ScaledText(areas[t - 1][k - 1], 2));
    StepProgress();
    return pairs;
}

QString BuildStatisticalForm(Database &db, const StatFormHeading &heading, int year, const QString &workFile,
                             const QString &outputBase)
{
    // An empty return means the template could not be extracted, or the output could not be named
    // or started.
    if (!ExtractResource(QStringLiteral("RAgr.rtf"), QStringLiteral("rtf"), workFile))
        return QString();
    // Declared right after extraction, so the work file is deleted on every later return,
    // including when an exception unwinds the function.
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{workFile};
    SetProgressText(QStringLiteral("Calculez raportul ..."));
    SetProgressMaximum(3);
    ShowProgress();
    // Hides the progress window on every exit after ShowProgress, early returns included.
    struct Hide
    {
        ~Hide() { HideProgress(); }
    } hide;
    TRTFReplace rtf;
    rtf.RTFSursa = workFile;
    if (!rtf.ChooseOutputName(outputBase) || !rtf.WriteHeader())
        return QString();
    for (const auto &p : StatisticalFormPairs(db, heading, year))
        rtf.AddPair(p.first, p.second);
    rtf.AppendBody(1);
    rtf.WriteClosing();
    return rtf.RTFDest;
}
