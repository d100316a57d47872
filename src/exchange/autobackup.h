#pragma once

#include <QDate>
#include <QString>

class AppContext;

// What the main window's close handler looks at.
struct CloseSituation
{
    bool archiveMode = false;   // the program works inside an unpacked archive
    bool registerShown = false; // "Evidenta" is shown: the clerk has signed in
    bool onNetwork = false;
    QString backupFolder; // "CALESALVARI", "-" when automatic backups are off
    // False when the data are as the last automatic backup took them: nothing to back up.
    bool changedSinceBackup = true;
};

// The close handler's questions; true when an automatic backup is to be made after closing.
bool AskAutoBackupOnClose(const CloseSituation &situation);

// The automatic backup's file in the folder: DDMMYYYY_n.bz1 with the smallest free n.
QString AutoBackupTarget(const QString &folder, const QDate &day);

// Makes the automatic backup after the main window has closed; failures are told to the clerk.
// True when the archive was written and is in place; the data it took are then remembered on
// this workstation ("AMPRENTASALVARE").
bool MakeAutoBackup(AppContext &ctx);

// Whether the data folder differs from what the last automatic backup of this workstation took:
// an entry of the change history other than a run's start and end, data replaced as a whole
// (restore, merge, packing), or another content of its other files (settings, templates).
// True when no backup was remembered or the data cannot be read.
bool ChangedSinceAutoBackup(AppContext &ctx);
