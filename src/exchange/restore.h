#pragma once

#include "exchange/dbcopy.h"

#include <QString>
#include <functional>

class AppContext;

// The moments of a restore, in order. Until DatabaseReplaced the current data are untouched.
enum class RestoreStage { Unpacked, Verified, PreviousKept, DatabaseReplaced };

// Lets a test stop a restore at a chosen moment, as a crash or a failing disk would.
struct RestoreHooks
{
    std::function<bool(RestoreStage)> proceed; // false abandons the restore there
    ReplaceStep step;                          // between batches of pages of the database
};

// The first question of a restore; true when the clerk answered Yes.
bool ConfirmRestore();

// Replaces the data folder's data by those of the archive: unpacks it into a private working
// folder, verifies the database there (its pages, every table), keeps the current data in
// ProgramFolder/DataBAK, then replaces the database as one transaction and the other files
// one by one. Until the database is replaced nothing of the current data changes. Every outcome
// is told to the clerk; true when the data were replaced (the program must then end).
bool RestoreArchive(AppContext &ctx, const QString &archive, const RestoreHooks &hooks = {});

// Replaces the current data by those prepared in the folder work (a verified database and the
// other files of a data folder): waits until no other workstation has the data open, keeps the
// current data in ProgramFolder/DataBAK, replaces the database as one transaction, then places
// the other files; certificate numbers already given out stay given. Empty when done, else the
// reason; replaced tells whether the database had already been replaced by then.
QString ReplaceDataFolder(AppContext &ctx, const QString &work, const RestoreHooks &hooks, bool *replaced);

// ProgramFolder/DataBAK, where a restore keeps the data it replaces.
QString PreviousDataFolder(const AppContext &ctx);

// Deletes every file directly in the folder; subfolders stay. False when one could not go.
bool GolesteDir(const QString &folder);
