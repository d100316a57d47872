/*
 * Saves a chapter inside one retried write and composes the history text logged with it.
 * SaveChapter merges the clerk's changed cells into the freshly loaded record, applies the chapter
 * rules, stores the result and writes the log. SaveMentions does the same storing and logging for
 * chapters 12 and 13.
 */
#include "chapters/chaptersave.h"

#include "chapters/chapterstore.h"
#include "context/appcontext.h"
#include "db/householdguard.h"
#include "db/writing.h"
#include "history/changelog.h"

namespace {

// Chapters 2a, 2c, 10a and 10b spell their marker their own way; any other id gives " CAP.<id>,
// randul ", e.g. "3" gives " CAP.3, randul ".
QString marker(const QString &id)
{
    if (id == QLatin1String("2a"))
        return QStringLiteral(" CAP.2A, randul ");
    if (id == QLatin1String("2c"))
        return QStringLiteral(" CAP.2c), randul ");
    if (id == QLatin1String("10a"))
        return QStringLiteral(" CAP.10 a), randul ");
    if (id == QLatin1String("10b"))
        return QStringLiteral(" CAP.10 b), randul ");
    return QStringLiteral(" CAP.%1, randul ").arg(id);
}

} // namespace

QString HistoryPrefix(const SaveTarget &t)
{
    return QStringLiteral("Modificare la loc.") + t.locality + QStringLiteral(" TIP ") + t.type +
           QStringLiteral(" Vol.") + t.volume + QStringLiteral(" Poz.") + t.position + QStringLiteral(" : ") +
           t.name;
}

QString ChapterHistoryText(const SaveTarget &target, const QString &chapterId, int editedRow)
{
    if (chapterId == QLatin1String("12") || chapterId == QLatin1String("13"))
        return HistoryPrefix(target) + QStringLiteral(" CAP.") + chapterId + QLatin1Char('.');
    return HistoryPrefix(target) + marker(chapterId) + QString::number(editedRow);
}

QStringList SaveChapter(AppContext &ctx, ChapterData &data, const ChapterData &shown,
                        const EditedCell &edited, const SaveTarget &target)
{
    const Chapter &c = data.chapter();
    // The clerk's values, copied before the first run, since each run replaces data with the
    // merged result.
    const ChapterData typed = data;
    QStringList warnings;
    // Run again whole when the server cancels it: each run starts from what the clerk typed.
    RunWriting(ctx.db, [&] {
        data = typed;
        RequireHousehold(ctx.db, target.idid);
        // Read under the write lock: what another workstation stored since the window read the
        // chapter stays, and the computed rows follow both clerks' cells.
        ChapterData merged = LoadChapter(ctx.db, c, target.idid, target.year);
        merged.takeChanges(data, shown);
        RuleInputs inputs;
        if (c.id == QLatin1String("4c"))
            inputs.familyGardens = FamilyGardens(ctx.db, target.idid, target.year);
        warnings = ApplyChapterRules(merged, edited, inputs);
        // The picture is not among the merged cells, so the clerk's picture is carried over before
        // data is replaced.
        merged.picture = data.picture;
        data = merged;
        StoreChapter(ctx.db, data, target.idid, target.year);
        // Uses the value after the rules ran: chapter 2a's LOC row 10 becomes chapter 3's row 01.
        if (c.id == QLatin1String("2a"))
            SetCap3FromCap2a(ctx.db, target.idid, target.year, data.value(QStringLiteral("LOC"), 10));
        // edited.row is counted from 0, so the history names the grid row, while the rules work on
        // edited.row + 1.
        WriteLog(ctx, ChapterHistoryText(target, c.id, edited.row));
    });
    return warnings;
}

void SaveMentions(AppContext &ctx, const QString &chapterId, const QStringList &lines,
                  const SaveTarget &target)
{
    RunWriting(ctx.db, [&] {
        RequireHousehold(ctx.db, target.idid);
        StoreMentions(ctx.db, QStringLiteral("Cap") + chapterId, target.idid, lines);
        WriteLog(ctx, ChapterHistoryText(target, chapterId, 0));
    });
}
