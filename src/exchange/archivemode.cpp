#include "exchange/archivemode.h"

#include "context/appcontext.h"
#include "exchange/archive.h"
#include "exchange/backupimport.h"
#include "exchange/dbcopy.h"
#include "exchange/legacyconversion.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace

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
    Folders &f = ctx.folders;
    f.ProgramFolder = folder;
    f.DataFolder = data;
    f.LocalDataFolder = data;
    f.ArchivePath = archive;
    ctx.settings.setDataFolder(data);
    QDir::setCurrent(folder);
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
        return;
    }
    QDir::setCurrent(QDir::tempPath());
    DelDir(f.ProgramFolder);
}
