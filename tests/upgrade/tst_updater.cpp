/*
 * Tests the standalone updater against a local HTTPS test server. It checks how the update list is
 * parsed and what query is sent, and it takes a run through each way it can end. Those ways are:
 * no newer version, a download accepted into fixed file names, a refusal for a bad signature,
 * truncation or an error page, a declined offer, a silent server, a stop during download, and too
 * few arguments. The server and signing key last for the whole test case, and init() gives each
 * test a fresh empty program folder. Runs are built by makeRun with every delay at zero and a 1.5
 * s timeout, and runToEnd drives them by waiting on the ended signal.
 */
#include "feedback/messages.h"
#include "support/httpsserver.h"
#include "support/signingkey.h"
#include "upgrade/signature.h"
#include "upgrade/ui/download.h"
#include "upgrade/ui/updaterrun.h"
#include "upgrade/ui/viewup.h"
#include "upgrade/updatereply.h"
#include "upgrade/waitingupdate.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sodium.h>

namespace {

struct Shown
{
    QString title;
    QString text;
    int kind;
};

// Installs itself as the message sink while it exists, records each box and answers ResOk so no
// dialog blocks.
class RecordedMessages : public MessageSink
{
public:
    RecordedMessages() { SetMessageSink(this); }
    ~RecordedMessages() override { SetMessageSink(nullptr); }
    int show(const QString &title, const QString &text, int, int kind) override
    {
        shown << Shown{title, text, kind};
        return ResOk;
    }
    QList<Shown> shown;
};

QByteArray newVersionBody()
{
    // The installer header is followed by 300 KiB of padding.
    QByteArray body("#!/bin/sh\n# installer of version 1.0140\n");
    body += QByteArray(300 * 1024, 'x'); // several hundred blocks
    return body;
}

// Builds an update list with a section for product 12 placed before section 43 and a section 44
// after it. Section 43 holds the offered version, two note lines, the file address, a size and, if
// one is given, a signature. Then comes the installed version with a note that must not appear in
// the offer.
QByteArray replyFor(const QString &fileUrl, const QByteArray &signature, const QByteArray &version = "1.0140")
{
    QByteArray reply("[12]\nVER=9.0000\nFILE=https://elsewhere.invalid/other\n[43]\n");
    reply += "VER=" + version + "\n// Liste noi\n// Certificate corectate\nFILE=" + fileUrl.toUtf8() +
             "\nSIZE=301\n";
    // An empty signature leaves the SIG line out entirely, not just empty.
    if (!signature.isEmpty())
        reply += "SIG=" + signature.toBase64() + "\n";
    reply += "VER=1.0138\n//old\n[44]\nVER=3.0\n";
    return reply;
}

// Lists the relative paths of all files, hidden ones and those in subfolders included, sorted, so
// a test can assert exactly what a run left on disk.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void replyParsing_data();
    void replyParsing();
    void queryEncodesEveryValue();
    void noNewerVersion();
    void newerVersionDownloadedUnderFixedName_data();
    void newerVersionDownloadedUnderFixedName();
    void refusedDownloadLeavesNothing_data();
    void refusedDownloadLeavesNothing();
    void refusedOfferDownloadsNothing();
    void offerWindowShowsVersionsAndEscapeRefuses();
    void silentServerGivesConnectionError();
    void closingDuringDownloadDeletesPartialFile();
    void fewerThanFourArgumentsEndAtOnce();

private:
    // Defaults are product 43, installed version 1.0138, county 12 and a town hall name: the four
    // arguments a run needs.
    std::unique_ptr<UpdaterRun> makeRun(const QStringList &arguments = {"43", "1.0138", "12", "Brazda"});
    bool runToEnd(UpdaterRun &run, int ms = 15000);

    TestHttpsServer m_server;
    TestKey m_key;
    // Replaced in init() before each test; the previous temporary folder is removed with its
    // contents when the pointer lets it go.
    std::unique_ptr<QTemporaryDir> m_program;
};

void TestUpdater::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

void TestUpdater::init()
{
    m_program = std::make_unique<QTemporaryDir>();
}

