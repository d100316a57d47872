#pragma once

#include "updates/updatelaunch.h"
#include "upgrade/signature.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppContext;
class IniFile;
class SqlError;

// What the start-up sequence shows on the way: the splash window's label and bar, and the main
// window's second status panel. The program connects the windows; tests record.
class StartupView
{
public:
    virtual ~StartupView() = default;
    virtual void setStatus(const QString &text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgress(int value) = 0;
    virtual void stepProgress() = 0;
    virtual void setDataStatus(const QString &text) = 0;
};

// The start-up trace "Log.txt" in the program folder, rewritten at every start, for support only.
class StartupTrace
{
public:
    void start(const QString &programFolder);
    void step(const QString &text);
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Whole weeks since 30 December 1899 00:00: changes every Saturday at midnight.
qint64 WeekNumber(const QDateTime &moment);

// True when the successor program's settings (machine sections "67" or "68", key "CALE") name an
// existing folder.
bool SuccessorInstalled(AppContext &ctx);

// The files the program writes from its resources (manual, legislation, icon, templates). False
// when a workbook template of the reports is missing from the data folder afterwards.
bool ExtractTemplates(AppContext &ctx);

// The start-up sequence up to the main window, and the clean-up after it.
class Startup
{
public:
    struct Options
    {
        QString executableFolder;
        QString programFile;
        QStringList arguments; // without the program itself
        QDateTime now = QDateTime::currentDateTime();
        bool registerFileType = true;
        // The updater the program carries; empty: none is started.
        QString carriedUpdater;
        ProcessStarter startProcess = DetachedProcessStarter();
        QByteArray updateKey = MakerPublicKey(); // a waiting new version must be signed by it
        // Asks the password of the data's server ("host:port/database") when the server wants
        // one; nothing when the clerk gives up. The answer is kept in memory only.
        std::function<std::optional<QString>(const QString &server)> askServerPassword;
    };

    Startup(AppContext &ctx, StartupView &view) : m_ctx(ctx), m_view(view) {}

    // Steps until the main window may be shown. False when the program cannot go on (the clerk
    // has been told why).
    bool run(const Options &options);
    // Removes the temporary files and folders of the run, and the mark of a run in progress.
    void finish();
    // The mark a run leaves, in this workstation's folder, while it has the data folder open:
    // one found at a start means the last run on it did not end cleanly (a crash, a kill, a
    // power cut), and the database is then checked whole before it is used.
    QString runMarkerPath() const;

    bool successorInstalled() const { return m_successor; }
    // run() stopped because a waiting new version was started: the program ends at once.
    bool endsForUpdate() const { return m_endsForUpdate; }
    bool packed() const { return m_packed; }
    // run() stopped because the data's server could not be reached, and the clerk asked for the
    // administration window to choose another server or the folder's file.
    bool administrationWanted() const { return m_administrationWanted; }
    // The week's full read of the file for damage, owed by a run that took the weekly packing
    // without rewriting the file: done at its closing, before the day's backup, so that no start
    // waits for it; while another workstation has the data open, the next start owes it again.
    // False when the file is damaged: the clerk has been told, and the run's mark
    // stays so that the next start reads the file whole again before using it.
    bool checkWeekAtClosing();
    StartupTrace &trace() { return m_trace; }
    // The main window's caption: "B.Z.2010 Complet  ver.1.0138".
    static QString mainCaption();

private:
    bool prepareFolders(const Options &options);
    // False (the clerk told, the file untouched) for a settings file too large to be one.
    bool settingsFileSane(const IniFile &file);
    void writeVersionSettings();
    void writeDataVersion();
    // The waiting new version, or else the updater. False when the new version was started.
    bool startUpdates(const Options &options);
    // Whether the data folder can be written; openDatabase tells the clerk once when not.
    void checkDataFolderWritable();
    QString readOnlyText() const;
    void takeArchiveArgument(const Options &options);
    void connectNetworkFolder();
    // The older program's dBase tables, when the data folder holds them and no database, become
    // the database. False when that failed (the clerk told, nothing written).
    bool convertLegacyData();
    bool openDatabase(bool checkWhole, const Options &options);
    // A data folder whose database is on a server that cannot be reached: the clerk is told
    // which server and why, and offered the administration window.
    bool refuseServer(const SqlError &error);
    // Opens the server the data settings name, asking its password when it wants one. False
    // when it cannot be reached (the clerk told).
    bool connectServer(const Options &options);
    void markRun();
    void maintainLocalData(const QDateTime &now);

    AppContext &m_ctx;
    StartupView &m_view;
    StartupTrace m_trace;
    bool m_successor = false;
    bool m_packed = false;
    bool m_weekCheckOwed = false;
    qint64 m_lastPack = 0;        // the week of the packing before this run's
    bool m_keepRunMarker = false; // damage found: the next start checks the file whole
    bool m_endsForUpdate = false;
    bool m_administrationWanted = false;
    QString m_runMarker; // written by this run, removed by finish()
};
