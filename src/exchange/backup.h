#pragma once

#include <QString>

class AppContext;

// The manual backup of the backup window, once the clerk has chosen the archive file: refuses
// the data folder itself, asks before replacing an existing archive, packs the data folder.
// Every outcome is told to the clerk; true when the archive was written.
bool SaveDate(AppContext &ctx, const QString &file);

// The chosen file with the archive extension added when it has none.
QString WithArchiveExtension(const QString &file);
