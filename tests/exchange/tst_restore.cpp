/*
 * Tests saving the data into a .bz1 archive and restoring them from one. Saves go through SaveDate
 * or WriteArchive, restores through RestoreArchive, which takes optional RestoreHooks that can
 * stop it at a stage or after a batch of pages. RestoreFixture archives one state and then changes
 * the data, so each check can tell archived data (ALFA, VECHE, the long history) from current data
 * (BETA as well, NOUA, the shorter history). Messages, progress and file choosers are captured by
 * scripted sinks that live as long as the test. Helpers branch on the database engine, so the same
 * checks hold for the SQLite file and for a server. main also serves as a child process that dies
 * part-way through a restore.
 */
#include "archivebytes.h"
#include "exchange/archive.h"
#include "exchange/backup.h"
#include "exchange/dbcopy.h"
#include "exchange/restore.h"
#include "exchange/ui/backupwindow.h"
#include "feedback/busysteps.h"
#include "feedback/ui/choosers.h"
#include "households/householdfixture.h"
#include "households/volumestore.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>
#include <cstdlib>
#include <sys/stat.h>
#include <zlib.h>

using namespace archivebytes;

namespace {

// Adds a volume through the store with a progress sink that does nothing. Only the locality and
// the number vary between calls; the other VolumeValues are fixed.
void addVolume(AppContext &ctx, const QString &locality, int number)
{
    NoBusySteps none;
    VolumeStore(ctx).AddVolumeWithFirstPosition(
        VolumeValues{locality, 1, QStringLiteral("12345"), number, 100, 1}, none);
}

// Sorted by LOCALIT, so comparisons against literal lists do not depend on the order of insertion.
QStringList localities(Database &db)
{
    QStringList list;
    QSqlQuery q = db.query(QStringLiteral("SELECT LOCALIT FROM Volume ORDER BY LOCALIT"));
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// Enough pages that replacing the database takes several batches.
void addHistoryBulk(Database &db, int rows)
{
    // History keys are unique: the filler follows the entries already written.
    const qint64 base = db.scalar(QStringLiteral("SELECT COALESCE(MAX(IDLOG), 0) FROM Log")).toLongLong();
    // The recursive CTE counts 1 to rows, and each row gets key base + i. The action text is
    // padded with 80 zeros so the table spans many pages. Bound values follow the marks in order:
    // the limit, base, then the padding.
    db.exec(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO Log (IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR) SELECT ? + i, '2010-01-01', '10:00', "
            "'intrare de umplutura ' || i || ' ' || ? || i, 'test' FROM n"),
        {rows, base, QString(80, QLatin1Char('0'))});
}

// Registers itself as the global chooser sink while it exists and unregisters in its destructor,
// so it must outlive any window that asks for files. Choosing a folder always cancels. Both file
// dialogs record their title and filter, hand back file, and report a cancel when file is empty.
class ScriptedChooser : public ChooserSink
{
public:
    ScriptedChooser() { SetChooserSink(this); }
    ~ScriptedChooser() override { SetChooserSink(nullptr); }
    bool chooseFolder(const QString &, const QString &, QString *) override { return false; }
    bool chooseOpenFile(const QString &title, const QString &, const QString &filter,
                        QString *chosen) override
    {
        titles << title;
        filters << filter;
        *chosen = file;
        return !file.isEmpty();
    }
    bool chooseSaveFile(const QString &title, const QString &, const QString &filter,
                        QString *chosen) override
    {
        titles << title;
        filters << filter;
        *chosen = file;
        return !file.isEmpty();
    }
    QString file;
    QStringList titles;
    QStringList filters;
};

// A data folder with one volume of locality ALFA, a long history and the commune's name,
// archived; then changed to hold BETA as well, a shorter history and another name, so that a
// restore shows which data are in place.
struct RestoreFixture
{
    // The order matters: the archive is written after ALFA, 20000 history rows and VECHE, and only
    // then are BETA, the trimmed history and NOUA added. If the archive cannot be written the
    // process stops, since no test could tell the states apart.
    RestoreFixture()
    {
        addVolume(t.ctx, QStringLiteral("ALFA"), 1);
        addHistoryBulk(t.ctx.db, 20000);
        t.ctx.settings.WriteDataText(QStringLiteral("CONST"), QStringLiteral("COMUNA"),
                                     QStringLiteral("VECHE"));
        archive = t.folders.root() + QStringLiteral("/copie.bz1");
        QString error;
        if (!WriteArchive(t.ctx, archive, &error))
            qFatal("archive: %s", qPrintable(error));
        addVolume(t.ctx, QStringLiteral("BETA"), 2);
        // The current history ends at key 19000, so a restored history can be told apart by its
        // row count.
        t.ctx.db.exec(QStringLiteral("DELETE FROM Log WHERE IDLOG > 19000"));
        t.ctx.settings.WriteDataText(QStringLiteral("CONST"), QStringLiteral("COMUNA"),
                                     QStringLiteral("NOUA"));
    }
    QString commune()
    {
        return t.ctx.settings.ReadDataText(QStringLiteral("CONST"), QStringLiteral("COMUNA"));
    }
    // The data folder as a fresh workstation would open it.
    QStringList localitiesOnDisk()
    {
        // A separate connection reads what the file or server holds, not what t.ctx.db may still
        // have in hand.
        Database other;
        OpenDataFolderDatabase(other, t.folders.dataFolder());
        return localities(other);
    }
    TestContext t;
    QString archive;

