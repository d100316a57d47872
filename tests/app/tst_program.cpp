#include "app/resourcefiles.h"
#include "app/ui/application.h"
#include "app/ui/mainwindow.h"
#include "db/database.h"
#include "db/sqlerror.h"
#include "files/documents.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

QStringList LogActions(const QString &dataFolder)
{
    if (!QFileInfo::exists(dataFolder + "/BZ2010.db"))
        return {};
    QStringList actions;
    try {
        Database db;
        db.open(dataFolder);
        QSqlQuery q = db.query("SELECT ACTIUNE FROM Log ORDER BY IDLOG");
        while (q.next())
            actions << q.value(0).toString();
    } catch (const SqlError &) {
        return {}; // the program is still creating its tables
    }
    return actions;
}

// Acts on the next modal window shown over the main window.
std::unique_ptr<QTimer> WhenOver(QWidget *main, std::function<void(QWidget *)> act)
{
    auto timer = std::make_unique<QTimer>();
    QTimer *t = timer.get();
    auto tries = std::make_shared<int>(0);
    QObject::connect(t, &QTimer::timeout, t, [t, tries, main, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != main && w->isVisible()) {
            t->stop();
            act(w);
        } else if (++*tries > 500) {
            t->stop();
        }
    });
    t->start(10);
    return timer;
}

} // namespace

// Whole runs of the program on the test's folders: start-up, main window, closing steps.
class TestProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startAndCloseWriteTheHistoryAndKeepTheYear();
    void sessionEndClosesAsTheWindowDoes_data();
    void sessionEndClosesAsTheWindowDoes();
    void sessionEndClosesTheWindowsOverTheMainWindow();
    void sessionEndDuringAStartUpNotice();
    void documentThatCannotOpenIsReported_data();
    void documentThatCannotOpenIsReported();

private:
    // Runs the program; act() gets the main window once it shows, then the window is closed.
    int runOnce(const std::function<void(TForm3 &)> &act, QStringList *unexpected);
};

int TestProgram::runOnce(const std::function<void(TForm3 &)> &act, QStringList *unexpected)
{
    QTimer poll;
    int ticks = 0;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *main = qobject_cast<TForm3 *>(w)) {
            poll.stop();
            act(*main);
            main->close();
        } else if (w && w->isVisible()) {
            *unexpected << w->windowTitle(); // a message nobody expected: answer it and note it
            w->close();
        } else if (++ticks > 3000) {
            poll.stop();
        }
    });
    poll.start(10);
    BrazdaProgram program;
    return program.run(*qApp, QStringLiteral("/usr/bin/brazda"), {});
}

void TestProgram::startAndCloseWriteTheHistoryAndKeepTheYear()
{
    TestFolders f;
    QStringList unexpected;
    QCOMPARE(runOnce([](TForm3 &main) { main.yearBox()->setCurrentIndex(3); }, &unexpected), 0);
    int yearAtSecondStart = -1;
    QString caption;
    QCOMPARE(runOnce(
                 [&](TForm3 &main) {
                     yearAtSecondStart = main.yearBox()->currentIndex();
                     caption = main.windowTitle();
                 },
                 &unexpected),
             0);
    QCOMPARE(unexpected, QStringList());
    QCOMPARE(yearAtSecondStart, 3);
    QCOMPARE(caption, QStringLiteral("B.Z.2010 Complet  ver.1.0138"));

    Database db;
    db.open(f.dataFolder());
    QStringList actions;
    QSqlQuery q = db.query("SELECT ACTIUNE, UTILIZATOR FROM Log ORDER BY IDLOG");
    while (q.next()) {
        actions << q.value(0).toString();
        QVERIFY(q.value(1).toString().contains(" - "));
    }
    QCOMPARE(actions, QStringList({"Pornire Brazda 2010", "Inchidere program Brazda 2010",
                                   "Pornire Brazda 2010", "Inchidere program Brazda 2010"}));
    QVERIFY(!QFileInfo::exists(f.programFolder() + "/Manual.pdf")); // cleaned at the end of the run
}

void TestProgram::sessionEndClosesAsTheWindowDoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("shutdown (SIGTERM)") << int(SIGTERM);
    QTest::newRow("logout (SIGHUP)") << int(SIGHUP);
}

