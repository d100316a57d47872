#include "admin/adminsettings.h"
#include "app/startup.h"
#include "context/appcontext.h"
#include "db/database.h"
#include "db/packing.h"
#include "db/schema.h"
#include "exchange/legacyconversion.h"
#include "files/tempfiles.h"
#include "history/changelog.h"
#include "settings/inifile.h"
#include "support/testfolders.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace {

class RecordedView : public StartupView
{
public:
    void setStatus(const QString &text) override { statuses << text; }
    void setProgressMaximum(int maximum) override { this->maximum = maximum; }
    void setProgress(int value) override { position = value; }
    void stepProgress() override
    {
        ++position;
        ++steps;
    }
    void setDataStatus(const QString &text) override { dataStatus = text; }
    QStringList statuses;
    QString dataStatus;
    int maximum = 0;
    int position = 0;
    int steps = 0; // the steps of work, apart from the bar set outright
};

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One start of the program on the test's folders, up to the main window.
struct Run
{
    explicit Run(const QDateTime &now = QDateTime::currentDateTime(), const QStringList &args = {})
        : startup(ctx, view)
    {
        Startup::Options o;
        o.now = now;
        o.arguments = args;
        o.programFile = QStringLiteral("/usr/bin/brazda");
        ok = startup.run(o);
        SetCurrentTestContext(&ctx);
    }
    ~Run()
    {
        startup.finish();
        SetCurrentTestContext(nullptr);
    }
    AppContext ctx;
    RecordedView view;
    Startup startup;
    bool ok = false;
};

// Makes a folder impossible to write in, for root too (the immutable attribute), and gives it
// back at the end. ok() is false where the file system offers neither way.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder)
    {
        QFile::setPermissions(folder,
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (!CanWriteIn(folder))
            return;
        m_immutable = QProcess::execute("chattr", {"+i", folder}) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            QProcess::execute("chattr", {"-i", m_folder});
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ok() const { return !CanWriteIn(m_folder); }

private:
    QString m_folder;
    bool m_immutable = false;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void weekNumber_data();
    void weekNumber();
    void firstStartOnEmptyFolder();
    void secondStartSameWeekDoesNotPack();
    void wholeCheckOnlyAfterAnUncleanEnd_data();
    void wholeCheckOnlyAfterAnUncleanEnd();
    void packingWaitsWhileAnotherWorkstationHasTheDatabase();
    void weeksFirstClosingReadsTheFileWhole_data();
    void weeksFirstClosingReadsTheFileWhole();
    void populatedFolderKeepsItsData();
    void incompleteNetworkFolderFallsBackToLocal();
    void completeNetworkFolderIsUsed();
    void notADatabaseStopsTheStartAndKeepsTheFile();
    void unwritableProgramFolderIsReported();
    void readOnlyDataFolderIsToldOnce_data();
    void readOnlyDataFolderIsToldOnce();
    void absurdSettingsFileStopsTheStart();
    void foreignShapeStopsTheStart();
    void networkStartRaisesTheCounters();
    void archiveArgumentIsNeverTakenForLocalData();
    void successorDetection();
    void finishRemovesTemporaries();
    void startRemovesWorkFoldersOfACrashedRun();
    void startRemovesPartialCopiesOfKilledRuns();
    void userNameWithoutTheUserVariable();
};

void TestStartup::weekNumber_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<qint64>("week");
    QTest::newRow("origin") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << qint64(0);
    QTest::newRow("friday night") << QDateTime(QDate(1900, 1, 5), QTime(23, 59)) << qint64(0);
    QTest::newRow("saturday midnight") << QDateTime(QDate(1900, 1, 6), QTime(0, 0)) << qint64(1);
    // 2026-12-18 is a Friday, 2026-12-19 a Saturday
    QTest::newRow("friday 2026") << QDateTime(QDate(2026, 12, 18), QTime(23, 59, 59)) << qint64(6624);
    QTest::newRow("saturday 2026") << QDateTime(QDate(2026, 12, 19), QTime(0, 0)) << qint64(6625);
}

void TestStartup::weekNumber()
{
    QFETCH(QDateTime, moment);
    QFETCH(qint64, week);
    QCOMPARE(WeekNumber(moment), week);
}

