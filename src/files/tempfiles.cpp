/*
 * Manages a run's scratch space: numbered temporary file names, uniquely named working folders,
 * removal of folders that runs left behind, plus moving files and writing out Qt resources. A
 * working folder is claimed through a mark file locked with an open-file-description lock. Its
 * descriptor stays open in a per-process table, so the lock lasts until DelDir or
 * ReleaseFolderMark closes it or the process ends. The cleanup functions skip any folder whose
 * mark is in that table or is locked elsewhere.
 */
#include "files/tempfiles.h"

#include "context/appcontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Names numbered 0 to 999 are tried per prefix and extension before TempFileName gives up.
constexpr int TempNameCount = 1000;
constexpr qint64 CopyBlock = 1000;

// A name is usable when nothing is there, or what is there is a file we could delete.
bool FreeFileName(const QString &path)
{
    const QFileInfo info(path);
    // A dangling symbolic link does not exist to QFileInfo, so isSymLink keeps it from counting as
    // free; it is removed below, never followed.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A real directory under the name is never deleted; a link to one is, and only the link goes.
    if (info.isDir() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

// The entry of a resource folder whose name equals name without regard to case.
QString FindEntry(const QString &folder, const QString &name)
{
    // The lower-case spelling is tried without listing the folder. The scan below finds any other
    // spelling, for example ":/Sys" for the type "SYS".
    const QString exact = folder + QLatin1Char('/') + name.toLower();
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    }
    return {};
}

bool CopyInBlocks(QFile &from, QFile &to)
{
    QByteArray block;
    // read gives an empty array both at the end and on a read error, so the error is checked after
    // the loop; a short write stops the copy at once.
    while (!(block = from.read(CopyBlock)).isEmpty()) {
        if (to.write(block) != block.size())
            return false;
    }
    return from.error() == QFileDevice::NoError;
}

// A working folder's name: TmpRA, or GMT followed by anything (numbered, or the unique suffix
// of the backup's staging folder). The DIR<n> folders of archives worked in are not among them:
// one left behind may hold the only copy of a clerk's work, and the archive mode owns them.
bool IsWorkFolderName(const QString &name)
{
    if (name.compare(QLatin1String("TmpRA"), Qt::CaseInsensitive) == 0)
        return true;
    // The size test leaves a folder named just GMT alone, while "gmt7" or "GMTa1B2c3" match.
    return name.startsWith(QLatin1String("GMT"), Qt::CaseInsensitive) && name.size() > 3;
}

// A working folder holds this mark, locked by the run that made it for as long as it lives: a
// program folder shared by several workstations holds the folders of all of them.
const char *const InUseMark = ".folosit";

// The folders this run made, with their open marks.
QHash<QString, int> &heldFolders()
{
    static QHash<QString, int> held;
    return held;
}

// Takes a write lock on the mark's first byte. These locks belong to the open descriptor, not the
// process, so a probe opened by this same process conflicts with a descriptor kept in heldFolders.
// Without F_OFD_SETLK every mark counts as free.
bool lockMark(int fd)
{
#ifdef F_OFD_SETLK
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
#else
    Q_UNUSED(fd);
    return true;
#endif
}

// True when another run holds the folder's mark.
bool usedByAnotherRun(const QString &folder)
{
    // A folder this process holds also counts as used, which keeps the cleanup loops off this
    // run's own folders.
    if (heldFolders().contains(QDir::cleanPath(folder)))
        return true;
    const QString mark = QDir(folder).filePath(QLatin1String(InUseMark));
    // A folder with no mark, or whose mark cannot be opened, counts as free.
    if (!QFileInfo::exists(mark))
        return false;
    const int fd = ::open(QFile::encodeName(mark).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A lock obtained here means no one held it; closing the probe descriptor drops it at once.
    const bool free = lockMark(fd);
    ::close(fd);
    return !free;
}

void RemoveWorkFoldersIn(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        if (IsWorkFolderName(entry.fileName()) && !usedByAnotherRun(entry.absoluteFilePath()))
            DelDir(entry.absoluteFilePath());
}

} // namespace

void RemoveLeftoverWorkFolders(const Folders &folders)
{
    if (!folders.WindowsFolder.isEmpty())
        RemoveWorkFoldersIn(folders.tempFolder());
    if (!folders.ProgramFolder.isEmpty())
        RemoveWorkFoldersIn(QDir(folders.ProgramFolder).filePath(QStringLiteral("Temp")));
}

void RemoveUnmarkedFolders(const QString &parent, const QString &prefix)
{
    if (parent.isEmpty() || prefix.isEmpty())
        return;
    const QFileInfoList entries =
        QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The name must be longer than the prefix, so a folder named just the prefix stays.
    for (const QFileInfo &entry : entries)
        if (entry.fileName().startsWith(prefix, Qt::CaseInsensitive) &&
            entry.fileName().size() > prefix.size() && !usedByAnotherRun(entry.absoluteFilePath()))
            DelDir(entry.absoluteFilePath());
}

void RemoveLeftoverReportFiles(const QString &programFolder)
{
    if (programFolder.isEmpty())
        return;
    // Matches names such as "Rap12.xlsx.a1B2c3"; a finished "Rap12.xlsx" lacks the suffix and
    // stays.
    static const QRegularExpression partial(QStringLiteral("^Rap\\d+\\.xlsx\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo &fi : QDir(programFolder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden))
        if (partial.match(fi.fileName()).hasMatch())
            QFile::remove(fi.absoluteFilePath());
}

QString TempFileName(const Folders &folders, const QString &prefix, const QString &extension)
{
    const QString folder = folders.tempFolder() + QStringLiteral("/TmpRA");
    if (!QDir().mkpath(folder))
        return {};
    // Example: prefix "Opis" and extension ".dbf" try Opis0.dbf, Opis1.dbf and so on, deleting a
    // leftover file of that name when it is in the way.
    for (int n = 0; n < TempNameCount; ++n) {
        const QString path = folder + QLatin1Char('/') + prefix + QString::number(n) + extension;
        if (FreeFileName(path))
            return path;
    }
    return {};
}

QString NewWorkFolder(const Folders &folders)
{
    const QString base = folders.ProgramFolder + QStringLiteral("/Temp");
    QDir().mkpath(base);
    return NewMarkedFolder(base, QStringLiteral("GMT"));
}

QString NewMarkedFolder(const QString &parent, const QString &prefix)
{
    // Made under a name no other run can have chosen, never one found and emptied.
    QTemporaryDir made(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!made.isValid())
        return {};
    // Without this the QTemporaryDir destructor would delete the folder on return.
    made.setAutoRemove(false);
    const QString folder = QDir::cleanPath(made.path());
    MarkFolderInUse(folder);
    return folder;
}

bool MarkFolderInUse(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    // Marking a folder already held returns true and keeps the single descriptor already open.
    if (heldFolders().contains(clean))
        return true;
    const int fd = ::open(QFile::encodeName(QDir(clean).filePath(QLatin1String(InUseMark))).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return true; // a folder that cannot be marked is used unmarked
    // A refused lock means another descriptor holds the mark; the one just opened is closed so it
    // does not leak.
    if (!lockMark(fd)) {
        ::close(fd);
        return false;
    }
    heldFolders().insert(clean, fd);
    return true;
}

void ReleaseFolderMark(const QString &folder)
{
    const auto held = heldFolders().find(QDir::cleanPath(folder));
    if (held == heldFolders().end())
        return;
    ::close(held.value());
    heldFolders().erase(held);
}

bool FolderMarkedInUse(const QString &folder)
{
    return usedByAnotherRun(folder);
}

bool MoveFileContents(const QString &source, const QString &target)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    // canonicalFilePath resolves links, so two spellings of one file are caught before the target
    // is truncated. It is empty for a missing file, hence the existence test.
    if (targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return false;
    QFile from(source);
    if (!sourceInfo.isFile() || !from.open(QIODevice::ReadOnly))
        return false;
    QFile to(target);
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool copied = CopyInBlocks(from, to);
    from.close();
    // The source is removed only when both the copy and the flush succeeded.
    if (!to.flush() || !copied)
        return false;
    to.close();
    return from.remove();
}

QString EmbeddedResourcePath(const QString &resourceName, const QString &resourceType)
{
    if (resourceName.isEmpty() || resourceType.isEmpty())
        return {};
    const QString typeFolder = FindEntry(QStringLiteral(":"), resourceType);
    if (typeFolder.isEmpty() || !QFileInfo(typeFolder).isDir())
        return {};
    const QString file = FindEntry(typeFolder, resourceName);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {};
    return file;
}

bool ExtractResource(const QString &resourceName, const QString &resourceType, const QString &path)
{
    const QString resource = EmbeddedResourcePath(resourceName, resourceType);
    if (resource.isEmpty())
        return false;
    QFile from(resource);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file that only commit renames onto path, so a failure leaves
    // any existing file untouched.
    QSaveFile to(path);
    if (!to.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = from.readAll();
    if (to.write(content) != content.size()) {
        to.cancelWriting();
        return false;
    }
    return to.commit();
}

bool DelDir(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    // The run's mark on the folder is closed first, releasing its lock.
    const auto held = heldFolders().find(QDir::cleanPath(folder));
    if (held != heldFolders().end()) {
        ::close(held.value());
        heldFolders().erase(held);
    }
    QDir dir(folder);
    if (dir.isRoot())
        return false;
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;
    dir.removeRecursively();
    // Success is judged by the folder being gone, not by the result of removeRecursively.
    return !QFileInfo::exists(folder);
}
