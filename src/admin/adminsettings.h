#pragma once

#include <QString>
#include <QStringList>

class Settings;
struct Folders;

// The town hall's identity and options, kept in section "CONST" of the data settings, so that
// they travel with the data folder and its backups.
struct AdminIdentity
{
    QString comuna;         // "COMUNA", the town hall's name
    int tipLoc = 0;         // "TIPLOC", index into LocalityTypes
    int judet = 0;          // "JUDET", index into CountyNames
    QString cfe;            // "CFE", fiscal code
    QString primar;         // "PRIMAR", mayor
    QString secretar;       // "SECRETAR", secretary
    bool autoArenda = true; // "AUTOARENDA": lease areas of chapter 3 computed from chapter 2b
};

// The counties in index order (the stored value is the index).
extern const QStringList CountyNames;
// The kinds of locality in index order.
extern const QStringList LocalityTypes;

// Indexes out of their list read as 0.
AdminIdentity ReadAdminIdentity(const Settings &settings);
// Texts pass through CleanText; "AUTOARENDA" is written as "DA" or "NU". All keys are written in
// one replacement of the file, or none: false when the file could not be written
// (Settings::lastDataError() says why).
bool WriteAdminIdentity(Settings &settings, const AdminIdentity &identity);

// True when the town hall's name is stored (blanks alone do not count).
bool TownHallNameSet(const Settings &settings);

// The folder the automatic-backup default lies in: $BRAZDA_BACKUP_HOME when set, else the
// user's home folder.
QString DefaultBackupHome();

// The automatic-backup folder of the machine ("CALESALVARI"). When none is stored yet, the
// folder "Salvari_BZ2010" under home becomes it if it exists or can be created, and is stored;
// otherwise the answer is "-" and nothing is stored, so that the next start tries again.
QString ResolveBackupFolder(Settings &settings, const QString &home);

// What the server label shows: the network data folder, or "-" for local work.
QString ServerLabelText(const QString &server);

// A folder counts as a data folder when its database holds every table of the table list. The
// check opens the database separately and never creates anything.
bool IsDataFolder(const QString &folder);

// True when the folder is the data folder in use or the local one (compared in upper case, and
// by the real folder behind links).
bool IsOwnDataFolder(const QString &folder, const Folders &folders);

// True when a file can be created (and is removed again) in the folder. A file of the clerk's
// is never overwritten by the check.
bool CanWriteIn(const QString &folder);
