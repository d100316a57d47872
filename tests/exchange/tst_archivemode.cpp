/*
 * Tests opening a .bz1 archive given as the program's argument. The archive is unpacked into a
 * numbered working folder under the temporary folder, the program runs on that copy, and
 * LeaveArchive writes the work back. Helpers build real archives by running the program once
 * (makeArchive) and then tamper with them, either by cutting bytes or by running SQL on the
 * unpacked database (craftArchive). Each test starts the program through Run, which holds the
 * whole start-up state for its lifetime. Damaged, inconsistent or unreachable archives must leave
 * the local data in use and the archive's bytes as they were. Work left in a working folder by a
 * killed run is found by FindArchiveWorkLeft and offered at the next opening.
 */
#include "app/startup.h"
#include "exchange/archive.h"
#include "exchange/archivemode.h"
#include "exchange/autobackup.h"
#include "feedback/busysteps.h"
#include "files/tempfiles.h"
#include "history/changelog.h"
#include "households/volumestore.h"
#include "support/testfolders.h"

#include <QFile>
#include <QtTest>

namespace {

// Start-up view that keeps only the last data-status line, which tests compare with the expected
// text; every progress call is dropped.
class RecordedView : public StartupView
{
public:
    void setStatus(const QString &) override {}
    void setProgressMaximum(int) override {}
    void setProgress(int) override {}
    void stepProgress() override {}
    void setDataStatus(const QString &text) override { dataStatus = text; }
    QString dataStatus;
};

// One start of the program with the given arguments, up to the main window.
struct Run
{
    // Members are built in declaration order, so ctx and view exist before startup takes them. The
    // test context is registered only after run() returns and is cleared by the destructor, so
    // between Runs no test context is current.
    explicit Run(const QStringList &args) : startup(ctx, view)
    {
        Startup::Options o;
        o.arguments = args;
        o.programFile = QStringLiteral("/usr/bin/brazda");
        // Start-up is told not to register the file type, so a test run leaves the machine's
        // associations alone.
        o.registerFileType = false;
        ok = startup.run(o);
        SetCurrentTestContext(&ctx);
    }
    ~Run() { SetCurrentTestContext(nullptr); }
    AppContext ctx;
    RecordedView view;
    Startup startup;
    // Stays false when Startup::run() refuses to start; tests check it before using ctx.
    bool ok = false;
};

// Reads LOCALIT of every volume in sorted order, so a test can compare a whole data set by its
// localities alone.
QStringList localities(Database &db)
{
    QStringList list;
    QSqlQuery q = db.query(QStringLiteral("SELECT LOCALIT FROM Volume ORDER BY LOCALIT"));
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// Adds one volume through the store the program itself uses, with fixed values apart from locality
// and number; NoBusySteps is passed so no progress is reported.
void addVolume(AppContext &ctx, const QString &locality, int number)
{
    NoBusySteps none;
    VolumeStore(ctx).AddVolumeWithFirstPosition(
        VolumeValues{locality, 1, QStringLiteral("12345"), number, 100, 1}, none);
}

// An archive of a data folder holding one volume of the locality, made by the program itself.
QString makeArchive(const QString &folder, const QString &locality)
{
    // The helper run gets a throw-away program folder through BRAZDA_PROGRAM_FOLDER, so its data
    // never mix with the test's own folders; the earlier value is put back afterwards.
    QTemporaryDir program;
    const QByteArray previous = qgetenv("BRAZDA_PROGRAM_FOLDER");
    qputenv("BRAZDA_PROGRAM_FOLDER", program.path().toUtf8());
    QString path;
    {
        // Inner scope: the Run ends before the variable is restored and before the temporary
        // program folder is removed on return.
        Run run({});
        addVolume(run.ctx, locality, 1);
        path = QDir(folder).filePath(QStringLiteral("Copie.bz1"));
        QString error;
        // A failed write aborts the whole test binary, since no test can go on without its
        // archive.
        if (!WriteArchive(run.ctx, path, &error))
            qFatal("archive: %s", qPrintable(error));
        run.startup.finish();
    }
    qputenv("BRAZDA_PROGRAM_FOLDER", previous);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, which differs from any written archive.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The archive with its database changed by the statements, one a line.
void craftArchive(const QString &archive, const QString &statements)
{
    // Unpacks into a temporary folder, runs the statements on the database there, then packs only
    // BZ2010.db and BZ2010.set back under the archive's path.
    QTemporaryDir work;
    if (!DecompressFiles(archive, work.path()))
        qFatal("unpack");
    {
        // The Database lives in its own scope, so it is closed before its file is packed again.
        Database db;
        db.open(work.path());
        // Statements are split on newlines only, so a statement such as a trigger body must stay
        // on one line.
        for (const QString &statement : statements.split(QLatin1Char('\n')))
            db.exec(statement);
    }
    QStringList files;
    for (const QFileInfo &fi : QDir(work.path()).entryInfoList({"BZ2010.db", "BZ2010.set"}, QDir::Files))
        files << fi.absoluteFilePath();
    QFile::remove(archive);
    if (!CompressFiles(files, archive))
        qFatal("pack");
}

} // namespace

class TestArchiveMode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void worksInsideTheArchiveAndWritesItBack();
    void damagedArchiveIsRefused_data();
    void damagedArchiveIsRefused();
    void unpackedFolderStaysUntilTheArchiveIsWritten();
    void keptFolderIsNotTakenByTheNextArchive();
    void workLeftByAKilledRunIsFound_data();
    void workLeftByAKilledRunIsFound();
    void workLeftByAKilledRunIsOffered_data();
    void workLeftByAKilledRunIsOffered();
    void archiveDatabaseRunsNothingOfItsOwn();
    void inconsistentArchiveIsRefused();
};

// An archive from makeArchive opens without any message. The working folder is tempFolder/DIR1
// with Data inside, the archive's single volume is seen, and the local data folder gets no
// database.
void TestArchiveMode::worksInsideTheArchiveAndWritesItBack()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString archive = makeArchive(f.root(), QStringLiteral("DIN SALVARE"));
    Run run({archive});
    QVERIFY(run.ok);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(run.ctx.folders.ArchivePath, archive);
    const QString folder = run.ctx.folders.tempFolder() + QStringLiteral("/DIR1");
    QCOMPARE(run.ctx.folders.ProgramFolder, folder);
    QCOMPARE(run.ctx.folders.DataFolder, folder + QStringLiteral("/Data"));
    QVERIFY(!run.ctx.folders.onNetwork());
    QCOMPARE(run.view.dataStatus, QStringLiteral("Lucru in salvarea: COPIE.BZ1."));
    // ArchiveCaption appends the archive path to the main caption and leaves the caption as it is
    // when no archive is open.
    QCOMPARE(ArchiveCaption(Startup::mainCaption(), archive),
             Startup::mainCaption() + QStringLiteral(" - Salvare: ") + archive);
    QCOMPARE(ArchiveCaption(Startup::mainCaption(), QString()), Startup::mainCaption());
    QCOMPARE(localities(run.ctx.db), QStringList{QStringLiteral("DIN SALVARE")});
    // The local data folder is left alone.
    QVERIFY(!QFileInfo::exists(f.dataFolder() + QStringLiteral("/BZ2010.db")));