void TestStartup::firstStartOnEmptyFolder()
{
    TestFolders f;
    ScriptedMessages messages;
    QDir(f.programFolder()).removeRecursively(); // an empty machine: no program data at all
    Run run;
    QVERIFY(run.ok);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(run.ctx.folders.DataFolder, f.dataFolder());
    QVERIFY(QFileInfo::exists(f.dataFolder() + "/BZ2010.db"));
    QVERIFY(HasAllTables(run.ctx.db));
    QCOMPARE(run.ctx.db.columns("Identificare").size(), 56);
    QCOMPARE(run.ctx.db.columns("Cap4a").size(), 168);
    QCOMPARE(run.ctx.db.columns("Cap7").size(), 146);
    QCOMPARE(run.ctx.db.columns("Cap10b").size(), 162);
    QVERIFY(run.startup.packed());
    QCOMPARE(run.view.dataStatus, QStringLiteral("Lucru local."));
    QCOMPARE(run.view.statuses, QStringList{"Verific baza de date ..."});

    const Settings &s = run.ctx.settings;
    QCOMPARE(s.ReadMachineSetting("CALE"), f.programFolder());
    QCOMPARE(s.ReadMachineSetting("VER"), QStringLiteral("1.0138"));
    QCOMPARE(s.ReadDataText("43", "VER"), QStringLiteral("1.0138"));
    QCOMPARE(qint64(s.ReadDataNumber("CONST", "LASTPACK")), WeekNumber(QDateTime::currentDateTime()));
    QCOMPARE(s.ReadDataText("INDEX", "IDID"), QStringLiteral("1"));
    QCOMPARE(s.ReadDataText("INDEX", "IDVOL"), QStringLiteral("1"));
    QCOMPARE(s.ReadDataText("INDEX", "IDADEV"), QStringLiteral("1"));

    QCOMPARE(readAll(f.programFolder() + "/Log.txt"),
             QStringLiteral(
                 "Creaza baza.\r\nFac Upgrade.\r\nStart Upgrade.\r\nUpgrade pas 1.\r\nUpgrade pas 2.\r\n"
                 "Upgrade pas 3.\r\nUpgrade pas 4.\r\nUpgrade pas 5.\r\nIesire UpGrade.\r\nExtrage "
                 "modele.\r\nFac Pack.\r\nPack Log.\r\nRead LASTPACK.\r\nPack: VACUUM, ANALYZE.\r\n"));
    QVERIFY(QFileInfo::exists(f.programFolder() + "/ico1.ico"));
    QVERIFY(QFileInfo(f.programFolder() + "/Manual.pdf").size() > 1000);
    for (int i = 1; i <= 7; ++i)
        QVERIFY(QFileInfo::exists(f.programFolder() + QStringLiteral("/Pop%1.pdf").arg(i)));
    QCOMPARE(Startup::mainCaption(), QStringLiteral("B.Z.2010 Complet  ver.1.0138"));

    // No archive argument: backups are associated with the program for this user.
    const QString desktop = readAll(f.root() + "/xdg-data/applications/brazda.desktop");
    QVERIFY(desktop.contains("Exec=\"/usr/bin/brazda\" %f\n"));
    QVERIFY(desktop.contains("MimeType=application/x-brazda-bz1;"));
    QVERIFY(readAll(f.root() + "/xdg-data/mime/packages/brazda-archive.xml").contains("pattern=\"*.bz1\""));
}

void TestStartup::secondStartSameWeekDoesNotPack()
{
    TestFolders f;
    ScriptedMessages messages;
    const QDateTime friday(QDate(2026, 12, 18), QTime(10, 0));
    {
        Run first(friday);
        QVERIFY(first.startup.packed());
        // the bar steps once per phase of the packing that was done
        QCOMPARE(first.view.steps, PackSteps());
    }
    {
        Run again(friday.addSecs(3600 * 13)); // still Friday, 23:00
        QVERIFY(again.ok);
        QVERIFY(!again.startup.packed());
        QCOMPARE(again.view.steps, 0);
        QCOMPARE(again.view.position, again.view.maximum);
    }
    Run nextWeek(QDateTime(QDate(2026, 12, 19), QTime(0, 1)));
    QVERIFY(nextWeek.startup.packed());
    QCOMPARE(qint64(nextWeek.ctx.settings.ReadDataNumber("CONST", "LASTPACK")), qint64(6625));
}

