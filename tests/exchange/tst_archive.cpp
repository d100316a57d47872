/*
 * Qt Test suite for the .bz1 archive functions and the automatic backup built on them. Archives
 * are also built by hand with the archivebytes helpers, so the reader and the writer are each
 * checked against bytes the other did not produce. Damaged, oversized or unsafe archives must fail
 * with an error text and leave the target folder empty. Each test makes its own temporary folders
 * through TestFolders, TestContext or QTemporaryDir, so no test depends on another's files or on
 * the order they run in.
 */
#include "archivebytes.h"
#include "exchange/archive.h"
#include "exchange/autobackup.h"
#include "history/changelog.h"
#include "support/testfolders.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>
#include <zlib.h>

using namespace archivebytes;

class TestArchive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls each _data slot first and runs the matching test once per row it adds.
    void closingBacksUpOnlyAfterAChange_data();
    void closingBacksUpOnlyAfterAChange();
    void roundTrip();
    void writesTheFormatByteForByte();
    void readsTheFormatByteForByte();
    void refusesUnsafeNames_data();
    void refusesUnsafeNames();
    void truncatedOrForeignFilesStopCleanly_data();
    void truncatedOrForeignFilesStopCleanly();
    void backupOfTheDataFolder();
    void namesAreInCodePage1250();
    void linkInTheFolderIsReplacedNotFollowed_data();
    void linkInTheFolderIsReplacedNotFollowed();
};

void TestArchive::roundTrip()
{
    TestFolders f;
    QByteArray big(300000, Qt::Uninitialized);
    for (char &c : big)
        c = char(QRandomGenerator::global()->bounded(256)); // incompressible: streams span many reads
    writeFile(f.root() + "/ModelOpis.xls", big);
    writeFile(f.root() + "/BZ2010.set", "[CONST]\r\nCOMUNA=RUSCOVA\r\n");
    const QString archive = f.root() + "/out.bz1";
    QString error;
    QVERIFY2(CompressFiles({f.root() + "/ModelOpis.xls", f.root() + "/BZ2010.set"}, archive, &error),
             qPrintable(error));
    // The first four bytes are the entry count: 2 as a little-endian 32-bit value, the same
    // encoding le32 produces.
    QCOMPARE(readFile(archive).left(4), le32(2));
    // Entries keep the order the files were passed in, and store bare names without the folder.
    QCOMPARE(ArchiveEntries(archive), QStringList({"ModelOpis.xls", "BZ2010.set"}));
    QVERIFY2(DecompressFiles(archive, f.root() + "/unpacked", &error), qPrintable(error));
    QCOMPARE(readFile(f.root() + "/unpacked/ModelOpis.xls"), big);
    QCOMPARE(readFile(f.root() + "/unpacked/BZ2010.set"), QByteArray("[CONST]\r\nCOMUNA=RUSCOVA\r\n"));
}

void TestArchive::writesTheFormatByteForByte()
{
    TestFolders f;
    writeFile(f.root() + "/BZ2010.set", "[CONST]\r\nANUL=0\r\n");
    writeFile(f.root() + "/Adv.rtf", "{\\rtf1 Adv}");
    const QString archive = f.root() + "/known.bz1";
    // The expected bytes below must match exactly, so the writer must keep the given order and use
    // compression level 9.
    QVERIFY(CompressFiles({f.root() + "/BZ2010.set", f.root() + "/Adv.rtf"}, archive));
    // Made by hand: count 2; per entry the name's length, the name, the plain size and the zlib
    // stream at level 9 (header 78 DA, deflate data, Adler-32).
    const QByteArray known = QByteArray::fromHex("02000000"
                                                 "0a000000"
                                                 "425a323031302e736574"
                                                 "11000000"
                                                 "78da8b76f6f70b0e89e5e572f40bf5b135e0e50200297f040b"
                                                 "07000000"
                                                 "4164762e727466"
                                                 "0b000000"
                                                 "78daab8e292a493354704c29ab050018b7040d");
    // Comparing hex strings makes a failure print the differing bytes readably.
    QCOMPARE(readFile(archive).toHex(), known.toHex());
    QVERIFY(DecompressFiles(archive, f.root() + "/u"));
    QCOMPARE(readFile(f.root() + "/u/BZ2010.set"), QByteArray("[CONST]\r\nANUL=0\r\n"));
    QCOMPARE(readFile(f.root() + "/u/Adv.rtf"), QByteArray("{\\rtf1 Adv}"));
}

