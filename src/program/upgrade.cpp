#include "feedback/messages.h"
#include "feedback/ui/messagedialog.h"
#include "upgrade/signature.h"
#include "upgrade/ui/updaterrun.h"
#include "upgrade/updateserver.h"
#include "upgrade/waitingupdate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Actualizare BZ2010"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString programFolder = QApplication::applicationDirPath();
    const QString ownFile = QApplication::applicationFilePath();
    const bool removeWhenDone = qEnvironmentVariableIsSet(UpdaterCopyVariable);

    // One updater per program folder: a second start ends at once.
    MakeUpdateFolder(programFolder);
    QLockFile lock(UpdaterLockFile(programFolder));
    if (!lock.tryLock(0))
        return 0;

    DialogMessageSink messages;
    SetMessageSink(&messages);
    UpdaterRun::Options options;
    options.programFolder = programFolder;
    options.arguments = QApplication::arguments().mid(1);
    options.server = qEnvironmentVariable(UpdateServerVariable, DefaultUpdateServer());
    options.publicKey = MakerPublicKey();
    UpdaterRun run(options);
    QObject::connect(&run, &UpdaterRun::ended, &app, &QApplication::quit);
    run.start();
    const int code = QApplication::exec();
    SetMessageSink(nullptr);
    lock.unlock();
    QDir().rmdir(UpdateFolder(programFolder)); // only when nothing waits in it
    // The copy the register program wrote for this run leaves nothing behind; the register
    // writes a fresh one at its next start.
    if (removeWhenDone)
        QFile::remove(ownFile);
    return code;
}
