#pragma once

#include <QString>

class AppContext;

// Work an earlier run left in the private folder of the same archive: it ended (killed, or the
// computer stopped) without writing the archive back or removing the folder.
struct ArchiveWorkLeft
{
    QString folder;  // WindowsFolder/Temp/DIR<n>
    int changes = 0; // entries of the change history since the archive was unpacked there
    QString last;    // when the last of them was made, "dd.MM.yyyy hh:mm"
    bool found() const { return !folder.isEmpty(); }
};

// Working inside a backup archive: the archive is unpacked into a private folder
// WindowsFolder/Temp/DIR<n>, the program works on the data there, and at closing the clerk's Yes
// writes them back into the archive.

// The private folder for an archive: WindowsFolder/Temp/DIR<n> for the smallest n from 1 to 99
// that is missing; when none is, the first that could be deleted with everything in it. Empty
// when none can be had.
QString TakeArchiveFolder(const QString &windowsFolder);

// The private folder where an earlier run worked in this archive and changed its data (its
// change history has entries since the unpacking, beyond the program's start and end) and that
// no running program uses; the one changed last. Nothing found when there is none.
ArchiveWorkLeft FindArchiveWorkLeft(const QString &windowsFolder, const QString &archive);

// The question that offers to go on with that work.
QString ArchiveWorkLeftQuestion(const QString &archive, const ArchiveWorkLeft &left);

// When an earlier run left work in this archive's private folder, the clerk is asked whether to
// go on there (FindArchiveWorkLeft); Yes works in that folder as it is, No unpacks the archive
// afresh and leaves that folder untouched. Otherwise it unpacks the archive into a private folder and points
// the run's folders at it (ProgramFolder the private folder, DataFolder and LocalDataFolder its Data
// subfolder, which becomes the current folder). The archive must be read whole and hold a sound database;
// otherwise nothing changes, the clerk is told why and false is returned.
bool EnterArchive(AppContext &ctx, const QString &archive);

// The main window's caption, saying which archive the program works in (unchanged without one).
QString ArchiveCaption(const QString &caption, const QString &archive);

// After the closing backup: the private folder goes once the archive is written and in place
// (or the clerk chose not to write it); otherwise it stays and the clerk is told where.
// Closes the database. Does nothing outside archive mode.
void LeaveArchive(AppContext &ctx, bool writeAsked, bool written);
