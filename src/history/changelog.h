#pragma once

#include <QString>

class AppContext;
class Database;

// The change history: every change of register data appends one entry to the Log table of the
// data folder in use, so that on a network folder all workstations share one history.
constexpr int LogKeep = 1000;
constexpr int LogTextWidth = 120;
// The entries every run writes at its start and its end: they change no register data.
extern const QString LogProgramStart;
extern const QString LogProgramEnd;

// Appends one entry (date, time, text, workstation label). A text longer than the column is cut,
// never refused. A database error reaches the caller. Nothing is written when the start-up found
// the data folder read-only (it has told the clerk so).
void WriteLog(AppContext &ctx, const QString &text);
// Appends one entry to a database no other workstation uses yet (one being built), inside the
// caller's transaction: its key follows the largest one present.
void WriteLogTo(Database &db, const QString &text, const QString &userLabel);

// Keeps about the last LogKeep entries.
void TrimLog(AppContext &ctx);
