#pragma once

#include <QString>
#include <ctime>
#include <string>
#include <vector>

// The zip container of an Office Open XML file, read and written whole with libzip.

struct PackageEntry
{
    std::string name; // "xl/workbook.xml"
    std::string data; // uncompressed
};

// Every entry of the file, in the file's order. Raises WorkbookError (Romanian, naming the
// file) when the file is missing, is not a zip container or is damaged.
std::vector<PackageEntry> ReadPackage(const QString &path);

// Writes the entries in order, deflated at `level` (1 fastest .. 9 smallest). The file is
// replaced whole: a failed write leaves an older file as it was. A non-zero `modified` stamps
// every entry with that time (for reproducible files). Raises WorkbookError.
void WritePackage(const QString &path, const std::vector<PackageEntry> &entries, int level = 6,
                  std::time_t modified = 0);