void TestStartup::wholeCheckOnlyAfterAnUncleanEnd_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("last run closed cleanly") << false;
    QTest::newRow("last run killed") << true;
}

// Reading the whole file for damage takes seconds on a large commune: a start does it only when
// the last run on this data folder left its mark behind (it never reached its clean end).
void TestStartup::wholeCheckOnlyAfterAnUncleanEnd()
{
    QFETCH(bool, killed);
    TestFolders f;
    ScriptedMessages messages;
    const QDateTime friday(QDate(2026, 12, 18), QTime(10, 0));
    QString marker;
    {
        Run first(friday);
        QVERIFY(first.ok);
        marker = first.startup.runMarkerPath();
        QVERIFY(QFileInfo::exists(marker));
    }
    QVERIFY(!QFileInfo::exists(marker));
    if (killed) {
        QFile left(marker);
        QVERIFY(left.open(QIODevice::WriteOnly));
    }
    const QString checkStep = QStringLiteral("Verific baza de date dupa o oprire neasteptata.\r\n");
    {
        Run again(friday.addSecs(3600)); // same week: no packing, whose week's check is at its closing
        QVERIFY(again.ok);
        QVERIFY(!again.startup.packed());
        QCOMPARE(readAll(f.programFolder() + "/Log.txt").contains(checkStep), killed);
        QVERIFY(QFileInfo::exists(marker));
    }
    QVERIFY(!QFileInfo::exists(marker));
    Run third(friday.addSecs(7200));
    QVERIFY(!readAll(f.programFolder() + "/Log.txt").contains(checkStep));
    QVERIFY(messages.shown.isEmpty());
}

// Another workstation (here another opening of the database) keeps the weekly packing off:
// the trace says so and "LASTPACK" stays, so that the next start, alone, packs.
void TestStartup::packingWaitsWhileAnotherWorkstationHasTheDatabase()
{
    TestFolders f;
    ScriptedMessages messages;
    const QDateTime friday(QDate(2026, 12, 18), QTime(10, 0));
    {
        Run first(friday);
        QVERIFY(first.startup.packed());
    }
    const QDateTime saturday(QDate(2026, 12, 19), QTime(9, 0));
    {
        Database other;
        other.open(f.dataFolder());
        Run busy(saturday);
        QVERIFY(busy.ok);
        QVERIFY(!busy.startup.packed());
        QCOMPARE(qint64(busy.ctx.settings.ReadDataNumber("CONST", "LASTPACK")), qint64(6624));
        QVERIFY(readAll(f.programFolder() + "/Log.txt")
                    .endsWith(
                        "Read LASTPACK.\r\nPack amanat: baza de date este deschisa si pe alte statii.\r\n"));
        QVERIFY(messages.shown.isEmpty());
        // and while this one runs, the other cannot pack either
        QVERIFY(!other.packAlone());
    }
    Run alone(saturday);
    QVERIFY(alone.startup.packed());
    QCOMPARE(qint64(alone.ctx.settings.ReadDataNumber("CONST", "LASTPACK")), qint64(6625));
    QVERIFY(readAll(f.programFolder() + "/Log.txt").endsWith("Read LASTPACK.\r\nPack: VACUUM, ANALYZE.\r\n"));
}

void TestStartup::weeksFirstClosingReadsTheFileWhole_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("othersOpen");
    QTest::newRow("sound file") << false << false;
    QTest::newRow("damaged file") << true << false;
    QTest::newRow("another workstation has the data open") << false << true;
}