// A real run of the program ended by the session: the closing entry is written and the
// documents written during the run are removed.
void TestProgram::sessionEndClosesAsTheWindowDoes()
{
    QFETCH(int, signal);
    TestFolders f;
    QProcess program;
    program.setProgram(QStringLiteral(BRAZDA_EXECUTABLE));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    QVERIFY(program.waitForStarted());
    // The main window shows once the opening entry is written.
    QTRY_VERIFY_WITH_TIMEOUT(LogActions(f.dataFolder()).contains("Pornire Brazda 2010"), 60000);
    QTest::qWait(300);
    QVERIFY(QFileInfo::exists(f.programFolder() + "/Manual.pdf"));
    QVERIFY(QFileInfo::exists(f.programFolder() + "/Pop7.pdf"));
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(LogActions(f.dataFolder()),
             QStringList({"Pornire Brazda 2010", "Inchidere program Brazda 2010"}));
    QVERIFY(!QFileInfo::exists(f.programFolder() + "/Manual.pdf"));
    for (int i = 1; i <= 7; ++i)
        QVERIFY(!QFileInfo::exists(f.programFolder() + QStringLiteral("/Pop%1.pdf").arg(i)));
}

// A window open over the main window (here the sign-in) is closed first, then the main window,
// without the automatic-backup question.
void TestProgram::sessionEndClosesTheWindowsOverTheMainWindow()
{
    TestFolders f;
    QStringList unexpected;
    QString over;
    std::unique_ptr<QTimer> guard;
    QCOMPARE(runOnce(
                 [&](TForm3 &main) {
                     guard = WhenOver(&main, [&over](QWidget *w) {
                         over = w->windowTitle();
                         ::kill(::getpid(), SIGTERM);
                     });
                     main.activateEntry(QStringLiteral("Administrare"));
                     QTRY_VERIFY(!main.isVisible());
                 },
                 &unexpected),
             0);
    QVERIFY(!over.isEmpty());
    QCOMPARE(unexpected, QStringList());
    QCOMPARE(LogActions(f.dataFolder()),
             QStringList({"Pornire Brazda 2010", "Inchidere program Brazda 2010"}));
}

// The session ends while the start-up shows a notice (here: the network data folder of the
// machine settings cannot be reached): the program ends within seconds, with its closing steps.
void TestProgram::sessionEndDuringAStartUpNotice()
{
    TestFolders f;
    QVERIFY(QDir().mkpath(f.machineFolder()));
    QFile settings(f.machineFolder() + "/GMT.dII");
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[43]\r\nSERVER=%1/server-gone\r\n").arg(f.root()).toUtf8());
    settings.close();
    QProcess program;
    program.setProgram(QStringLiteral(BRAZDA_EXECUTABLE));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    QVERIFY(program.waitForStarted());
    QTest::qWait(2500); // the notice shows early in the start-up and waits for the clerk
    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY2(program.waitForFinished(10000), "the program did not end within 10 s of SIGTERM");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TestProgram::documentThatCannotOpenIsReported_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    QTest::newRow("manual") << "Manual de utilizare"
                            << "Manual.pdf";
    QTest::newRow("legislation") << LegislationActs().first() << "Pop1.pdf";
    QTest::newRow("model opis") << "Model Opis"
                                << "Data/ModelOpis.xlsx";
}

// No program opens the document: the clerk is told, with the document's path.
void TestProgram::documentThatCannotOpenIsReported()
{
    QFETCH(QString, entry);
    QFETCH(QString, file);
    TestFolders f;
    QStringList opened;
    SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return false;
    });
    QStringList unexpected;
    QString title, text;
    std::unique_ptr<QTimer> guard;
    QCOMPARE(runOnce(
                 [&](TForm3 &main) {
                     main.context().SignedIn = true;
                     guard = WhenOver(&main, [&](QWidget *w) {
                         title = w->windowTitle();
                         for (QLabel *label : w->findChildren<QLabel *>())
                             text += label->text() + QLatin1Char('|');
                         w->close();
                     });
                     main.activateEntry(entry);
                 },
                 &unexpected),
             0);
    SetDocumentOpener({});
    const QString path = f.programFolder() + QLatin1Char('/') + file;
    QCOMPARE(opened, QStringList{path});
    QVERIFY2(text.contains(path), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Nu am putut deschide documentul")), qPrintable(text));
    QCOMPARE(unexpected, QStringList());
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
