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

private:
    static void writeFile(const QString &path, const QByteArray &text);
    static QByteArray readFile(const QString &path);
};

void TestSettings::writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray TestSettings::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestSettings::missingKeysReadEmptyOrZero()
{
    TestFolders f;
    IniFile ini(f.root() + "/none.set");
    QCOMPARE(ini.read("CONST", "COMUNA"), QString());
    QCOMPARE(ini.readNumber("CONST", "LASTPACK"), 0.0);
}

void TestSettings::keysAndSectionsIgnoreCase()
{
    TestFolders f;
    IniFile ini(f.root() + "/a.set");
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
    writeFile(path, "; comment line\r\n[INDEX]\r\nIDID=15\r\n\r\n[CONST]\r\nJUDET=25\r\n");
    IniFile ini(path);
    QVERIFY(ini.write("INDEX", "IDVOL", "3"));
    QVERIFY(ini.write("VAR", "ALONJA1", "x=y"));
    const QByteArray text = readFile(path);
    QVERIFY(text.startsWith("; comment line\r\n[INDEX]\r\nIDID=15\r\nIDVOL=3\r\n"));
    QVERIFY(text.contains("[CONST]\r\nJUDET=25\r\n"));
    QCOMPARE(ini.read("VAR", "ALONJA1"), QStringLiteral("x=y"));
    QCOMPARE(ini.read("INDEX", "IDID"), QStringLiteral("15"));
}

void TestSettings::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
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
    writeFile(path, "\x01\x02garbage\n[INDEX\nIDID=abc\n=novalue\n[INDEX]\nIDLOG=12x\nIDVOL = 7 \n");
    IniFile ini(path);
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
    QVERIFY(ini.eraseSection("import"));
    QCOMPARE(ini.read("IMPORT", "VOL"), QString());
    QCOMPARE(ini.read("CONST", "ANUL"), QStringLiteral("2"));
}

void TestSettings::unwritableFileIsReportedAndKept()
{
    // A folder where the file should be cannot be written over, whoever runs the test.
    TestFolders f;
    const QString path = f.root() + "/blocked.set";
    QVERIFY(QDir().mkpath(path));
    IniFile ini(path);
    QVERIFY(!ini.write("CONST", "COMUNA", "B"));
    QCOMPARE(ini.read("CONST", "COMUNA"), QString());
    QVERIFY(QFileInfo(path).isDir());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
