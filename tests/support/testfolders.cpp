/*
 * Builds the sandbox each test runs in, and the helpers that act on it. TestFolders makes a
 * temporary tree and points the BRAZDA_*, XDG and backup variables at it. When BRAZDA_TEST_ENGINE
 * asks for PostgreSQL, TestContext names a fresh database of the shared PgCluster in the data
 * settings; in every case it then opens the workstation, creates the schema and installs its
 * context as current. The copy helpers duplicate a data folder's files and, on a server, its
 * database through a template. The injection helpers add triggers that make chosen writes fail.
 * ScriptedMessages and RecordedProgress replace the global sinks for their lifetime and then
 * restore the previous ones.
 */
#include "support/testfolders.h"

#include "db/schema.h"
#include "exchange/dbcopy.h"
#include "exchange/tablecopy.h"
#include "files/documents.h"
#include "settings/inifile.h"
#include "settings/serverchoice.h"
#include "settings/settings.h"
#include "support/pgcluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

// The variables are set here, before any AppContext is built, so everything opened later resolves
// its folders inside the temporary tree.
TestFolders::TestFolders()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("machine"));
    QDir(m_dir.path()).mkpath(QStringLiteral("program/Data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("xdg-data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("xdg-config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    qputenv("BRAZDA_BACKUP_HOME", QDir(m_dir.path()).filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("xdg-data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath(QStringLiteral("xdg-config")).toLocal8Bit());
    qputenv("BRAZDA_MACHINE_FOLDER", machineFolder().toLocal8Bit());
    qputenv("BRAZDA_PROGRAM_FOLDER", programFolder().toLocal8Bit());
}

TestFolders::~TestFolders()
{
    qunsetenv("BRAZDA_MACHINE_FOLDER");
    qunsetenv("BRAZDA_PROGRAM_FOLDER");
    qunsetenv("BRAZDA_BACKUP_HOME");
}

QString TestFolders::machineFolder() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("machine"));
}

QString TestFolders::programFolder() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("program"));
}

QString TestFolders::dataFolder() const
{
    return QDir(programFolder()).filePath(QStringLiteral("Data"));
}

namespace {

// Reads the server choice from the data settings file of the given folder.
ServerChoice FolderServer(const QString &dataFolder)
{
    return ReadServerChoice(IniFile(QDir(dataFolder).filePath(QString::fromLatin1(Settings::DataFileName))));
}

// Writes the SERVER section that ReadServerChoice reads back. Throws when the file cannot be
// written.
void NameServerDatabase(const QString &dataFolder, const ServerAddress &address)
{
    IniFile data(QDir(dataFolder).filePath(QString::fromLatin1(Settings::DataFileName)));
    if (!data.write(QStringLiteral("SERVER"), {{QStringLiteral("MOTOR"), QStringLiteral("POSTGRESQL")},
                                               {QStringLiteral("GAZDA"), address.host},
                                               {QStringLiteral("PORT"), QString::number(address.port)},
                                               {QStringLiteral("BAZA"), address.database},
                                               {QStringLiteral("UTILIZATOR"), address.user}}))
        throw std::runtime_error("the data settings of the test folder cannot be written");
}

} // namespace

// Case does not matter, so "PostgreSQL" counts. An unset variable or any other value gives false.
bool TestOnServer()
{
    return qEnvironmentVariable("BRAZDA_TEST_ENGINE")
               .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

void PutDataFolderOnServer(const QString &dataFolder)
{
    PgCluster &cluster = PgCluster::instance();
    const ServerAddress address = cluster.createDatabase();
    if (!address.isSet())
        throw std::runtime_error(
            ("Serverul PostgreSQL de proba nu porneste: " + cluster.error()).toStdString());
    NameServerDatabase(dataFolder, address);
}

// Only the top-level files are copied. Each target is removed first because QFile::copy does not
// overwrite an existing file. When the copied settings name a server, a new database is made from
// the source's and the copy's settings are rewritten to name it. For example, a source on proba_1
// gives a copy on a new proba_N, so the two folders never share a database.
void CopyDataFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files)) {
        QFile::remove(QDir(to).filePath(fi.fileName()));
        if (!QFile::copy(fi.absoluteFilePath(), QDir(to).filePath(fi.fileName())))
            throw std::runtime_error(("cannot copy " + fi.fileName()).toStdString());
    }
    const ServerChoice server = FolderServer(from);
    if (!server.onServer || !server.address.isSet())
        return;
    PgCluster &cluster = PgCluster::instance();
    const ServerAddress copy = cluster.createDatabase(server.address.database);
    if (!copy.isSet())
        throw std::runtime_error(
            ("the test server cannot copy a database: " + cluster.error()).toStdString());
    NameServerDatabase(to, copy);
}