    // An archive of the current data (two households) after the statements, one a line,
    // changed its database.
    // With damagedPage, the first byte of that object's root page is overwritten afterwards.
    QString craftedArchive(const QString &statements, const QString &damagedPage = {})
    {
        // The crafted folder is cleared and rebuilt on every call, so statements from an earlier
        // call never carry over.
        const QString folder = t.folders.root() + QStringLiteral("/crafted");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/BZ2010.db");
        CopyDatabaseInto(t.ctx.db, folder);
        // -1 means no page is damaged.
        qint64 damagedAt = -1;
        {
            // The inner scope closes the connection before the file is overwritten and packed.
            Database db;
            db.open(folder);
            for (const QString &statement : statements.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                db.exec(statement);
            // The byte offset is (rootpage - 1) * page_size, because SQLite numbers pages from 1.
            // For example, root page 5 with 4096-byte pages gives offset 16384.
            if (!damagedPage.isEmpty())
                damagedAt = (db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"),
                                       {damagedPage})
                                 .toLongLong() -
                             1) *
                            db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        }
        if (damagedAt >= 0) {
            QFile f(file);
            // Only the first byte of that page is overwritten with 0x01; any failure to open, seek
            // or write stops the process.
            if (!f.open(QIODevice::ReadWrite) || !f.seek(damagedAt) || f.write("\x01", 1) != 1)
                qFatal("damage");
        }
        QFile::remove(file + QStringLiteral("-use"));
        const QString crafted = t.folders.root() + QStringLiteral("/crafted.bz1");
        // The earlier crafted archive is removed so CompressFiles writes a fresh one holding only
        // the database file.
        QFile::remove(crafted);
        if (!CompressFiles({file}, crafted))
            qFatal("archive");
        return crafted;
    }
};

// The engine finds the database whole: SQLite reads every page; a server keeps its own storage.
bool Whole(Database &db)
{
    if (db.engine() == Database::Engine::SQLite)
        return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
    try {
        // On a server, checkWhole signals a problem by throwing SqlError, which is turned into
        // false here.
        db.checkWhole();
    } catch (const SqlError &) {
        return false;
    }
    return true;
}

// A small page cache: a replacement writes into the database file before it is done.
void SmallCache(Database &db)
{
    // A server is left alone; only SQLite gets a ten-page cache, so a long replacement spills
    // pages into the file before it commits.
    if (db.engine() == Database::Engine::SQLite)
        db.exec(QStringLiteral("PRAGMA cache_size = 10"));
}

// The other workstation's hold on the data is no longer seen by this one, as on a share that
// does not pass locks on: the mark beside the file is made anew, or its lock on the server let go.
void HideHold(Database &other, Database &self)
{
    // Closing, deleting the mark and reopening makes this connection create the mark anew. If the
    // file cannot be removed, QVERIFY fails the test and returns from this function early.
    if (self.engine() == Database::Engine::SQLite) {
        const QString folder = self.folder();
        self.close();
        QVERIFY(QFile::remove(folder + QStringLiteral("/BZ2010.db-use")));
        self.open(folder);
    } else
        other.scalar(QStringLiteral("SELECT pg_advisory_unlock_all()"));
}

// Objects of the database with these names (tables, views, indexes, triggers).
int ObjectsNamed(Database &db, const QStringList &names)
{
    // One ? mark per name. A server gets the names in lower case, because PostgreSQL folds
    // unquoted identifiers to lower case.
    QStringList marks;
    QVariantList values;
    for (const QString &name : names) {
        marks << QStringLiteral("?");
        values << (db.engine() == Database::Engine::SQLite ? name : name.toLower());
    }
    if (db.engine() == Database::Engine::SQLite)
        return db
            .scalar(
                QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN (%1)").arg(marks.join(", ")),
                values)
            .toInt();
    // The mark list appears twice in the server query, once for pg_class and once for pg_trigger,
    // so the values are bound twice. Three names bind six values.
    return db
        .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM pg_class WHERE relname IN (%1)) + "
                               "(SELECT COUNT(*) FROM pg_trigger WHERE tgname IN (%1))")
                    .arg(marks.join(", ")),
                values + values)
        .toInt();
}

} // namespace

class TestRestore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saveRefusesTheDataFolder_data();
    void saveRefusesTheDataFolder();
    void backupIsASnapshotWhileAnotherWorkstationWrites();
    void saveAsksBeforeReplacingAnArchive();
    void restoreReplacesTheDataAndKeepsThePrevious();
    void interruptedRestoreLeavesTheOldData_data();
    void interruptedRestoreLeavesTheOldData();
    void restoreKilledWhileReplacingLeavesTheOldData();
    void unsoundArchivesAreRefused_data();
    void unsoundArchivesAreRefused();
    void craftedBackupsAreRefused_data();
    void craftedBackupsAreRefused();
    void damagedPagesAreRefusedWhateverTheCopyReads_data();
    void damagedPagesAreRefusedWhateverTheCopyReads();
    void backupTriggersAreLeftBehind();
    void restoredRowsAreStoredAsTheProgramStoresThem_data();
    void restoredRowsAreStoredAsTheProgramStoresThem();
    void restoreAloneSwapsTheDatabaseFile();
    void certificateNumbersNeverRepeat_data();
    void certificateNumbersNeverRepeat();
    void restoreWaitsUntilOtherWorkstationsClose();
    void replacedDataRefuseTheOtherWorkstationsWrites_data();
    void replacedDataRefuseTheOtherWorkstationsWrites();
    void windowRestoresThroughItsButtons();
    void windowRefusesRestoreInsideAnArchive();
};

void TestRestore::saveRefusesTheDataFolder_data()
{
    QTest::addColumn<bool>("upperCase");
    QTest::newRow("as it is") << false;
    QTest::newRow("other case") << true;
}

void TestRestore::saveRefusesTheDataFolder()
{
    QFETCH(bool, upperCase);
    TestContext t;
    ScriptedMessages messages;
    QString folder = t.folders.dataFolder();
    if (upperCase)
        folder = folder.left(folder.size() - 4) + QStringLiteral("DATA");
    QVERIFY(!SaveDate(t.ctx, folder + QStringLiteral("/copie.bz1")));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Salvare date"));
    QCOMPARE(messages.shown[0].text, QStringLiteral("Nu puteti salva aici!"));
    // Besides the message, nothing may have been written into the data folder.
    QVERIFY(!QFileInfo::exists(t.folders.dataFolder() + QStringLiteral("/copie.bz1")));
}

