/*
 * Drives the update path end to end against a local HTTPS test server and a test signing key. An
 * updater run downloads and records a signed newer version. Later starts of the main program then
 * do one of three things: launch that waiting version, count failed installs and fall back, or
 * discard a version that is not newer or not signed by the expected key. Other tests cover copying
 * and launching a carried updater, leaving a locked running updater alone, and the suggestion
 * window's sending, retry and field checks. Process launches only go into m_started, and message
 * boxes and hints are captured by sinks installed for the length of each test.
 */
#include "admin/adminsettings.h"
#include "app/startup.h"
#include "context/appcontext.h"
#include "feedback/ui/hints.h"
#include "support/httpsserver.h"
#include "support/signingkey.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"
#include "updates/suggestion.h"
#include "updates/ui/newversionnotice.h"
#include "updates/ui/sugestii.h"
#include "updates/updatelaunch.h"
#include "upgrade/signature.h"
#include "upgrade/ui/updaterrun.h"
#include "upgrade/waitingupdate.h"

#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <sodium.h>

namespace {

// Startup view that drops every status and progress update, so Startup can run with no window.
class NullView : public StartupView
{
public:
    void setStatus(const QString &) override {}
    void setProgressMaximum(int) override {}
    void setProgress(int) override {}
    void stepProgress() override {}
    void setDataStatus(const QString &) override {}
};

// One launch request as handed to the startProcess hook; tests read it back from m_started.
struct Started
{
    QString program;
    QStringList arguments;
    QString folder;
    QProcessEnvironment environment;
};

// Installs itself as the global hint sink while it exists and records each hint as a pair of the
// control's object name and the hint text, so a test can check which field was flagged. The
// destructor clears the sink, so later hints are not sent to a destroyed object.
class RecordedHints : public HintSink
{
public:
    RecordedHints() { SetHintSink(this); }
    ~RecordedHints() override { SetHintSink(nullptr); }
    void show(QWidget *control, const QString &, const QString &text, HintStyle) override
    {
        // Expects a non-null control, because it reads the control's object name.
        shown << qMakePair(control->objectName(), text);
    }
    QList<QPair<QString, QString>> shown;
};

} // namespace

class TestUpdates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void newerVersionDownloadedThenInstalledAtNextStart();
    void failedInstallationsFallBackToInstalledVersion();
    void installedOrUnsignedVersionIsRemoved_data();
    void installedOrUnsignedVersionIsRemoved();
    void updaterWrittenAndStartedWithItsArguments();
    void runningUpdaterIsLeftAlone();
    void suggestionArrivesIntact();
    void unsentSuggestionIsKeptAndOfferedAgain();
    void suggestionChecksRefuseBeforeSending_data();
    void suggestionChecksRefuseBeforeSending();
    void newVersionNoticeOncePerRun();

private:
    // One start of the program on the test's folders, up to the main window.
    bool start(TestFolders &folders, AppContext &ctx, const QString &carried = {},
               bool *endsForUpdate = nullptr);
    // Leaves the state a finished download would: it creates the update folder, writes the content
    // as the waiting file, then records its version and signature.
    void recordWaiting(const QString &programFolder, const QByteArray &content, const QString &version,
                       const QByteArray &signature);
    // Fills and sends the suggestion window by simulated typing while ShowSuggestions holds it
    // modal.
    void sendThroughWindow(TSugestii &window, const QString &name, const QString &phone, const QString &mail,
                           const QString &text);

    // Started once for the whole test case. Routes are replaced per test, but recorded queries
    // pile up across tests, so tests compare against a count taken before they act.
    TestHttpsServer m_server;
    // Its public half goes to both Startup and UpdaterRun. A signature made by a fresh TestKey
    // therefore fails verification.
    TestKey m_key;
    // Launches captured by start(); each test clears it before the start it checks.
    QList<Started> m_started;
};

