/*
 * Associates backup archives with the program for the current user through the freedesktop
 * shared-mime-info and desktop-entry files. RegisterArchiveType builds a MIME type from the
 * extension and a desktop entry that opens the program on one file. It writes each file under the
 * user data folder only when no copy exists in any generic data location. After a successful write
 * it starts the matching refresh tool detached, if that tool is on PATH. All failures are dropped
 * silently.
 */
#include "app/filetype.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Follows the XDG base-directory rule: XDG_DATA_HOME when it is set and not empty, otherwise
// ~/.local/share in the home folder.
QString userDataFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::home().filePath(QStringLiteral(".local/share"));
    return data;
}

// Returns false for an existing file, a file that cannot be opened, or a short write. It returns
// true only for a full new write, and only that triggers a refresh. A failed mkpath shows up as a
// failed open.
bool writeIfMissing(const QString &path, const QByteArray &contents)
{
    if (QFileInfo::exists(path))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(contents) == contents.size();
}

// Escapes for a desktop-entry Exec line. Backslashes are doubled first and quotes are escaped
// second, so the added backslashes are not doubled again. For example, a\b"c becomes "a\\b\"c".
QByteArray quoteExec(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return ('"' + p + '"').toUtf8();
}

// A tool that is not found is skipped. The process is started detached and never waited for, so
// its outcome is not seen.
void refresh(const QString &tool, const QString &folder)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (!exe.isEmpty())
        QProcess::startDetached(exe, {folder});
}

} // namespace

void RegisterArchiveType(const QString &extension, const QString &programPath)
{
    if (programPath.isEmpty())
        return;
    // Lower-casing makes BZ1 and bz1 give the same MIME name, for example
    // application/x-brazda-bz1.
    const QString ext = extension.toLower();
    const QByteArray mime = "application/x-brazda-" + ext.toUtf8();
    const QDir data(userDataFolder());
    const QByteArray mimeXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                               "  <mime-type type=\"" +
                               mime +
                               "\">\n"
                               "    <comment>Salvare BZ 2010</comment>\n"
                               "    <glob pattern=\"*." +
                               ext.toUtf8() +
                               "\" case-sensitive=\"false\"/>\n"
                               "  </mime-type>\n"
                               "</mime-info>\n";
    // %f passes the opened file's path as the program's first argument, which the start-up takes
    // as the archive to work in.
    const QByteArray desktop = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=BZ-2010\n"
                               "Comment=Registrul agricol 2010-2014\n"
                               "Exec=" +
                               quoteExec(programPath) +
                               " %f\n"
                               "Icon=brazda\n"
                               "Terminal=false\n"
                               "Categories=Office;\n"
                               "MimeType=" +
                               mime + ";\n";
    const QString mimeFolder = data.filePath(QStringLiteral("mime"));
    const QString appsFolder = data.filePath(QStringLiteral("applications"));
    // An installed program already has both files in a system data folder.
    const QString mimeFile = QStringLiteral("mime/packages/brazda-archive.xml");
    const QString desktopFile = QStringLiteral("applications/brazda.desktop");
    // locate searches both the user and the system data folders. A file found anywhere means no
    // write and no refresh, and so does an existing file at the user path, through writeIfMissing.
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, mimeFile).isEmpty() &&
        writeIfMissing(data.filePath(mimeFile), mimeXml))
        refresh(QStringLiteral("update-mime-database"), mimeFolder);
    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, desktopFile).isEmpty() &&
        writeIfMissing(data.filePath(desktopFile), desktop))
        refresh(QStringLiteral("update-desktop-database"), appsFolder);
}