void TestRestore::backupIsASnapshotWhileAnotherWorkstationWrites()
{
    TestContext t;
    ScriptedMessages messages;
    addVolume(t.ctx, QStringLiteral("ALFA"), 1);
    // Another workstation is half-way through a change when the backup is taken.
    Database other;
    OpenDataFolderDatabase(other, t.folders.dataFolder());
    // The other connection keeps an uncommitted insert open while the save runs; only the
    // committed ALFA may reach the archive.
    other.begin();
    other.exec(
        QStringLiteral("INSERT INTO Volume (IDVOL, LOCALIT, TIPRA, VOLUM) VALUES (900, 'NETERMINAT', 1, 9)"));
    const QString archive = t.folders.root() + QStringLiteral("/copie.bz1");
    QVERIFY(SaveDate(t.ctx, archive));
    // The rollback comes after the save so the open transaction spans the whole backup.
    other.rollback();
    QCOMPARE(messages.shown.last().text, QStringLiteral("Salvare incheiata cu succes !"));
    const QString unpacked = t.folders.root() + QStringLiteral("/u");
    QVERIFY(DecompressFiles(archive, unpacked));
    QString error;
    QVERIFY2(VerifyDatabaseFile(unpacked + QStringLiteral("/BZ2010.db"), &error), qPrintable(error));
    Database copy;
    copy.open(unpacked);
    QCOMPARE(localities(copy), QStringList{QStringLiteral("ALFA")});
    // For a server, the saved settings must name SQLite as the engine and carry the current IDVOL
    // counter. A file-based folder's settings must match the live settings byte for byte.
    if (TestOnServer()) {
        // A server's backup is a data folder of its own: its settings say so and carry the counters.
        const QByteArray saved = readFile(unpacked + QStringLiteral("/BZ2010.set"));
        QVERIFY2(saved.contains("MOTOR=SQLITE"), saved.constData());
        QVERIFY2(
            saved.contains("IDVOL=" + QByteArray::number(t.ctx.counters.PeekId(QStringLiteral("IDVOL")))),
            saved.constData());
    } else
        QCOMPARE(readFile(unpacked + QStringLiteral("/BZ2010.set")),
                 readFile(t.folders.dataFolder() + QStringLiteral("/BZ2010.set")));
}

void TestRestore::saveAsksBeforeReplacingAnArchive()
{
    TestContext t;
    ScriptedMessages messages;
    const QString archive = t.folders.root() + QStringLiteral("/copie.bz1");
    writeFile(archive, "old archive");
    // The first replacement question is answered No: nothing is saved and the old archive stays as
    // it was.
    messages.answer(ResNo);
    QVERIFY(!SaveDate(t.ctx, archive));
    QCOMPARE(messages.shown[0].text,
             QStringLiteral("Vreti sa inlocuiti salvarea ") + archive + QStringLiteral("?"));
    QCOMPARE(readFile(archive), QByteArray("old archive"));
    // With the scripted answer cleared, the second attempt goes through and the archive is
    // rewritten.
    messages.clear();
    QVERIFY(SaveDate(t.ctx, archive)); // Yes
    QVERIFY(ArchiveEntries(archive).contains(QStringLiteral("BZ2010.db")));
}

void TestRestore::restoreReplacesTheDataAndKeepsThePrevious()
{
    RestoreFixture f;
    ScriptedMessages messages;
    RecordedProgress progress;
    const QString bak = PreviousDataFolder(f.t.ctx);
    // A leftover file from an earlier restore is placed in DataBAK to show that the folder is
    // emptied before the replaced data are moved in.
    QDir().mkpath(bak);
    writeFile(bak + QStringLiteral("/from-a-former-restore.rtf"), "old");
    QVERIFY(RestoreArchive(f.t.ctx, f.archive));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Restaurare incheiata cu succes !\r\nVa rog sa porniti "
                                                    "programul din nou !"));
    // Progress must end hidden, with its last description still readable.
    QCOMPARE(progress.description, QStringLiteral("Desfac baza de date..."));
    QVERIFY(!progress.visible);
    // The live connection and a fresh one must both see only the archived ALFA, and the archived
    // commune name.
    QCOMPARE(localities(f.t.ctx.db), QStringList{QStringLiteral("ALFA")});
    QCOMPARE(f.localitiesOnDisk(), QStringList{QStringLiteral("ALFA")});
    QCOMPARE(f.commune(), QStringLiteral("VECHE"));
    // DataBAK holds exactly the replaced data.
    QVERIFY(!QFileInfo::exists(bak + QStringLiteral("/from-a-former-restore.rtf")));
    Database previous;
    previous.open(bak);
    QCOMPARE(localities(previous), QStringList({QStringLiteral("ALFA"), QStringLiteral("BETA")}));
    QVERIFY(readFile(bak + QStringLiteral("/BZ2010.set")).contains("COMUNA=NOUA"));
    // The working folder is gone.
    QCOMPARE(QDir(f.t.folders.programFolder() + QStringLiteral("/Temp")).entryList({"GMT*"}, QDir::Dirs),
             QStringList());
}

void TestRestore::interruptedRestoreLeavesTheOldData_data()
{
    // Rows choose where the restore is stopped: at one of the stages, or in the middle of
    // replacing the pages.
    QTest::addColumn<int>("stopAt"); // a RestoreStage, or -1: half-way through the database's pages
    QTest::newRow("unpacked") << int(RestoreStage::Unpacked);
    QTest::newRow("verified") << int(RestoreStage::Verified);
    QTest::newRow("previous kept") << int(RestoreStage::PreviousKept);
    QTest::newRow("database half replaced") << -1;
}

