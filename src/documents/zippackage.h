#pragma once

#include <QString>
#include <ctime>
#include <string>
#include <vector>

typedef struct zip zip_t;

// The zip container of an Office Open XML file, read and written whole with libzip.

struct PackageEntry
{
    std::string name; // "xl/workbook.xml"
    std::string data; // uncompressed
};

// A package read part by part: the file's bytes are held compressed and a part is unpacked
// when asked for, so that reading a large workbook never holds all of its parts at once. Every
// entry is checked when the file is opened, with the same refusals as ReadPackage.
class PackageReader
{
public:
    explicit PackageReader(const QString &path); // raises WorkbookError
    ~PackageReader();
    PackageReader(const PackageReader &) = delete;
    PackageReader &operator=(const PackageReader &) = delete;

    // The names of the entries, in the file's order.
    const std::vector<std::string> &names() const { return m_names; }
    // The part unpacked; raises WorkbookError.
    std::string read(const std::string &name) const;

private:
    QString m_path;
    std::string m_bytes;
    zip_t *m_zip = nullptr;
    std::vector<std::string> m_names;
    std::vector<unsigned long long> m_indexes;
};

// Every entry of the file, in the file's order. Raises WorkbookError (Romanian, naming the
// file) when the file is missing, is not a zip container or is damaged.
std::vector<PackageEntry> ReadPackage(const QString &path);

// Writes the entries in order, deflated at `level` (1 fastest .. 9 smallest). The file is
// replaced whole: a failed write leaves an older file as it was. A non-zero `modified` stamps
// every entry with that time (for reproducible files). Raises WorkbookError.
void WritePackage(const QString &path, const std::vector<PackageEntry> &entries, int level = 6,
                  std::time_t modified = 0);