void TestUpdates::initTestCase()
{
    QString error;
    // Every test needs the server, so a failed start aborts the whole case and shows the server's
    // error text.
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

// Runs Startup with fixed options: a fixed program path, no file-type registration, the test
// public key, and a startProcess hook that records the launch and reports success. run() returns
// false when the program must not go on to its main window; these tests pair that with
// endsForUpdate. finish() runs only after a successful run, and the database is closed before
// returning so the next start on the same folders begins afresh.
bool TestUpdates::start(TestFolders &, AppContext &ctx, const QString &carried, bool *endsForUpdate)
{
    NullView view;
    Startup startup(ctx, view);
    Startup::Options o;
    o.programFile = QStringLiteral("/opt/brazda/brazda");
    o.registerFileType = false;
    o.carriedUpdater = carried;
    o.updateKey = m_key.publicKey();
    o.startProcess = [this](const QString &program, const QStringList &arguments, const QString &folder,
                            const QProcessEnvironment &environment) {
        m_started << Started{program, arguments, folder, environment};
        return true;
    };
    const bool ok = startup.run(o);
    // endsForUpdate is reported whether or not run() succeeded, because a start that hands over to
    // an update returns false.
    if (endsForUpdate)
        *endsForUpdate = startup.endsForUpdate();
    if (ok)
        startup.finish();
    ctx.db.close();
    return ok;
}

void TestUpdates::recordWaiting(const QString &programFolder, const QByteArray &content,
                                const QString &version, const QByteArray &signature)
{
    // The update folder must exist before the waiting file can be written inside it.
    QVERIFY(MakeUpdateFolder(programFolder));
    QFile f(WaitingUpdateFile(programFolder));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The record is written after the file, and it pairs the version with the signature checked at
    // the next start.
    QVERIFY(RecordWaitingUpdate(programFolder, {version, signature}));
}

void TestUpdates::newerVersionDownloadedThenInstalledAtNextStart()
{
    TestFolders folders;
    const QByteArray kit("#!/bin/sh\necho installing 1.0140\n");
    m_server.setRoute(QStringLiteral("/kit/UpBZ2010C.exe"), {kit});
    // The list offers version 1.0140 for product 43, newer than the 1.0138 passed to the updater.
    // It also gives the kit's address and a base64 signature of exactly the bytes served.
    m_server.setRoute(QStringLiteral("/demo/UpList.php"),
                      {"[43]\nVER=1.0140\n// Noutati\nFILE=" + m_server.address().toUtf8() +
                       "/kit/UpBZ2010C.exe\nSIZE=1\nSIG=" + m_key.sign(kit).toBase64() + "\n"});
    ScriptedMessages messages;
    {
        // The updater runs with no delays and an offer callback that always accepts. The block
        // ends its life before the program is started below.
        UpdaterRun::Options o;
        o.programFolder = folders.programFolder();
        o.arguments = QStringList{"43", "1.0138", "12", "Brazda"};
        o.server = m_server.address();
        o.publicKey = m_key.publicKey();
        o.startDelay = o.checkDelay = o.endDelay = 0;
        UpdaterRun run(o);
        run.askOffer = [](const QString &, const QString &, const QStringList &) { return true; };
        QSignalSpy ended(&run, &UpdaterRun::ended);
        run.start();
        QVERIFY(ended.wait(15000));
    }
    // After a successful download the only message asks the user to reopen the program.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().text, QStringLiteral("Redeschideti programul pentru a fi actualizat!"));

    // The next start of the register program starts the new version instead of itself.
    m_started.clear();
    AppContext ctx;
    bool ends = false;
    // The start must not reach the main window and must report that it ends for an update.
    QVERIFY(!start(folders, ctx, {}, &ends));
    QVERIFY(ends);
    QCOMPARE(m_started.size(), 1);
    // Exactly one launch: the waiting file itself, given the program path as its only argument and
    // run from the program folder.
    QCOMPARE(m_started.first().program, WaitingUpdateFile(folders.programFolder()));
    QCOMPARE(m_started.first().arguments, QStringList{"/opt/brazda/brazda"});
    QCOMPARE(m_started.first().folder, folders.programFolder());
    // The UPGRADE machine setting turns to "DA" while an installation is in progress.
    QCOMPARE(ctx.settings.ReadMachineSetting("UPGRADE"), QStringLiteral("DA"));
    // Handing over to the new version shows no further message.
    QCOMPARE(messages.shown.size(), 1);
}

void TestUpdates::failedInstallationsFallBackToInstalledVersion()
{
    TestFolders folders;
    const QByteArray kit("kit 1.0140");
    // A correctly signed waiting version exists, but nothing ever installs it, so every start
    // finds it again.
    recordWaiting(folders.programFolder(), kit, QStringLiteral("1.0140"), m_key.sign(kit));
    ScriptedMessages messages;
    m_started.clear();
    // Each start up to MaxInstallAttempts launches the waiting file once and stores the attempt
    // number, 1, 2 and so on, in UPGRADEINCERCARI.
    for (int attempt = 1; attempt <= MaxInstallAttempts; ++attempt) {
        AppContext ctx;
        bool ends = false;
        QVERIFY(!start(folders, ctx, {}, &ends));
        QVERIFY(ends);
        QCOMPARE(ctx.settings.ReadMachineSetting("UPGRADEINCERCARI"), QString::number(attempt));
    }
    QCOMPARE(m_started.size(), MaxInstallAttempts);
    // Failed attempts produce no message until the attempts run out.
    QVERIFY(messages.shown.isEmpty());

    // The installation never brought the new version: the register opens with the installed one.
    AppContext ctx;
    // The start after the last attempt reaches the main window and launches nothing more.
    QVERIFY(start(folders, ctx));
    QCOMPARE(m_started.size(), MaxInstallAttempts);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().title, QStringLiteral("Actualizare program"));
    // The expected text names 3 attempts, so it must follow any change to MaxInstallAttempts.
    QVERIFY(messages.shown.first().text.contains(QStringLiteral("nu a putut fi instalata (3 incercari)")));
    QVERIFY(messages.shown.first().text.contains(QStringLiteral("versiunea instalata 1.0138")));
    // Giving up resets UPGRADE to "NU" and deletes both the waiting file and its record, so later
    // starts do not try again.
    QCOMPARE(ctx.settings.ReadMachineSetting("UPGRADE"), QStringLiteral("NU"));
    QVERIFY(!QFile::exists(WaitingUpdateFile(folders.programFolder())));
    QVERIFY(!QFile::exists(WaitingRecordFile(folders.programFolder())));
}

