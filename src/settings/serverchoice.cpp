/*
 * Reads and writes the choice between a local SQLite database and a PostgreSQL server, kept as
 * five keys in the SERVER section of the data settings. keysOf turns a ServerChoice into those
 * keys as one list, so each writer replaces all five in a single write, either through Settings or
 * straight into an IniFile.
 */
#include "settings/serverchoice.h"

#include "settings/inifile.h"
#include "settings/settings.h"

namespace {

const QString Section = QStringLiteral("SERVER");
const QString OnServer = QStringLiteral("POSTGRESQL");

QList<QPair<QString, QString>> keysOf(const ServerChoice &choice)
{
    const ServerAddress &a = choice.address;
    // SQLITE is written for a local choice; on reading, any engine text other than POSTGRESQL, in
    // any case, means local.
    return {{QStringLiteral("MOTOR"), choice.onServer ? OnServer : QStringLiteral("SQLITE")},
            {QStringLiteral("GAZDA"), a.host},
            {QStringLiteral("PORT"), QString::number(a.port)},
            {QStringLiteral("BAZA"), a.database},
            {QStringLiteral("UTILIZATOR"), a.user}};
}

} // namespace

ServerChoice ReadServerChoice(const IniFile &dataSettings)
{
    ServerChoice choice;
    // Read as the file is on disk now: another workstation may have just moved the folder to a
    // server or back. The other keys then come from that same reading.
    choice.onServer = dataSettings.readFresh(Section, QStringLiteral("MOTOR"))
                          .trimmed()
                          .compare(OnServer, Qt::CaseInsensitive) == 0;
    ServerAddress &a = choice.address;
    // These reads use the parse made fresh for MOTOR just above, so all five keys come from the
    // same version of the file.
    a.host = dataSettings.read(Section, QStringLiteral("GAZDA")).trimmed();
    bool ok = false;
    const int port = dataSettings.read(Section, QStringLiteral("PORT")).trimmed().toInt(&ok);
    // A port that is not a number or lies outside 1 to 65535 leaves the port as ServerAddress
    // starts it.
    if (ok && port > 0 && port < 65536)
        a.port = port;
    a.database = dataSettings.read(Section, QStringLiteral("BAZA")).trimmed();
    a.user = dataSettings.read(Section, QStringLiteral("UTILIZATOR")).trimmed();
    return choice;
}

bool WriteServerChoice(Settings &settings, const ServerChoice &choice)
{
    return settings.WriteDataTexts(Section, keysOf(choice));
}

bool WriteServerChoice(IniFile &file, const ServerChoice &choice)
{
    return file.write(Section, keysOf(choice));
}