void TestArchive::readsTheFormatByteForByte()
{
    TestFolders f;
    const QString archive = f.root() + "/old.bz1";
    // This archive comes from compress2 in archivebytes, not from CompressFiles, so the reader is
    // tested against bytes the writer never touched.
    writeFile(archive,
              le32(2) + entry("CAP1.DBF", QByteArray(5000, 'x')) + entry("BZ2010.set", "[INIT]\r\n"));
    QString error;
    QVERIFY2(DecompressFiles(archive, f.root() + "/u", &error), qPrintable(error));
    QCOMPARE(readFile(f.root() + "/u/CAP1.DBF"), QByteArray(5000, 'x'));
    QCOMPARE(readFile(f.root() + "/u/BZ2010.set"), QByteArray("[INIT]\r\n"));
}

void TestArchive::refusesUnsafeNames_data()
{
    QTest::addColumn<QByteArray>("name");
    // These rows cover names that climb out, start at the root or enter a folder, in both
    // separator styles. The last three are bare names that must still be refused, so the check
    // goes beyond path safety alone.
    QTest::newRow("parent") << QByteArray("../evil.txt");
    QTest::newRow("absolute") << QByteArray("/tmp/evil.txt");
    QTest::newRow("folder") << QByteArray("sub/evil.txt");
    QTest::newRow("windows folder") << QByteArray("C:\\Windows\\evil.txt");
    QTest::newRow("dots") << QByteArray("..");
    QTest::newRow("not a data folder's file") << QByteArray("autostart.desktop");
    QTest::newRow("program") << QByteArray("brazda");
    QTest::newRow("only an extension") << QByteArray(".rtf");
}

