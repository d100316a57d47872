#include "exchange/autobackup.h"

#include "context/appcontext.h"
#include "exchange/archive.h"
#include "feedback/messages.h"
#include "files/tempfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool AskAutoBackupOnClose(const CloseSituation &s)
{
    if (s.archiveMode && s.registerShown)
        return Mesaj(QStringLiteral("Salvare modificari"), QStringLiteral("Doriti sa salvati modificarile ?"),
                     BtnYesNo, MsgConfirmation) == ResYes;
    const QString folder = s.backupFolder.trimmed();
    const bool folderExists = folder.size() > 1 && QFileInfo(folder).isDir();
    if (!s.registerShown || s.onNetwork || !folderExists || s.archiveMode)
        return false;
    return Mesaj(QStringLiteral("Salvare Automata"),
                 QStringLiteral("Doriti sa facem o copie la datele de azi?"), BtnYesNo,
                 MsgConfirmation) == ResYes;
}

QString AutoBackupTarget(const QString &folder, const QDate &day)
{
    const QDir dir(folder);
    const QString stem = day.toString(QStringLiteral("ddMMyyyy"));
    for (int n = 0;; ++n) {
        const QString path = dir.filePath(QStringLiteral("%1_%2.bz1").arg(stem).arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool MakeAutoBackup(AppContext &ctx)
{
    const Folders &f = ctx.folders;
    QString target = f.ArchivePath;
    if (target.isEmpty()) {
        const QString folder = ctx.settings.ReadMachineSetting(QStringLiteral("CALESALVARI")).trimmed();
        QDir().mkpath(folder);
        target = AutoBackupTarget(folder, QDate::currentDate());
    }
    // Creating and deleting the file proves the temporary folder writable before any work.
    const QString tmp = TempFileName(f, QStringLiteral("TmpSv"), QStringLiteral(".sav"));
    QFile probe(tmp);
    if (tmp.isEmpty() || !probe.open(QIODevice::WriteOnly) || !probe.remove()) {
        Mesaj(QStringLiteral("Salvare"),
              QStringLiteral("Nu pot scrie in ") + f.WindowsFolder + QStringLiteral("\\TEMP !"), BtnOk,
              MsgError);
        return false;
    }
    bool ok = WriteArchive(ctx, tmp);
    if (ok) {
        // Replace the target only once the new archive is complete.
        QFile::remove(target + QStringLiteral(".old"));
        const bool hadTarget = QFileInfo::exists(target);
        if (hadTarget)
            ok = QFile::rename(target, target + QStringLiteral(".old"));
        ok = ok && QFile::copy(tmp, target);
        if (ok && hadTarget)
            QFile::remove(target + QStringLiteral(".old"));
        else if (!ok && hadTarget && !QFileInfo::exists(target))
            QFile::rename(target + QStringLiteral(".old"), target);
    }
    QFile::remove(tmp);
    if (!ok)
        Mesaj(QStringLiteral("Salvare automata"), QStringLiteral("Eroare la salvare!"), BtnOk, MsgError);
    return ok;
}