void TestUpdates::installedOrUnsignedVersionIsRemoved_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("signedRight");
    QTest::addColumn<bool>("told");
    // Versions not newer than the installed 1.0138 are removed silently, while a newer one signed
    // by another key is removed and reported.
    QTest::newRow("this very version") << QStringLiteral("1.0138") << true << false;
    QTest::newRow("an older version") << QStringLiteral("1.0100") << true << false;
    QTest::newRow("signed by another key") << QStringLiteral("1.0140") << false << true;
}

void TestUpdates::installedOrUnsignedVersionIsRemoved()
{
    QFETCH(QString, version);
    QFETCH(bool, signedRight);
    QFETCH(bool, told);
    TestFolders folders;
    const QByteArray kit("kit");
    // signedRight picks between the test key and a fresh key for the same bytes.
    recordWaiting(folders.programFolder(), kit, version, signedRight ? m_key.sign(kit) : TestKey().sign(kit));
    ScriptedMessages messages;
    m_started.clear();
    AppContext ctx;
    QVERIFY(start(folders, ctx));
    // None of the rows launches anything, and every start goes on to the main window.
    QVERIFY(m_started.isEmpty());
    // A message appears only for the row where told is true, and it names the signature problem.
    QCOMPARE(!messages.shown.isEmpty(), told);
    if (told)
        QVERIFY(messages.shown.first().text.contains(QStringLiteral("nu poarta semnatura producatorului")));
    QVERIFY(!QFile::exists(WaitingUpdateFile(folders.programFolder())));
    QCOMPARE(ctx.settings.ReadMachineSetting("UPGRADE"), QStringLiteral("NU"));
}