void TestRestore::interruptedRestoreLeavesTheOldData()
{
    QFETCH(int, stopAt);
    RestoreFixture f;
    ScriptedMessages messages;
    RestoreHooks hooks;
    int batches = 0;
    // proceed returns false only at the chosen stage, so the restore stops there and passes every
    // other stage.
    hooks.proceed = [stopAt](RestoreStage s) { return int(s) != stopAt; };
    // A small cache makes the half-replaced case write real pages into the file before it is
    // stopped, so leaving the old data must undo writes that already happened.
    SmallCache(f.t.ctx.db);
    if (stopAt < 0)
        hooks.step = [&batches](int done, int total) {
            ++batches;
            return done < total / 2;
        };
    const int historyBefore = f.t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt();
    // Every stop must end in a failed restore with exactly one message saying the current data
    // were left unchanged.
    QVERIFY(!RestoreArchive(f.t.ctx, f.archive, hooks));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].text.startsWith(QStringLiteral("Restaurare esuata!")));
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("Datele curente au ramas neschimbate.")));
    if (stopAt < 0)
        QVERIFY(batches >= 1);
    const QStringList both{QStringLiteral("ALFA"), QStringLiteral("BETA")};
    QCOMPARE(localities(f.t.ctx.db), both);
    QCOMPARE(f.localitiesOnDisk(), both);
    QCOMPARE(f.commune(), QStringLiteral("NOUA"));
    QVERIFY(Whole(f.t.ctx.db));
    // The history row count is compared as well, because the history is what makes the database
    // span many batches.
    QCOMPARE(f.t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), historyBefore);
}

// The restore runs in a child process that dies half-way through writing the database's pages,
// as a power cut would leave it; the next start finds the old data.
void TestRestore::restoreKilledWhileReplacingLeavesTheOldData()
{
    RestoreFixture f;
    // The parent's connection is closed before the child works on the same data folder.
    f.t.ctx.db.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RESTORE_CHILD_DATA"), f.t.folders.dataFolder());
    env.insert(QStringLiteral("RESTORE_CHILD_ARCHIVE"), f.archive);
    env.insert(QStringLiteral("RESTORE_CHILD_ROOT"), f.t.folders.root());
    child.setProcessEnvironment(env);
    // The child is this same test binary; main sees RESTORE_CHILD_ARCHIVE in the environment and
    // runs restoreChild.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    // Exit code 42 comes only from the child's step hook, so the child really died during the page
    // replacement.
    QCOMPARE(child.exitCode(), 42); // it died inside the replacement
    if (!TestOnServer())            // a server rolls back the change of a connection gone
        QVERIFY(QFileInfo::exists(f.t.folders.dataFolder() + QStringLiteral("/BZ2010.db-journal")));
    const QStringList both{QStringLiteral("ALFA"), QStringLiteral("BETA")};
    QCOMPARE(f.localitiesOnDisk(), both);
    Database again;
    OpenDataFolderDatabase(again, f.t.folders.dataFolder());
    // The database reopened after the crash must pass the whole-database check.
    QVERIFY(Whole(again));
    QCOMPARE(f.commune(), QStringLiteral("NOUA"));
}

void TestRestore::unsoundArchivesAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    // A database that opens and checks out, but holds only a one-column Volume table.
    QByteArray tableMissing;
    {
        // A sound database that lacks the register's tables.
        QTemporaryDir dir;
        {
            Database db;
            db.open(dir.path());
            db.exec(QStringLiteral("CREATE TABLE Volume (IDVOL INTEGER)"));
        }
        tableMissing = readFile(dir.path() + QStringLiteral("/BZ2010.db"));
    }
    QByteArray damaged = tableMissing;
    // Overwriting the first 16 bytes, the header string SQLite checks on open, makes the file
    // unreadable as a database.
    damaged.replace(0, 16, QByteArray(16, 'x'));
    // Archives here are a little-endian entry count followed by entries built with the
    // archivebytes helpers.
    QTest::newRow("no entries") << le32(0);
    QTest::newRow("no database") << QByteArray(le32(1) + entry("BZ2010.set", "[CONST]\r\nCOMUNA=X\r\n"));
    QTest::newRow("older program's tables") << QByteArray(le32(1) + entry("CAP1.DBF", QByteArray(600, 'x')));
    QTest::newRow("table missing") << QByteArray(le32(1) + entry("BZ2010.db", tableMissing));
    QTest::newRow("damaged database") << QByteArray(le32(1) + entry("BZ2010.db", damaged));
    // Cutting the archive to 200 bytes leaves an entry shorter than its own content.
    QTest::newRow("truncated") << QByteArray(le32(1) + entry("BZ2010.db", tableMissing)).left(200);
    // An entry name that climbs out of the target folder must be refused like the others.
    QTest::newRow("foreign name") << QByteArray(le32(1) + entry("../BZ2010.db", tableMissing));
}

void TestRestore::unsoundArchivesAreRefused()
{
    QFETCH(QByteArray, content);
    RestoreFixture f;
    ScriptedMessages messages;
    const QString bak = PreviousDataFolder(f.t.ctx);
    QDir().mkpath(bak);
    // A file already in DataBAK must survive a refused restore, since the refusal comes before the
    // previous data are kept.
    writeFile(bak + QStringLiteral("/kept.rtf"), "kept");
    const QString archive = f.t.folders.root() + QStringLiteral("/rau.bz1");
    writeFile(archive, content);
    const QByteArray settingsBefore = readFile(f.t.folders.dataFolder() + QStringLiteral("/BZ2010.set"));
    QVERIFY(!RestoreArchive(f.t.ctx, archive));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Restaurare date"));
    QVERIFY(messages.shown[0].text.startsWith(QStringLiteral("Restaurare esuata!\r")));
    QCOMPARE(localities(f.t.ctx.db), QStringList({QStringLiteral("ALFA"), QStringLiteral("BETA")}));
    QCOMPARE(readFile(f.t.folders.dataFolder() + QStringLiteral("/BZ2010.set")), settingsBefore);
    // After a refusal, DataBAK still holds only the kept file, and no unpacked database or GMT*
    // working folder remains in Temp.
    QCOMPARE(QDir(bak).entryList(QDir::Files), QStringList{QStringLiteral("kept.rtf")});
    QVERIFY(!QFileInfo::exists(f.t.folders.programFolder() + QStringLiteral("/Temp/BZ2010.db")));
    QCOMPARE(QDir(f.t.folders.programFolder() + QStringLiteral("/Temp")).entryList({"GMT*"}, QDir::Dirs),
             QStringList());
}

