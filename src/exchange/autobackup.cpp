/*
 * Decides whether to offer an automatic backup when the main window closes, and makes it.
 * AskAutoBackupOnClose weighs a CloseSituation whose changedSinceBackup comes from
 * ChangedSinceAutoBackup. MakeAutoBackup packs the data into a temporary file and swaps it into
 * place; for a backup into the backups folder it then stores the data fingerprint as a machine
 * setting. ChangedSinceAutoBackup recomputes that fingerprint and compares it with the stored one.
 */
#include "exchange/autobackup.h"

#include "context/appcontext.h"
#include "exchange/archive.h"
#include "feedback/messages.h"
#include "files/tempfiles.h"
#include "history/changelog.h"

#include <QCryptographicHash>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString FingerprintKey = QStringLiteral("AMPRENTASALVARE");

// What an automatic backup takes, in a line: the generation stamp, the last history entry that
// records a change, and a hash of the data folder's other files. The key counter of the history
// is left out of the settings: every run's start and end entries move it.
QString dataFingerprint(AppContext &ctx)
{
    // Start and end entries are excluded, so merely opening and closing the program leaves the
    // fingerprint unchanged.
    const QString lastChange =
        ctx.db
            .scalar(QStringLiteral("SELECT MAX(IDLOG) FROM Log WHERE ACTIUNE NOT IN (?, ?)"),
                    {LogProgramStart, LogProgramEnd})
            .toString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QDir data(ctx.folders.DataFolder);
    const QString settingsFile = QFileInfo(ctx.settings.dataFile().path()).fileName();
    const QFileInfoList files = data.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : files) {
        // Empty files and the database's own files are skipped; the database counts only through
        // its generation and its last change entry.
        if (fi.size() == 0 ||
            fi.fileName().startsWith(QLatin1String(Database::FileName), Qt::CaseInsensitive))
            continue;
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return QString(); // unreadable: taken as changed
        hash.addData(fi.fileName().toUtf8() + '\0');
        if (fi.fileName().compare(settingsFile, Qt::CaseInsensitive) != 0) {
            hash.addData(&f);
            continue;
        }
        // In the settings file, lines starting with IDLOG are left out of the hash, whatever their
        // case or leading spaces.
        while (!f.atEnd()) {
            const QByteArray line = f.readLine();
            if (!line.trimmed().toUpper().startsWith("IDLOG"))
                hash.addData(line);
        }
    }
    // The result reads generation;lastId;hexSha1. An unreadable file returns an empty string
    // earlier, which never equals a remembered fingerprint and so counts as changed.
    return QStringLiteral("%1;%2;%3")
        .arg(ctx.db.generation())
        .arg(lastChange, QString::fromLatin1(hash.result().toHex()));
}

} // namespace

bool ChangedSinceAutoBackup(AppContext &ctx)
{
    const QString remembered = ctx.settings.ReadMachineSetting(FingerprintKey).trimmed();
    if (remembered.isEmpty())
        return true;
    try {
        return dataFingerprint(ctx) != remembered;
    } catch (const SqlError &) {
        return true;
    }
}

bool AskAutoBackupOnClose(const CloseSituation &s)
{
    // Inside an unpacked archive with the register shown, the clerk is asked about saving changes,
    // whether or not the data changed.
    if (s.archiveMode && s.registerShown)
        return Mesaj(QStringLiteral("Salvare modificari"), QStringLiteral("Doriti sa salvati modificarile ?"),
                     BtnYesNo, MsgConfirmation) == ResYes;
    const QString folder = s.backupFolder.trimmed();
    // A size above one rules out an empty setting and the single '-' that switches automatic
    // backups off.
    const bool folderExists = folder.size() > 1 && QFileInfo(folder).isDir();
    if (!s.registerShown || s.onNetwork || !folderExists || s.archiveMode || !s.changedSinceBackup)
        return false;
    return Mesaj(QStringLiteral("Salvare Automata"),
                 QStringLiteral("Doriti sa facem o copie la datele de azi?"), BtnYesNo,
                 MsgConfirmation) == ResYes;
}

QString AutoBackupTarget(const QString &folder, const QDate &day)
{
    const QDir dir(folder);
    const QString stem = day.toString(QStringLiteral("ddMMyyyy"));
    // Counts n up from zero, with stem being the day as ddMMyyyy. If stem_0.bz1 and stem_1.bz1 are
    // present, stem_2.bz1 is returned.
    for (int n = 0;; ++n) {
        const QString path = dir.filePath(QStringLiteral("%1_%2.bz1").arg(stem).arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool MakeAutoBackup(AppContext &ctx)
{
    const Folders &f = ctx.folders;
    // An open archive is written back to its own path. Otherwise a new dated file goes into the
    // CALESALVARI folder, which is created if absent.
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
    bool ok = WriteArchive(ctx, tmp, nullptr, ArchivePacking::Fast);
    if (ok) {
        // Replace the target only once the new archive is complete.
        QFile::remove(target + QStringLiteral(".old"));
        // The existing target is kept as .old until the copy succeeds, then removed. If the copy
        // fails and the target is gone, .old is renamed back.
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
    if (!ok) {
        Mesaj(QStringLiteral("Salvare automata"), QStringLiteral("Eroare la salvare!"), BtnOk, MsgError);
        return false;
    }
    // Only backups into the backups folder remember the fingerprint; writing back to an open
    // archive leaves the stored one unchanged.
    if (f.ArchivePath.isEmpty()) {
        try {
            ctx.settings.WriteMachineSetting(FingerprintKey, dataFingerprint(ctx));
        } catch (const SqlError &) {
            // not remembered: the next closing offers a backup again
        }
    }
    return true;
}