// The week's whole read of the file would keep a large commune's first start waiting for
// seconds: the start packs without it and the run's closing reads the file, before the day's
// backup. Damage found there is told to the clerk and the run's mark stays, so that the next
// start reads the file whole again and refuses it. The read would keep other workstations'
// writes waiting: while one has the data open, the next start takes the week's packing again.
void TestStartup::weeksFirstClosingReadsTheFileWhole()
{
    QFETCH(bool, damaged);
    QFETCH(bool, othersOpen);
    TestFolders f;
    ScriptedMessages messages;
    const QDateTime friday(QDate(2026, 12, 18), QTime(10, 0));
    {
        Run first(friday);
        QVERIFY(first.startup.packed());
        QVERIFY(first.startup.checkWeekAtClosing());
        // a few free pages, far from a tenth of the file: the next packing does not rewrite it
        Database &db = first.ctx.db;
        Transaction tx(db);
        for (int i = 1; i <= 300; ++i)
            db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, ?)", {i, QString(400, QLatin1Char('x'))});
        tx.commit();
        db.exec("DELETE FROM Log WHERE IDLOG <= 40");
        QVERIFY(db.scalar("PRAGMA freelist_count").toInt() > 0);
    }
    if (damaged) {
        // the header counts one free page more than the list holds, as after a torn write
        QFile file(f.dataFolder() + "/BZ2010.db");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(39));
        char low = 0;
        QVERIFY(file.getChar(&low));
        QVERIFY(file.seek(39));
        QVERIFY(file.putChar(char(low + 1)));
    }
    const QString trace = f.programFolder() + "/Log.txt";
    const QString weekCheck = QStringLiteral("Verificare saptamanala a bazei de date.\r\n");
    const QDateTime saturday(QDate(2026, 12, 19), QTime(9, 0));
    QString marker;
    {
        Run next(saturday);
        QVERIFY(next.ok);
        QVERIFY(next.startup.packed());
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(!readAll(trace).contains(weekCheck));
        Database other;
        if (othersOpen)
            other.open(f.dataFolder());
        QCOMPARE(next.startup.checkWeekAtClosing(), !damaged);
        QCOMPARE(messages.shown.size(), damaged ? 1 : 0);
        QCOMPARE(readAll(trace).endsWith(weekCheck), !damaged && !othersOpen);
        QCOMPARE(readAll(trace).count(weekCheck), othersOpen ? 0 : 1);
        QCOMPARE(qint64(next.ctx.settings.ReadDataNumber("CONST", "LASTPACK")), othersOpen ? 6624 : 6625);
        marker = next.startup.runMarkerPath();
    }
    QCOMPARE(QFileInfo::exists(marker), damaged);
    messages.clear();
    Run again(saturday.addSecs(3600));
    QCOMPARE(again.ok, !damaged);
    QCOMPARE(messages.shown.size(), damaged ? 1 : 0);
    if (!damaged) {
        QCOMPARE(again.startup.packed(), othersOpen);
        QVERIFY(again.startup.checkWeekAtClosing());
        QCOMPARE(readAll(trace).contains(weekCheck), othersOpen); // read once a week
    }
}

void TestStartup::populatedFolderKeepsItsData()
{
    TestFolders f;
    ScriptedMessages messages;
    {
        Run first;
        first.ctx.db.exec("INSERT INTO Volume (IDVOL, LOCALIT, TIPRA, VOLUM) VALUES (4, 'SAT', 1, 1)");
        first.ctx.db.exec("INSERT INTO Identificare (IDID, IDVOL, POZ, NUME1) VALUES (9, 4, 1, 'POP ION')");
        first.ctx.settings.WriteDataText("INDEX", "IDID", "3"); // behind the data, as after a restore
        Transaction tx(first.ctx.db);
        for (int i = 0; i < 1200; ++i)
            WriteLog(first.ctx, QStringLiteral("actiune %1").arg(i));
        tx.commit();
    }
    Run second;
    QVERIFY(second.ok);
    QCOMPARE(second.ctx.db.scalar("SELECT NUME1 FROM Identificare WHERE IDID = 9").toString(),
             QStringLiteral("POP ION"));
    QCOMPARE(second.ctx.counters.PeekId("IDID"), 10);
    QCOMPARE(second.ctx.counters.PeekId("IDVOL"), 5);
    // 1200 entries: those more than 1000 behind the last are gone
    QCOMPARE(second.ctx.db.scalar("SELECT MIN(IDLOG) FROM Log").toInt(), 200);
    QCOMPARE(second.ctx.db.scalar("SELECT COUNT(*) FROM Log").toInt(), 1001);
}

void TestStartup::incompleteNetworkFolderFallsBackToLocal()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString server = f.root() + "/server";
    {
        Database db;
        db.open(server.isEmpty() ? QString() : (QDir().mkpath(server), server));
        CreateSchema(db);
        db.exec("DROP TABLE Cap13");
    }
    {
        Settings s;
        s.setMachineFolder(f.machineFolder());
        s.WriteMachineSetting("SERVER", server);
    }
    Run run;
    QVERIFY(run.ok);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Conectare server"));
    QCOMPARE(messages.shown[0].text, QStringLiteral("Baza de date ") + server +
                                         "\rNU este accesibila sau este incompleta!\r"
                                         "Verificati conexiunea si baza si reporniti programul!");
    QCOMPARE(messages.shown[0].kind, int(MsgError));
    QCOMPARE(run.ctx.folders.DataFolder, f.dataFolder());
    QCOMPARE(run.view.dataStatus, QStringLiteral("Lucru local."));
    QCOMPARE(run.ctx.settings.ReadMachineSetting("SERVER"), server); // kept for the next start
}

