/*
 * Qt Test suite for choosing a PostgreSQL server to hold the data, driven through the
 * administration window and through program startup. The window tests pick the server by keyboard,
 * click the save button, then check three things: the `programMustEnd` signal, the messages
 * recorded by `ScriptedMessages`, and the settings read back from the data file's ini. The startup
 * tests first write a server choice into the data folder's settings file. They then run `Startup`
 * with a view that keeps only its data status, and check which database engine was opened and
 * whether a local data file appeared.
 */
#include "admin/ui/adminwindow.h"
#include "app/startup.h"
#include "settings/inifile.h"
#include "settings/serverchoice.h"
#include "support/pgcluster.h"
#include "support/serverfolder.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Ignores all progress and status calls and keeps only the last data status text, which the
// startup test compares against the server's label.
class SilentView : public StartupView
{
public:
    void setStatus(const QString &) override {}
    void setProgressMaximum(int) override {}
    void setProgress(int) override {}
    void stepProgress() override {}
    void setDataStatus(const QString &text) override { dataStatus = text; }
    QString dataStatus;
};

// Focus comes first so the key events reach this field; select-all plus Delete empties it, so the
// typed text replaces any earlier value instead of being appended.
void Retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Chooses the server in the window's fields as a clerk does, by keyboard.
void TypeServer(TForm4 &admin, const ServerAddress &address)
{
    // One Down press must move the combo from index 0 to 1, the index a stored server choice is
    // shown with again at load time.
    admin.MotorC->setFocus();
    QTest::keyClick(admin.MotorC, Qt::Key_Down);
    QCOMPARE(admin.MotorC->currentIndex(), 1);
    Retype(admin.GazdaE, address.host);
    Retype(admin.PortE, QString::number(address.port));
    Retype(admin.BazaE, address.database);
    Retype(admin.UtilizatorE, address.user);
}

} // namespace

class TestServerChoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void serverFieldsAreStoredAndShownAgain();
    void unreachableServerIsNotStored();
    void emptyServerIsQuestionedWhenTheFolderHoldsData();
    void startWorksOnTheServerTheSettingsName();
    void startOnUnreachableServerOffersAdministration_data();
    void startOnUnreachableServerOffersAdministration();
};

void TestServerChoice::initTestCase()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    PG_TEST_DATABASE(probe); // the server starts here, or every test fails with the reason
}

void TestServerChoice::serverFieldsAreStoredAndShownAgain()
{
    TestContext t;
    ScriptedMessages messages;
    PG_TEST_DATABASE(address);
    {
        TForm4 admin(t.ctx);
        admin.LoadAdminSettings();
        // The server fields stay disabled until the combo is moved to index 1.
        QVERIFY(!admin.GazdaE->isEnabled());
        QSignalSpy ends(&admin, &TForm4::programMustEnd);
        TypeServer(admin, address);
        QVERIFY(admin.GazdaE->isEnabled());
        QTest::mouseClick(admin.SaveBut, Qt::LeftButton);
        // A reachable server is saved with exactly one end signal, and the last message must name
        // the server's label.
        QCOMPARE(ends.size(), 1);
        QVERIFY(!messages.shown.isEmpty());
        QVERIFY2(messages.shown.last().text.contains(address.label()),
                 qPrintable(messages.shown.last().text));
    }
    // The inner block has already destroyed the window, so the file is read back and reloaded only
    // after the first window is gone.
    const ServerChoice stored = ReadServerChoice(IniFile(t.ctx.settings.dataFile().path()));
    QVERIFY(stored.onServer);
    QCOMPARE(stored.address.host, address.host);
    QCOMPARE(stored.address.port, address.port);
    QCOMPARE(stored.address.database, address.database);
    QCOMPARE(stored.address.user, address.user);
    // Uppercasing the bytes makes the check match the word in any letter case.
    QVERIFY(!BytesOf(t.ctx.settings.dataFile().path()).toUpper().contains("PAROLA"));

    // A fresh window must show the stored choice, proving the round trip through the file.
    TForm4 again(t.ctx);
    again.LoadAdminSettings();
    QCOMPARE(again.MotorC->currentIndex(), 1);
    QCOMPARE(again.GazdaE->text(), address.host);
    QCOMPARE(again.PortE->text(), QString::number(address.port));
    QCOMPARE(again.BazaE->text(), address.database);
    QCOMPARE(again.UtilizatorE->text(), address.user);
}

void TestServerChoice::unreachableServerIsNotStored()
{
    TestContext t;
    ScriptedMessages messages;
    // The file bytes before the attempt let the last check confirm that the key is neither added
    // nor removed.
    const QByteArray before = BytesOf(t.ctx.settings.dataFile().path());
    const ServerAddress wrong = UnreachableServer();
    TForm4 admin(t.ctx);
    admin.LoadAdminSettings();
    QSignalSpy ends(&admin, &TForm4::programMustEnd);
    TypeServer(admin, wrong);
    QTest::mouseClick(admin.SaveBut, Qt::LeftButton);
    QCOMPARE(ends.size(), 0);
    // Failure leaves the window open, or at least not accepted.
    QVERIFY(admin.isVisible() || admin.result() != QDialog::Accepted);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Conectare server"));
    QVERIFY2(messages.shown[0].text.contains(wrong.label()), qPrintable(messages.shown[0].text));
    QVERIFY(!DataSettingsOnServer(t.ctx));
    QCOMPARE(BytesOf(t.ctx.settings.dataFile().path()).contains("GAZDA"), before.contains("GAZDA"));
}

