#include "exchange/archivemode.h"

#include "context/appcontext.h"
#include "exchange/archive.h"
#include "exchange/backupimport.h"
#include "exchange/dbcopy.h"
#include "exchange/legacyconversion.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

namespace {

constexpr int ArchiveFolderCount = 99;

QString refuse(const QString &archive, const QString &reason)
{
    Mesaj(QStringLiteral("Deschidere salvare"),
          QStringLiteral("Salvarea ") + archive + QStringLiteral(" nu poate fi deschisa:") +
              QStringLiteral("\r") + reason + QStringLiteral("\r") +
              QStringLiteral("Salvarea a ramas neatinsa; programul lucreaza pe datele locale."),
          BtnOk, MsgError);
    return {};
}

// True for a folder this run unpacked an archive into, never the program's own folder.
bool isArchiveFolder(const AppContext &ctx, const QString &folder)
{
    const QString prefix = QDir::cleanPath(ctx.folders.tempFolder()) + QStringLiteral("/DIR");
    return QDir::cleanPath(folder).startsWith(prefix);
}

// Beside the unpacked data (never inside them: they are what goes back into the archive): which
// archive the folder holds and where its change history stood when it was unpacked.
const QString RecordName = QStringLiteral("Salvare.txt");
const QString ArchiveKey = QStringLiteral("ARHIVA=");
const QString HistoryKey = QStringLiteral("ISTORIC=");

QString archiveIdentity(const QString &archive)
{
    const QFileInfo info(archive);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString dataOf(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Data"));
}

qint64 lastHistoryKey(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(IDLOG), 0) FROM Log")).toLongLong();
}

// Written once the unpacked data are sound; false when the record cannot be written.
bool writeRecord(const QString &folder, const QString &archive)
{
    qint64 history = 0;
    try {
        Database db;
        db.open(dataOf(folder));
        history = lastHistoryKey(db);
    } catch (const SqlError &) {
        return false;
    }
    QSaveFile out(QDir(folder).filePath(RecordName));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write((ArchiveKey + archiveIdentity(archive) + QLatin1Char('\n') + HistoryKey +
               QString::number(history) + QLatin1Char('\n'))
                  .toUtf8());
    return out.commit();
}

struct Record
{
    QString archive;
    qint64 history = -1;
};

Record readRecord(const QString &folder)
{
    Record r;
    QFile in(QDir(folder).filePath(RecordName));
    if (!in.open(QIODevice::ReadOnly))
        return r;
    for (const QString &line : QString::fromUtf8(in.read(64 * 1024)).split(QLatin1Char('\n'))) {
        if (line.startsWith(ArchiveKey))
            r.archive = line.mid(ArchiveKey.size());
        else if (line.startsWith(HistoryKey))
            r.history = line.mid(HistoryKey.size()).toLongLong();
    }
    return r;
}

// The clerk's changes in the folder's data since it was unpacked: the history entries past the
// one recorded, without the program's own at its start and end.
ArchiveWorkLeft changesIn(const QString &folder, qint64 history)
{
    ArchiveWorkLeft left;
    try {
        Database db;
        db.open(dataOf(folder));
        const QString own = QStringLiteral("ACTIUNE NOT IN ('Pornire Brazda 2010', 'Inchidere program "
                                           "Brazda 2010')");
        left.changes =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE IDLOG > ? AND ") + own, {history})
                .toInt();
        QSqlQuery q = db.query(QStringLiteral("SELECT DATAL, ORA FROM Log WHERE IDLOG > ? AND ") + own +
                                   QStringLiteral(" ORDER BY IDLOG DESC LIMIT 1"),
                               {history});
        if (q.next()) {
            const QDate day = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
            left.last = (day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : q.value(0).toString()) +
                        QLatin1Char(' ') + q.value(1).toString().left(5);
        }
    } catch (const SqlError &) {
        return {};
    }
    if (left.changes > 0)
        left.folder = folder;
    return left;
}

// Points the run's folders at an archive's private folder.
void workIn(AppContext &ctx, const QString &folder, const QString &archive)
{
    const QString data = dataOf(folder);
    Folders &f = ctx.folders;
    f.ProgramFolder = folder;
    f.DataFolder = data;
    f.LocalDataFolder = data;
    f.ArchivePath = archive;
    ctx.settings.setDataFolder(data);
    QDir::setCurrent(folder);
}

} // namespace

ArchiveWorkLeft FindArchiveWorkLeft(const QString &windowsFolder, const QString &archive)
{
    const QString identity = archiveIdentity(archive);
    const QDir temp(QDir(windowsFolder).filePath(QStringLiteral("Temp")));
    ArchiveWorkLeft chosen;
    QString chosenStamp;
    for (int n = 1; n <= ArchiveFolderCount; ++n) {
        const QString folder = temp.filePath(QStringLiteral("DIR%1").arg(n));
        const QFileInfo info(folder);
        if (!info.isDir() || info.isSymLink())
            continue;
        const Record record = readRecord(folder);
        if (record.archive != identity || record.history < 0 || FolderMarkedInUse(folder))
            continue;
        if (!QFileInfo::exists(QDir(dataOf(folder)).filePath(QString::fromLatin1(Database::FileName))))
            continue;
        const ArchiveWorkLeft left = changesIn(folder, record.history);
        if (!left.found())
            continue;
        const QString stamp =
            QFileInfo(QDir(dataOf(folder)).filePath(QString::fromLatin1(Database::FileName)))
                .lastModified()
                .toString(Qt::ISODateWithMs);
        if (!chosen.found() || stamp > chosenStamp) {
            chosen = left;
            chosenStamp = stamp;
        }
    }
    return chosen;
}