void TestUpdates::updaterWrittenAndStartedWithItsArguments()
{
    TestFolders folders;
    QTemporaryDir source;
    // The carried updater lives outside the program folder and has the same file name as the copy
    // Startup will write.
    const QString carried = QDir(source.path()).filePath("UpGrade");
    QFile f(carried);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("carried updater");
    f.close();
    {
        // These settings are written before the start: a town hall name with quotes and an
        // ampersand, county 12, and the web address Startup passes on to the updater.
        Settings s;
        s.setMachineFolder(folders.machineFolder());
        s.setDataFolder(folders.dataFolder());
        QVERIFY(s.WriteDataText("CONST", "COMUNA", QStringLiteral("Sat Nou \"Vale\" & Deal")));
        QVERIFY(s.WriteDataText("CONST", "JUDET", "12"));
        QVERIFY(s.WriteMachineSetting("ADRESAWEB", m_server.address()));
    }
    m_started.clear();
    AppContext ctx;
    // Startup copies the carried file into the program folder and launches the copy. The arguments
    // are product 43, the installed version, the county and the town hall name, with no quoting
    // added.
    QVERIFY(start(folders, ctx, carried));
    QCOMPARE(m_started.size(), 1);
    const QString written = QDir(folders.programFolder()).filePath("UpGrade");
    QCOMPARE(m_started.first().program, written);
    QCOMPARE(m_started.first().arguments,
             QStringList({"43", "1.0138", "12", QStringLiteral("Sat Nou \"Vale\" & Deal")}));
    // The server address goes through the environment, and a flag marks the process as the copied
    // updater.
    QCOMPARE(m_started.first().environment.value("BRAZDA_UPDATE_SERVER"), m_server.address());
    QCOMPARE(m_started.first().environment.value("BRAZDA_UPDATER_COPY"), QStringLiteral("1"));
    QFile copy(written);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("carried updater"));
    // The copy holds the carried bytes and gets owner execute permission, which it needs in order
    // to be launched.
    QVERIFY(copy.permissions() & QFile::ExeOwner);

    // Without a town hall name the updater is told "nespecificata".
    {
        // Clearing the town hall name checks the fallback value.
        Settings s;
        s.setDataFolder(folders.dataFolder());
        QVERIFY(s.WriteDataText("CONST", "COMUNA", ""));
    }
    AppContext again;
    QVERIFY(start(folders, again, carried));
    QCOMPARE(m_started.size(), 2);
    // Each start launches the updater again; the last argument becomes the fixed placeholder when
    // the name is empty.
    QCOMPARE(m_started.last().arguments.last(), QStringLiteral("nespecificata"));
}

void TestUpdates::runningUpdaterIsLeftAlone()
{
    TestFolders folders;
    QTemporaryDir source;
    const QString carried = QDir(source.path()).filePath("UpGrade");
    QFile f(carried);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("new copy");
    f.close();
    QVERIFY(MakeUpdateFolder(folders.programFolder()));
    // Holding the updater lock makes an updater look as if it is running.
    QLockFile running(UpdaterLockFile(folders.programFolder()));
    QVERIFY(running.tryLock(0));
    // A partial download belongs to that running updater.
    QFile partial(PartialUpdateFile(folders.programFolder()));
    QVERIFY(partial.open(QIODevice::WriteOnly));
    partial.write("half of a download");
    partial.close();
    m_started.clear();
    AppContext ctx;
    // The start still opens the program, but it launches nothing, keeps the partial download and
    // does not copy the carried updater.
    QVERIFY(start(folders, ctx, carried));
    QVERIFY(m_started.isEmpty());
    QVERIFY(QFile::exists(PartialUpdateFile(folders.programFolder())));
    QVERIFY(!QFile::exists(QDir(folders.programFolder()).filePath("UpGrade")));
}

void TestUpdates::sendThroughWindow(TSugestii &window, const QString &name, const QString &phone,
                                    const QString &mail, const QString &text)
{
    // ShowSuggestions blocks until the window closes, so the typing runs from WhenModal once the
    // window is modal.
    auto guard = WhenModal([&](QWidget *) {
        window.nume->clear();
        QTest::keyClicks(window.nume, name);
        // Return in the name field must move focus to the phone field, and Return in the town hall
        // field must move it to the text box. The focus checks fail if that order changes.
        QTest::keyClick(window.nume, Qt::Key_Return);
        QVERIFY(window.telefon_fax->hasFocus());
        window.telefon_fax->clear();
        QTest::keyClicks(window.telefon_fax, phone);
        window.mail->clear();
        QTest::keyClicks(window.mail, mail);
        QTest::keyClick(window.comuna, Qt::Key_Return);
        QVERIFY(window.produs->hasFocus());
        window.produs->setPlainText(text);
        // MemoBut sends. If the window is still open afterwards, as after a failed send, CloseBut
        // closes it so ShowSuggestions returns.
        window.MemoBut->click();
        if (window.isVisible())
            window.CloseBut->click();
    });
    window.ShowSuggestions();
}

