/*
 * Decides, at the start of the program, what happens to a new version the updater left in the
 * program folder, and launches that updater. InstallWaitingUpdate reads the waiting record,
 * compares its version with ProgramVersion, checks its signature, and reads a start counter kept
 * in the machine settings "UPGRADE" and "UPGRADEINCERCARI". It then either hands control to the
 * new file or forgets it, and every path that forgets goes through forget, which clears the files
 * and both settings together. StartUpdater copies the carried updater into the folder and starts
 * it with the server address in its environment. Both functions start processes only through a
 * ProcessStarter, so a caller can replace DetachedProcessStarter.
 */
#include "updates/updatelaunch.h"

#include "context/appcontext.h"
#include "feedback/messages.h"
#include "settings/settings.h"
#include "upgrade/signature.h"
#include "upgrade/updateserver.h"
#include "upgrade/waitingupdate.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

const QString Title = QStringLiteral("Actualizare program");
const QString UpgradeKey = QStringLiteral("UPGRADE");
const QString AttemptsKey = QStringLiteral("UPGRADEINCERCARI");

QString installedText()
{
    // Versions are integers of ProgramVersion times 10000, rounded: a ProgramVersion of 2.5 gives
    // 25000, and FormatVersion turns that integer back into text.
    return FormatVersion(qRound64(ProgramVersion * 10000.0));
}

// Nothing waits any more: the files go and the settings say so.
void forget(Settings &settings, const QString &programFolder)
{
    ForgetWaitingUpdate(programFolder);
    // "NU" together with a count of 0 means that a file appearing later is treated as newly
    // downloaded and starts its count from zero.
    settings.WriteMachineSetting(UpgradeKey, QStringLiteral("NU"));
    settings.WriteMachineSetting(AttemptsKey, QStringLiteral("0"));
}

} // namespace

ProcessStarter DetachedProcessStarter()
{
    return [](const QString &program, const QStringList &arguments, const QString &folder,
              const QProcessEnvironment &environment) {
        // The QProcess exists only inside the lambda. startDetached lets the child outlive both
        // this object and this program, which is what EndNow relies on.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setWorkingDirectory(folder);
        process.setProcessEnvironment(environment);
        return process.startDetached();
    };
}

QString UpdateServerAddress(const Settings &settings)
{
    // A non-empty machine setting wins over the environment. A setting of spaces alone counts as
    // empty because of trimmed().
    const QString server = settings.ReadMachineSetting(QStringLiteral("ADRESAWEB")).trimmed();
    if (!server.isEmpty())
        return server;
    // The environment may name another server for a whole installation (and for the tests).
    return qEnvironmentVariable(UpdateServerVariable, DefaultUpdateServer());
}

