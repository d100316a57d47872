#include "exchange/restore.h"

#include "context/appcontext.h"
#include "exchange/archive.h"
#include "exchange/backupimport.h"
#include "exchange/legacyconversion.h"
#include "exchange/servermove.h"
#include "exchange/tablecopy.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"
#include "settings/inifile.h"
#include "settings/serverchoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <unistd.h>

namespace {

const QString DbName = QString::fromLatin1(Database::FileName);
const QString DataSettingsName = QString::fromLatin1(Settings::DataFileName);
// The prepared database waiting in the data folder to take the current one's place.
const QString StagedName = DbName + QStringLiteral("-restaurare");
const QString CertificateCounter = QStringLiteral("NRADEV");
const QString OthersAtWork =
    QStringLiteral("Alte calculatoare lucreaza acum cu aceste date. Inchideti programul pe celelalte "
                   "calculatoare, apoi incercati din nou.");

class RestoreFailed
{
public:
    explicit RestoreFailed(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

bool isDatabaseFile(const QString &name)
{
    // The database with its journal: the journal is never copied on its own.
    return name.startsWith(DbName, Qt::CaseInsensitive);
}

QFileInfoList nonEmptyFiles(const QString &folder)
{
    QFileInfoList files;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (fi.size() > 0 && !fi.isSymLink())
            files << fi;
    return files;
}

bool onServer(const AppContext &ctx)
{
    return ctx.db.engine() == Database::Engine::PostgreSQL;
}

// The tables of the server replaced by those of the prepared database, as one server transaction
// under a new generation stamp; the counters follow the prepared settings, the certificate
// counter never below the number issued next before.
void replaceServerTables(AppContext &ctx, const QString &work, const ReplaceStep &step, qint64 issued)
{
    try {
        Transaction tx(ctx.db);
        ReplaceTablesFrom(ctx.db, work, step);
        ctx.db.renewGeneration();
        if (QFileInfo::exists(QDir(work).filePath(DataSettingsName)))
            SetCountersFrom(QDir(work).filePath(DataSettingsName), ctx.counters);
        ctx.counters.RaiseId(CertificateCounter, issued);
        tx.commit();
    } catch (const SqlError &e) {
        throw RestoreFailed(e.message());
    }
}

void proceedOrStop(const RestoreHooks &hooks, RestoreStage stage)
{
    if (hooks.proceed && !hooks.proceed(stage))
        throw RestoreFailed(QStringLiteral("Operatiunea a fost intrerupta."));
}

// The unpacked archive must hold a sound database of the register; the dBase tables of an
// archive of the older program become that database first.
LegacyConversionResult verifyUnpacked(const AppContext &ctx, const QString &archive, const QString &work)
{
    const QFileInfoList files = nonEmptyFiles(work);
    if (files.isEmpty())
        throw RestoreFailed(QStringLiteral("Salvarea nu contine niciun fisier."));
    LegacyConversionResult legacy;
    if (IsLegacyFolder(work)) {
        LegacyConversionOptions options;
        options.userLabel = ctx.UserLabel;
        legacy = ConvertLegacyFolder(work, options);
        if (legacy.failed())
            throw RestoreFailed(LegacyConversionFailure(archive, legacy));
    }
    const QString db = QDir(work).filePath(DbName);
    if (!QFileInfo::exists(db))
        throw RestoreFailed(QStringLiteral("Salvarea nu contine baza de date."));
    // Every row is read again into the program's own schema and checked there, so the file's
    // pages and b-trees are checked, not each index against its table; the check runs beside
    // the copy when the copy only reads the file. Only the register's tables and columns,
    // checked, replace the current data.
    const QString error = ImportBackupDatabaseInPlace(work, [db] {
        QString damage;
        return VerifyDatabaseFile(db, &damage, FileCheck::Structure) ? QString() : damage;
    });
    if (!error.isEmpty())
        throw RestoreFailed(error);
    return legacy;
}

// Keeps a consistent copy of the current data in DataBAK, replacing what a former restore left;
// the database itself only with withDatabase (else it is kept as it is swapped, swapDatabase).
void keepPrevious(AppContext &ctx, bool withDatabase)
{
    const QString bak = PreviousDataFolder(ctx);
    if (!QDir().mkpath(bak) || !GolesteDir(bak))
        throw RestoreFailed(QStringLiteral("Nu pot goli dosarul ") + bak + QLatin1Char('.'));
    QString error;
    if (onServer(ctx)) {
        try {
            ExportDatabaseInto(ctx.db, bak);
        } catch (const SqlError &e) {
            error = e.message();
        }
        if (!error.isEmpty())
            throw RestoreFailed(QStringLiteral("Nu pot pastra datele de pe server in ") + bak +
                                QStringLiteral(": ") + error);
    } else if (withDatabase && !CopyDatabaseTo(ctx.db, QDir(bak).filePath(DbName), &error)) {
        throw RestoreFailed(QStringLiteral("Nu pot pastra baza de date curenta in ") + bak +
                            QStringLiteral(": ") + error);
    }
    for (const QFileInfo &fi : nonEmptyFiles(ctx.folders.DataFolder)) {
        if (isDatabaseFile(fi.fileName()))
            continue;
        if (!QFile::copy(fi.absoluteFilePath(), QDir(bak).filePath(fi.fileName())))
            throw RestoreFailed(QStringLiteral("Nu pot pastra fisierul ") + fi.fileName() +
                                QStringLiteral(" in ") + bak + QLatin1Char('.'));
    }
    // The kept data are a folder of their own: its settings say so and carry the server's counters.
    if (onServer(ctx) && !PlainFolderSettings(ctx, QDir(bak).filePath(DataSettingsName)))
        throw RestoreFailed(QStringLiteral("Nu pot scrie in ") + bak + QLatin1Char('.'));
}

// The prepared database beside the current one in the data folder, where one rename puts it in
// place: moved there when both folders lie on one disk, else copied and put on the disk. Empty
// when it could not be placed there (the replacement then copies it page by page).
QString stageBeside(const AppContext &ctx, const QString &prepared)
{
    const QString staged = QDir(ctx.folders.DataFolder).filePath(StagedName);
    QFile::remove(staged); // what an interrupted restore left
    // Not QFile::rename: across disks it would copy without putting the copy on the disk.
    if (::rename(QFile::encodeName(prepared).constData(), QFile::encodeName(staged).constData()) == 0)
        return staged;
    QFile in(prepared);
    QFile out(staged);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (ok && !in.atEnd()) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        ok = n >= 0 && out.write(buffer.constData(), n) == n;
    }
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!ok) {
        QFile::remove(staged);
        return {};
    }
    return staged;
}

// The database replaced by the staged one in one rename; the current file stays in DataBAK
// under a second name (it is never written again), or as a copy where the folders do not share
// a disk.
void swapDatabase(AppContext &ctx, const QString &staged)
{
    const QString kept = QDir(PreviousDataFolder(ctx)).filePath(DbName);
    const bool linked =
        ::link(QFile::encodeName(ctx.db.filePath()).constData(), QFile::encodeName(kept).constData()) == 0;
    QString error;
    if (!linked && !CopyDatabaseTo(ctx.db, kept, &error))
        throw RestoreFailed(QStringLiteral("Nu pot pastra baza de date curenta in ") +
                            PreviousDataFolder(ctx) + QStringLiteral(": ") + error);
    try {
        ctx.db.swapFile(staged);
    } catch (const SqlError &e) {
        if (linked)
            QFile::remove(kept); // a second name of the data still in use
        throw RestoreFailed(e.message());
    }
}

// Writes a file whole into the data folder (a reader never sees half of it).
bool placeFile(const QString &from, const QString &to)
{
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = in.readAll();
    if (out.write(content) != content.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// After the database: the settings and templates of the archive take the place of the current
// ones; files the archive does not hold go (they are kept in DataBAK). Returns what failed.
QStringList placeOtherFiles(AppContext &ctx, const QString &work)
{
    QStringList failed;
    QStringList placed;
    const QDir data(ctx.folders.DataFolder);
    for (const QFileInfo &fi : nonEmptyFiles(work)) {
        if (isDatabaseFile(fi.fileName()))
            continue;
        placed << fi.fileName().toUpper();
        if (!placeFile(fi.absoluteFilePath(), data.filePath(fi.fileName())))
            failed << fi.fileName();
    }
    for (const QFileInfo &fi : nonEmptyFiles(ctx.folders.DataFolder)) {
        if (!isDatabaseFile(fi.fileName()) && !placed.contains(fi.fileName().toUpper()))
            QFile::remove(fi.absoluteFilePath());
    }
    return failed;
}

} // namespace

QString PreviousDataFolder(const AppContext &ctx)
{
    return QDir(ctx.folders.ProgramFolder).filePath(QStringLiteral("DataBAK"));
}

bool GolesteDir(const QString &folder)
{
    bool ok = true;
    for (const QFileInfo &fi :
         QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        ok = QFile::remove(fi.absoluteFilePath()) && ok;
    return ok;
}

QString ReplaceDataFolder(AppContext &ctx, const QString &work, const RestoreHooks &hooks, bool *replaced)
{
    *replaced = false;
    const qint64 issued = ctx.counters.PeekId(CertificateCounter);
    // Outside the lock, the prepared file goes beside the current one, unless a step is to
    // watch the replacement page by page.
    const QString prepared = QDir(work).filePath(DbName);
    const QString staged = onServer(ctx) || hooks.step ? QString() : stageBeside(ctx, prepared);
    struct Unstaged
    {
        const QString &file;
        ~Unstaged()
        {
            if (!file.isEmpty())
                QFile::remove(file); // gone already when it took the current file's place
        }
    } unstaged{staged};
    try {
        // Another workstation still working would go on writing into data that are no longer
        // the ones it read: the replacement waits until every other program has closed.
        const bool alone = ctx.db.runAlone([&] {
            // Alone on the file, the database is replaced by a rename; else (another program's
            // use is not known) page by page inside one transaction of the live database.
            const bool swap = !staged.isEmpty() && ctx.db.canSwapFile();
            keepPrevious(ctx, !swap);
            proceedOrStop(hooks, RestoreStage::PreviousKept);
            // The one moment of change: the database is replaced whole or not at all.
            QString error;
            if (onServer(ctx))
                replaceServerTables(ctx, work, hooks.step, issued);
            else if (swap)
                swapDatabase(ctx, staged);
            else if (!ReplaceDatabaseFrom(ctx.db, staged.isEmpty() ? prepared : staged, hooks.step, &error))
                throw RestoreFailed(error);
            *replaced = true;
            proceedOrStop(hooks, RestoreStage::DatabaseReplaced);
            const QStringList failed = placeOtherFiles(ctx, work);
            try {
                // Certificate numbers given out since the backup was made are never given
                // again: the folder's counters came with the settings just placed (a server's
                // were raised with its tables).
                ctx.counters.RaiseId(CertificateCounter, issued);
            } catch (const SqlError &e) {
                throw RestoreFailed(e.message());
            }
            if (!failed.isEmpty())
                throw RestoreFailed(QStringLiteral("Nu am putut scrie ") + failed.join(QStringLiteral(", ")) +
                                    QLatin1Char('.'));
        });
        if (!alone)
            return OthersAtWork;
    } catch (const RestoreFailed &f) {
        return f.reason;
    }
    return {};
}

bool ConfirmRestore()
{
    return Mesaj(QStringLiteral("Incarcare date"),
                 QStringLiteral("Prin preluarea datelor dintr-o salvare anterioara,") + QStringLiteral("\r") +
                     QStringLiteral("se sterg datele curente si sunt inlocuite cu cele din salvare!") +
                     QStringLiteral("\r") + QStringLiteral("Continuam operatiunea?"),
                 BtnYesNoDefaultNo, MsgWarning) == ResYes;
}

bool RestoreArchive(AppContext &ctx, const QString &archive, const RestoreHooks &hooks)
{
    const QString work = NewWorkFolder(ctx.folders);
    if (work.isEmpty()) {
        Mesaj(QStringLiteral("Incarcare date"), QStringLiteral("Nu pot scrie pe harddisk!"), BtnOk, MsgError);
        return false;
    }
    SetProgressText(QStringLiteral("Desfac baza de date..."));
    ShowProgress();
    bool replaced = false;
    LegacyConversionResult legacy;
    try {
        QString error;
        if (!DecompressFiles(archive, work, &error))
            throw RestoreFailed(error);
        proceedOrStop(hooks, RestoreStage::Unpacked);
        legacy = verifyUnpacked(ctx, archive, work);
        if (legacy.converted()) { // the conversion showed its own progress
            SetProgressText(QStringLiteral("Desfac baza de date..."));
            ShowProgress();
        }
        proceedOrStop(hooks, RestoreStage::Verified);
        if (!KeepPlaceOfData(ctx, QDir(work).filePath(DataSettingsName)))
            throw RestoreFailed(QStringLiteral("Nu pot scrie in ") + DataSettingsName + QLatin1Char('.'));
        const QString reason = ReplaceDataFolder(ctx, work, hooks, &replaced);
        if (!reason.isEmpty())
            throw RestoreFailed(reason);
    } catch (const RestoreFailed &f) {
        HideProgress();
        DelDir(work);
        if (!replaced) {
            Mesaj(QStringLiteral("Restaurare date"),
                  QStringLiteral("Restaurare esuata!") + QStringLiteral("\r") + f.reason +
                      QStringLiteral("\r") + QStringLiteral("Datele curente au ramas neschimbate."),
                  BtnOk, MsgError);
            return false;
        }
        Mesaj(QStringLiteral("Restaurare date"),
              QStringLiteral("Baza de date a fost inlocuita cu cea din salvare, dar restaurarea nu s-a "
                             "incheiat: ") +
                  f.reason + QStringLiteral("\r") + QStringLiteral("Datele anterioare sunt pastrate in ") +
                  PreviousDataFolder(ctx) + QStringLiteral(".\r") +
                  QStringLiteral("Va rog sa porniti programul din nou !"),
              BtnOk, MsgError);
        return true;
    }
    HideProgress();
    Mesaj(QStringLiteral("Informatie"),
          QStringLiteral("Restaurare incheiata cu succes !") + QStringLiteral("\r\n") +
              QStringLiteral("Va rog sa porniti programul din nou !") +
              (legacy.converted() ? QStringLiteral("\r") + LegacyConversionSummary(archive, legacy)
                                  : QString()),
          BtnOk, MsgInformation);
    DelDir(work);
    return true;
}