void TestUpdates::suggestionArrivesIntact()
{
    TestContext t;
    QVERIFY(t.ctx.settings.WriteMachineSetting("ADRESAWEB", m_server.address()));
    AdminIdentity identity;
    identity.comuna = QStringLiteral("Brazda");
    identity.judet = 1;
    QVERIFY(WriteAdminIdentity(t.ctx.settings, identity));
    // The reply holds SUCCES on its own CRLF-separated line inside HTML, and the window accepts
    // that as delivered.
    m_server.setRoute(QStringLiteral("/sugestii.php"), {QByteArray("<html>\r\nSUCCES\r\n</html>")});
    ScriptedMessages messages;
    RecordedProgress progress;
    TSugestii window(t.ctx);
    window.timeout = 3000;
    // Ampersand, equals, hash, plus, percent, a newline and diacritics together check that the
    // form encoding loses nothing.
    const QString text = QStringLiteral("Lista a & b = c # d + e 100%\nȘtiință în țară: ăâîșț / {x} @y");
    sendThroughWindow(window, QStringLiteral("Ion  Pop"), QStringLiteral("0722222777"),
                      QStringLiteral("ion.pop@exemplu.ro"), text);
    const QMap<QString, QString> values =
        TestHttpsServer::decodeForm(m_server.queries(QStringLiteral("/sugestii.php")).last());
    // Line breaks in the text are sent as CRLF.
    QCOMPARE(values.value("produs"), QString(text).replace("\n", "\r\n"));
    // The name is sent with a fixed prefix, and the double blank typed in it collapses to one.
    QCOMPARE(values.value("nume"), QStringLiteral("BZ2010 Complet Ion Pop"));
    QCOMPARE(values.value("telefon_fax"), QStringLiteral("0722222777"));
    QCOMPARE(values.value("mail"), QStringLiteral("ion.pop@exemplu.ro"));
    // The town hall field is the town hall name and the county name joined by " / ", all
    // uppercased.
    QCOMPARE(values.value("comuna"), (identity.comuna + " / " + CountyNames.value(1)).toUpper());
    QCOMPARE(progress.description, QStringLiteral("Transmit mesajul..."));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown.first().text.startsWith(QStringLiteral("Mesajul a fost transmis!")));
    // After a success the name and mail are remembered in machine settings and the text box is
    // emptied.
    QCOMPARE(t.ctx.settings.ReadMachineSetting("SugestieNume"), QStringLiteral("Ion Pop"));
    QCOMPARE(t.ctx.settings.ReadMachineSetting("Mail"), QStringLiteral("ion.pop@exemplu.ro"));
    QVERIFY(window.produs->toPlainText().isEmpty());
}

void TestUpdates::unsentSuggestionIsKeptAndOfferedAgain()
{
    TestContext t;
    QVERIFY(t.ctx.settings.WriteMachineSetting("ADRESAWEB", m_server.address()));
    // A silent route accepts the request and never answers, so the send can only end by its
    // timeout.
    m_server.setRoute(QStringLiteral("/sugestii.php"), {QByteArray(), 200, TestHttpsServer::Mode::Silent});
    ScriptedMessages messages;
    RecordedProgress progress;
    const QString text = QStringLiteral("Nu merge listarea volumului 3, va rog verificati.");
    {
        TSugestii window(t.ctx);
        window.timeout = 1000;
        QElapsedTimer clock;
        clock.start();
        sendThroughWindow(window, QStringLiteral("Ion Pop"), QStringLiteral("0722222777"),
                          QStringLiteral("ion.pop@exemplu.ro"), text);
        // With a 1 s timeout, the whole attempt, error message included, must end well inside 8 s.
        QVERIFY(clock.elapsed() < 8000);
    }
    QCOMPARE(messages.shown.size(), 1);
    // The failure message says the text was kept, and the name is not remembered.
    QVERIFY(messages.shown.first().text.startsWith(QStringLiteral("Mesajul nu poate fi transmis!")));
    QVERIFY(messages.shown.first().text.contains(QStringLiteral("pastrata")));
    QVERIFY(t.ctx.settings.ReadMachineSetting("SugestieNume").isEmpty());

    // A later window (even in another run) offers the suggestion again; once it arrives it goes.
    m_server.setRoute(QStringLiteral("/sugestii.php"), {QByteArray("SUCCES")});
    TSugestii window(t.ctx);
    // prepare() loads the kept unsent text into the text box before the window is shown.
    window.prepare();
    QCOMPARE(window.produs->toPlainText(), text);
    auto guard = WhenModal([&](QWidget *) {
        window.nume->setText("Ion Pop");
        window.telefon_fax->setText("0722222777");
        window.mail->setText("ion.pop@exemplu.ro");
        window.MemoBut->click();
    });
    // ShowSuggestions returns true once the message is delivered.
    QVERIFY(window.ShowSuggestions());
    QCOMPARE(
        TestHttpsServer::decodeForm(m_server.queries(QStringLiteral("/sugestii.php")).last()).value("produs"),
        text);
    // After delivery the kept text is deleted, so it is not offered again.
    QVERIFY(UnsentSuggestion(t.ctx.folders.WindowsFolder).isEmpty());
}