void TestStartup::completeNetworkFolderIsUsed()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString server = f.root() + "/server";
    QDir().mkpath(server);
    {
        Database db;
        db.open(server);
        CreateSchema(db);
    }
    {
        Settings s;
        s.setMachineFolder(f.machineFolder());
        s.WriteMachineSetting("SERVER", server);
    }
    Run run;
    QVERIFY(run.ok);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(run.ctx.folders.onNetwork());
    QCOMPARE(run.ctx.db.folder(), server);
    QCOMPARE(run.view.dataStatus, QStringLiteral("Lucru in retea: ") + server);
    QVERIFY(!run.startup.packed());
    QVERIFY(!QFileInfo::exists(server + "/BZ2010.set") ||
            run.ctx.settings.ReadDataText("CONST", "LASTPACK").isEmpty());
}

void TestStartup::notADatabaseStopsTheStartAndKeepsTheFile()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString path = f.dataFolder() + "/BZ2010.db";
    const QByteArray garbage = QByteArray("registrul agricol, nu o baza de date\n").repeated(300);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    Run run;
    QVERIFY(!run.ok);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].text.contains(path));
    QCOMPARE(messages.shown[0].kind, int(MsgError));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
}

void TestStartup::unwritableProgramFolderIsReported()
{
    TestFolders f;
    ScriptedMessages messages;
    // "Data" exists as a file: the data folder cannot be made, whoever runs the test.
    QDir(f.dataFolder()).removeRecursively();
    {
        QFile blocker(f.dataFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Run run;
    QVERIFY(!run.ok);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].text.startsWith("Nu pot scrie in "));
}

// The clerk hears once that the data folder cannot be written, naming it; the start, the
// history entries of start and closing and the year kept at closing say nothing more. A database
// that would need a table or a column cannot be read there, and says so in that one message.
void TestStartup::readOnlyDataFolderIsToldOnce_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("usable");
    QTest::newRow("current database") << QStringList() << true;
    QTest::newRow("history keys not yet unique")
        << QStringList{"DROP INDEX ux_Log_key", "CREATE INDEX ix_Log_key ON Log (IDLOG)",
                       "PRAGMA user_version = 0"}
        << true;
    QTest::newRow("a table missing") << QStringList{"DROP TABLE Cap13"} << false;
}

void TestStartup::readOnlyDataFolderIsToldOnce()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, usable);
    TestFolders f;
    ScriptedMessages messages;
    {
        Run first;
        QVERIFY(first.ok);
        for (const QString &sql : statements)
            first.ctx.db.exec(sql);
    }
    messages.clear();
    ReadOnlyFolder readOnly(f.dataFolder());
    if (!readOnly.ok())
        QSKIP("this file system cannot make a folder read-only");
    const QByteArray settingsBefore = readAll(f.dataFolder() + "/BZ2010.set").toUtf8();
    Run run;
    QCOMPARE(run.ok, usable);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.startsWith("Nu pot scrie in dosarul de date " + f.dataFolder() + " !"),
             qPrintable(messages.shown[0].text));
    QVERIFY(!run.ctx.dataWritable);
    if (usable) {
        QVERIFY(HasAllTables(run.ctx.db)); // the data can still be read
        WriteLog(run.ctx, QStringLiteral("Inchidere program Brazda 2010"));
        QVERIFY(!run.ctx.settings.WriteDataNumber("CONST", "ANUL", 2));
    } else {
        QVERIFY(messages.shown[0].text.contains("nu poate fi folosita"));
    }
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(readAll(f.dataFolder() + "/BZ2010.set").toUtf8(), settingsBefore);
}

