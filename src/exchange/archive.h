#pragma once

#include <QString>
#include <QStringList>

class AppContext;

// Backup archives (".bz1"): a 32-bit little-endian count, then per file the name length, the
// name (no folder), the plain size and the contents as one zlib stream (level 9; the day's
// automatic backup is written at the fastest level: any level reads back the same way).

// How hard the streams are packed: Small for the backups the clerk asks for, Fast for the one
// made at every closing, where a large commune would wait most of a minute at Small.
enum class ArchivePacking { Small, Fast };

// Writes the files (full paths) into an archive, each entry named after the file's name.
// False, with the message in error, when a file cannot be read or the archive written.
bool CompressFiles(const QStringList &files, const QString &target, QString *error = nullptr,
                   ArchivePacking packing = ArchivePacking::Small);

// Unpacks every entry into the folder, overwriting files of the same name. Refuses names that
// are not plain file names and stops cleanly on a truncated or foreign file; false then.
bool DecompressFiles(const QString &archive, const QString &folder, QString *error = nullptr);

// The entry names of an archive, or an empty list with error set.
QStringList ArchiveEntries(const QString &archive, QString *error = nullptr);

// Copies the data folder into a fresh staging folder (the database through a consistent copy,
// the settings and templates as they are) and packs it into target.
bool WriteArchive(AppContext &ctx, const QString &target, QString *error = nullptr,
                  ArchivePacking packing = ArchivePacking::Small);

// True for a plain file name that may be written into a folder.
bool IsPlainEntryName(const QString &name);