QString ArchiveWorkLeftQuestion(const QString &archive, const ArchiveWorkLeft &left)
{
    return QStringLiteral("Programul s-a oprit fara sa scrie in salvarea %1 modificarile facute in ea "
                          "(%2 operatii, ultima la %3).\r"
                          "Ele sunt pastrate in dosarul %4.\r"
                          "Continuati lucrul cu aceste modificari?\r"
                          "Da: se lucreaza mai departe pe datele din dosar.\r"
                          "Nu: se deschide salvarea asa cum este; dosarul ramane neatins.")
        .arg(QDir::toNativeSeparators(archive))
        .arg(left.changes)
        .arg(left.last, QDir::toNativeSeparators(left.folder));
}

QString TakeArchiveFolder(const QString &windowsFolder)
{
    const QDir temp(QDir(windowsFolder).filePath(QStringLiteral("Temp")));
    // A free name first: a folder kept after an archive could not be written back may still
    // hold the only copy of a clerk's work. Only when none is free is an old one deleted.
    for (const bool reuse : {false, true}) {
        for (int n = 1; n <= ArchiveFolderCount; ++n) {
            const QString folder = temp.filePath(QStringLiteral("DIR%1").arg(n));
            const QFileInfo info(folder);
            if (info.exists() || info.isSymLink()) {
                if (!reuse || !DelDir(folder))
                    continue;
            }
            if (QDir().mkpath(folder))
                return folder;
        }
    }
    return {};
}

bool EnterArchive(AppContext &ctx, const QString &archive)
{
    const ArchiveWorkLeft left = FindArchiveWorkLeft(ctx.folders.WindowsFolder, archive);
    if (left.found() &&
        Mesaj(QStringLiteral("Deschidere salvare"), ArchiveWorkLeftQuestion(archive, left), BtnYesNo,
              MsgConfirmation) == ResYes &&
        MarkFolderInUse(left.folder)) {
        workIn(ctx, left.folder, archive);
        return true;
    }
    const QString folder = TakeArchiveFolder(ctx.folders.WindowsFolder);
    if (folder.isEmpty()) {
        refuse(archive, QStringLiteral("Nu pot scrie pe harddisk!"));
        return false;
    }
    const QString data = QDir(folder).filePath(QStringLiteral("Data"));
    SetProgressText(QStringLiteral("Deschid baza de date..."));
    ShowProgress();
    QString error;
    bool ok = DecompressFiles(archive, data, &error);
    HideProgress();
    // An archive of the older program holds its dBase tables: they become the database here.
    LegacyConversionResult legacy;
    if (ok && IsLegacyFolder(data)) {
        LegacyConversionOptions options;
        options.userLabel = ctx.UserLabel;
        legacy = ConvertLegacyFolder(data, options);
        if (legacy.failed()) {
            error = LegacyConversionFailure(archive, legacy);
            ok = false;
        }
    }
    if (ok && !QFileInfo::exists(QDir(data).filePath(QString::fromLatin1(Database::FileName)))) {
        error = QStringLiteral("Salvarea nu contine baza de date.");
        ok = false;
    }
    ok = ok && VerifyDatabaseFile(QDir(data).filePath(QString::fromLatin1(Database::FileName)), &error);
    // The program works on its own schema holding the archive's checked data, never on the
    // archive's database as it came.
    if (ok) {
        error = ImportBackupDatabaseInPlace(data);
        ok = error.isEmpty();
    }
    if (!ok) {
        DelDir(folder);
        refuse(archive, error);
        return false;
    }
    // Marked as this run's, and recorded: a run killed meanwhile leaves the clerk's work there,
    // which the next opening of the same archive offers to continue.
    MarkFolderInUse(folder);
    writeRecord(folder, archive);
    workIn(ctx, folder, archive);
    if (legacy.converted())
        Mesaj(QStringLiteral("Preluare date"), LegacyConversionSummary(archive, legacy), BtnOk,
              MsgInformation);
    return true;
}

QString ArchiveCaption(const QString &caption, const QString &archive)
{
    if (archive.isEmpty())
        return caption;
    return caption + QStringLiteral(" - Salvare: ") + QDir::toNativeSeparators(archive);
}

void LeaveArchive(AppContext &ctx, bool writeAsked, bool written)
{
    const Folders &f = ctx.folders;
    if (f.ArchivePath.isEmpty() || !isArchiveFolder(ctx, f.ProgramFolder))
        return;
    ctx.db.close();
    if (writeAsked && !written) {
        Mesaj(QStringLiteral("Salvare modificari"),
              QStringLiteral("Modificarile nu au putut fi scrise in salvarea ") + f.ArchivePath +
                  QStringLiteral(".") + QStringLiteral("\r") +
                  QStringLiteral("Datele lucrate sunt pastrate in ") +
                  QDir::toNativeSeparators(f.DataFolder) +
                  QStringLiteral(" ; salvarea a ramas cea dinainte."),
              BtnOk, MsgError);
        ReleaseFolderMark(f.ProgramFolder); // the next opening of the archive offers it
        return;
    }
    QDir::setCurrent(QDir::tempPath());
    DelDir(f.ProgramFolder);
}