void TestStartup::absurdSettingsFileStopsTheStart()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString path = f.dataFolder() + "/BZ2010.set";
    const QByteArray huge = "[CONST]\r\nCOMUNA=" + QByteArray(2 * IniFile::MaxFileSize, 'x') + "\r\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(huge);
    }
    QElapsedTimer clock;
    clock.start();
    Run run;
    QVERIFY(!run.ok);
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].text.contains(path));
    QVERIFY(messages.shown[0].text.contains("prea mare"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), huge);
}

void TestStartup::foreignShapeStopsTheStart()
{
    TestFolders f;
    ScriptedMessages messages;
    {
        Database db;
        db.open(f.dataFolder());
        CreateSchema(db);
        db.exec("DROP TABLE Log");
        db.exec("CREATE TABLE Log (DATAL TEXT, ORA TEXT, ACTIUNE TEXT, UTILIZATOR TEXT)");
    }
    Run run;
    QVERIFY(!run.ok);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.contains("tabela Log nu are coloana IDLOG"),
             qPrintable(messages.shown[0].text));
    QVERIFY(messages.shown[0].text.contains(f.dataFolder() + "/BZ2010.db"));
    Database db;
    db.open(f.dataFolder());
    QCOMPARE(db.columns("Log"), QStringList({"DATAL", "ORA", "ACTIUNE", "UTILIZATOR"}));
}

// A lost or restored settings file on the server must not hand out history keys again: the start
// of a workstation raises every counter that is behind its table.
void TestStartup::networkStartRaisesTheCounters()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString server = f.root() + "/server";
    QDir().mkpath(server);
    {
        Database db;
        db.open(server);
        CreateSchema(db);
        db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (40, 'x')");
        db.exec("INSERT INTO Identificare (IDID, IDVOL, POZ) VALUES (12, 1, 1)");
        IniFile data(server + "/BZ2010.set");
        data.write("INDEX", "IDLOG", "3");
        data.write("INDEX", "IDID", "90"); // ahead of the table: another workstation's key
        Settings s;
        s.setMachineFolder(f.machineFolder());
        s.WriteMachineSetting("SERVER", server);
    }
    Run run;
    QVERIFY(run.ok);
    QVERIFY(run.ctx.folders.onNetwork());
    QCOMPARE(run.ctx.counters.PeekId("IDLOG"), 41);
    QCOMPARE(run.ctx.counters.PeekId("IDID"), 90);
    WriteLog(run.ctx, "pornire");
    QCOMPARE(run.ctx.db.scalar("SELECT MAX(IDLOG) FROM Log").toInt(), 41);
}

void TestStartup::archiveArgumentIsNeverTakenForLocalData()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString archive = f.root() + "/Copie.BZ1";
    {
        QFile a(archive);
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("x");
    }
    Run run(QDateTime::currentDateTime(), {archive});
    QVERIFY(run.ok);
    QVERIFY(run.ctx.folders.ArchivePath.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].text.contains(archive));

    messages.clear();
    const QString other = f.root() + "/note.txt";
    QFile(other).open(QIODevice::WriteOnly);
    Run plain(QDateTime::currentDateTime(), {other});
    QVERIFY(plain.ctx.folders.ArchivePath.isEmpty());
    QVERIFY(messages.shown.isEmpty()); // any other extension is ignored
}

void TestStartup::successorDetection()
{
    TestContext t;
    QVERIFY(!SuccessorInstalled(t.ctx));
    t.ctx.settings.machineFile().write("68", "CALE", t.folders.root());
    QVERIFY(SuccessorInstalled(t.ctx));
    t.ctx.settings.machineFile().write("67", "CALE", t.folders.root() + "/missing");
    QVERIFY(!SuccessorInstalled(t.ctx));
}

void TestStartup::finishRemovesTemporaries()
{
    TestFolders f;
    ScriptedMessages messages;
    QString tmpRA, gmt;
    {
        Run run;
        tmpRA = run.ctx.folders.tempFolder() + "/TmpRA";
        gmt = run.ctx.folders.tempFolder() + "/GMT3";
        QDir().mkpath(tmpRA);
        QDir().mkpath(gmt);
        QFile(tmpRA + "/x.sav").open(QIODevice::WriteOnly);
    }
    QVERIFY(!QFileInfo::exists(tmpRA));
    QVERIFY(!QFileInfo::exists(gmt));
    QVERIFY(!QFileInfo::exists(f.programFolder() + "/Manual.pdf"));
    QVERIFY(!QFileInfo::exists(f.programFolder() + "/Pop1.pdf"));
    QVERIFY(QFileInfo::exists(f.programFolder() + "/ico1.ico"));
    QVERIFY(readAll(f.programFolder() + "/Log.txt")
                .endsWith("Sterg temporarele.\r\nForm21.DelDir(Dir_Win + \\Temp\\TmpRA)\r\n"));
}

