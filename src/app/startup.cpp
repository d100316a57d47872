#include "app/startup.h"

#include "admin/adminsettings.h"
#include "app/filetype.h"
#include "app/resourcefiles.h"
#include "context/appcontext.h"
#include "db/packing.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "db/serverpassword.h"
#include "exchange/archivemode.h"
#include "exchange/legacyconversion.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "files/tempfiles.h"
#include "history/changelog.h"
#include "settings/serverchoice.h"
#include "upgrade/waitingupdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

namespace {

const QString ConstSection = QStringLiteral("CONST");
const QString VersionText = QStringLiteral("1.0138");
const QString CheckingDatabase = QStringLiteral("Verific baza de date ...");

bool makeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

} // namespace

void StartupTrace::start(const QString &programFolder)
{
    m_path = QDir(programFolder).filePath(QStringLiteral("Log.txt"));
    QFile f(m_path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

void StartupTrace::step(const QString &text)
{
    if (m_path.isEmpty())
        return;
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // the trace is for support only; a read-only folder must not stop the start
    f.write(text.toUtf8() + "\r\n");
}

qint64 WeekNumber(const QDateTime &moment)
{
    static const QDate origin(1899, 12, 30);
    const double days = origin.daysTo(moment.date()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
    return static_cast<qint64>(days / 7.0);
}

bool SuccessorInstalled(AppContext &ctx)
{
    for (const char *section : {"67", "68"}) {
        const QString folder =
            ctx.settings.machineFile().read(QString::fromLatin1(section), QStringLiteral("CALE")).trimmed();
        if (!folder.isEmpty())
            return QFileInfo(folder).isDir();
    }
    return false;
}

QString Startup::mainCaption()
{
    return QStringLiteral("B.Z.2010 Complet") + QStringLiteral("  ver.") +
           QString::number(ProgramVersion, 'f', 4);
}

bool Startup::prepareFolders(const Options &options)
{
    Folders &f = m_ctx.folders;
    f.WindowsFolder = Folders::defaultMachineFolder();
    f.ProgramFolder = Folders::defaultProgramFolder(options.executableFolder);
    f.LocalDataFolder = QDir(f.ProgramFolder).filePath(QStringLiteral("Data"));
    f.DataFolder = f.LocalDataFolder;
    makeFolder(f.tempFolder());
    // Working folders of a run that crashed hold copies of the data and the settings.
    RemoveLeftoverWorkFolders(f);
    RemoveLeftoverReportFiles(f.ProgramFolder);
    if (!makeFolder(f.LocalDataFolder)) {
        Mesaj(QStringLiteral("Eroare"),
              QStringLiteral("Nu pot scrie in ") + f.LocalDataFolder + QStringLiteral(" !"), BtnOk, MsgError);
        return false;
    }
    m_ctx.settings.setMachineFolder(f.WindowsFolder);
    m_ctx.settings.setDataFolder(f.DataFolder);
    return true;
}

bool Startup::settingsFileSane(const IniFile &file)
{
    if (!file.tooLarge())
        return true;
    Mesaj(QStringLiteral("Setari"),
          QStringLiteral("Fisierul de setari ") + file.path() + QStringLiteral("\r") +
              QStringLiteral("este prea mare (%1 octeti) ca sa fie un fisier de setari al programului.")
                  .arg(QFileInfo(file.path()).size()) +
              QStringLiteral(
                  "\rFisierul a fost lasat neatins. Verificati-l sau mutati-l si reporniti programul!"),
          BtnOk, MsgError);
    return false;
}

void Startup::writeVersionSettings()
{
    Settings &s = m_ctx.settings;
    const bool machineOk = s.WriteMachineSetting(QStringLiteral("CALE"), m_ctx.folders.ProgramFolder) &&
                           s.WriteMachineSetting(QStringLiteral("VER"), VersionText);
    if (!machineOk)
        Mesaj(QStringLiteral("Eroare"),
              QStringLiteral("Nu pot scrie in ") + s.machineFile().path() + QStringLiteral(" !\r") +
                  QStringLiteral("Setarile nu vor fi pastrate."),
              BtnOk, MsgError);
}

void Startup::writeDataVersion()
{
    // Written once the database is open, under its write lock like every data setting; a
    // read-only data folder has been reported already.
    if (!m_ctx.dataWritable)
        return;
    Settings &s = m_ctx.settings;
    if (!s.WriteDataText(QStringLiteral("43"), QStringLiteral("VER"), VersionText))
        Mesaj(QStringLiteral("Eroare"), s.lastDataError() + QStringLiteral("\rSetarile nu vor fi pastrate."),
              BtnOk, MsgError);
}

bool Startup::startUpdates(const Options &options)
{
    const QString &folder = m_ctx.folders.ProgramFolder;
    // A running updater may be writing a new version into its folder: it is left alone.
    if (UpdaterRunning(folder))
        return true;
    if (InstallWaitingUpdate(m_ctx.settings, folder, options.programFile, options.startProcess,
                             options.updateKey) == UpdateStart::EndNow) {
        m_trace.step(QStringLiteral("Pornesc versiunea noua."));
        m_endsForUpdate = true;
        return false;
    }
    if (!options.carriedUpdater.isEmpty())
        StartUpdater(m_ctx.settings, folder, options.carriedUpdater, options.startProcess);
    return true;
}

QString Startup::readOnlyText() const
{
    return QStringLiteral("Nu pot scrie in dosarul de date ") + m_ctx.folders.DataFolder +
           QStringLiteral(" !\r");
}

void Startup::checkDataFolderWritable()
{
    const QString folder = m_ctx.folders.DataFolder;
    const QFileInfo file(QDir(folder).filePath(QString::fromLatin1(Database::FileName)));
    m_ctx.dataWritable = CanWriteIn(folder) && (!file.exists() || file.isWritable());
}

void Startup::takeArchiveArgument(const Options &options)
{
    Folders &f = m_ctx.folders;
    f.ArchivePath.clear();
    if (!options.arguments.isEmpty() && QFileInfo(options.arguments.first()).isFile())
        f.ArchivePath = QFileInfo(options.arguments.first()).absoluteFilePath();
    else if (options.registerFileType)
        RegisterArchiveType(QStringLiteral("bz1"), options.programFile);
    if (f.ArchivePath.isEmpty())
        return;
    if (QFileInfo(f.ArchivePath).suffix().toUpper() != QLatin1String("BZ1")) {
        f.ArchivePath.clear();
        return;
    }
    if (!EnterArchive(m_ctx, f.ArchivePath))
        f.ArchivePath.clear(); // refused and told; the local data are used
}

void Startup::connectNetworkFolder()
{
    const QString server =
        QDir::cleanPath(m_ctx.settings.ReadMachineSetting(QStringLiteral("SERVER")).trimmed());
    if (server.isEmpty() || server == QLatin1String("."))
        return;
    if (IsDataFolder(server)) {
        m_ctx.folders.DataFolder = server;
        m_ctx.settings.setDataFolder(server);
        return;
    }
    Mesaj(QStringLiteral("Conectare server"),
          QStringLiteral("Baza de date ") + server + QStringLiteral("\r") +
              QStringLiteral("NU este accesibila sau este incompleta!") + QStringLiteral("\r") +
              QStringLiteral("Verificati conexiunea si baza si reporniti programul!"),
          BtnOk, MsgError);
}

bool Startup::convertLegacyData()
{
    const QString folder = m_ctx.folders.DataFolder;
    // A conversion killed at an earlier start left a partial copy of the data beside the tables.
    if (m_ctx.dataWritable)
        RemoveLeftoverConversionFolders(folder);
    if (!m_ctx.dataWritable || !IsLegacyFolder(folder))
        return true; // a folder that cannot be written is told by openDatabase
    m_view.setStatus(QStringLiteral("Preiau datele programului vechi ..."));
    LegacyConversionOptions options;
    options.trace = [this](const QString &line) { m_trace.step(line); };
    options.userLabel = m_ctx.UserLabel;
    const LegacyConversionResult result = ConvertLegacyFolder(folder, options);
    m_view.setStatus(CheckingDatabase);
    if (result.failed()) {
        // Without a database the next start converts again; none is made in its place.
        Mesaj(QStringLiteral("Preluare date"), LegacyConversionFailure(folder, result), BtnOk, MsgError);
        return false;
    }
    if (result.converted())
        Mesaj(QStringLiteral("Preluare date"), LegacyConversionSummary(folder, result), BtnOk,
              MsgInformation);
    return true;
}

QString Startup::runMarkerPath() const
{
    // Several workstations share the data folder: the mark is kept on this one, named for the
    // data folder it guards.
    const QByteArray folder = QDir::cleanPath(m_ctx.folders.DataFolder).toUtf8();
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
    return QDir(m_ctx.folders.WindowsFolder).filePath(QStringLiteral("Rulare-%1.txt").arg(key));
}

void Startup::markRun()
{
    const QString path = runMarkerPath();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // without the mark, a crash of this run goes unchecked until the weekly packing
    f.write(QDir::cleanPath(m_ctx.folders.DataFolder).toUtf8() + "\r\n");
    f.close();
    m_runMarker = path;
}

bool Startup::refuseServer(const SqlError &error)
{
    m_ctx.db.close();
    // The folder's own file is not used in its place: it no longer holds the data.
    const int answer = Mesaj(
        QStringLiteral("Conectare server"),
        error.message() + QStringLiteral("\r") + QStringLiteral("Datele folderului ") +
            m_ctx.folders.DataFolder + QStringLiteral(" sunt pe acest server; nimic nu a fost schimbat.\r") +
            QStringLiteral("Deschideti fereastra Administrare program, ca sa alegeti alt server sau fisierul "
                           "folderului?"),
        BtnYesNo, MsgError);
    m_administrationWanted = answer == ResYes;
    return false;
}

bool Startup::connectServer(const Options &options)
{
    // A server that wants a password libpq's own files did not give: the clerk is asked, a few
    // times at most, and the answer lives in this run's memory only.
    for (int asked = 0;; ++asked) {
        try {
            m_ctx.openDataFolder(m_ctx.folders.DataFolder, Database::OpenCheck::None);
            return true;
        } catch (const SqlError &e) {
            if (asked == 3 || !ServerWantsPassword(e) || !options.askServerPassword)
                return refuseServer(e);
            const std::optional<QString> password =
                options.askServerPassword(ReadServerChoice(m_ctx.settings.dataFile()).address.label());
            if (!password || password->isEmpty())
                return refuseServer(e);
            m_ctx.serverPassword = *password;
        }
    }
}

bool Startup::openDatabase(bool checkWhole, const Options &options)
{
    const bool onServer = ReadServerChoice(m_ctx.settings.dataFile()).onServer;
    const QString file = QDir(m_ctx.folders.DataFolder).filePath(QString::fromLatin1(Database::FileName));
    const auto refuse = [&](const QString &text) {
        m_ctx.db.close();
        Mesaj(QStringLiteral("Baza de date"), text, BtnOk, MsgError);
        return false;
    };
    // A folder that cannot be written is told once, in the one message that says what follows.
    const QString cannotBeUsed =
        readOnlyText() + QStringLiteral("Baza de date ") + file +
        QStringLiteral(" lipseste, este incompleta sau trebuie adusa la forma noua,\r") +
        QStringLiteral("deci nu poate fi folosita. Fisierele au fost lasate neatinse.");
    if (!onServer && !m_ctx.dataWritable && !QFileInfo(file).isFile())
        return refuse(cannotBeUsed);
    try {
        if (checkWhole)
            m_trace.step(QStringLiteral("Verific baza de date dupa o oprire neasteptata."));
        if (onServer) {
            if (!connectServer(options))
                return false;
        } else {
            m_ctx.openDataFolder(m_ctx.folders.DataFolder,
                                 checkWhole ? Database::OpenCheck::Whole : Database::OpenCheck::None);
        }
        if (!m_ctx.dataWritable) {
            // Nothing can be created or brought forward. A step that only tidies (unique history
            // keys, a column dropped) does not keep the data from being read; a missing table or
            // column does.
            bool readable = ShapeProblems(m_ctx.db).isEmpty() && MissingTables(m_ctx.db).isEmpty();
            for (const UpgradeStep &step : UpgradeSteps())
                if (readable && !step.addedColumns.isEmpty() && step.needed(m_ctx.db))
                    readable = false;
            if (!readable)
                return refuse(cannotBeUsed);
            Mesaj(QStringLiteral("Baza de date"),
                  readOnlyText() +
                      QStringLiteral("Datele pot fi doar citite: nicio modificare nu va fi pastrata."),
                  BtnOk, MsgError);
            return true;
        }
        // The splash names the long steps (the pictures, the indexes) while they run, then says
        // again what it did.
        bool named = false;
        PrepareStorage(
            m_ctx.db, [this](const QString &line) { m_trace.step(line); },
            [this, &named](const QString &step) {
                if (step == PicturesStepName || step == IndexesStepName) {
                    m_view.setStatus(step);
                    named = true;
                } else if (named) {
                    m_view.setStatus(CheckingDatabase);
                    named = false;
                }
            });
        if (named)
            m_view.setStatus(CheckingDatabase);
        return true;
    } catch (const SqlError &e) {
        const QString folder = m_ctx.dataWritable ? QString() : readOnlyText();
        // A server's database has no file in the folder: it is named by its server.
        if (!e.engineText().isEmpty())
            return refuse(folder + QStringLiteral("Baza de date ") +
                          (onServer ? ReadServerChoice(m_ctx.settings.dataFile()).address.label() : file) +
                          QStringLiteral("\r") + QStringLiteral("nu poate fi deschisa: ") + e.message() +
                          QStringLiteral("\r") +
                          (onServer ? QStringLiteral("Datele de pe server au fost lasate neatinse.")
                                    : QStringLiteral("Fisierul a fost lasat neatins.")));
        return refuse(folder + e.message());
    }
}

void Startup::maintainLocalData(const QDateTime &now)
{
    const QString &archive = m_ctx.folders.ArchivePath;
    const QString status = archive.isEmpty()
                               ? QStringLiteral("Lucru local.")
                               : QStringLiteral("Lucru in salvarea: ") +
                                     QFileInfo(archive).fileName().toUpper() + QStringLiteral(".");
    if (!m_ctx.dataWritable) {
        m_view.setDataStatus(status); // nothing to trim, pack or repair in a folder that cannot be written
        return;
    }
    m_trace.step(QStringLiteral("Pack Log."));
    TrimLog(m_ctx);
    m_view.setProgressMaximum(PackSteps());
    m_trace.step(QStringLiteral("Read LASTPACK."));
    const qint64 week = WeekNumber(now);
    const qint64 last =
        static_cast<qint64>(m_ctx.settings.ReadDataNumber(ConstSection, QStringLiteral("LASTPACK")));
    m_lastPack = last;
    if (week != last) {
        // One pass packs every table of the database; never while another workstation has it
        // open (this folder may be the others' network folder): the next start tries again.
        m_packed = m_ctx.db.packAlone(
            [this, week] {
                m_ctx.settings.WriteDataNumber(ConstSection, QStringLiteral("LASTPACK"), double(week));
                // A rewrite has just read the file whole; otherwise the closing reads it.
                m_weekCheckOwed = !PackRewritesFile(m_ctx.db);
            },
            [this] { m_view.stepProgress(); });
        m_trace.step(m_packed ? QStringLiteral("Pack: VACUUM, ANALYZE.")
                              : QStringLiteral("Pack amanat: baza de date este deschisa si pe alte statii."));
    }
    m_view.setProgress(PackSteps()); // done, packed or not
    m_view.setDataStatus(status);
    m_ctx.counters.ResyncIds();
}

bool Startup::run(const Options &options)
{
    // Numbers with "." whatever the machine's regional settings.
    QLocale::setDefault(QLocale::c());
    m_ctx.UserLabel = MakeUserLabel();
    m_view.setProgressMaximum(100);
    if (!prepareFolders(options))
        return false;
    m_trace.start(m_ctx.folders.ProgramFolder);
    if (!settingsFileSane(m_ctx.settings.machineFile()))
        return false;
    writeVersionSettings();
    m_successor = SuccessorInstalled(m_ctx);
    if (!startUpdates(options))
        return false;
    takeArchiveArgument(options);
    if (m_ctx.folders.ArchivePath.isEmpty())
        connectNetworkFolder();
    if (!settingsFileSane(m_ctx.settings.dataFile()))
        return false;
    m_view.setStatus(CheckingDatabase);
    m_view.setProgress(0);
    checkDataFolderWritable();
    if (!convertLegacyData())
        return false;
    if (!openDatabase(QFile::exists(runMarkerPath()), options))
        return false; // a mark left behind stays: the next start checks again
    markRun();
    writeDataVersion();
    m_trace.step(QStringLiteral("Extrage modele."));
    if (!ExtractTemplates(m_ctx))
        m_trace.step(QStringLiteral("Modelele de listare nu au putut fi scrise in ") +
                     m_ctx.folders.DataFolder);
    m_trace.step(QStringLiteral("Fac Pack."));
    try {
        if (m_ctx.folders.onNetwork()) {
            m_view.setDataStatus(QStringLiteral("Lucru in retea: ") + m_ctx.folders.DataFolder);
            // Other workstations may hold keys they have drawn and not yet written: a counter
            // behind its table is raised, never lowered.
            if (m_ctx.dataWritable)
                m_ctx.counters.ResyncIds(KeyCounters::Resync::OnlyRaise);
        } else {
            maintainLocalData(options.now);
        }
        if (m_ctx.db.engine() == Database::Engine::PostgreSQL)
            m_view.setDataStatus(QStringLiteral("Lucru pe server: ") + m_ctx.db.server().label());
    } catch (const SqlError &e) {
        // Packing and counters can wait for the next start; the data themselves are intact.
        Mesaj(QStringLiteral("Baza de date"), e.message(), BtnOk, MsgError);
    }
    return true;
}

bool Startup::checkWeekAtClosing()
{
    if (!m_weekCheckOwed || !m_ctx.db.isOpen())
        return true;
    m_weekCheckOwed = false;
    struct Hide
    {
        ~Hide() { HideProgress(); }
    } hide;
    SetProgressText(QStringLiteral("Verific baza de date..."));
    SetProgressMaximum(1);
    ShowProgress();
    try {
        // The long read would keep other workstations' writes waiting: it is done only while
        // none has the data open.
        const bool alone = m_ctx.db.runAlone([this] {
            m_trace.step(QStringLiteral("Verificare saptamanala a bazei de date."));
            m_ctx.db.checkWhole();
        });
        if (!alone) {
            // The next start takes the week's packing, and so this read, again.
            m_ctx.settings.WriteDataNumber(ConstSection, QStringLiteral("LASTPACK"), double(m_lastPack));
            m_trace.step(QStringLiteral("Verificare amanata: baza de date este deschisa si pe alte statii."));
        }
        StepProgress();
        return true;
    } catch (const SqlError &e) {
        m_trace.step(QStringLiteral("Baza de date deteriorata: ") + e.message());
        m_keepRunMarker = true;
        Mesaj(QStringLiteral("Baza de date"),
              QStringLiteral("Verificarea saptamanala a gasit baza de date deteriorata:\r") + e.message() +
                  QStringLiteral("\rSalvarea automata nu a fost facuta: salvarile anterioare au ramas "
                                 "neatinse. La pornirea urmatoare baza de date va fi verificata din nou."),
              BtnOk, MsgError);
        return false;
    }
}

void Startup::finish()
{
    const Folders &f = m_ctx.folders;
    if (!m_runMarker.isEmpty() && !m_keepRunMarker) {
        QFile::remove(m_runMarker);
        m_runMarker.clear();
    }
    m_trace.step(QStringLiteral("Sterg temporarele."));
    const QDir program(f.ProgramFolder);
    QFile::remove(program.filePath(QStringLiteral("Manual.pdf")));
    for (int i = 1; i <= 7; ++i)
        QFile::remove(program.filePath(QStringLiteral("Pop%1.pdf").arg(i)));
    QFile::remove(QDir(f.DataFolder).filePath(QStringLiteral("Model2010.xlsx")));
    m_trace.step(QStringLiteral("Form21.DelDir(Dir_Win + \\Temp\\TmpRA)"));
    RemoveLeftoverWorkFolders(f);
}
