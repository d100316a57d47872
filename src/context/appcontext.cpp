#include "context/appcontext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

const QString NumberPattern = QStringLiteral("0.00");

bool Folders::onNetwork() const
{
    return QDir::cleanPath(DataFolder) != QDir::cleanPath(LocalDataFolder);
}

QString Folders::tempFolder() const
{
    return QDir(WindowsFolder).filePath(QStringLiteral("Temp"));
}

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

void AppContext::openDataFolder(const QString &folder, Database::OpenCheck check)
{
    db.close();
    folders.DataFolder = QDir::cleanPath(folder);
    settings.setDataFolder(folders.DataFolder);
    const IniFile &data = settings.dataFile();
    if (data.readFresh(QStringLiteral("SERVER"), QStringLiteral("MOTOR")).trimmed().toUpper() !=
        QLatin1String("POSTGRESQL")) {
        db.open(folders.DataFolder, check);
        return;
    }
    ServerAddress address = ServerOf(data);
    if (!address.isSet())
        throw SqlError(QStringLiteral("Setarile datelor din %1 cer un server PostgreSQL, dar nu spun care "
                                      "(GAZDA si BAZA in sectiunea SERVER).\rDatele nu s-au deschis.")
                           .arg(folders.DataFolder));
    address.password = serverPassword;
    db.openServer(address, folders.DataFolder);
}

ServerAddress AppContext::ServerOf(const IniFile &dataSettings)
{
    const QString section = QStringLiteral("SERVER");
    if (dataSettings.readFresh(section, QStringLiteral("MOTOR")).trimmed().toUpper() !=
        QLatin1String("POSTGRESQL"))
        return {};
    ServerAddress address;
    address.host = dataSettings.readFresh(section, QStringLiteral("GAZDA")).trimmed();
    address.database = dataSettings.readFresh(section, QStringLiteral("BAZA")).trimmed();
    address.user = dataSettings.readFresh(section, QStringLiteral("UTILIZATOR")).trimmed();
    bool ok = false;
    const int port = dataSettings.readFresh(section, QStringLiteral("PORT")).trimmed().toInt(&ok);
    if (ok && port > 0 && port < 65536)
        address.port = port;
    return address;
}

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
