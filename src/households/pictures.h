#pragma once

#include <QString>

class AppContext;

// The pictures of parcels (Cap2b.FISIER) and of chapter 11 (Cap11.FISIER): only the path of a
// picture is stored; the file stays where the clerk keeps it and is never copied, changed or
// deleted by the program.

// The folder and the file name of a stored path. Paths written on Windows ("C:\Poze\a.jpg")
// are split at their backslashes as well.
QString PictureFolder(const QString &path);
QString PictureFileName(const QString &path);

// True when the file is a picture the program can show (judged by its content, not its name).
// Any other file a stored path may name is never shown, opened nor run.
bool IsPictureFile(const QString &path);

// What "Arata poza" finds at a stored path.
enum class PictureLookup {
    Show,          // the file exists and is a picture
    NotAPicture,   // the file exists but is not a picture: refused
    FileMissing,   // the folder exists, the file does not
    FolderMissing, // not even the folder: the clerk may show where it went
    NoPath         // nothing stored
};
PictureLookup LookUpPicture(const QString &path);

// The path a stored picture path takes when its folder moved from oldFolder to newFolder: the
// part after the old folder (sub-folders and file name) under the new folder. Empty when the
// stored path does not lie in the old folder: a path in a sibling folder whose name merely
// begins the same ("Poze2" beside "Poze") is not in it. Compared without regard to case and to
// the kind of separator.
QString RelinkedPath(const QString &stored, const QString &oldFolder, const QString &newFolder);

struct RelinkResult
{
    int changed = 0;
    int tooLong = 0; // paths left as they were: the new one would not fit the column
};
// Every parcel picture (all households and years) that lies in oldFolder now points into
// newFolder. One transaction with its history entry.
RelinkResult RelinkPictures(AppContext &ctx, const QString &oldFolder, const QString &newFolder);

// Chapter 11's picture of a household and year; setting and clearing write the history entry.
QString BuildingPicture(AppContext &ctx, qint64 idid, int year);
void SetBuildingPicture(AppContext &ctx, qint64 idid, int year, const QString &path);
void ClearBuildingPicture(AppContext &ctx, qint64 idid, int year);

// The longest path the picture columns keep.
int PicturePathWidth();