void TestServerChoice::emptyServerIsQuestionedWhenTheFolderHoldsData()
{
    TestContext t;
    ScriptedMessages messages;
    // The scripted reply declines the question that the inserted row provokes.
    messages.answer(ResNo);
    // Inserting one row makes the local database hold data, which is what triggers the question.
    t.ctx.db.exec(QStringLiteral("INSERT INTO Adeverinte (IDADEV, TIPADEV, SERVESTE) VALUES (?, ?, ?)"),
                  {1, QStringLiteral("x"), QStringLiteral("y")});
    PG_TEST_DATABASE(address);
    TForm4 admin(t.ctx);
    admin.LoadAdminSettings();
    QSignalSpy ends(&admin, &TForm4::programMustEnd);
    TypeServer(admin, address);
    QTest::mouseClick(admin.SaveBut, Qt::LeftButton);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].text.contains(QStringLiteral("Muta datele pe server")));
    // The question must offer Yes/No with No as the default.
    QCOMPARE(messages.shown[0].buttons, int(BtnYesNoDefaultNo));
    QCOMPARE(ends.size(), 0);
    QVERIFY(!DataSettingsOnServer(t.ctx));
}

void TestServerChoice::startWorksOnTheServerTheSettingsName()
{
    TestFolders folders;
    QDir().mkpath(folders.dataFolder());
    PG_TEST_DATABASE(address);
    // The choice is written into the data folder's settings file before startup, which is the file
    // startup is expected to read.
    IniFile settings(QDir(folders.dataFolder()).filePath(QStringLiteral("BZ2010.set")));
    QVERIFY(WriteServerChoice(settings, ServerChoice{true, address}));
    ScriptedMessages messages;
    AppContext ctx;
    SilentView view;
    Startup startup(ctx, view);
    Startup::Options options;
    options.programFile = QStringLiteral("/usr/bin/brazda");
    // File-type registration is turned off so the run does not touch system settings.
    options.registerFileType = false;
    QVERIFY(startup.run(options));
    QCOMPARE(ctx.db.engine(), Database::Engine::PostgreSQL);
    QVERIFY(ctx.db.tableExists(QStringLiteral("Cap2a")));
    QCOMPARE(view.dataStatus, QStringLiteral("Lucru pe server: ") + address.label());
    // Working on the server must not create a local data file.
    QVERIFY(!QFileInfo::exists(QDir(folders.dataFolder()).filePath(QStringLiteral("BZ2010.db"))));
    startup.finish();
}

void TestServerChoice::startOnUnreachableServerOffersAdministration_data()
{
    // Each row replays the same unreachable start with one of the two possible replies.
    QTest::addColumn<int>("answer");
    QTest::newRow("administration wanted") << int(ResYes);
    QTest::newRow("administration declined") << int(ResNo);
}

void TestServerChoice::startOnUnreachableServerOffersAdministration()
{
    QFETCH(int, answer);
    TestFolders folders;
    QDir().mkpath(folders.dataFolder());
    const ServerAddress wrong = UnreachableServer();
    IniFile settings(QDir(folders.dataFolder()).filePath(QStringLiteral("BZ2010.set")));
    QVERIFY(WriteServerChoice(settings, ServerChoice{true, wrong}));

    ScriptedMessages messages;
    messages.answer(answer);
    AppContext ctx;
    SilentView view;
    Startup startup(ctx, view);
    Startup::Options options;
    options.programFile = QStringLiteral("/usr/bin/brazda");
    options.registerFileType = false;
    int asked = 0;
    // Counts how often a password would be asked for; the empty optional stands for "no password
    // given".
    options.askServerPassword = [&asked](const QString &) {
        ++asked;
        return std::optional<QString>();
    };
    // Startup must fail whichever reply is given.
    QVERIFY(!startup.run(options));
    startup.finish();
    QCOMPARE(asked, 0); // the server was not reached at all: no password can help
    QCOMPARE(messages.shown.size(), 1);
    const RecordedMessage &m = messages.shown[0];
    QCOMPARE(m.title, QStringLiteral("Conectare server"));
    QVERIFY2(m.text.contains(wrong.label()), qPrintable(m.text));
    QVERIFY(m.text.contains(QStringLiteral("Administrare program")));
    QCOMPARE(m.buttons, int(BtnYesNo));
    // The reply to the single question decides whether administration is wanted.
    QCOMPARE(startup.administrationWanted(), answer == ResYes);
    // The folder's own file is not used in the server's place.
    QVERIFY(!QFileInfo::exists(QDir(folders.dataFolder()).filePath(QStringLiteral("BZ2010.db"))));
}

int main(int argc, char **argv)
{
    // Widgets need a `QApplication`, and `qExec` receives the arguments so test selection flags
    // still work.
    QApplication app(argc, argv);
    TestServerChoice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverchoice.moc"