// A crash during the automatic backup left its staging folder, with a copy of the database and
// the settings, behind; the next start removes every working folder and nothing else.
void TestStartup::startRemovesWorkFoldersOfACrashedRun()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString temp = f.machineFolder() + "/Temp";
    const QString outside = f.root() + "/outside";
    QDir().mkpath(outside);
    QFile(outside + "/keep.txt").open(QIODevice::WriteOnly);
    const QStringList leftovers = {temp + "/GMTa1B2c3", temp + "/GMT7", temp + "/TmpRA",
                                   f.programFolder() + "/Temp/GMT0"};
    for (const QString &folder : leftovers) {
        QDir().mkpath(folder);
        QFile(folder + "/BZ2010.set").open(QIODevice::WriteOnly);
    }
    // An archive's working folder may hold a clerk's work that could not be written back.
    const QStringList kept = {temp + "/Other", temp + "/DIRECTOR", temp + "/DIR12",
                              f.programFolder() + "/Temp/Notes"};
    for (const QString &folder : kept)
        QDir().mkpath(folder);
    QFile(temp + "/GMT.txt").open(QIODevice::WriteOnly);
    QVERIFY(QFile::link(outside, temp + "/GMT9"));

    AppContext ctx;
    RecordedView view;
    Startup startup(ctx, view);
    Startup::Options o;
    o.programFile = QStringLiteral("/usr/bin/brazda");
    QVERIFY(startup.run(o));
    for (const QString &folder : leftovers)
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    QVERIFY(!QFileInfo(temp + "/GMT9").isSymLink());
    QVERIFY(QFileInfo::exists(outside + "/keep.txt")); // a link is removed, never followed
    for (const QString &folder : kept)
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    QVERIFY(QFileInfo::exists(temp + "/GMT.txt"));
    SetCurrentTestContext(&ctx);
    startup.finish();
    SetCurrentTestContext(nullptr);
}

// A conversion killed at the first start left its partial database beside the tables, a report
// killed while saving its half-written workbook beside the reports: the next start removes
// them, but not what a run still working (another workstation) holds, nor finished reports.
void TestStartup::startRemovesPartialCopiesOfKilledRuns()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString data = f.dataFolder();
    const QString program = f.programFolder();
    QDir().mkpath(data);
    const QStringList gone = {data + "/BZ2010-preluare-Ab12Cd", program + "/Rap0.xlsx.Ab12Cd",
                              program + "/Rap17.xlsx.zz9ZZ9"};
    QDir().mkpath(gone[0]);
    QFile(gone[0] + "/BZ2010.db").open(QIODevice::WriteOnly);
    for (const QString &file : gone.mid(1))
        QFile(file).open(QIODevice::WriteOnly);
    const QString held = NewMarkedFolder(data, QString::fromLatin1(ConversionFolderPrefix));
    QVERIFY(!held.isEmpty());
    const QStringList kept = {program + "/Rap0.xlsx", program + "/Rap1.xlsx.bak",
                              program + "/Raport.xlsx.Ab12Cd"};
    for (const QString &file : kept)
        QFile(file).open(QIODevice::WriteOnly);
    {
        Run run;
        QVERIFY(run.ok);
        for (const QString &path : gone)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &file : kept)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QVERIFY(QFileInfo(held).isDir());
    }
    QVERIFY(DelDir(held));
}

void TestStartup::userNameWithoutTheUserVariable()
{
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    const passwd *account = getpwuid(getuid());
    QVERIFY(account);
    qputenv("USER", "");
    qputenv("LOGNAME", "");
    const QString fromAccount = UserName();
    const QString label = MakeUserLabel();
    qputenv("USER", "clerk");
    const QString fromVariable = UserName();
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
    QCOMPARE(fromAccount, QString::fromLocal8Bit(account->pw_name));
    QVERIFY(label.endsWith(QStringLiteral(" - ") + fromAccount));
    QCOMPARE(fromVariable, QStringLiteral("clerk"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
