#pragma once

#include "db/serveraddress.h"
#include "exchange/tablecopy.h"

#include <QString>

class AppContext;
class Database;
class IniFile;
class KeyCounters;

// Lets a test stop a move after a chosen table, or alter the copy there, as a failing network
// or a faulty copy would.
struct MoveHooks
{
    TableCopied copied;
};

// "Muta datele pe server": copies every table of the data folder's SQLite database into the
// empty PostgreSQL database at address, as one server transaction, compares the row counts and
// checksums of every table, carries the key counters over, and only then writes into the data
// settings that the data folder now lives on that server. Waits for no other workstation: it
// refuses while another has the data open. Empty when done (the program must then start
// again), else the reason in Romanian; the data folder is then as it was and nothing switched.
QString MoveDataToServer(AppContext &ctx, const ServerAddress &address, const MoveHooks &hooks = {});

// "Muta datele de pe server in folder": copies the server's tables into a fresh SQLite database
// in a working folder, checked the same way, and puts it in place as a restore does (the data
// folder's former file kept in DataBAK); the data settings then name the file again. ctx stays
// on the server. Empty when done (the program must then start again), else the reason; the
// server's data stay untouched either way.
QString MoveDataToFolder(AppContext &ctx, const MoveHooks &hooks = {});

// The key counters of the data settings' section "INDEX".
QStringList CounterNames();

// Writes the counters as counters gives them into a data settings file (a copy being prepared:
// a backup's, or the folder's own before it works on its file again). False when it cannot be
// written.
bool WriteCountersInto(IniFile &file, const KeyCounters &counters);
// Makes a copy of the data settings (at path) those of a folder working on its own file: the
// server stays named but is no longer used, and the counters are those of ctx (the server's when
// the data are there). For a backup, the data a restore keeps, the folder a move brings back.
bool PlainFolderSettings(AppContext &ctx, const QString &path);
// Makes the data settings at path (a backup's, about to replace the current ones) say that the
// data live where the current ones do: on the current server, or in the file when the current
// data are. A file that names no server is left as it is when the current data are in the file.
bool KeepPlaceOfData(AppContext &ctx, const QString &path);

// Sets every counter of counters to its value in the data settings file at path (a backup's),
// inside the caller's transaction.
void SetCountersFrom(const QString &path, KeyCounters &counters);
