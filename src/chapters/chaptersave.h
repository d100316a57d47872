#pragma once

#include "chapters/chapterrules.h"

#include <QString>
#include <QStringList>

class AppContext;

// Where a chapter save happens: the household, the year and the texts of the history entry.
struct SaveTarget
{
    qint64 idid = -1;
    int year = 0;
    QString locality;
    QString type;
    QString volume;
    QString position;
    QString name; // the household's name as the register window shows it
};

// "Modificare la loc." + locality + " TIP " + type + " Vol." + volume + " Poz." + position +
// " : " + name.
QString HistoryPrefix(const SaveTarget &target);
// The prefix followed by the chapter's marker and the edited row counted from 0
// (" CAP.2A, randul 3", " CAP.10 a), randul 0"); chapters 12 and 13 end in " CAP.12." with no row.
QString ChapterHistoryText(const SaveTarget &target, const QString &chapterId, int editedRow);

// The save of a chapter after an accepted cell. `shown` is the chapter as the window last read
// or stored it, `data` as the clerk left it: only the cells that differ between them go into the
// household's record as it is stored now (another workstation may have saved other cells of it
// meanwhile), the chapter's rules then correct and compute the result, which is stored and put
// into `data` for the window to show. For chapter 2a it also sets chapter 3 row 01, and it writes
// the history entry: all in one transaction, so that a failure leaves neither values nor entry.
// Returns the rules' warnings; raises SqlError when the save failed (HouseholdGone when the
// household no longer exists).
QStringList SaveChapter(AppContext &ctx, ChapterData &data, const ChapterData &shown,
                        const EditedCell &edited, const SaveTarget &target);

// Stores chapter 12 or 13 ("12", "13") of the household from the lines, with its history
// entry, in one transaction. Raises SqlError when the save failed (HouseholdGone when the
// household no longer exists).
void SaveMentions(AppContext &ctx, const QString &chapterId, const QStringList &lines,
                  const SaveTarget &target);