void TestRestore::craftedBackupsAreRefused_data()
{
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("problem");
    // Each row changes a copy of the current database so that it breaks one rule. problem is a
    // substring the failure message must contain.
    QTest::newRow("a repeated key once its unique index is dropped")
        << "DROP INDEX ux_Identificare_key\nINSERT INTO Identificare (IDID, IDVOL, POZ) SELECT IDID, IDVOL, "
           "POZ + 5 FROM Identificare LIMIT 1"
        << "Tabela Identificare din salvare are chei repetate: IDID = ";
    QTest::newRow("two households at one position")
        << "UPDATE Identificare SET IDVOL = (SELECT MIN(IDVOL) FROM Volume)"
        << "Salvarea are doua gospodarii la aceeasi pozitie";
    QTest::newRow("rows of no household") << "INSERT INTO Cap4a (IDID, ANUL) VALUES (777, 2012)"
                                          << "Tabela Cap4a din salvare are randuri ale unei gospodarii care "
                                             "nu exista (cheia 777).";
    QTest::newRow("a negative key") << "UPDATE Cap1 SET IDID = -3 WHERE RAND = 1 AND ANUL = 2010"
                                    << "Tabela Cap1 din salvare are chei lipsa, negative";
    // CREATE TABLE AS rebuilds Cap3 without its constraints, which lets a NULL key be stored. Only
    // the table name is expected in the message.
    QTest::newRow("a key of no value")
        << "ALTER TABLE Cap3 RENAME TO Vechi\nCREATE TABLE Cap3 AS SELECT * FROM Vechi\nDROP TABLE Vechi\n"
           "UPDATE Cap3 SET IDID = NULL WHERE ANUL = 2011"
        << "Cap3";
    QTest::newRow("text in a number column") << "UPDATE Cap7 SET SEMI3 = '*****' WHERE ANUL = 2010"
                                             << "coloana SEMI3 valoarea \"*****\"";
    // Copies a member's row of one year into Cap1, which then has that key twice.
    QTest::newRow("a member's row twice")
        << "INSERT INTO Cap1 SELECT * FROM Cap1 WHERE RAND = 1 AND ANUL = 2010"
        << "Tabela Cap1 din salvare are chei repetate: IDID, ANUL, RAND = ";
    QTest::newRow("a fraction") << "UPDATE Cap7 SET SEMI3 = 2.5 WHERE ANUL = 2010"
                                << "coloana SEMI3 valoarea \"2.5\"";
    QTest::newRow("a year's record twice once its unique index is dropped")
        << "DROP INDEX ux_Cap2a_key\nINSERT INTO Cap2a (IDID, ANUL) SELECT IDID, ANUL FROM Cap2a LIMIT 1"
        << "Tabela Cap2a din salvare are chei repetate: IDID, ANUL = ";
}

// A backup whose database breaks what the program guarantees is refused with its first
// problem named, and the current data stay as they are.
void TestRestore::craftedBackupsAreRefused()
{
    QFETCH(QString, statements);
    QFETCH(QString, problem);
    RestoreFixture f;
    const QString archive = f.craftedArchive(statements);
    // Snapshot taken before the restore; it must come out identical after the refusal.
    const QString before = Snapshot(f.t.ctx.db);
    const QByteArray settingsBefore = readFile(f.t.folders.dataFolder() + QStringLiteral("/BZ2010.set"));
    ScriptedMessages messages;
    QVERIFY(!RestoreArchive(f.t.ctx, archive));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].text.startsWith(QStringLiteral("Restaurare esuata!\r")),
             qPrintable(messages.shown[0].text));
    QVERIFY2(messages.shown[0].text.contains(problem), qPrintable(messages.shown[0].text));
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("Datele curente au ramas neschimbate.")));
    QCOMPARE(Snapshot(f.t.ctx.db), before);
    QCOMPARE(readFile(f.t.folders.dataFolder() + QStringLiteral("/BZ2010.set")), settingsBefore);
    // No database in the previous-data folder shows that the refusal came before the current data
    // were moved aside.
    QVERIFY(!QFileInfo::exists(PreviousDataFolder(f.t.ctx) + QStringLiteral("/BZ2010.db")));
}

// The file's pages are checked whether the copy reads them (a table) or not (an index, which the
// copy builds anew), for a backup the copy only reads and one it must change first.
void TestRestore::damagedPagesAreRefusedWhateverTheCopyReads_data()
{
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("page");
    // page names the object whose root page is damaged. The third row adds a view, so the backup
    // is one the copy must change before it reads it.
    QTest::newRow("an index page") << QString() << "ux_Identificare_key";
    QTest::newRow("a table page") << QString() << "Cap4a";
    QTest::newRow("an index page of a backup with a view") << "CREATE VIEW Vedere AS SELECT * FROM Volume"
                                                           << "ix_Cap1_key";
}

