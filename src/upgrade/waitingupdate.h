#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the updater and the register program share on disk: the private folder "Actualizare" in
// the program folder, where a downloaded new version waits under a fixed name beside the record
// of its version and signature. The updater writes them; the register program installs the
// version at its next start, or removes them.

// Versions as whole ten-thousandths: "1.0138" is 10138. Unreadable text gives 0.
qint64 VersionNumber(const QString &text);
// "1.0138": four decimals after the separator given.
QString FormatVersion(qint64 number, QChar separator = QLatin1Char('.'));

QString UpdateFolder(const QString &programFolder);
// Creates the folder when missing, readable and writable by the user alone.
bool MakeUpdateFolder(const QString &programFolder);
QString WaitingUpdateFile(const QString &programFolder); // "UpBZ2010C"
QString WaitingRecordFile(const QString &programFolder); // "UpBZ2010C.txt"
QString PartialUpdateFile(const QString &programFolder); // "UpBZ2010C.part", while downloading
QString UpdaterLockFile(const QString &programFolder);   // held by the running updater

struct WaitingUpdate
{
    QString version;      // "1.0140"
    QByteArray signature; // Ed25519, 64 bytes
};

// Writes the record beside a complete, verified download. False when it could not be written.
bool RecordWaitingUpdate(const QString &programFolder, const WaitingUpdate &update);
// The waiting version: present only when both the file and a readable record exist.
std::optional<WaitingUpdate> ReadWaitingUpdate(const QString &programFolder);
// Removes the download, its record and any partial download. False when one stays.
bool ForgetWaitingUpdate(const QString &programFolder);

// True while an updater runs for this program folder (it holds the lock file).
bool UpdaterRunning(const QString &programFolder);
