/*
 * Implements the shared layout on disk of a waiting update: paths inside the "Actualizare" folder,
 * conversion between version text and ten-thousandths, and writing, reading and removing the
 * record. The record holds two lines: "VER=" followed by the version text, and "SIG=" followed by
 * the signature in base64. UpdaterRunning probes the lock file that a running updater holds.
 */
#include "upgrade/waitingupdate.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QSaveFile>

namespace {

const char *const VersionKey = "VER=";
const char *const SignatureKey = "SIG=";

QString inFolder(const QString &programFolder, const QString &name)
{
    return QDir(UpdateFolder(programFolder)).filePath(name);
}

} // namespace

qint64 VersionNumber(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Values above 1e9 are refused so that value * 10000 stays well within qint64.
    if (!ok || value < 0 || value > 1e9)
        return 0;
    // Rounding rather than truncating keeps 1.0138, which is not exact in binary, at 10138.
    return qRound64(value * 10000.0);
}

QString FormatVersion(qint64 number, QChar separator)
{
    // The remainder is zero-padded to four digits: 10140 gives "1", the separator, then "0140".
    return QString::number(number / 10000) + separator +
           QStringLiteral("%1").arg(number % 10000, 4, 10, QLatin1Char('0'));
}

QString UpdateFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Actualizare"));
}

bool MakeUpdateFolder(const QString &programFolder)
{
    const QString folder = UpdateFolder(programFolder);
    if (!QDir().mkpath(folder))
        return false;
    // When the permissions cannot be set the folder stays but false is returned.
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString WaitingUpdateFile(const QString &programFolder)
{
    return inFolder(programFolder, QStringLiteral("UpBZ2010C"));
}

QString WaitingRecordFile(const QString &programFolder)
{
    return inFolder(programFolder, QStringLiteral("UpBZ2010C.txt"));
}

QString PartialUpdateFile(const QString &programFolder)
{
    return inFolder(programFolder, QStringLiteral("UpBZ2010C.part"));
}

QString UpdaterLockFile(const QString &programFolder)
{
    return inFolder(programFolder, QStringLiteral("UpGrade.lock"));
}

bool RecordWaitingUpdate(const QString &programFolder, const WaitingUpdate &update)
{
    // QSaveFile replaces the record only on commit, so a failed write leaves any earlier record
    // whole.
    QSaveFile f(WaitingRecordFile(programFolder));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray(VersionKey) + update.version.toLatin1() + "\n");
    f.write(QByteArray(SignatureKey) + update.signature.toBase64() + "\n");
    return f.commit();
}

std::optional<WaitingUpdate> ReadWaitingUpdate(const QString &programFolder)
{
    if (!QFile::exists(WaitingUpdateFile(programFolder)))
        return std::nullopt;
    QFile f(WaitingRecordFile(programFolder));
    // A record larger than 4096 bytes is not read at all.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return std::nullopt;
    WaitingUpdate update;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        // A later line with the same key overrides an earlier one.
        if (line.startsWith(VersionKey))
            update.version = QString::fromLatin1(line.mid(int(qstrlen(VersionKey))));
        else if (line.startsWith(SignatureKey))
            update.signature = QByteArray::fromBase64(line.mid(int(qstrlen(SignatureKey))));
    }
    // A missing or unreadable VER= drops the whole record; a missing SIG= still yields an update,
    // with an empty signature.
    if (VersionNumber(update.version) <= 0)
        return std::nullopt;
    return update;
}

bool ForgetWaitingUpdate(const QString &programFolder)
{
    bool all = true;
    for (const QString &path : {WaitingUpdateFile(programFolder), WaitingRecordFile(programFolder),
                                PartialUpdateFile(programFolder)}) {
        // Every file is tried even after one fails, so false means at least one remains.
        if (QFile::exists(path) && !QFile::remove(path))
            all = false;
    }
    return all;
}

bool UpdaterRunning(const QString &programFolder)
{
    // Without the folder no lock file can exist, so the check is skipped.
    if (!QDir(UpdateFolder(programFolder)).exists())
        return false;
    QLockFile lock(UpdaterLockFile(programFolder));
    // Getting the lock at once means nobody held it; it is released straight away so that a
    // starting updater can take it.
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Only a lock held by another live process counts; other errors, such as a folder without
    // permission, give false.
    return lock.error() == QLockFile::LockFailedError;
}
