/*
 * Decides which archive entries may be unpacked into a data folder. A name must be plain and must
 * name one of the folder's known kinds, either by the exact database or settings name or by
 * suffix. Its plain size must stay within the limit for that kind. EntryRefusal applies these
 * checks in that order and returns the first refusal as the clerk's message.
 */
#include "exchange/archivecheck.h"

#include "db/database.h"
#include "exchange/archive.h"

#include <QFileInfo>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 DatabaseLimit = 1024 * MiB;
// dBase tables (.dbf, .mdx, .dbt) may reach 512 MiB, the database 1 GiB and every other kind 64
// MiB.
constexpr qint64 TableLimit = 512 * MiB;
constexpr qint64 OtherLimit = 64 * MiB;

const char *const TemplateSuffixes[] = {"rtf", "xls", "xlsx"};
const char *const LegacySuffixes[] = {"dbf", "mdx", "dbt"};

// Compares only the last suffix and ignores case: 'a.b.XLS' matches, 'a.xls.bak' does not.
bool hasSuffix(const QString &name, const char *const (&suffixes)[3])
{
    const QString suffix = QFileInfo(name).suffix();
    for (const char *s : suffixes)
        if (suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isDatabase(const QString &name)
{
    return name.compare(QLatin1String(Database::FileName), Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsDataFolderFile(const QString &name)
{
    // A name that is only a suffix, such as '.xls', has an empty complete base name and is
    // refused.
    if (!IsPlainEntryName(name) || QFileInfo(name).completeBaseName().isEmpty())
        return false;
    return isDatabase(name) || name.compare(QLatin1String("BZ2010.set"), Qt::CaseInsensitive) == 0 ||
           hasSuffix(name, TemplateSuffixes) || hasSuffix(name, LegacySuffixes);
}

qint64 EntrySizeLimit(const QString &name)
{
    if (isDatabase(name))
        return DatabaseLimit;
    if (hasSuffix(name, LegacySuffixes))
        return TableLimit;
    return OtherLimit;
}

QString EntryRefusal(const QString &name, qint64 plainSize)
{
    // The name test runs first, so a path-like name is always reported as a forbidden name rather
    // than as a foreign file.
    if (!IsPlainEntryName(name))
        return QStringLiteral("Salvarea contine un nume de fisier nepermis: ") + name;
    if (!IsDataFolderFile(name))
        return QStringLiteral("Salvarea contine un fisier care nu tine de baza de date: ") + name;
    if (plainSize < 0 || plainSize > EntrySizeLimit(name))
        return QStringLiteral("Salvarea contine un fisier prea mare: ") + name;
    return {};
}