// The SQLite route writes the file directly. Other engines go through ExportDatabaseInto, whose
// SqlError becomes std::runtime_error, so callers catch a single type either way.
void CopyDatabaseInto(Database &db, const QString &folder)
{
    QDir().mkpath(folder);
    if (db.engine() == Database::Engine::SQLite) {
        QString error;
        if (!CopyDatabaseTo(db, QDir(folder).filePath(QString::fromLatin1(Database::FileName)), &error))
            throw std::runtime_error(error.toStdString());
        return;
    }
    try {
        ExportDatabaseInto(db, folder);
    } catch (const SqlError &e) {
        throw std::runtime_error(e.message().toStdString());
    }
}

// A server is used only when the settings both choose it and give a set address; otherwise the
// folder's own file is opened.
void OpenDataFolderDatabase(Database &db, const QString &dataFolder)
{
    const ServerChoice server =
        ReadServerChoice(IniFile(QDir(dataFolder).filePath(QString::fromLatin1(Settings::DataFileName))));
    if (server.onServer && server.address.isSet())
        db.openServer(server.address, dataFolder);
    else
        db.open(dataFolder);
}

// With counters kept by the database, the locked counter row is read; otherwise the value comes
// from the data settings' INDEX section.
QString StoredCounter(AppContext &ctx, const QString &counter)
{
    if (ctx.db.keepsCounters())
        return ctx.db.lockedCounter(counter).toString();
    return ctx.settings.ReadDataText(QStringLiteral("INDEX"), counter);
}

// For example, name "f", when "INSERT ON Log", temporary true and condition "NEW.IDID = 4" give,
// on SQLite, CREATE TEMP TRIGGER f BEFORE INSERT ON Log WHEN NEW.IDID = 4 BEGIN SELECT
// RAISE(ABORT, 'disc plin'); END. On the server the same failure needs a plpgsql function f_fails
// and a row trigger, with the condition in the parentheses PostgreSQL's WHEN takes.
void InjectWriteFailure(Database &db, const QString &name, const QString &when, bool temporary,
                        const QString &condition, const QString &message)
{
    if (db.engine() == Database::Engine::SQLite) {
        db.exec(
            QStringLiteral("CREATE %1TRIGGER %2 BEFORE %3 %4BEGIN SELECT RAISE(ABORT, '%5'); END")
                .arg(temporary ? QStringLiteral("TEMP ") : QString(), name, when,
                     condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition + QLatin1Char(' '),
                     message));
        return;
    }
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1_fails() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION '%2'; END $$")
                .arg(name, message));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 FOR EACH ROW %3EXECUTE FUNCTION %1_fails()")
                .arg(name, when,
                     condition.isEmpty() ? QString()
                                         : QStringLiteral("WHEN (") + condition + QStringLiteral(") ")));
}

// On SQLite the trigger is looked up in the temp schema, where TEMP triggers live. PostgreSQL
// triggers belong to a table, so that form needs the table name. The f_fails function is left in
// place.
void RemoveWriteFailure(Database &db, const QString &name, const QString &table)
{
    if (db.engine() == Database::Engine::SQLite)
        db.exec(QStringLiteral("DROP TRIGGER temp.%1").arg(name));
    else
        db.exec(QStringLiteral("DROP TRIGGER %1 ON \"%2\"").arg(name, table));
}