void TestUpdates::suggestionChecksRefuseBeforeSending_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("hint");
    const QString ok = QStringLiteral("O sugestie destul de lunga.");
    // Each row breaks exactly one field; the single hint must name that field's object and its
    // message.
    QTest::newRow("name of two characters") << "Io"
                                            << "0722222777"
                                            << "ion.pop@exemplu.ro" << ok << "nume"
                                            << "Nume incorect!";
    QTest::newRow("telephone not beginning with 07, 03, 02 or 01")
        << "Ion Pop"
        << "0622222777"
        << "ion.pop@exemplu.ro" << ok << "telefon_fax"
        << "Telefon incorect!";
    QTest::newRow("two characters before the at sign") << "Ion Pop"
                                                       << "0722222777"
                                                       << "io@exemplu.ro" << ok << "mail"
                                                       << "Email incorect!";
    // Two lines of 4 and 5 characters make 9, one short of the 10 needed.
    QTest::newRow("two lines of nine characters") << "Ion Pop"
                                                  << "0722222777"
                                                  << "ion.pop@exemplu.ro"
                                                  << "abcd\nabcde"
                                                  << "produs"
                                                  << "Sugestia dvs e prea scurta!";
}

void TestUpdates::suggestionChecksRefuseBeforeSending()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, mail);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, hint);
    TestContext t;
    QVERIFY(t.ctx.settings.WriteMachineSetting("ADRESAWEB", m_server.address()));
    const int sentBefore = m_server.queries(QStringLiteral("/sugestii.php")).size();
    RecordedHints hints;
    ScriptedMessages messages;
    TSugestii window(t.ctx);
    auto guard = WhenModal([&](QWidget *) {
        window.nume->setText(name);
        window.telefon_fax->setText(phone);
        window.mail->setText(mail);
        window.produs->setPlainText(text);
        window.MemoBut->click();
        // A refused check leaves the window open, so the test has to close it.
        QVERIFY(window.isVisible());
        window.CloseBut->click();
    });
    // ShowSuggestions returns false when nothing was sent.
    QVERIFY(!window.ShowSuggestions());
    QCOMPARE(hints.shown.size(), 1);
    QCOMPARE(hints.shown.first(), qMakePair(field, hint));
    QVERIFY(messages.shown.isEmpty());
    // No request reaches the server, and no message box is shown.
    QCOMPARE(m_server.queries(QStringLiteral("/sugestii.php")).size(), sentBefore);
    // Characters are counted across lines, so 4 + 6 = 10 is enough.
    QVERIFY(!SuggestionTooShort({"abcd", "abcdef"})); // ten characters pass
}

void TestUpdates::newVersionNoticeOncePerRun()
{
    TBrazdaNoua notice(QStringLiteral("https://127.0.0.1:1"));
    // With true the notice neither opens nor counts as shown.
    notice.ShowNewVersionNotice(true);
    QVERIFY(!notice.shown());
    int opened = 0;
    auto guard = WhenModal([&](QWidget *w) {
        ++opened;
        QCOMPARE(w->windowTitle(), QStringLiteral("Brazda 2015-2019"));
        notice.CloseBut->click();
    });
    // The first call with false opens the notice as a modal window once; the callback checks its
    // title and closes it.
    notice.ShowNewVersionNotice(false);
    QCOMPARE(opened, 1);
    // A second call in the same run does nothing, because the notice is already marked shown.
    notice.ShowNewVersionNotice(false); // not again in this run
    QCOMPARE(opened, 1);
    QVERIFY(notice.shown());
}

// The window tests need a full widget application, not just a core one.
QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
