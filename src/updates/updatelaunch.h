#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

class Settings;
struct Folders;

// Starts another program without waiting for it; false when it could not be started. The
// program starts detached processes; tests record the request instead.
using ProcessStarter =
    std::function<bool(const QString &program, const QStringList &arguments, const QString &workingFolder,
                       const QProcessEnvironment &environment)>;
ProcessStarter DetachedProcessStarter();

// The maker's web server: the machine setting "ADRESAWEB", else $BRAZDA_UPDATE_SERVER, else the
// maker's own address.
QString UpdateServerAddress(const Settings &settings);

// Starts of a waiting new version before the register gives up on it and keeps the installed one.
constexpr int MaxInstallAttempts = 3;

enum class UpdateStart { GoOn, EndNow };

// The waiting new version the updater downloaded, at the start of the program. When one waits,
// is newer than this program and carries the maker's signature, it is started with the program
// file as its argument and the answer is EndNow: this program ends at once. Each start is
// counted ("UPGRADEINCERCARI"); after MaxInstallAttempts starts that did not bring the new
// version, or with a file that is not signed, the file is deleted, "UPGRADE" becomes "NU", the
// clerk is told, and the program goes on with the installed version.
UpdateStart InstallWaitingUpdate(Settings &settings, const QString &programFolder, const QString &programFile,
                                 const ProcessStarter &start, const QByteArray &publicKey);

// Writes the updater carried by the program (carried: its resource or file) into the program
// folder as "UpGrade" and starts it with the product code "43", the version, the county index
// and the town hall's name ("nespecificata" when none). Nothing is written or started while an
// updater runs for the folder. False when it was not started.
bool StartUpdater(Settings &settings, const QString &programFolder, const QString &carried,
                  const ProcessStarter &start);
