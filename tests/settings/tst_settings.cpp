/*
 * Checks IniFile, the reader and writer of settings files: missing keys, sections and keys in any
 * case, writes that keep the rest of the file, number formatting, damaged lines, erasing a
 * section, a file that cannot be written or is too large, the file's encoding, parsing once per
 * change on disk, and permissions kept when a write replaces the file. Each test makes its files
 * under a fresh TestFolders root. writeFile puts the starting bytes in place, and readFile reads
 * back what IniFile wrote so the bytes can be compared.
 */
#include "settings/inifile.h"
#include "support/testfolders.h"

#include <QFile>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingKeysReadEmptyOrZero();
    void keysAndSectionsIgnoreCase();
    void writeKeepsTheRestOfTheFile();
    void numbers_data();
    void numbers();
    void garbageLinesAreKeptAndIgnored();
    void eraseSection();
    void unwritableFileIsReportedAndKept();
    void encodingIsKept_data();
    void encodingIsKept();
    void absurdFileIsRefusedAndKept();
    void readsParseTheFileOncePerChange();
    void replacedFileKeepsItsPermissions();

private:
    static void writeFile(const QString &path, const QByteArray &text);
    static QByteArray readFile(const QString &path);
};

// On failure QVERIFY returns only from this helper, so the calling test goes on with whatever was
// written.
void TestSettings::writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray TestSettings::readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestSettings::missingKeysReadEmptyOrZero()
{
    TestFolders f;
    IniFile ini(f.root() + "/none.set");
    // The file never exists, so text reads empty and numbers read 0.
    QCOMPARE(ini.read("CONST", "COMUNA"), QString());
    QCOMPARE(ini.readNumber("CONST", "LASTPACK"), 0.0);
}

void TestSettings::keysAndSectionsIgnoreCase()
{
    TestFolders f;
    IniFile ini(f.root() + "/a.set");
    // The key is written in mixed case and again in capitals but stays one line; omuna= matches
    // both spellings, so a second line would count 2.
    QVERIFY(ini.write("Const", "Comuna", "RUSCOVA"));
    QCOMPARE(ini.read("CONST", "COMUNA"), QStringLiteral("RUSCOVA"));
    QVERIFY(ini.write("CONST", "COMUNA", "VISEU"));
    QCOMPARE(readFile(ini.path()).count("omuna="), 1);
    QCOMPARE(ini.read("const", "comuna"), QStringLiteral("VISEU"));
}

void TestSettings::writeKeepsTheRestOfTheFile()
{
    TestFolders f;
    const QString path = f.root() + "/b.set";
    // A comment, CRLF endings and a blank line before the next section let the checks below see
    // where a new key lands.
    writeFile(path, "; comment line\r\n[INDEX]\r\nIDID=15\r\n\r\n[CONST]\r\nJUDET=25\r\n");
    IniFile ini(path);
    QVERIFY(ini.write("INDEX", "IDVOL", "3"));
    QVERIFY(ini.write("VAR", "ALONJA1", "x=y"));
    const QByteArray text = readFile(path);
    // IDVOL lands at the end of its own section, before the blank line, while VAR becomes a new
    // section.
    QVERIFY(text.startsWith("; comment line\r\n[INDEX]\r\nIDID=15\r\nIDVOL=3\r\n"));
    QVERIFY(text.contains("[CONST]\r\nJUDET=25\r\n"));
    // The line is split at the first =, so x=y comes back whole.
    QCOMPARE(ini.read("VAR", "ALONJA1"), QStringLiteral("x=y"));
    QCOMPARE(ini.read("INDEX", "IDID"), QStringLiteral("15"));
}

void TestSettings::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Numbers are written in their shortest form: 3.0 as 3, and 6567.0 with no fraction.
    QTest::newRow("version") << 1.0138 << "1.0138";
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("week") << 6567.0 << "6567";
    QTest::newRow("negative") << -1.5 << "-1.5";
}