void TestRestore::damagedPagesAreRefusedWhateverTheCopyReads()
{
    QFETCH(QString, statements);
    QFETCH(QString, page);
    RestoreFixture f;
    const QString archive = f.craftedArchive(statements, page);
    const QString before = Snapshot(f.t.ctx.db);
    ScriptedMessages messages;
    QVERIFY(!RestoreArchive(f.t.ctx, archive));
    QCOMPARE(messages.shown.size(), 1);
    // The refusal is the check's, in its own words.
    QString damage;
    // The crafted file, checked on its own with FileCheck::Structure, gives the text the restore's
    // message must begin with.
    QVERIFY(!VerifyDatabaseFile(f.t.folders.root() + QStringLiteral("/crafted/BZ2010.db"), &damage,
                                FileCheck::Structure));
    QVERIFY2(messages.shown[0].text.startsWith(QStringLiteral("Restaurare esuata!\r") + damage),
             qPrintable(messages.shown[0].text));
    QCOMPARE(Snapshot(f.t.ctx.db), before);
    QVERIFY(!QFileInfo::exists(PreviousDataFolder(f.t.ctx) + QStringLiteral("/BZ2010.db")));
}

// A trigger, a view or an index of the backup never comes into the data: the next save runs
// only the program's own statements.
void TestRestore::backupTriggersAreLeftBehind()
{
    RestoreFixture f;
    // The trigger empties Identificare on any update of Cap2a. If it came in with the restore, the
    // update further down would delete every household.
    const QString archive =
        f.craftedArchive("CREATE TRIGGER sterge AFTER UPDATE ON Cap2a BEGIN DELETE FROM Identificare; END\n"
                         "CREATE VIEW Vedere AS SELECT * FROM Volume\nCREATE INDEX ix_strain ON Cap3 (S5)");
    ScriptedMessages messages;
    QVERIFY(RestoreArchive(f.t.ctx, archive));
    QVERIFY2(messages.shown[0].text.startsWith(QStringLiteral("Restaurare incheiata cu succes")),
             qPrintable(messages.shown[0].text));
    // None of the three extra objects may exist under the engine's own spelling of their names.
    QCOMPARE(ObjectsNamed(f.t.ctx.db,
                          {QStringLiteral("sterge"), QStringLiteral("Vedere"), QStringLiteral("ix_strain")}),
             0);
    const int households = f.t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt();
    QCOMPARE(households, 2);
    // Firing the update that would run the trigger leaves the household count at 2.
    f.t.ctx.db.exec(QStringLiteral("UPDATE Cap2a SET LOC1 = 100"));
    QCOMPARE(f.t.ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Identificare")).toInt(), households);
    QCOMPARE(f.localitiesOnDisk(), QStringList({QStringLiteral("ALFA"), QStringLiteral("BETA")}));
}

void TestRestore::restoredRowsAreStoredAsTheProgramStoresThem_data()
{
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("storedAs");
    QTest::addColumn<QString>("expectedStored");
    // SELECT 1 changes nothing, so this row restores the current data exactly as they are.
    QTest::newRow("rows as the program wrote them")
        << "SELECT 1"
        << "SELECT COUNT(*) FROM Identificare"
        << "2"
        << "SELECT group_concat(DISTINCT typeof(IDID)) FROM Identificare"
        << "integer";
    // x'41' stores a one-byte blob in a text column; once restored it must read as the text "A".
    QTest::newRow("bytes in a text column") << "UPDATE Identificare SET NUME1 = x'41'"
                                            << "SELECT MIN(NUME1) FROM Identificare"
                                            << "A"
                                            << "SELECT group_concat(DISTINCT typeof(NUME1)) FROM Identificare"
                                            << "text";
    // CREATE TABLE AS leaves Cap3 with other declared column types, so its values must be read one
    // by one rather than copied as stored.
    QTest::newRow("a table of another shape")
        << "ALTER TABLE Cap3 RENAME TO Vechi\nCREATE TABLE Cap3 AS SELECT * FROM Vechi\nDROP TABLE Vechi\n"
           "UPDATE Cap3 SET S5 = 7"
        << "SELECT MIN(S5) FROM Cap3"
        << "7"
        << "SELECT group_concat(DISTINCT typeof(S5)) FROM Cap3"
        << "integer";
}

// Every value comes in as the program stores it, whether the backup's table can be copied as
// it is stored or must be read value by value.
void TestRestore::restoredRowsAreStoredAsTheProgramStoresThem()
{
    QFETCH(QString, statements);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(QString, storedAs);
    QFETCH(QString, expectedStored);
    RestoreFixture f;
    // Distinct values per household and year let the snapshot comparison catch rows that change
    // places.
    f.t.ctx.db.exec(QStringLiteral("UPDATE Cap7 SET SEMI3 = IDID * 7 + ANUL"));
    // Distinct street names per household let the comparison catch rows that are swapped.
    f.t.ctx.db.exec(QStringLiteral("UPDATE Identificare SET STRADA1 = 'Strada ' || IDID"));
    const QString before = Snapshot(f.t.ctx.db);
    const QString archive = f.craftedArchive(statements);
    ScriptedMessages messages;
    QVERIFY(RestoreArchive(f.t.ctx, archive));
    QVERIFY2(messages.shown[0].text.startsWith(QStringLiteral("Restaurare incheiata cu succes")),
             qPrintable(messages.shown[0].text));
    QCOMPARE(f.t.ctx.db.scalar(value).toString(), expected);
    // Only the unchanged backup can be compared with the earlier snapshot; the other rows alter
    // data on purpose.
    if (statements == QLatin1String("SELECT 1"))
        QCOMPARE(Snapshot(f.t.ctx.db), before);
    // A server's column holds values of its one type; the file keeps each value's kind.
    if (TestOnServer())
        return;
    QCOMPARE(f.t.ctx.db.scalar(storedAs).toString(), expectedStored);
    // Every SEMI3 value must be stored as an integer, and the restored file must pass
    // integrity_check.
    QCOMPARE(
        f.t.ctx.db.scalar(QStringLiteral("SELECT group_concat(DISTINCT typeof(SEMI3)) FROM Cap7")).toString(),
        QStringLiteral("integer"));
    QCOMPARE(f.t.ctx.db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// Alone on the data, the restore puts the prepared file in place by a rename: the replaced file
// stays whole in DataBAK and nothing of the work is left in the data folder.
void TestRestore::restoreAloneSwapsTheDatabaseFile()
{
    if (TestOnServer())
        QSKIP("A server's database is no file of the folder; the other cases hold its replacement.");
    RestoreFixture f;
    ScriptedMessages messages;
    const QString live = f.t.folders.dataFolder() + QStringLiteral("/BZ2010.db");
    struct stat before = {}, after = {}, kept = {};
    // The database's inode is recorded before the restore, to follow the file itself rather than
    // its name.
    QCOMPARE(::stat(QFile::encodeName(live).constData(), &before), 0);
    QVERIFY(RestoreArchive(f.t.ctx, f.archive));
    QCOMPARE(::stat(QFile::encodeName(live).constData(), &after), 0);
    // A new inode at the live path, and the old inode in DataBAK, show that the file was moved by
    // a rename and not copied.
    QVERIFY(after.st_ino != before.st_ino);
    const QString bak = PreviousDataFolder(f.t.ctx);
    QCOMPARE(::stat(QFile::encodeName(bak + QStringLiteral("/BZ2010.db")).constData(), &kept), 0);
    QCOMPARE(kept.st_ino, before.st_ino);
    // Only the database and its mark remain in the data folder; no journal or working copy is
    // left.
    QCOMPARE(QDir(f.t.folders.dataFolder()).entryList({"BZ2010.db*"}, QDir::Files),
             QStringList({QStringLiteral("BZ2010.db"), QStringLiteral("BZ2010.db-use")}));
    QCOMPARE(localities(f.t.ctx.db), QStringList{QStringLiteral("ALFA")});
    // The connection works on the new file and writes into it.
    addVolume(f.t.ctx, QStringLiteral("GAMA"), 3);
    QCOMPARE(f.localitiesOnDisk(), QStringList({QStringLiteral("ALFA"), QStringLiteral("GAMA")}));
    Database previous;
    previous.open(bak);
    QCOMPARE(localities(previous), QStringList({QStringLiteral("ALFA"), QStringLiteral("BETA")}));
}

void TestRestore::certificateNumbersNeverRepeat_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::newRow("the backup's settings hold a lower number") << true;
    QTest::newRow("a backup without its settings file") << false;
}

// Numbers 3 to 5 were given out on paper after the backup was made: the restored data go on
// from 6.
void TestRestore::certificateNumbersNeverRepeat()
{
    QFETCH(bool, withSettings);
    RestoreFixture f;
    // The archive is written with NRADEV at 3, then the counter is raised to 6. The restore must
    // not lower it back to 3.
    f.t.ctx.counters.SetId(QStringLiteral("NRADEV"), 3);
    QString archive = f.t.folders.root() + QStringLiteral("/cu-adeverinte.bz1");
    if (withSettings)
        QVERIFY(WriteArchive(f.t.ctx, archive));
    else
        archive = f.craftedArchive(QStringLiteral("SELECT 1"));
    f.t.ctx.counters.SetId(QStringLiteral("NRADEV"), 6);
    ScriptedMessages messages;
    QVERIFY(RestoreArchive(f.t.ctx, archive));
    QCOMPARE(f.t.ctx.counters.PeekId(QStringLiteral("NRADEV")), qint64(6));
    if (withSettings)
        QCOMPARE(f.commune(), QStringLiteral("NOUA")); // the backup's settings are in place
}

// A second workstation has the data open: its next save would land in a household of the
// restored data. The restore is refused until it closes.
void TestRestore::restoreWaitsUntilOtherWorkstationsClose()
{
    RestoreFixture f;
    ScriptedMessages messages;
    const QString before = Snapshot(f.t.ctx.db);
    {
        // The other workstation's hold lasts until the end of this scope; a restore inside the
        // scope is refused and leaves both views of the data unchanged.
        OtherWorkstation other(f.t.folders);
        QVERIFY(!RestoreArchive(f.t.ctx, f.archive));
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY2(messages.shown[0].text.contains(
                     QStringLiteral("Alte calculatoare lucreaza acum cu aceste date. Inchideti programul pe "
                                    "celelalte calculatoare")),
                 qPrintable(messages.shown[0].text));
        QVERIFY(messages.shown[0].text.contains(QStringLiteral("Datele curente au ramas neschimbate.")));
        QCOMPARE(Snapshot(f.t.ctx.db), before);
        QCOMPARE(Snapshot(other.ctx.db), before);
        QVERIFY(!QFileInfo::exists(PreviousDataFolder(f.t.ctx) + QStringLiteral("/BZ2010.db")));
    }
    messages.clear();
    // Once the other workstation has closed, the same archive restores normally.
    QVERIFY(RestoreArchive(f.t.ctx, f.archive));
    QCOMPARE(localities(f.t.ctx.db), QStringList{QStringLiteral("ALFA")});
}

void TestRestore::replacedDataRefuseTheOtherWorkstationsWrites_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("after");
    // after lists the localities expected once the replacement is done. The restore drops BETA and
    // GAMA, while packing keeps everything.
    QTest::newRow("restore") << "restore" << QStringList{QStringLiteral("ALFA")};
    QTest::newRow("weekly packing") << "packing"
                                    << QStringList{QStringLiteral("ALFA"), QStringLiteral("BETA"),
                                                   QStringLiteral("GAMA")};
}

// The lock that keeps a restore or a packing waiting is not seen (another program folder on a
// share that does not pass locks on): the workstation still holding the data must not write
// into what replaced them, and says why.
void TestRestore::replacedDataRefuseTheOtherWorkstationsWrites()
{
    QFETCH(QString, replacement);
    QFETCH(QStringList, after);
    RestoreFixture f;
    ScriptedMessages messages;
    OtherWorkstation other(f.t.folders);
    // GAMA is written before the hold is hidden, while both workstations still share the same
    // data.
    addVolume(other.ctx, QStringLiteral("GAMA"), 3); // it writes while the data are the same
    HideHold(other.ctx.db, f.t.ctx.db);
    if (replacement == QLatin1String("restore"))
        QVERIFY(RestoreArchive(f.t.ctx, f.archive));
    else
        QVERIFY(f.t.ctx.db.packAlone());
    const QString replaced = Snapshot(f.t.ctx.db);
    int told = 0;
    // The handler counts how often the other workstation is told that its data were replaced.
    other.ctx.db.setReplacedHandler([&told] { ++told; });
    // Two write attempts: both must throw DatabaseReplaced, but the handler must be called only
    // once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            addVolume(other.ctx, QStringLiteral("DELTA"), 4);
            QFAIL("a write into replaced data went through");
        } catch (const DatabaseReplaced &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Nu s-a memorat nimic din ultima modificare")),
                     qPrintable(e.message()));
        }
    }
    QCOMPARE(told, 1);
    QVERIFY(other.ctx.db.replacedUnder());
    QCOMPARE(Snapshot(f.t.ctx.db), replaced);
    // The refused write leaves no transaction open on the other connection, and the replaced data
    // stay as the snapshot took them.
    QCOMPARE(other.ctx.db.transactionDepth(), 0);
    // Opened again, it works on the data now there; the replacing workstation writes on too.
    other.ctx.db.reopen();
    addVolume(other.ctx, QStringLiteral("DELTA"), 4);
    addVolume(f.t.ctx, QStringLiteral("EPSILON"), 5);
    QStringList expected = after + QStringList{QStringLiteral("DELTA"), QStringLiteral("EPSILON")};
    // Sorted because localities reads in LOCALIT order.
    expected.sort();
    QCOMPARE(f.localitiesOnDisk(), expected);
}