    // After a second volume is added, finish, MakeAutoBackup and LeaveArchive in this order write
    // the work back. The working folder is then gone, and no *.old file is left beside the
    // archive.
    addVolume(run.ctx, QStringLiteral("ADAUGAT"), 2);
    run.startup.finish();
    QVERIFY(MakeAutoBackup(run.ctx)); // the clerk's Yes at closing
    LeaveArchive(run.ctx, true, true);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir(f.root()).entryList({"*.old"}).isEmpty());
    const QString check = f.root() + QStringLiteral("/check");
    // Unpacking the archive again shows that both volumes reached it, sorted ADAUGAT before DIN
    // SALVARE.
    QVERIFY(DecompressFiles(archive, check));
    Database back;
    back.open(check);
    QCOMPARE(localities(back), QStringList({QStringLiteral("ADAUGAT"), QStringLiteral("DIN SALVARE")}));
}

void TestArchiveMode::damagedArchiveIsRefused_data()
{
    QTest::addColumn<int>("cut"); // bytes kept of a sound archive; -1: a settings file only
    QTest::newRow("cut short") << 300;
    QTest::newRow("header only") << 4;
    // An archive that packs a settings file but no database.
    QTest::newRow("no database") << -1;
}

// Every damaged archive must be refused with exactly one message naming it, while start-up still
// succeeds on the local data.
void TestArchiveMode::damagedArchiveIsRefused()
{
    QFETCH(int, cut);
    TestFolders f;
    ScriptedMessages messages;
    const QString sound = makeArchive(f.root(), QStringLiteral("DIN SALVARE"));
    const QString archive = f.root() + QStringLiteral("/Rupta.bz1");
    if (cut >= 0) {
        QFile out(archive);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(readFile(sound).left(cut));
    } else {
        const QString set = f.root() + QStringLiteral("/BZ2010.set");
        QFile s(set);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("[CONST]\r\nCOMUNA=X\r\n");
        s.close();
        QVERIFY(CompressFiles({set}, archive));
    }
    // Bytes kept to show at the end that nothing wrote over the archive.
    const QByteArray before = readFile(archive);
    {
        // A local run first stores volume LOCAL, so the fall-back to the local data can be seen
        // through localities().
        Run local({});
        addVolume(local.ctx, QStringLiteral("LOCAL"), 1);
        local.startup.finish();
    }
    Run run({archive});
    QVERIFY(run.ok);
    QVERIFY(run.ctx.folders.ArchivePath.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Deschidere salvare"));
    QVERIFY(messages.shown[0].text.contains(archive));
    QCOMPARE(run.ctx.folders.DataFolder, f.dataFolder());
    QCOMPARE(localities(run.ctx.db), QStringList{QStringLiteral("LOCAL")});
    QCOMPARE(run.view.dataStatus, QStringLiteral("Lucru local."));
    // The refused archive leaves no working folder DIR1 behind.
    QVERIFY(!QFileInfo::exists(run.ctx.folders.tempFolder() + QStringLiteral("/DIR1")));
    // Closing cannot write over the damaged archive: the program is not working inside it.
    run.startup.finish();
    LeaveArchive(run.ctx, true, true);
    QCOMPARE(readFile(archive), before);
}

// The archive's folder stands for a removable medium and is deleted while the program works in it.
// The unpacked folder must then be kept, with the clerk's work in it.
void TestArchiveMode::unpackedFolderStaysUntilTheArchiveIsWritten()
{
    TestFolders f;
    ScriptedMessages messages;
    QDir().mkpath(f.root() + QStringLiteral("/stick"));
    const QString archive = makeArchive(f.root() + QStringLiteral("/stick"), QStringLiteral("DIN SALVARE"));
    Run run({archive});
    QVERIFY(run.ok);
    addVolume(run.ctx, QStringLiteral("LUCRAT"), 2);
    // The archive's medium went away before closing.
    QVERIFY(QDir(f.root() + QStringLiteral("/stick")).removeRecursively());
    run.startup.finish();
    // MakeAutoBackup fails because the archive's folder no longer exists.
    QVERIFY(!MakeAutoBackup(run.ctx));
    // Taken before LeaveArchive, so the kept folder can be checked afterwards.
    const QString data = run.ctx.folders.DataFolder;
    LeaveArchive(run.ctx, true, false);
    // Two messages: the save error first, then one naming the kept data folder.
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Eroare la salvare!"));
    QVERIFY(messages.shown[1].text.contains(data));
    Database kept;
    kept.open(data);
    // The kept folder holds both the archive's volume and the one added after opening.
    QCOMPARE(localities(kept), QStringList({QStringLiteral("DIN SALVARE"), QStringLiteral("LUCRAT")}));
}

// DIR1 already holds a database, so the next working folder taken under machineFolder/Temp must be
// DIR2, and the file in DIR1 must survive.
void TestArchiveMode::keptFolderIsNotTakenByTheNextArchive()
{
    TestFolders f;
    const QString temp = f.machineFolder();
    QDir().mkpath(temp + QStringLiteral("/Temp/DIR1/Data"));
    QFile kept(temp + QStringLiteral("/Temp/DIR1/Data/BZ2010.db"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("work of a clerk");
    kept.close();
    QCOMPARE(TakeArchiveFolder(temp), temp + QStringLiteral("/Temp/DIR2"));
    QVERIFY(QFileInfo::exists(kept.fileName()));
}

void TestArchiveMode::workLeftByAKilledRunIsFound_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("offered");
    // Only this row has a change made, its folder mark released and the same archive, so only this
    // row is offered.
    QTest::newRow("changes left") << "changed" << true;
    QTest::newRow("only the program's own start") << "unchanged" << false;
    QTest::newRow("a run still working there") << "running" << false;
    QTest::newRow("the folder of another archive") << "other" << false;
}

// Which earlier folder is offered: one of the same archive, changed by the clerk since it was
// unpacked, that no running program uses.
void TestArchiveMode::workLeftByAKilledRunIsFound()
{
    QFETCH(QString, situation);
    QFETCH(bool, offered);
    TestFolders f;
    ScriptedMessages messages;
    const QString archive = makeArchive(f.root(), QStringLiteral("DIN SALVARE"));
    QString other = f.root() + QStringLiteral("/alta");
    QDir().mkpath(other);
    other = makeArchive(other, QStringLiteral("ALTA"));
    QString folder;
    {
        // The inner scope plays a killed program: it opens the archive (or the other one), writes
        // the start entry and perhaps a volume, and releases its folder mark unless it stands for
        // a run still working.
        Run killed({situation == QLatin1String("other") ? other : archive});
        QVERIFY(killed.ok);
        folder = killed.ctx.folders.ProgramFolder;
        // The entry every start writes; on its own it does not count as a change, as the
        // "unchanged" row shows.
        WriteLog(killed.ctx, QStringLiteral("Pornire Brazda 2010"));
        if (situation != QLatin1String("unchanged"))
            addVolume(killed.ctx, QStringLiteral("LUCRAT"), 2);
        if (situation != QLatin1String("running"))
            ReleaseFolderMark(folder); // the run is killed: nothing holds the folder any more
    }
    const ArchiveWorkLeft left = FindArchiveWorkLeft(f.machineFolder(), archive);
    QCOMPARE(left.found(), offered);
    if (offered) {
        QCOMPARE(left.folder, folder);
        // One change: the single volume added.
        QCOMPARE(left.changes, 1);
        // left.last starts with today's date in dd.MM.yyyy form, since the change was just made.
        QVERIFY2(left.last.startsWith(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
                 qPrintable(left.last));
    }
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Data/BZ2010.db")));
    // Releases the mark kept by the "running" row; the call is made for every row.
    ReleaseFolderMark(folder);
}

void TestArchiveMode::workLeftByAKilledRunIsOffered_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("go on with the work") << int(ResYes);
    QTest::newRow("open the archive afresh") << int(ResNo);
}

// Opening the archive again after a kill asks whether to go on with the work left; either way
// nothing of that work is lost.
void TestArchiveMode::workLeftByAKilledRunIsOffered()
{
    QFETCH(int, answer);
    TestFolders f;
    ScriptedMessages messages;
    const QString archive = makeArchive(f.root(), QStringLiteral("DIN SALVARE"));
    QString earlier;
    {
        Run killed({archive});
        QVERIFY(killed.ok);
        earlier = killed.ctx.folders.ProgramFolder;
        addVolume(killed.ctx, QStringLiteral("LUCRAT"), 2);
        ReleaseFolderMark(earlier);
    }
    // The scripted answer is given to the single question the second opening asks.
    messages.answer(answer);
    Run again({archive});
    QVERIFY(again.ok);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Deschidere salvare"));
    QVERIFY2(messages.shown[0].text.contains(
                 QStringLiteral("Programul s-a oprit fara sa scrie in salvarea ") + archive),
             qPrintable(messages.shown[0].text));
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("Ele sunt pastrate in dosarul ") + earlier));
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("Continuati lucrul cu aceste modificari?")));
    QCOMPARE(again.ctx.folders.ArchivePath, archive);
    // Yes: the earlier folder is reused with its volume. Because it is now in use, it is no longer
    // found as work left.
    if (answer == ResYes) {
        QCOMPARE(again.ctx.folders.ProgramFolder, earlier);
        QCOMPARE(localities(again.ctx.db),
                 QStringList({QStringLiteral("DIN SALVARE"), QStringLiteral("LUCRAT")}));
        // Working there, it is not offered to another opening.
        QVERIFY(!FindArchiveWorkLeft(f.machineFolder(), archive).found());
    } else {
        // No: a fresh folder is unpacked from the archive, and the earlier folder keeps its work.
        QVERIFY(again.ctx.folders.ProgramFolder != earlier);
        QCOMPARE(localities(again.ctx.db), QStringList{QStringLiteral("DIN SALVARE")});
        Database kept;
        kept.open(earlier + QStringLiteral("/Data"));
        QCOMPARE(localities(kept), QStringList({QStringLiteral("DIN SALVARE"), QStringLiteral("LUCRAT")}));
    }
    again.startup.finish();
    // With both flags false, LeaveArchive still removes the working folder.
    LeaveArchive(again.ctx, false, false);
    QVERIFY(!QFileInfo::exists(again.ctx.folders.ProgramFolder));
}

