#pragma once

#include "db/serveraddress.h"

#include <QString>

class IniFile;
class Settings;

// Where a data folder's database lives, as its data settings "BZ2010.set" say in section
// "SERVER": the SQLite file beside them (the default), or a PostgreSQL database named by
// "GAZDA", "PORT", "BAZA" and "UTILIZATOR" when "MOTOR" is "POSTGRESQL". No password is ever
// written there.
struct ServerChoice
{
    bool onServer = false;
    ServerAddress address; // without the password
};

ServerChoice ReadServerChoice(const IniFile &dataSettings);
// Writes the choice under the data settings' lock: all its keys or none. False when the file
// could not be written (Settings::lastDataError says why).
bool WriteServerChoice(Settings &settings, const ServerChoice &choice);
// The same keys written into a data settings file no workstation uses (a copy being prepared).
bool WriteServerChoice(IniFile &file, const ServerChoice &choice);
