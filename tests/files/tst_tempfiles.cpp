/*
 * Checks the program's temporary-file and document helpers against real folders that TestContext
 * makes for each test: numbered temp names, per-run work folders, moving file contents, deleting
 * folder trees, copying embedded resources to disk and opening documents. initTestCase must run
 * first, because the resource tests only have data once it has compiled and registered a resource
 * file. When rcc is absent, m_rccFile stays empty and those tests skip. The helpers in the
 * anonymous namespace write, read and block paths, and build repeatable byte patterns that serve
 * as expected contents.
 */
#include "files/documents.h"
#include "files/tempfiles.h"
#include "support/testfolders.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QResource>
#include <QtTest>

namespace {

// Creates or truncates the file and writes the content; if the file cannot be opened, QVERIFY2
// records the failure with the path as message, but it only returns from this helper, so the
// caller carries on.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// A missing or unreadable file reads as an empty array, so a comparison against expected content
// fails instead of aborting the test.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Something in the way that QFile::remove cannot take away, even for root.
void Obstruct(const QString &path)
{
    // mkpath also makes any missing parents, so the Temp/TmpRA folder does not need to exist
    // before a name inside it is blocked.
    QDir().mkpath(path + QStringLiteral("/inside"));
}

// Byte i is i*7 mod 251; for example, byte 40 is 280 % 251 = 29, so a chunk copied to the wrong
// offset differs unless the offset is a multiple of 251.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

} // namespace

class TestTempFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void tempNameTakesSmallestFree();
    void tempNameDeletesLeftoverFile();
    void tempNameEmptyWhenFolderCannotBeMade();
    void tempNameEmptyWhenAllTaken();
    void workFolderIsFreshAndEmpty();
    void workFoldersOfTwoRunsNeverClash();
    void moveCopiesAndDeletesSource_data();
    void moveCopiesAndDeletesSource();
    void moveFailsAndKeepsSource();
    void delDirRemovesTree();
    void delDirRefusesDangerousPaths();
    void extractResource_data();
    void extractResource();
    void extractResourceFails();
    void openDocumentGoesThroughOpener();
    void desktopLauncherAnswers_data();
    void desktopLauncherAnswers();

private:
    // Holds the generated .qrc, its two inputs and the compiled .rcc for the whole run; it must
    // outlive the registration that cleanupTestCase undoes.
    QTemporaryDir m_resourceDir;
    // Stays empty when rcc is not found, and the resource tests skip on empty.
    QString m_rccFile;
};

// The program's resources come from its build; here a small resource file is compiled with
// Qt's rcc and registered, so the real resource lookup is exercised.
void TestTempFiles::initTestCase()
{
    // rcc is looked up among Qt's library executables rather than on PATH.
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    // Without rcc, this returns early and leaves m_rccFile empty, so the extraction tests skip
    // instead of failing.
    if (!QFileInfo(rcc).isExecutable())
        return;
    const QString dir = m_resourceDir.path();
    WriteFile(dir + QStringLiteral("/adv.rtf"), "{\\rtf1 certificat}");
    WriteFile(dir + QStringLiteral("/lib.bin"), Pattern(3000));
    // The aliases give the resource paths tstmodel/adv and TstSys/WinDll, one stored in lower case
    // and one in mixed case, so extractResource can check how case is matched.
    WriteFile(dir + QStringLiteral("/test.qrc"), "<RCC><qresource prefix=\"/\">"
                                                 "<file alias=\"tstmodel/adv\">adv.rtf</file>"
                                                 "<file alias=\"TstSys/WinDll\">lib.bin</file>"
                                                 "</qresource></RCC>");
    m_rccFile = dir + QStringLiteral("/test.rcc");
    // --binary produces a standalone .rcc file that can be registered at run time instead of being
    // linked in.
    const int rc = QProcess::execute(rcc, {QStringLiteral("--binary"), QStringLiteral("-o"), m_rccFile,
                                           dir + QStringLiteral("/test.qrc")});
    QCOMPARE(rc, 0);
    QVERIFY(QResource::registerResource(m_rccFile));
}

void TestTempFiles::cleanupTestCase()
{
    // Unregisters only when a file name was set, which matches the early return in initTestCase.
    if (!m_rccFile.isEmpty())
        QResource::unregisterResource(m_rccFile);
}