std::unique_ptr<UpdaterRun> TestUpdater::makeRun(const QStringList &arguments)
{
    UpdaterRun::Options o;
    o.programFolder = m_program->path();
    o.arguments = arguments;
    o.server = m_server.address();
    o.publicKey = m_key.publicKey();
    o.startDelay = 0;
    o.checkDelay = 0;
    o.endDelay = 0;
    // A short timeout keeps the silent-server tests quick.
    o.timeout = 1500;
    return std::make_unique<UpdaterRun>(o);
}

bool TestUpdater::runToEnd(UpdaterRun &run, int ms)
{
    QSignalSpy ended(&run, &UpdaterRun::ended);
    run.start();
    return ended.wait(ms);
}

void TestUpdater::replyParsing_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("newVersion");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("fileUrl");

    // Without a [43] section the result is UpdateNone, and no version, notes or file are filled
    // in.
    QTest::newRow("no section for the product") << QByteArray("[42]\nVER=2.0\nFILE=https://x/a\n")
                                                << int(UpdateNone) << QString() << QStringList() << QString();
    // Only the section's first VER is compared. When it equals the installed version the result is
    // none, and no notes are collected.
    QTest::newRow("first version equal to the installed one")
        << QByteArray("[43]\nVER=1.0138\n//a\nFILE=https://x/a\nVER=1.0100\n") << int(UpdateNone)
        << QStringLiteral("1.0138") << QStringList() << QString();
    // Blanks around the header, CRLF endings and blanks after // are trimmed. Notes come from
    // every version newer than the installed one, in order, so "noua" and "veche" are kept and
    // "nu" is not.
    QTest::newRow("two newer versions, newest first")
        << QByteArray(" [43] \r\nVER=1.0140\r\n// noua\r\nFILE=https://x/a\r\nVER=1.0139\r\n//   veche \r\n"
                      "VER=1.0138\r\n//nu\r\n")
        << int(UpdateNewer) << QStringLiteral("1.0140") << QStringList{"noua", "veche"}
        << QStringLiteral("https://x/a");
    // Keys match in any case, and FILE from the next section is ignored because reading stops at
    // its header.
    QTest::newRow("keys in any case, reading stops at the next section")
        << QByteArray("[43]\nver=1.0200\nfile=https://x/b\n[44]\nFILE=https://x/c\n") << int(UpdateNewer)
        << QStringLiteral("1.0200") << QStringList() << QStringLiteral("https://x/b");
    // A newer version without a FILE is still UpdateNone, though its version and notes are
    // reported.
    QTest::newRow("newer version without a file")
        << QByteArray("[43]\nVER=1.0200\n//a\n") << int(UpdateNone) << QStringLiteral("1.0200")
        << QStringList{"a"} << QString();
    // A header on the last line with nothing after it offers nothing.
    QTest::newRow("section line is the last line")
        << QByteArray("x\n[43]") << int(UpdateNone) << QString() << QStringList() << QString();
    // A reply that begins with an HTML doctype counts as a connection error, even when a valid
    // section follows it.
    QTest::newRow("web server error page")
        << QByteArray("<!DOCTYPE html>\n[43]\nVER=2\nFILE=https://x/a\n") << int(UpdateConnection)
        << QString() << QStringList() << QString();
}

void TestUpdater::replyParsing()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QString, newVersion);
    QFETCH(QStringList, notes);
    QFETCH(QString, fileUrl);
    UpdaterArguments a;
    a.product = QStringLiteral("43");
    a.version = VersionNumber(QStringLiteral("1.0138"));
    const UpdateOffer offer = ParseUpdateReply(reply, a);
    QCOMPARE(offer.result, result);
    QCOMPARE(offer.newVersion, newVersion);
    QCOMPARE(offer.notes, notes);
    // The file address is checked only when a newer version is offered.
    if (result == UpdateNewer)
        QCOMPARE(offer.fileUrl, fileUrl);
}

