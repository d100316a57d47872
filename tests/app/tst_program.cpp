#include "app/ui/application.h"
#include "app/ui/mainwindow.h"
#include "db/database.h"
#include "support/testfolders.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QtTest>

// Whole runs of the program on the test's folders: start-up, main window, closing steps.
class TestProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startAndCloseWriteTheHistoryAndKeepTheYear();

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

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
