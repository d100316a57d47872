/*
 * Small helpers for server data-folder tests: the data settings' server choice as on disk, a
 * file's bytes, and an address where nothing listens.
 */
#include "support/serverfolder.h"

#include "context/appcontext.h"
#include "settings/inifile.h"
#include "settings/serverchoice.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

bool DataSettingsOnServer(AppContext &ctx)
{
    return ReadServerChoice(IniFile(ctx.settings.dataFile().path())).onServer;
}

QByteArray BytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// listen takes a free loopback port. The probe closes it on return, so connections to that port
// are refused.
ServerAddress UnreachableServer()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    ServerAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.port = probe.serverPort();
    address.database = QStringLiteral("registru");
    address.user = QStringLiteral("registratura");
    return address;
}