void TestUpdater::queryEncodesEveryValue()
{
    m_server.setRoute(QStringLiteral("/demo/UpList.php"), {QByteArray("[43]\nVER=1.0100\n")});
    // The value holds every character that has a meaning in a form query, plus diacritics and an
    // already-encoded blank.
    const QString townHall = QStringLiteral("Sânmartin & Țara #1+2 =a%20b");
    // The county value embeds "&x=1", which would add a fourth field if it were not encoded.
    auto run = makeRun({"43", "1.0138", "12&x=1", townHall});
    QVERIFY(runToEnd(*run));
    const QList<QByteArray> queries = m_server.queries(QStringLiteral("/demo/UpList.php"));
    QVERIFY(!queries.isEmpty());
    const QMap<QString, QString> values = TestHttpsServer::decodeForm(queries.last());
    QCOMPARE(values.value("pr"), QStringLiteral("43"));
    QCOMPARE(values.value("nj"), QStringLiteral("12&x=1"));
    QCOMPARE(values.value("lc"), townHall);
    // Exactly three fields are sent: product, county and town hall; the installed version is not
    // among them.
    QCOMPARE(values.size(), 3);
}

void TestUpdater::noNewerVersion()
{
    m_server.setRoute(QStringLiteral("/demo/UpList.php"),
                      {replyFor(QStringLiteral("https://x/a"), {}, "1.0138")});
    RecordedMessages messages;
    auto run = makeRun();
    bool asked = false;
    // The offer callback only records that it was called.
    run->askOffer = [&](const QString &, const QString &, const QStringList &) { return asked = true; };
    QVERIFY(runToEnd(*run));
    QCOMPARE(run->result(), int(UpdateNone));
    QCOMPARE(run->notice()->Descr->text(), QStringLiteral("Aveti deja ultima versiune a programului."));
    QVERIFY(!asked);
    QVERIFY(messages.shown.isEmpty());
    // Nothing is recorded as waiting when there is no newer version.
    QVERIFY(!ReadWaitingUpdate(m_program->path()));
}

void TestUpdater::newerVersionDownloadedUnderFixedName_data()
{
    QTest::addColumn<QString>("path");
    // The download paths name other folders, the updater's own file or a library; the saved name
    // must never come from the address.
    QTest::newRow("plain name") << QStringLiteral("/kit/UpBZ2010C.exe");
    QTest::newRow("climbing out of the folder") << QStringLiteral("/kit/..%2F..%2Fbrazda");
    QTest::newRow("the program's own name") << QStringLiteral("/kit/UpGrade");
    QTest::newRow("a library") << QStringLiteral("/kit/libQt6Core.so.6");
}