void TestRestore::windowRestoresThroughItsButtons()
{
    RestoreFixture f;
    ScriptedMessages messages;
    ScriptedChooser chooser;
    // prepare must run before the buttons are used; with no archive path set, loading is enabled.
    TForm21 w(f.t.ctx);
    QCOMPARE(w.windowTitle(), QStringLiteral("Copie - inlocuieste baza de date"));
    w.prepare();
    QVERIFY(w.LoadBut->isEnabled());
    // A backup through the window, with the extension added.
    chooser.file = f.t.folders.root() + QStringLiteral("/din-fereastra");
    w.SaveBut->click();
    QCOMPARE(chooser.titles.last(), QStringLiteral("Unde salvam datele ?"));
    QVERIFY(ArchiveEntries(chooser.file + QStringLiteral(".bz1")).contains(QStringLiteral("BZ2010.db")));
    // A restore answered No changes nothing; a missing archive is named.
    messages.answer(ResNo);
    // With the answer set to No, this load ends on a message with the load title and leaves the
    // data alone.
    w.LoadBut->click();
    QCOMPARE(messages.shown.last().title, QStringLiteral("Incarcare date"));
    chooser.file = f.t.folders.root() + QStringLiteral("/lipsa.bz1");
    // A chosen archive that does not exist is named in the message, and both localities are still
    // there afterwards.
    w.LoadBut->click();
    QCOMPARE(messages.shown.last().text,
             QStringLiteral("Salvarea ") + chooser.file + QStringLiteral(" nu exista !"));
    QCOMPARE(localities(f.t.ctx.db).size(), 2);
    chooser.file = f.archive;
    // A real archive restores, the open dialog shows its own title, and the window closes
    // accepted.
    w.LoadBut->click();
    QCOMPARE(chooser.titles.last(), QStringLiteral("Indicati salvarea precedenta Ogorul 2010."));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(localities(f.t.ctx.db), QStringList{QStringLiteral("ALFA")});
}

