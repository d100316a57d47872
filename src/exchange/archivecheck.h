#pragma once

#include <QString>

// What an archive may put into a data folder: plain names of the files a data folder holds (the
// database, the data settings, the templates, the older program's dBase tables), each no larger
// than its kind allows, so that a crafted archive can neither write elsewhere nor fill the disk.

// True for the name of a file a data folder holds (compared without regard to case).
bool IsDataFolderFile(const QString &name);

// The largest unpacked size accepted for an entry of that name.
qint64 EntrySizeLimit(const QString &name);

// Why the entry may not be unpacked, in the clerk's words, or empty when it may.
QString EntryRefusal(const QString &name, qint64 plainSize);