void TestUpdater::newerVersionDownloadedUnderFixedName()
{
    QFETCH(QString, path);
    const QByteArray body = newVersionBody();
    m_server.setRoute(path, {body}); // routes are matched as sent, still encoded
    m_server.setRoute(QStringLiteral("/demo/UpList.php"),
                      {replyFor(m_server.address() + path, m_key.sign(body))});
    RecordedMessages messages;
    auto run = makeRun();
    QString installed, newest;
    QStringList notes;
    run->askOffer = [&](const QString &i, const QString &n, const QStringList &l) {
        installed = i;
        newest = n;
        notes = l;
        return true;
    };
    QVERIFY(runToEnd(*run));
    QCOMPARE(run->result(), int(UpdateNewer));
    // Versions reach askOffer written with the system decimal point, which is stripped so the
    // comparison works in any locale.
    QCOMPARE(installed.remove(QLocale::system().decimalPoint()), QStringLiteral("10138"));
    QCOMPARE(newest.remove(QLocale::system().decimalPoint()), QStringLiteral("10140"));
    QCOMPARE(notes, QStringList({"Liste noi", "Certificate corectate"}));
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().text, QStringLiteral("Redeschideti programul pentru a fi actualizat!"));

    // Only the fixed names of the private folder were written, whatever the address named.
    QCOMPARE(filesUnder(m_program->path()),
             QStringList({"Actualizare/UpBZ2010C", "Actualizare/UpBZ2010C.txt"}));
    QFile file(WaitingUpdateFile(m_program->path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
    // The mask 0077 covers the group and other bits, so the folder must give no access to anyone
    // but its owner.
    QCOMPARE(QFileInfo(UpdateFolder(m_program->path())).permissions() & 0x0077, QFile::Permissions());
    const auto waiting = ReadWaitingUpdate(m_program->path());
    QVERIFY(waiting);
    QCOMPARE(waiting->version, QStringLiteral("1.0140"));
    // The recorded signature verifies against the saved file with the public key.
    QVERIFY(VerifyUpdateSignature(file.fileName(), waiting->signature, m_key.publicKey()));
}

void TestUpdater::refusedDownloadLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("signedRight");
    QTest::addColumn<bool>("withSignature");
    QTest::addColumn<QString>("reason");
    const QByteArray body = newVersionBody();
    // The rows are a wrong key, no SIG line, a transfer cut short, and an HTML page signed
    // correctly that must be rejected by its content.
    QTest::newRow("signed by another key")
        << body << int(TestHttpsServer::Mode::Normal) << false << true << QStringLiteral("semnatura");
    QTest::newRow("no signature in the reply")
        << body << int(TestHttpsServer::Mode::Normal) << true << false << QStringLiteral("semnatura");
    QTest::newRow("truncated transfer")
        << body << int(TestHttpsServer::Mode::Truncated) << true << true << QStringLiteral("intrerupt");
    QTest::newRow("error page instead of the program")
        << QByteArray("<!DOCTYPE html><p>404</p>") << int(TestHttpsServer::Mode::Normal) << true << true
        << QStringLiteral("pagina de eroare");
}

void TestUpdater::refusedDownloadLeavesNothing()
{
    QFETCH(QByteArray, served);
    QFETCH(int, mode);
    QFETCH(bool, signedRight);
    QFETCH(bool, withSignature);
    QFETCH(QString, reason);
    // signedRight chooses between the test key and a fresh key for the served bytes.
    const QByteArray signature = signedRight ? m_key.sign(served) : TestKey().sign(served);
    m_server.setRoute(QStringLiteral("/kit/new"), {served, 200, TestHttpsServer::Mode(mode)});
    m_server.setRoute(QStringLiteral("/demo/UpList.php"),
                      {replyFor(m_server.address() + "/kit/new", withSignature ? signature : QByteArray())});
    RecordedMessages messages;
    auto run = makeRun();
    run->askOffer = [](const QString &, const QString &, const QStringList &) { return true; };
    QSignalSpy ended(run.get(), &UpdaterRun::ended);
    run->start();
    // QTRY polls the event loop until the run reports the failed download.
    QTRY_VERIFY_WITH_TIMEOUT(run->downloadFailed(), 15000);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().title, QStringLiteral("Actualizare program"));
    // There is exactly one error box, whose text starts with a CR-terminated heading and names the
    // reason.
    QVERIFY(messages.shown.first().text.startsWith(QStringLiteral("Eroare la actualizare!\r")));
    QVERIFY2(messages.shown.first().text.contains(reason), qPrintable(messages.shown.first().text));
    QCOMPARE(messages.shown.first().kind, int(MsgError));
    // A refused download leaves no file behind, not even a partial one.
    QCOMPARE(filesUnder(m_program->path()), QStringList());
    // The updater stays in the tray after a failed download until "Inchide." is chosen.
    QVERIFY(ended.isEmpty());
    // StopUpdate emits ended at once, and the run had not ended before it.
    run->StopUpdate();
    QCOMPARE(ended.size(), 1);
}

void TestUpdater::refusedOfferDownloadsNothing()
{
    m_server.setRoute(QStringLiteral("/demo/UpList.php"),
                      {replyFor(m_server.address() + "/kit/new", m_key.sign(newVersionBody()))});
    m_server.setRoute(QStringLiteral("/kit/new"), {newVersionBody()});
    // Queries pile up across tests, so the count is taken before the run.
    const int downloadsBefore = m_server.queries(QStringLiteral("/kit/new")).size();
    auto run = makeRun();
    // Declining the offer must stop the run before any download request.
    run->askOffer = [](const QString &, const QString &, const QStringList &) { return false; };
    QVERIFY(runToEnd(*run));
    QCOMPARE(m_server.queries(QStringLiteral("/kit/new")).size(), downloadsBefore);
    QCOMPARE(filesUnder(m_program->path()), QStringList());
}