void TestRestore::windowRefusesRestoreInsideAnArchive()
{
    TestContext t;
    // With an archive path set in the context, the window enables only saving.
    t.ctx.folders.ArchivePath = t.folders.root() + QStringLiteral("/lucru.bz1");
    TForm21 w(t.ctx);
    w.prepare();
    QVERIFY(!w.LoadBut->isEnabled());
    QVERIFY(w.SaveBut->isEnabled());
}

// The child of restoreKilledWhileReplacingLeavesTheOldData: restores and dies half-way.
static int restoreChild()
{
    // Builds its own context from the environment, with a separate program folder under the root
    // so its working folders stay apart from the parent's.
    TestFolders folders;
    AppContext ctx;
    ctx.folders.WindowsFolder = folders.machineFolder();
    ctx.folders.ProgramFolder = qEnvironmentVariable("RESTORE_CHILD_ROOT") + QStringLiteral("/child");
    ctx.folders.LocalDataFolder = qEnvironmentVariable("RESTORE_CHILD_DATA");
    ctx.openDataFolder(ctx.folders.LocalDataFolder);
    // The small cache forces pages into the file before the replacement ends, so the crash leaves
    // a half-written file to recover from.
    SmallCache(ctx.db); // pages reach the file before the end
    SetCurrentTestContext(&ctx);
    ScriptedMessages messages;
    RestoreHooks hooks;
    // std::_Exit ends the process at once with code 42, skipping destructors and cleanup, much as
    // a power cut would.
    hooks.step = [](int done, int total) {
        if (done >= total / 2)
            std::_Exit(42);
        return true;
    };
    RestoreArchive(ctx, qEnvironmentVariable("RESTORE_CHILD_ARCHIVE"), hooks);
    // Reaching this line means the restore finished without dying; exit code 1 makes the parent's
    // check fail.
    return 1;
}

// A hand-written main replaces QTEST_MAIN so the same binary can run as the crashing child when
// RESTORE_CHILD_ARCHIVE is set.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("RESTORE_CHILD_ARCHIVE"))
        return restoreChild();
    TestRestore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restore.moc"