void TestTempFiles::tempNameTakesSmallestFree()
{
    TestContext t;
    // Temp names live under the machine folder's Temp/TmpRA, not under the program folder that
    // work folders use.
    const QString folder = t.folders.machineFolder() + QStringLiteral("/Temp/TmpRA");
    // The first free number is 0, and the call also creates the folder, as the next check shows.
    QCOMPARE(TempFileName(t.ctx.folders, QStringLiteral("Opis"), QStringLiteral(".dbf")),
             folder + QStringLiteral("/Opis0.dbf"));
    QVERIFY(QFileInfo(folder).isDir());
    // With Opis0 and Opis1 blocked by non-removable folders, the next call has to move on to
    // Opis2.
    Obstruct(folder + QStringLiteral("/Opis0.dbf"));
    Obstruct(folder + QStringLiteral("/Opis1.dbf"));
    QCOMPARE(TempFileName(t.ctx.folders, QStringLiteral("Opis"), QStringLiteral(".dbf")),
             folder + QStringLiteral("/Opis2.dbf"));
    // Numbering is kept per prefix and extension, so POZ starts again at 0 although Opis0 to Opis2
    // are taken.
    QCOMPARE(TempFileName(t.ctx.folders, QStringLiteral("POZ"), QStringLiteral(".rtf")),
             folder + QStringLiteral("/POZ0.rtf"));
}

void TestTempFiles::tempNameDeletesLeftoverFile()
{
    TestContext t;
    const QString folder = t.folders.machineFolder() + QStringLiteral("/Temp/TmpRA");
    QDir().mkpath(folder);
    // A plain file under the name counts as a leftover: TempFileName deletes it and reuses number
    // 0 instead of moving on to 1.
    WriteFile(folder + QStringLiteral("/Up0.dbf"), "old");
    const QString name = TempFileName(t.ctx.folders, QStringLiteral("Up"), QStringLiteral(".dbf"));
    QCOMPARE(name, folder + QStringLiteral("/Up0.dbf"));
    QVERIFY(!QFile::exists(name));
}

void TestTempFiles::tempNameEmptyWhenFolderCannotBeMade()
{
    TestContext t;
    const QString blocker = t.folders.root() + QStringLiteral("/blocker");
    WriteFile(blocker, "a file where a folder should be");
    // With WindowsFolder pointing at a plain file, the temp folder cannot be created, and the name
    // comes back empty.
    t.ctx.folders.WindowsFolder = blocker;
    QCOMPARE(TempFileName(t.ctx.folders, QStringLiteral("Opis"), QStringLiteral(".dbf")), QString());
}

void TestTempFiles::tempNameEmptyWhenAllTaken()
{
    TestContext t;
    const QString folder = t.folders.machineFolder() + QStringLiteral("/Temp/TmpRA");
    // Blocks numbers 0 to 999; with all of them taken, the search gives up and returns an empty
    // string rather than going past 999.
    for (int n = 0; n < 1000; ++n)
        Obstruct(folder + QStringLiteral("/F%1.tmp").arg(n));
    QCOMPARE(TempFileName(t.ctx.folders, QStringLiteral("F"), QStringLiteral(".tmp")), QString());
    // The blocking only affects the F prefix; G still gets number 0 in the same folder.
    QCOMPARE(TempFileName(t.ctx.folders, QStringLiteral("G"), QStringLiteral(".tmp")),
             folder + QStringLiteral("/G0.tmp"));
}

void TestTempFiles::workFolderIsFreshAndEmpty()
{
    TestContext t;
    // Work folders go under programFolder/Temp with names that start with GMT.
    const QString base = t.folders.programFolder() + QStringLiteral("/Temp");
    // A GMT0 folder that already holds content stands for another run's folder.
    QDir().mkpath(base + QStringLiteral("/GMT0/sub"));
    WriteFile(base + QStringLiteral("/GMT0/sub/old.db"), "old");
    // NewWorkFolder must neither empty nor take over GMT0, even though that name is the lowest.
    const QString folder = NewWorkFolder(t.ctx.folders);
    QVERIFY(folder.startsWith(base + QStringLiteral("/GMT")));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // Another run's folder is never emptied for this one.
    QCOMPARE(ReadFile(base + QStringLiteral("/GMT0/sub/old.db")), QByteArray("old"));
    QVERIFY(DelDir(folder));
}

// Two workstations sharing the program folder: each run's working folder is its own, and the
// start of one never removes the folder the other is working in.
void TestTempFiles::workFoldersOfTwoRunsNeverClash()
{
    TestContext t;
    // Two calls in one process stand for two runs, and they must get different folders.
    const QString first = NewWorkFolder(t.ctx.folders);
    const QString second = NewWorkFolder(t.ctx.folders);
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    WriteFile(first + QStringLiteral("/BZ2010.db"), "work");
    // Clearing leftovers at start-up must leave a folder that is still in use, with its file
    // intact.
    RemoveLeftoverWorkFolders(t.ctx.folders);
    QCOMPARE(ReadFile(first + QStringLiteral("/BZ2010.db")), QByteArray("work"));
    QVERIFY(DelDir(first));
    QVERIFY(!QFileInfo::exists(first));
    // Deleting one run's folder leaves the other in place.
    QVERIFY(QFileInfo::exists(second));
    QVERIFY(DelDir(second));
}

