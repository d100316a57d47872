#pragma once

#include "db/serveraddress.h"

#include <QByteArray>
#include <QString>

class AppContext;

// Steps shared by the tests that put a data folder on a server, take it back, or point a
// workstation at one.

// Whether the data folder's settings, as they are on disk now, put its data on a server.
bool DataSettingsOnServer(AppContext &ctx);
// A file's bytes as they are now; empty when it cannot be read.
QByteArray BytesOf(const QString &path);
// A server where nothing listens: a port of the loopback address just given back.
ServerAddress UnreachableServer();