void TestArchive::refusesUnsafeNames()
{
    QFETCH(QByteArray, name);
    TestFolders f;
    const QString archive = f.root() + "/bad.bz1";
    // The safe entry comes first, so the test shows the whole archive is checked before any file
    // from it is written.
    writeFile(archive, le32(2) + entry("Adv.rtf", "fine") + entry(name, "payload"));
    QString error;
    QVERIFY(!DecompressFiles(archive, f.root() + "/u", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(f.root() + "/u/Adv.rtf")); // nothing written from a refused archive
    QVERIFY(!QFileInfo::exists(f.root() + "/evil.txt"));
    // Hidden entries count too, so no temporary file may be left behind either.
    QVERIFY(
        QDir(f.root() + "/u").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestArchive::truncatedOrForeignFilesStopCleanly_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray good = le32(1) + entry("Adv.rtf", QByteArray(2000, 'a'));
    QTest::newRow("empty") << QByteArray();
    // Dropping the last six bytes removes the four-byte Adler-32 trailer and two more bytes of the
    // stream.
    QTest::newRow("cut in the stream") << good.left(good.size() - 6);
    // Ten bytes keep the count and the name length but only two of the seven name bytes.
    QTest::newRow("cut in the header") << good.left(10);
    QTest::newRow("foreign") << QByteArray("PK\x03\x04 this is a zip file, not a backup");
    // mid(9) strips entry's own header (4 length bytes, the one-byte name "x", 4 size bytes) and
    // keeps only the stream. That stream unpacks to 3 bytes while the header claims 10.
    QTest::newRow("size lies") << QByteArray(le32(1) + le32(7) + "Adv.rtf" + le32(10) +
                                             entry("x", "abc").mid(9));
    // Claims 1073741824 entries with nothing after the count, so the reader must fail on the
    // missing data.
    QTest::newRow("huge count") << QByteArray(le32(1 << 30));
    // A name length of 0, then size 3 and a valid stream.
    QTest::newRow("empty name") << QByteArray(le32(1) + le32(0) + le32(3) + entry("x", "abc").mid(9));
    // A small archive that would unpack far beyond what a template can be.
    QTest::newRow("bomb") << QByteArray(le32(1) + entry("Adv.rtf", QByteArray(65 * 1024 * 1024 + 1, 0)));
    // The header claims 100 bytes, but the same mid(9) trick attaches a stream that inflates to
    // 1048576 bytes.
    QTest::newRow("stream longer than said")
        << QByteArray(le32(1) + le32(7) + "Adv.rtf" + le32(100) + entry("x", QByteArray(1 << 20, 0)).mid(9));
}

void TestArchive::truncatedOrForeignFilesStopCleanly()
{
    QFETCH(QByteArray, content);
    TestFolders f;
    const QString archive = f.root() + "/t.bz1";
    writeFile(archive, content);
    QString error;
    QVERIFY(!DecompressFiles(archive, f.root() + "/u", &error));
    QVERIFY(!error.isEmpty());
    // Listing must fail as a whole too, with no partial list of the entries read before the
    // damage.
    QVERIFY(ArchiveEntries(archive).isEmpty());
    QVERIFY(
        QDir(f.root() + "/u").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestArchive::backupOfTheDataFolder()
{
    TestContext t;
    ScriptedMessages messages;
    // A row and a data setting give the backup content that the restore below can check.
    t.ctx.db.exec("INSERT INTO Volume (IDVOL, LOCALIT, TIPRA, VOLUM) VALUES (1, 'SAT', 1, 1)");
    t.ctx.settings.WriteDataText("CONST", "COMUNA", "RUSCOVA");
    writeFile(t.folders.dataFolder() + "/empty.txt", "");
    const QString backups = t.folders.root() + "/Salvari";
    t.ctx.settings.WriteMachineSetting("CALESALVARI", backups);
    {
        // The clerk sees the copy being prepared, then each file packed; nothing stays shown.
        RecordedProgress progress;
        MakeAutoBackup(t.ctx);
        QCOMPARE(progress.texts, QStringList({"Pregatesc datele...", "Salvez datele..."}));
        // Maximum and final position 2 match the two files packed.
        QCOMPARE(progress.maximum, 2);
        QCOMPARE(progress.position, 2);
        QVERIFY(!progress.visible);
    }
    // A second backup on the same day: the first got suffix _0, this one gets _1.
    MakeAutoBackup(t.ctx);
    QVERIFY(messages.shown.isEmpty());
    // No TmpSv* working copies may remain in TmpRA after the backups.
    QCOMPARE(QDir(t.ctx.folders.tempFolder() + "/TmpRA").entryList({"TmpSv*"}, QDir::Files), QStringList());
    const QString stem = QDate::currentDate().toString("ddMMyyyy");
    QVERIFY(QFileInfo::exists(backups + "/" + stem + "_0.bz1"));
    const QString second = backups + "/" + stem + "_1.bz1";
    // Only the database and the settings file are packed, in this order, so empty.txt stays out.
    QCOMPARE(ArchiveEntries(second), QStringList({"BZ2010.db", "BZ2010.set"}));
    QVERIFY(DecompressFiles(second, t.folders.root() + "/restored"));
    Database copy;
    // Opening the restored copy and reading the row shows the database content itself went into
    // the archive.
    copy.open(t.folders.root() + "/restored");
    QCOMPARE(copy.scalar("SELECT LOCALIT FROM Volume WHERE IDVOL = 1").toString(), QStringLiteral("SAT"));
}

void TestArchive::closingBacksUpOnlyAfterAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::newRow("a run started and ended, nothing else") << "none" << false;
    QTest::newRow("a change in the history") << "history" << true;
    QTest::newRow("a data setting") << "setting" << true;
    QTest::newRow("data replaced as a whole") << "replaced" << true;
}

// The day's backup is offered at closing only when the data differ from what the last one took:
// closing twice without a change makes one backup; a change, then closing, makes another.
void TestArchive::closingBacksUpOnlyAfterAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    TestContext t;
    ScriptedMessages messages;
    const QString backups = t.folders.root() + "/Salvari";
    t.ctx.settings.WriteMachineSetting("CALESALVARI", backups);
    QDir().mkpath(backups);
    CloseSituation s;
    s.registerShown = true;
    s.backupFolder = backups;
    // Each call mirrors a closing: log the end, work out whether anything changed since the last
    // backup, script a Yes, and back up only when asked. && skips MakeAutoBackup once
    // AskAutoBackupOnClose returns false.
    const auto close = [&] {
        WriteLog(t.ctx, LogProgramEnd);
        s.changedSinceBackup = ChangedSinceAutoBackup(t.ctx);
        messages.answer(ResYes);
        return AskAutoBackupOnClose(s) && MakeAutoBackup(t.ctx);
    };
    WriteLog(t.ctx, LogProgramStart);
    // With no backup made yet, the first closing must ask and back up.
    QVERIFY(close());
    QCOMPARE(QDir(backups).entryList({"*.bz1"}).size(), 1);

    // In the "none" row, only this start entry and the end entry written by close() follow the
    // first backup, and they must not count as a change.
    WriteLog(t.ctx, LogProgramStart);
    if (change == "history")
        WriteLog(t.ctx, "Modificare Cap.2a");
    else if (change == "setting")
        t.ctx.settings.WriteDataText("CONST", "COMUNA", "RUSCOVA");
    else if (change == "replaced")
        t.ctx.db.renewGeneration();
    // Cleared so the count below covers only the second closing's question.
    messages.clear();
    QCOMPARE(close(), changed);
    // When nothing changed, no question is shown at all.
    QCOMPARE(messages.shown.size(), changed ? 1 : 0);
    QCOMPARE(QDir(backups).entryList({"*.bz1"}).size(), changed ? 2 : 1);
    if (changed) {
        // After a backup, a new start entry alone must not mark the data as changed again.
        WriteLog(t.ctx, LogProgramStart);
        QVERIFY(!ChangedSinceAutoBackup(t.ctx));
    }
}

// The older program wrote the names in code page 1250: 0xFE 0xE3 is "ţă", not Latin-1's "þã".
void TestArchive::namesAreInCodePage1250()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("old.bz1");
    // entry() writes the name bytes unchanged, as the older program stored them.
    writeFile(archive, le32(1) + entry("Adeverin\xFE\xE3.rtf", "{\\rtf1}"));
    const QString name = QString::fromUtf8("Adeverin\u0163\u0103.rtf");
    QCOMPARE(ArchiveEntries(archive), QStringList{name});
    QVERIFY(DecompressFiles(archive, dir.filePath("out")));
    QCOMPARE(readFile(dir.filePath("out/") + name), QByteArray("{\\rtf1}"));

    // Written back the same way, byte for byte.
    const QString again = dir.filePath("again.bz1");
    // Packing the unpacked file must reproduce every byte, name encoding included. That also
    // requires the writer to use the same level 9 that entry() uses.
    QVERIFY(CompressFiles({dir.filePath("out/") + name}, again));
    QCOMPARE(readFile(again), readFile(archive));
}

void TestArchive::linkInTheFolderIsReplacedNotFollowed_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file outside") << false;
    QTest::newRow("link to a missing file outside") << true;
}

// A link planted in the target folder under an entry's name must not lead the write outside.
void TestArchive::linkInTheFolderIsReplacedNotFollowed()
{
    QFETCH(bool, dangling);
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside.txt");
    if (!dangling)
        writeFile(outside, "kept");
    const QString folder = dir.filePath("data");
    QVERIFY(QDir().mkpath(folder));
    // Puts a link under the data file's name, pointing at a file outside the target folder.
    QVERIFY(QFile::link(outside, folder + "/BZ2010.set"));
    const QString archive = dir.filePath("a.bz1");
    writeFile(archive, le32(1) + entry("BZ2010.set", "[CONST]\r\n"));
    // Unpacking must still succeed with the link in the way.
    QVERIFY(DecompressFiles(archive, folder));
    QVERIFY(!QFileInfo(folder + "/BZ2010.set").isSymLink());
    QCOMPARE(readFile(folder + "/BZ2010.set"), QByteArray("[CONST]\r\n"));
    // Following the dangling link would have created outside.txt. In the other row, the outside
    // file's content must stay "kept".
    if (dangling)
        QVERIFY(!QFileInfo::exists(outside));
    else
        QCOMPARE(readFile(outside), QByteArray("kept"));
}

QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
