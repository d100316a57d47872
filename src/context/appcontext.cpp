/*
 * Holds the application-wide context: the folder rules, opening the data folder on a local
 * database or a server, and the computer and user label. The constructor wires the members,
 * handing the database and the settings' data file to the counters and the database to the
 * settings as their data lock. Default folders come from environment variables first, then from
 * standard locations.
 */
#include "context/appcontext.h"

#include "settings/serverchoice.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

const QString NumberPattern = QStringLiteral("0.00");

// Compares cleaned paths, so a trailing slash or a dot segment is no difference, e.g. /data/ and
// /data count as the same folder.
bool Folders::onNetwork() const
{
    return QDir::cleanPath(DataFolder) != QDir::cleanPath(LocalDataFolder);
}

QString Folders::tempFolder() const
{
    return QDir(WindowsFolder).filePath(QStringLiteral("Temp"));
}

// A non-empty environment folder wins. Otherwise a fixed subfolder is placed under the XDG config
// home, or under ~/.config when that variable is unset or empty.
QString Folders::defaultMachineFolder()
{
    const QString env = qEnvironmentVariable("BRAZDA_MACHINE_FOLDER");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("brazda"));
}

// The executable's folder is used only when it is an existing, writable directory. Otherwise the
// XDG data home or ~/.local/share gets the fixed subfolder.
QString Folders::defaultProgramFolder(const QString &executableFolder)
{
    const QString env = qEnvironmentVariable("BRAZDA_PROGRAM_FOLDER");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    const QFileInfo exe(executableFolder);
    if (!executableFolder.isEmpty() && exe.isDir() && exe.isWritable())
        return QDir::cleanPath(executableFolder);
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(data).filePath(QStringLiteral("brazda"));
}

AppContext::AppContext() : counters(db, settings.dataFile())
{
    settings.setDataLock(&db);
    UserLabel = MakeUserLabel();
}

AppContext::~AppContext() = default;

// The folder's settings decide between local and server. A server choice without an address throws
// after the old database has been closed and the data folder switched. The password comes from
// serverPassword, not from the settings file.
void AppContext::openDataFolder(const QString &folder, Database::OpenCheck check)
{
    db.close();
    folders.DataFolder = QDir::cleanPath(folder);
    settings.setDataFolder(folders.DataFolder);
    const ServerChoice choice = ReadServerChoice(settings.dataFile());
    if (!choice.onServer) {
        db.open(folders.DataFolder, check);
        return;
    }
    ServerAddress address = choice.address;
    if (!address.isSet())
        throw SqlError(QStringLiteral("Setarile datelor din %1 cer un server PostgreSQL, dar nu spun care "
                                      "(GAZDA si BAZA in sectiunea SERVER).\rDatele nu s-au deschis.")
                           .arg(folders.DataFolder));
    address.password = serverPassword;
    db.openServer(address, folders.DataFolder);
}

// The host name is cut to 15 characters, so the later cut to 16 in MakeUserLabel never shortens
// it.
QString ComputerName()
{
    return QSysInfo::machineHostName().left(15);
}

// The login name: $USER, else the account's name, else $LOGNAME; "Unknown" when none.
QString UserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) {
        // Sessions started by a display manager or a service may leave $USER empty.
        if (const passwd *account = getpwuid(getuid()); account && account->pw_name)
            name = QString::fromLocal8Bit(account->pw_name);
    }
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString MakeUserLabel()
{
    return ComputerName().left(16) + QStringLiteral(" - ") + UserName();
}