UpdateStart InstallWaitingUpdate(Settings &settings, const QString &programFolder, const QString &programFile,
                                 const ProcessStarter &start, const QByteArray &publicKey)
{
    const auto waiting = ReadWaitingUpdate(programFolder);
    if (!waiting) {
        // A partial download or a file without its record is never started.
        forget(settings, programFolder);
        return UpdateStart::GoOn;
    }
    // The comparison ignores case and surrounding spaces, so " da " counts as set. Any other
    // value, including an empty setting, restarts the count at zero.
    if (settings.ReadMachineSetting(UpgradeKey).trimmed().toUpper() != QLatin1String("DA")) {
        // Downloaded since the last start: it waits from now on, with no start counted yet.
        settings.WriteMachineSetting(UpgradeKey, QStringLiteral("DA"));
        settings.WriteMachineSetting(AttemptsKey, QStringLiteral("0"));
    }
    const QString file = WaitingUpdateFile(programFolder);
    // Both sides are on the same scale as installedText. An equal number also counts as installed,
    // so a started version that reports the same number as this program is forgotten and not
    // started again.
    if (VersionNumber(waiting->version) <= qRound64(ProgramVersion * 10000.0)) {
        forget(settings, programFolder); // installed: this program is that version or newer
        return UpdateStart::GoOn;
    }
    // The signature is checked at every start, over the file's current bytes. It is checked before
    // the count, so an unsigned file is deleted without spending an attempt.
    if (!VerifyUpdateSignature(file, waiting->signature, publicKey)) {
        forget(settings, programFolder);
        Mesaj(Title,
              QStringLiteral("Versiunea noua ") + waiting->version +
                  QStringLiteral(" nu poarta semnatura producatorului si a fost stearsa.\r") +
                  QStringLiteral("Programul porneste cu versiunea instalata ") + installedText() +
                  QStringLiteral("."),
              BtnOk, MsgError);
        return UpdateStart::GoOn;
    }
    // A missing or non-numeric setting reads as 0 through toInt. With MaxInstallAttempts at 3,
    // starts are made at counts 0, 1 and 2 (written as 1, 2 and 3). The start that reads 3 gives
    // up.
    const int attempts = settings.ReadMachineSetting(AttemptsKey).trimmed().toInt();
    if (attempts >= MaxInstallAttempts) {
        forget(settings, programFolder);
        Mesaj(Title,
              QStringLiteral("Versiunea noua ") + waiting->version +
                  QStringLiteral(" nu a putut fi instalata (%1 incercari).\r").arg(attempts) +
                  QStringLiteral("Programul porneste cu versiunea instalata ") + installedText() +
                  QStringLiteral(".\rActualizarea va fi oferita din nou la o pornire viitoare."),
              BtnOk, MsgWarning);
        return UpdateStart::GoOn;
    }
    // An attempt that cannot be counted is not made: the program would start it forever.
    if (!settings.WriteMachineSetting(AttemptsKey, QString::number(attempts + 1)))
        return UpdateStart::GoOn;
    // The new file gets this program's path as its only argument and runs in the program folder
    // with this process's environment. A failed start keeps the raised count, so repeated failures
    // still reach the limit.
    if (!start(file, {programFile}, programFolder, QProcessEnvironment::systemEnvironment())) {
        Mesaj(Title,
              QStringLiteral("Versiunea noua ") + waiting->version +
                  QStringLiteral(" nu a putut fi pornita.\rProgramul porneste cu versiunea instalata ") +
                  installedText() + QStringLiteral("."),
              BtnOk, MsgError);
        return UpdateStart::GoOn;
    }
    return UpdateStart::EndNow;
}

bool StartUpdater(Settings &settings, const QString &programFolder, const QString &carried,
                  const ProcessStarter &start)
{
    if (UpdaterRunning(programFolder))
        return false;
    const QString target = QDir(programFolder).filePath(QStringLiteral("UpGrade"));
    // QFile::copy does not overwrite an existing file, so an old copy must go first. If that
    // removal fails, nothing is started.
    if (QFile::exists(target) && !QFile::remove(target))
        return false;
    if (!QFile::exists(carried) || !QFile::copy(carried, target))
        return false;
    // The copy gets owner-only read, write and execute rights, so it can be started even when the
    // carried source, such as a resource, carries no execute right.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString townHall = settings.ReadDataText(QStringLiteral("CONST"), QStringLiteral("COMUNA")).trimmed();
    if (townHall.isEmpty())
        townHall = QStringLiteral("nespecificata");
    // Each argument is kept non-empty: an empty county becomes "0" and an empty town hall becomes
    // "nespecificata", so the updater always receives four values.
    const QString county = settings.ReadDataText(QStringLiteral("CONST"), QStringLiteral("JUDET")).trimmed();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child's environment is the system one plus two variables. One is the server resolved
    // here, so the updater asks the same server this program would use. The other is
    // UpdaterCopyVariable, set to "1".
    environment.insert(QString::fromLatin1(UpdateServerVariable), UpdateServerAddress(settings));
    environment.insert(QString::fromLatin1(UpdaterCopyVariable), QStringLiteral("1"));
    return start(
        target,
        {QStringLiteral("43"), installedText(), county.isEmpty() ? QStringLiteral("0") : county, townHall},
        programFolder, environment);
}
