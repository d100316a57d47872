#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class AppContext;
struct Folders;

// Adding the households of a backup to the current data. The source is a folder holding a
// register database (an unpacked backup, or the older program's tables converted into one); its
// positions are matched to the current ones by locality, register type, volume and position,
// incoming households and volumes get fresh keys, volumes that exist already are joined, and the
// rows of every household table are copied, all in one transaction.

// Why a merge cannot go on, in the clerk's words. Nothing of the current data has changed.
class MergeRefused
{
public:
    explicit MergeRefused(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

// What a backup holds, read before anything changes.
struct MergeSurvey
{
    int positions = 0; // positions of the backup that lie in one of its volumes
    int common = 0;    // of them, those whose place is taken in the current data
};

// What a merge did.
struct MergeOutcome
{
    int positions = 0;             // positions of the backup (the figure of the history entry)
    int households = 0;            // households added, each under a fresh key
    int newVolumes = 0;            // volumes added under fresh keys
    int replaced = 0;              // current households removed in favour of the backup's
    int keptCurrent = 0;           // backup households left out because their place is taken
    QHash<QString, int> rowsAdded; // per table of the list
    int certificates = 0;          // certificates of the backup's ledger added, with their numbers
    // Certificates of the backup whose number the current ledger gives to another certificate:
    // not added (a number is never renumbered), each told as "nr. 12 din 05.03.2012, NAME (PLACE)".
    QStringList certificateClashes;
};

// Lets a test make the merge fail after a table has been copied, as a full disk would.
struct MergeHooks
{
    std::function<bool(const QString &table)> afterTable; // false fails the merge there
};

// The database of a folder made ready as the source of a merge, readable through the current
// connection and never written through it.
class BackupMerge
{
public:
    // The folder is a private copy: its database is checked (a sound file of the register's
    // shape, holding every household table) and brought to the current shape there. A folder
    // with the older program's tables and no database (every household table there) is first
    // converted into its database. Raises MergeRefused.
    BackupMerge(AppContext &ctx, const QString &folder);
    ~BackupMerge();
    BackupMerge(const BackupMerge &) = delete;
    BackupMerge &operator=(const BackupMerge &) = delete;

    MergeSurvey survey();

    // Adds the backup's data, as one transaction together with its history entry. replace: a
    // position present on both sides takes the backup's household (the current one goes);
    // otherwise the current one stays and the backup's is left out. Raises MergeRefused or
    // SqlError; the current data (and the key counters) are then as before.
    MergeOutcome merge(bool replace, const MergeHooks &hooks = {});

private:
    // The columns of a table of the backup, upper case.
    QSet<QString> sourceColumns(const QString &table);

    AppContext &m_ctx;
    QString m_folder;
    bool m_attached = false;
    QHash<QString, QStringList> m_sourceColumns; // of the copies on a server
};

// Unpacks a chosen backup into a fresh working folder; returns the folder, or empty after
// telling the clerk why not (a wrong extension, no working folder, a damaged archive).
QString UnpackBackupForMerge(const Folders &folders, const QString &archive);

// Writes a statement the engine refused into ProgramFolder/RaError.txt (replacing it), for support.
void KeepFailedStatement(AppContext &ctx, const QString &statement);

// The merge with the clerk: checks the folder, asks whether the positions are to be added and
// whether the common ones are replaced, adds them with the progress window showing. Every
// failure is told (a statement the engine refused is kept in RaError.txt); true when the data
// were added.
bool MergeBackupFolder(AppContext &ctx, const QString &folder, const MergeHooks &hooks = {});