void TestTempFiles::moveCopiesAndDeletesSource_data()
{
    // Each row pairs a source size with whether a longer 5000-byte target already exists; the
    // target must end up exactly as long as the source, so an old target is truncated, and a
    // 0-byte source leaves an empty target.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("several blocks, new target") << 2500 << false;
    QTest::newRow("exact block over longer target") << 1000 << true;
    QTest::newRow("empty source over target") << 0 << true;
}

void TestTempFiles::moveCopiesAndDeletesSource()
{
    QFETCH(int, size);
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.bin"));
    const QString target = dir.filePath(QStringLiteral("b.bin"));
    WriteFile(source, Pattern(size));
    if (targetExists)
        WriteFile(target, QByteArray(5000, 'z'));
    // The source must be gone afterwards and the target must hold exactly its bytes.
    QVERIFY(MoveFileContents(source, target));
    QVERIFY(!QFile::exists(source));
    QCOMPARE(ReadFile(target), Pattern(size));
}

void TestTempFiles::moveFailsAndKeepsSource()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.bin"));
    const QString target = dir.filePath(QStringLiteral("b.bin"));
    WriteFile(target, "target");
    // A missing source fails and leaves the existing target untouched.
    QVERIFY(!MoveFileContents(dir.filePath(QStringLiteral("missing")), target));
    QCOMPARE(ReadFile(target), QByteArray("target"));

    WriteFile(source, "source");
    // Each of these fails and the source survives: a missing target folder, a folder as target,
    // and the source itself, given once as the same string and once as a path that only resolves
    // to it.
    QVERIFY(!MoveFileContents(source, dir.filePath(QStringLiteral("no/such/folder/b.bin"))));
    QVERIFY(!MoveFileContents(source, dir.path()));
    QVERIFY(!MoveFileContents(source, source));
    QVERIFY(!MoveFileContents(source, dir.filePath(QStringLiteral("./a.bin"))));
    QCOMPARE(ReadFile(source), QByteArray("source"));
}

void TestTempFiles::delDirRemovesTree()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("TmpRA"));
    // Nested folders and a dot file, which plain listings can skip, must all be removed.
    QDir().mkpath(folder + QStringLiteral("/a/b"));
    WriteFile(folder + QStringLiteral("/a/b/x.dbf"), "x");
    WriteFile(folder + QStringLiteral("/.hidden"), "h");
    QVERIFY(DelDir(folder));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(DelDir(folder)); // nothing left to delete
}

void TestTempFiles::delDirRefusesDangerousPaths()
{
    QTemporaryDir dir;
    const QString keep = dir.filePath(QStringLiteral("keep"));
    WriteFile(keep, "k");
    QVERIFY(!DelDir(keep)); // a file is not a folder
    QVERIFY(QFile::exists(keep));

    // A link to a folder goes, the folder it points to stays.
    const QString real = dir.filePath(QStringLiteral("real"));
    QDir().mkpath(real);
    WriteFile(real + QStringLiteral("/x"), "x");
    const QString link = dir.filePath(QStringLiteral("link"));
    // On Unix, QFile::link creates a symbolic link.
    QVERIFY(QFile::link(real, link));
    QVERIFY(DelDir(link));
    QVERIFY(QFile::exists(real + QStringLiteral("/x")));

    const QString cwd = QDir::currentPath();
    // Running from the temp dir means that an empty or blank path, if taken as the current folder,
    // would point at dir and its keep file; the final check shows that keep survived.
    QDir::setCurrent(dir.path());
    QVERIFY(!DelDir(QString()));
    QVERIFY(!DelDir(QStringLiteral("  ")));
    // The working folder is shared by the whole process, so it is put back for the later tests.
    QDir::setCurrent(cwd);
    QVERIFY(QFile::exists(keep));
}

void TestTempFiles::extractResource_data()
{
    // The rows show that lookup ignores case in both name and type: upper-case requests find the
    // entry stored in lower case, and any case finds the entry stored in mixed case.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("as stored") << "adv"
                               << "tstmodel" << QByteArray("{\\rtf1 certificat}");
    QTest::newRow("upper case") << "ADV"
                                << "TSTMODEL" << QByteArray("{\\rtf1 certificat}");
    QTest::newRow("stored mixed case") << "WINDLL"
                                       << "TSTSYS" << Pattern(3000);
    QTest::newRow("same mixed case") << "WinDll"
                                     << "TstSys" << Pattern(3000);
}

