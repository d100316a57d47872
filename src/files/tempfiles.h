#pragma once

#include <QString>

struct Folders;

// Temporary files and working folders of a run, embedded files, folder removal.
// Those that make names or folders take the run's folders.

// A free file name WindowsFolder/Temp/TmpRA/<prefix><n><extension> for the smallest n from 0
// to 999 whose file does not exist or could be deleted (an old leftover is deleted here). The
// folder is created when missing. Empty when the folder cannot be made or no name is free.
// The extension includes its dot: TempFileName("Opis", ".dbf").
QString TempFileName(const Folders &folders, const QString &prefix, const QString &extension);

// A fresh folder ProgramFolder/Temp/GMT<unique suffix>, created under a name no other run (of
// this or another workstation sharing the program folder) can have, and marked as in use by
// this run until DelDir removes it. Empty when it cannot be made. The caller deletes it when done
// (DelDir).
QString NewWorkFolder(const Folders &folders);

// A fresh folder <parent>/<prefix><unique suffix>, created under a name no other run can have and
// marked as in use by this run until DelDir removes it. Empty when it cannot be made.
QString NewMarkedFolder(const QString &parent, const QString &prefix);

// Marks a folder this run works in as in use until DelDir removes it (or the run ends); false
// when another run marks it already.
bool MarkFolderInUse(const QString &folder);
// Gives back the mark of a folder this run keeps for a later run (the folder stays).
void ReleaseFolderMark(const QString &folder);
// True when another running program (or this run, for a folder it marked) marks it in use.
bool FolderMarkedInUse(const QString &folder);

// Removes the folders <parent>/<prefix>... that a run which ended without cleaning up left
// behind; a folder another run still marks as in use stays.
void RemoveUnmarkedFolders(const QString &parent, const QString &prefix);

// Removes the partial reports "Rap<n>.xlsx.<6 characters>" a run killed while saving a report
// left in the program folder (reports are written in a working folder and moved in whole).
void RemoveLeftoverReportFiles(const QString &programFolder);

// Removes the working folders that runs leave under the machine folder's Temp (TmpRA, GMT...)
// and under the program folder's Temp (GMT...): a run that crashed left them, with
// copies of the data and the settings in them. A folder another run still marks as in use (a
// workstation sharing the program folder) stays. Only for the start and the end of a run, when
// the single-instance guard holds: no other run of this machine owns them then. Symbolic links
// are removed, never followed. The DIR<n> folders of archives worked in are left to the
// archive mode, which keeps one whose archive could not be written back.
void RemoveLeftoverWorkFolders(const Folders &folders);

// Copies source into target (created or overwritten) in blocks of 1000 bytes, then deletes
// the source. False, with nothing deleted, when either file cannot be opened, when both name
// the same file, or when the copy cannot be completed.
bool MoveFileContents(const QString &source, const QString &target);

// Writes an embedded file to path. Embedded files are Qt resources named by a type and a name:
// (type, name) is the resource ":/<type in lower case>/<name in lower case>", for example
// ("MODEL", "Adv") is ":/model/adv". Types and names compare without regard to case, so a
// resource stored as ":/Sys/WinDll" is found too. The file is written whole or not at all
// (through a temporary file in the same folder). False when the resource is missing or the
// file cannot be written; never raises.
bool ExtractResource(const QString &resourceName, const QString &resourceType, const QString &path);

// The resource path of an embedded file, or empty when there is none (see ExtractResource).
QString EmbeddedResourcePath(const QString &resourceName, const QString &resourceType);

// Deletes the folder with everything in it, without asking. True when the folder no longer
// exists afterwards (also when it did not exist). An empty path or a root folder is refused.
bool DelDir(const QString &folder);
