#pragma once

#include "db/database.h"
#include "settings/counters.h"
#include "settings/settings.h"

#include <QString>
#include <memory>

constexpr double ProgramVersion = 1.0138;
extern const QString NumberPattern; // "0.00"

// Folders of the run. Names as the register uses them; see the README for where they lie here.
struct Folders
{
    QString WindowsFolder;   // the machine folder: machine settings and the Temp folder
    QString ProgramFolder;   // program files; the unpacked archive's folder in archive mode
    QString DataFolder;      // where the database is: local, network or unpacked archive
    QString LocalDataFolder; // ProgramFolder/Data as set at start
    QString ArchivePath;     // the backup archive worked in, empty when none

    bool onNetwork() const;
    QString tempFolder() const; // WindowsFolder/Temp

    // The defaults of this platform, honouring BRAZDA_MACHINE_FOLDER and BRAZDA_PROGRAM_FOLDER.
    static QString defaultMachineFolder();
    static QString defaultProgramFolder(const QString &executableFolder);
};

// The state every window and service of a run shares: folders, settings, the open database,
// the key counters and the rights of the signed-in clerk.
class AppContext
{
public:
    AppContext();
    ~AppContext();

    Folders folders;
    Settings settings;
    Database db;
    KeyCounters counters;
    QString UserLabel;
    bool SignedIn = false;
    bool ReadOnly = false;
    // False when the start-up found that the data folder cannot be written: the clerk has been
    // told once; the run's own history entries (start, closing) are then not attempted.
    bool dataWritable = true;
    // The year chosen in the main window's year box ("2010" to "2014").
    QString selectedYear = QStringLiteral("2010");
    // The password of the data folder's server, when the clerk typed one: kept in memory only,
    // never written anywhere.
    QString serverPassword;

    // Points the data settings and the database at a folder: its SQLite file, or the server its
    // data settings name (section "SERVER"). Raises SqlError when the database cannot be opened,
    // is not a database (the file is left untouched) or its server cannot be reached.
    void openDataFolder(const QString &folder, Database::OpenCheck check = Database::OpenCheck::Whole);
};

QString ComputerName();
QString UserName();
// Computer name (at most 16 characters), " - ", user name: the workstation label of the history.
QString MakeUserLabel();