void TestSettings::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    TestFolders f;
    IniFile ini(f.root() + "/n.set");
    QVERIFY(ini.writeNumber("CONST", "X", value));
    QCOMPARE(ini.read("CONST", "X"), text);
    QCOMPARE(ini.readNumber("CONST", "X"), value);
}

void TestSettings::garbageLinesAreKeptAndIgnored()
{
    TestFolders f;
    const QString path = f.root() + "/g.set";
    // The bytes hold control characters, a section header with no closing bracket, a non-number, a
    // line with no key, and spaces around a key and its value.
    writeFile(path, "\x01\x02garbage\n[INDEX\nIDID=abc\n=novalue\n[INDEX]\nIDLOG=12x\nIDVOL = 7 \n");
    IniFile ini(path);
    // 12x reads as 0 rather than 12, IDVOL with spaces reads as 7, and the write that follows
    // leaves the garbage lines in the file.
    QCOMPARE(ini.readNumber("INDEX", "IDLOG"), 0.0);
    QCOMPARE(ini.readNumber("INDEX", "IDVOL"), 7.0);
    QVERIFY(ini.write("INDEX", "IDADEV", "2"));
    QVERIFY(readFile(path).contains("garbage"));
    QCOMPARE(ini.read("INDEX", "IDADEV"), QStringLiteral("2"));
}

void TestSettings::eraseSection()
{
    TestFolders f;
    IniFile ini(f.root() + "/e.set");
    ini.write("IMPORT", "VOL", "1");
    ini.write("CONST", "ANUL", "2");
    // The section name matches regardless of case, and only that section is removed.
    QVERIFY(ini.eraseSection("import"));
    QCOMPARE(ini.read("IMPORT", "VOL"), QString());
    QCOMPARE(ini.read("CONST", "ANUL"), QStringLiteral("2"));
}

void TestSettings::unwritableFileIsReportedAndKept()
{
    // A folder where the file should be cannot be written over, whoever runs the test.
    TestFolders f;
    const QString path = f.root() + "/blocked.set";
    // A directory stands where the file should be, so the write fails whoever runs it, the read
    // stays empty, and the directory is left as it was.
    QVERIFY(QDir().mkpath(path));
    IniFile ini(path);
    QVERIFY(!ini.write("CONST", "COMUNA", "B"));
    QCOMPARE(ini.read("CONST", "COMUNA"), QString());
    QVERIFY(QFileInfo(path).isDir());
}

void TestSettings::encodingIsKept_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("written");     // the value written to another key
    QTest::addColumn<QByteArray>("expected"); // the file afterwards
    // The older program's file, in code page 1250: "Bucureşti Ţară".
    const QByteArray cp1250 = "[CONST]\r\nCOMUNA=Bucure\xBAti \xDE"
                              "ar\xE3\r\n";
    QTest::newRow("code page 1250") << cp1250 << QStringLiteral("Gălăţeni")
                                    << QByteArray(cp1250 + "PRIMAR=G\xE3l\xE3\xFE"
                                                           "eni\r\n");
    // A letter the code page lacks (s with comma below) turns the file into UTF-8, losing nothing.
    QTest::newRow("beyond the code page")
        << cp1250 << QStringLiteral("Mureș")
        << QByteArray("[CONST]\r\nCOMUNA=Bucureşti Ţară\r\nPRIMAR=Mureș\r\n");
    // UTF-8 files, with or without the byte order mark, stay UTF-8 and keep the mark.
    const QByteArray utf8 = "[CONST]\r\nCOMUNA=Bucureşti Ţară\r\n";
    QTest::newRow("utf-8") << utf8 << QStringLiteral("Gălăţeni") << QByteArray(utf8 + "PRIMAR=Gălăţeni\r\n");
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF" + utf8) << QStringLiteral("Ion")
                                     << QByteArray("\xEF\xBB\xBF" + utf8 + "PRIMAR=Ion\r\n");
}