void TestTempFiles::extractResource()
{
    if (m_rccFile.isEmpty())
        QSKIP("Qt's rcc is not installed; no test resource");
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    WriteFile(path, QByteArray(10000, 'o')); // an older, longer copy is replaced whole
    QVERIFY(ExtractResource(name, type, path));
    QCOMPARE(ReadFile(path), content);
}

void TestTempFiles::extractResourceFails()
{
    if (m_rccFile.isEmpty())
        QSKIP("Qt's rcc is not installed; no test resource");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.rtf"));
    // Wrong name, wrong type, name and type swapped, and an empty name all fail without creating
    // the output file.
    QVERIFY(!ExtractResource(QStringLiteral("NOPE"), QStringLiteral("TSTMODEL"), path));
    QVERIFY(!ExtractResource(QStringLiteral("ADV"), QStringLiteral("NOPE"), path));
    QVERIFY(!ExtractResource(QStringLiteral("TSTMODEL"), QStringLiteral("ADV"), path));
    QVERIFY(!ExtractResource(QString(), QStringLiteral("TSTMODEL"), path));
    QVERIFY(!QFile::exists(path));
    // An output path whose folder does not exist fails, and so does a folder used as the output
    // path.
    QVERIFY(!ExtractResource(QStringLiteral("ADV"), QStringLiteral("TSTMODEL"),
                             dir.filePath(QStringLiteral("missing/out.rtf"))));
    QVERIFY(!ExtractResource(QStringLiteral("ADV"), QStringLiteral("TSTMODEL"), dir.path()));
}

void TestTempFiles::openDocumentGoesThroughOpener()
{
    TestContext t;
    QStringList opened;
    // The hook records each path and reports success in place of a real launch; passing an empty
    // function afterwards resets the hook.
    SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    QVERIFY(OpenDocument(t.folders.dataFolder() + QStringLiteral("/ModelOpis.xlsx")));
    QVERIFY(OpenDocument(QStringLiteral("Manual.pdf")));
    SetDocumentOpener({});
    // An absolute path is passed on as given, while a bare file name is resolved against the
    // program folder.
    QCOMPARE(opened, QStringList({t.folders.dataFolder() + QStringLiteral("/ModelOpis.xlsx"),
                                  t.folders.programFolder() + QStringLiteral("/Manual.pdf")}));
}

void TestTempFiles::desktopLauncherAnswers_data()
{
    // Each row ends the fake launcher differently: a nonzero exit must give false, exit 0 must
    // give true, and a launcher that stays busy for 3 seconds also counts as opened.
    QTest::addColumn<QByteArray>("launcherEnd");
    QTest::addColumn<bool>("opened");
    QTest::newRow("no program opens the type") << QByteArray("exit 3") << false;
    QTest::newRow("a program opened it") << QByteArray("exit 0") << true;
    QTest::newRow("the viewer is still open") << QByteArray("sleep 3") << true;
}

// The desktop's launcher (xdg-open) is asked, and its answer counts, not only its start.
void TestTempFiles::desktopLauncherAnswers()
{
    QFETCH(QByteArray, launcherEnd);
    QFETCH(bool, opened);
    TestContext t;
    QTemporaryDir bin;
    const QString launcher = bin.filePath(QStringLiteral("xdg-open"));
    QFile script(launcher);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes its first argument to a file named asked next to it, then ends in the way
    // the row specifies.
    script.write("#!/bin/sh\necho \"$1\" > \"" + bin.filePath(QStringLiteral("asked")).toUtf8() + "\"\n" +
                 launcherEnd + "\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Prepending the temp folder to PATH makes this script the first xdg-open found; PATH is
    // restored right after the call.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const QString document = t.folders.programFolder() + QStringLiteral("/Manual.pdf");
    const bool result = OpenDocument(QStringLiteral("Manual.pdf"));
    qputenv("PATH", path);
    QCOMPARE(result, opened);
    QFile asked(bin.filePath(QStringLiteral("asked")));
    QVERIFY(asked.open(QIODevice::ReadOnly));
    // The launcher must have received the full path under the program folder, not the bare name.
    QCOMPARE(QString::fromUtf8(asked.readAll()).trimmed(), document);
}

QTEST_GUILESS_MAIN(TestTempFiles)
#include "tst_tempfiles.moc"