void TestUpdater::offerWindowShowsVersionsAndEscapeRefuses()
{
    m_server.setRoute(QStringLiteral("/demo/UpList.php"),
                      {replyFor(m_server.address() + "/kit/new", m_key.sign(newVersionBody()))});
    const int downloadsBefore = m_server.queries(QStringLiteral("/kit/new")).size();
    auto run = makeRun();
    QString installed, newest, notes;
    // No askOffer is set, so the real TDownload dialog opens modally. A 10 ms timer waits until it
    // is visible, reads its labels and notes, and presses Escape, which counts as a refusal.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *offer = qobject_cast<TDownload *>(QApplication::activeModalWidget());
        if (!offer || !offer->isVisible())
            return;
        poll.stop();
        installed = offer->VerOld->text();
        newest = offer->VerNou->text();
        notes = offer->ModiList->toPlainText();
        QTest::keyClick(offer, Qt::Key_Escape);
    });
    poll.start(10);
    QVERIFY(runToEnd(*run));
    const QString separator = QLocale::system().decimalPoint();
    QCOMPARE(installed, "1" + separator + "0138");
    QCOMPARE(newest, "1" + separator + "0140");
    // The notes appear one per line, in the order they were listed.
    QCOMPARE(notes, QStringLiteral("Liste noi\nCertificate corectate"));
    QCOMPARE(run->offerWindow()->windowTitle(), QStringLiteral("Brazda 2010"));
    QCOMPARE(m_server.queries(QStringLiteral("/kit/new")).size(), downloadsBefore);
}

void TestUpdater::silentServerGivesConnectionError()
{
    m_server.setRoute(QStringLiteral("/demo/UpList.php"), {QByteArray(), 200, TestHttpsServer::Mode::Silent});
    auto run = makeRun();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(runToEnd(*run, 10000));
    // With the 1.5 s timeout from makeRun, the run must end well under 6 s and report a connection
    // error.
    QVERIFY(clock.elapsed() < 6000);
    QCOMPARE(run->result(), int(UpdateConnection));
    QCOMPARE(run->notice()->Descr->text(), QStringLiteral("Eroare de conectare."));
}

void TestUpdater::closingDuringDownloadDeletesPartialFile()
{
    // The download route never answers, so the run stays in the download until it is stopped.
    m_server.setRoute(QStringLiteral("/kit/slow"), {QByteArray(), 200, TestHttpsServer::Mode::Silent});
    m_server.setRoute(QStringLiteral("/demo/UpList.php"),
                      {replyFor(m_server.address() + "/kit/slow", m_key.sign("x"))});
    auto run = makeRun();
    run->askOffer = [](const QString &, const QString &, const QStringList &) { return true; };
    QSignalSpy ended(run.get(), &UpdaterRun::ended);
    run->start();
    // Stop only once the partial file exists, so the test covers its removal.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(PartialUpdateFile(m_program->path())), 10000);
    run->StopUpdate();
    QCOMPARE(ended.size(), 1);
    // Stopping ends the run at once, with UpdateStopped, and deletes the partial file.
    QCOMPARE(run->result(), int(UpdateStopped));
    QCOMPARE(filesUnder(m_program->path()), QStringList());
}

void TestUpdater::fewerThanFourArgumentsEndAtOnce()
{
    const int before = m_server.queries(QStringLiteral("/demo/UpList.php")).size();
    auto run = makeRun({"43", "1.0138", "12"});
    // With three arguments the run ends without sending any query to the server.
    QVERIFY(runToEnd(*run, 2000));
    QCOMPARE(m_server.queries(QStringLiteral("/demo/UpList.php")).size(), before);
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