// An archive sent by e-mail whose database carries a trigger on the history: the program works
// on its own schema with the archive's data, so the trigger never runs, not even when the start
// writes its history entry.
void TestArchiveMode::archiveDatabaseRunsNothingOfItsOwn()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString archive = makeArchive(f.root(), QStringLiteral("DIN SALVARE"));
    // The trigger fires on any insert into Log and would empty Identificare and Volume. It is
    // written on one line because craftArchive splits on newlines.
    craftArchive(archive, "CREATE TRIGGER sterge AFTER INSERT ON Log BEGIN DELETE FROM Identificare; "
                          "DELETE FROM Volume; END");
    Run run({archive});
    QVERIFY(run.ok);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(run.ctx.folders.ArchivePath, archive);
    // A direct insert into Log, which would fire the trigger if the archive's own schema were in
    // use.
    run.ctx.db.exec(QStringLiteral("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (999999, 'proba')"));
    QCOMPARE(localities(run.ctx.db), QStringList{QStringLiteral("DIN SALVARE")});
    QCOMPARE(run.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt(), 1);
    // The working database holds no trigger at all.
    QCOMPARE(run.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"))
                 .toInt(),
             0);
    run.startup.finish();
    LeaveArchive(run.ctx, false, false);
}

void TestArchiveMode::inconsistentArchiveIsRefused()
{
    TestFolders f;
    ScriptedMessages messages;
    const QString archive = makeArchive(f.root(), QStringLiteral("DIN SALVARE"));
    // Adds a Cap2a row whose IDID 4242 has no household.
    craftArchive(archive, "INSERT INTO Cap2a (IDID, ANUL) VALUES (4242, 2010)");
    const QByteArray before = readFile(archive);
    Run run({archive});
    QVERIFY(run.ok);
    QVERIFY(run.ctx.folders.ArchivePath.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Deschidere salvare"));
    QVERIFY2(messages.shown[0].text.contains(QStringLiteral("Tabela Cap2a din salvare are randuri ale unei "
                                                            "gospodarii care nu exista (cheia 4242).")),
             qPrintable(messages.shown[0].text));
    QCOMPARE(run.ctx.folders.DataFolder, f.dataFolder());
    // The refused archive leaves no working folder behind, and its bytes stay as they were.
    QVERIFY(!QFileInfo::exists(run.ctx.folders.tempFolder() + QStringLiteral("/DIR1")));
    run.startup.finish();
    QCOMPARE(readFile(archive), before);
}

QTEST_MAIN(TestArchiveMode)
#include "tst_archivemode.moc"
