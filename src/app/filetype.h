#pragma once

#include <QString>

// Associates backup archives ("*.bz1") with the program for the current user: a desktop entry
// and a shared-mime-info type under the user's data folder, written only when missing.
// Errors are ignored: the association is a convenience.
void RegisterArchiveType(const QString &extension, const QString &programPath);