void TestSettings::encodingIsKept()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, written);
    QFETCH(QByteArray, expected);
    TestFolders f;
    const QString path = f.root() + "/BZ2010.set";
    writeFile(path, file);
    IniFile ini(path);
    // COMUNA reads the same before and after the write in every row, so a switch to UTF-8 alters
    // no existing value.
    QCOMPARE(ini.read("CONST", "COMUNA"), QStringLiteral("Bucureşti Ţară"));
    QVERIFY(ini.write("CONST", "PRIMAR", written));
    QCOMPARE(readFile(path), expected);
    QCOMPARE(ini.read("CONST", "COMUNA"), QStringLiteral("Bucureşti Ţară"));
    QCOMPARE(ini.read("CONST", "PRIMAR"), written);
}

void TestSettings::absurdFileIsRefusedAndKept()
{
    TestFolders f;
    const QString path = f.root() + "/BZ2010.set";
    // One header plus MaxFileSize letters is over the limit, so the file is flagged too large:
    // reads give nothing, writing and erasing refuse, and the bytes stay as they were.
    const QByteArray huge = "[CONST]\r\nCOMUNA=" + QByteArray(IniFile::MaxFileSize, 'A') + "\r\n";
    writeFile(path, huge);
    IniFile ini(path);
    QVERIFY(ini.tooLarge());
    QCOMPARE(ini.read("CONST", "COMUNA"), QString());
    QVERIFY(!ini.write("CONST", "ANUL", "2"));
    QVERIFY(!ini.eraseSection("CONST"));
    QCOMPARE(readFile(path), huge);
}

// A settings file is parsed once and read from memory until it changes on disk; a change made by
// another program (another workstation) is seen at the next read.
void TestSettings::readsParseTheFileOncePerChange()
{
    TestFolders f;
    const QString path = f.root() + "/BZ2010.set";
    QByteArray text = "[CONST]\r\nCOMUNA=RUSCOVA\r\n";
    // About 15000 sections keep the text under MaxFileSize but make each parse costly, so 1000
    // reads in under a second show the file is parsed only once.
    for (int i = 0; i < 15000; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nKEY=" + QByteArray(30, 'x') + "\r\n";
    text += "[INDEX]\r\nIDID=5\r\n";
    writeFile(path, text);
    IniFile ini(path);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(text.size() < IniFile::MaxFileSize);
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(ini.readNumber("INDEX", "IDID"), 5.0);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // A second IniFile writes the file, and the first one sees the new value on its next read.
    IniFile other(path); // another workstation writes
    QVERIFY(other.write("INDEX", "IDID", "6"));
    QCOMPARE(ini.read("INDEX", "IDID"), QStringLiteral("6"));
}

// On a shared folder the file may be writable by the office's group: a write replaces it with a
// file of the same permissions, and leaves no temporary file behind.
void TestSettings::replacedFileKeepsItsPermissions()
{
    TestFolders f;
    QDir().mkpath(f.root() + "/shared");
    const QString path = f.root() + "/shared/BZ2010.set";
    writeFile(path, "[CONST]\r\nANUL=1\r\n");
    // The set includes group write, so the comparison after the write checks that the replaced
    // file carried it over.
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                      QFile::WriteUser | QFile::ReadGroup | QFile::WriteGroup |
                                      QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, shared));
    IniFile ini(path);
    QVERIFY(ini.write("CONST", "ANUL", "2"));
    QCOMPARE(QFile::permissions(path), shared);
    // Listing with Hidden also catches a leftover temporary file whose name starts with a dot.
    QCOMPARE(QDir(f.root() + "/shared").entryList(QDir::Files | QDir::Hidden), QStringList{"BZ2010.set"});
}

// Runs these tests without a GUI application; the moc include supplies the Q_OBJECT code for
// TestSettings.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