// PostgreSQL syntax only. Each row calls nextval, and rows raise the given SQLSTATE while the
// count is within times. With times 2, the first two rows fail and the third and later rows pass
// by returning NEW.
void InjectServerCancellations(Database &db, const QString &name, const QString &when, int times,
                               const QString &sqlState)
{
    // A sequence, unlike a table, keeps counting through the transactions the server cancels.
    db.exec(QStringLiteral("CREATE SEQUENCE %1_runs").arg(name));
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1_cancels() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN IF nextval('%1_runs') <= %2 THEN RAISE EXCEPTION 'anulata' USING "
                           "ERRCODE = '%3'; END IF; RETURN NEW; END $$")
                .arg(name)
                .arg(times)
                .arg(sqlState));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 FOR EACH ROW EXECUTE FUNCTION %1_cancels()")
                .arg(name, when));
}

// The context's folder fields and the settings' machine folder are filled in before openDataFolder
// is called.
void OpenWorkstation(AppContext &ctx, const QString &dataFolder, const QString &machineFolder,
                     const QString &programFolder)
{
    ctx.folders.WindowsFolder = machineFolder;
    ctx.folders.ProgramFolder = programFolder;
    ctx.folders.LocalDataFolder = dataFolder;
    ctx.settings.setMachineFolder(machineFolder);
    ctx.openDataFolder(dataFolder);
}

// folders is declared before ctx, so the environment variables are set before the AppContext is
// built, and ctx is destroyed before the temporary tree goes. The server database is named before
// the workstation opens, so the opening finds it in the settings.
TestContext::TestContext()
{
    if (TestOnServer())
        PutDataFolderOnServer(folders.dataFolder());
    OpenWorkstation(ctx, folders.dataFolder(), folders.machineFolder(), folders.programFolder());
    CreateSchema(ctx.db);
    SetCurrentTestContext(&ctx);
}

TestContext::~TestContext()
{
    SetCurrentTestContext(nullptr);
}

namespace {
AppContext *g_testContext = nullptr;
}

// Also points relative document paths at the context's program folder, or at an empty folder when
// the context is cleared.
void SetCurrentTestContext(AppContext *ctx)
{
    g_testContext = ctx;
    SetDocumentFolder(ctx ? ctx->folders.ProgramFolder : QString());
}

// The null check is an assertion, active only in debug builds.
AppContext &CurrentTestContext()
{
    Q_ASSERT(g_testContext);
    return *g_testContext;
}

// Shares the first context's folders and database but not its context object. It creates no schema
// and is never installed as current.
OtherWorkstation::OtherWorkstation(const TestFolders &folders)
{
    OpenWorkstation(ctx, folders.dataFolder(), folders.machineFolder(), folders.programFolder());
    ctx.UserLabel = QStringLiteral("ALT CALCULATOR - clerk");
}

// The sink in place is saved and restored by the destructor, so nested instances unwind in reverse
// order.
ScriptedMessages::ScriptedMessages() : m_previous(CurrentMessageSink())
{
    SetMessageSink(this);
}

ScriptedMessages::~ScriptedMessages()
{
    SetMessageSink(m_previous);
}

// Every call is recorded first. Queued answers are given in the order queued; with none left, Ok
// wins when offered, then Yes, else Cancel. So Yes|No with an empty queue returns ResYes.
int ScriptedMessages::show(const QString &title, const QString &text, int buttons, int kind)
{
    shown << RecordedMessage{title, text, buttons, kind};
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return (buttons & BtnOk) ? ResOk : (buttons & BtnYes) ? ResYes : ResCancel;
}

// Saves the progress sink in place and installs this one; the destructor puts the saved one back.
RecordedProgress::RecordedProgress() : m_previous(CurrentProgressSink())
{
    SetProgressSink(this);
}

RecordedProgress::~RecordedProgress()
{
    SetProgressSink(m_previous);
}
