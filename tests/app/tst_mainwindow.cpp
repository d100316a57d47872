/*
 * Checks the main window's rights and behaviour: which buttons and menu entries show or accept use
 * before and after AfterSignIn, how signed-out and read-only clerks are refused, the questions
 * asked about backups on Escape and F12, and the helpers for backup file names and the change log.
 * Each test builds its own TestContext and, where messages matter, a ScriptedMessages that records
 * what is shown and supplies scripted answers. Entries get handlers through setHandler, so whether
 * one ran is seen as a flag. Flags on the context are set before AfterSignIn wherever the rights
 * they grant must take effect.
 */
#include "app/menurights.h"
#include "app/ui/mainwindow.h"
#include "exchange/autobackup.h"
#include "history/changelog.h"
#include "support/testfolders.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void beforeSignInOnlyAdministrationAndExit();
    void everyMenuEntryIsThere();
    void unbuiltEntriesAreDisabled();
    void readOnlyRefusals_data();
    void readOnlyRefusals();
    void readOnlySignIn();
    void signedInOnlyEntries_data();
    void signedInOnlyEntries();
    void functionKeys();
    void escapeClosesAndAsksAboutTheBackup_data();
    void escapeClosesAndAsksAboutTheBackup();
    void archiveModeAsksToSaveChanges();
    void autoBackupNames();
    void changeHistoryEntries();
    void trimLog_data();
    void trimLog();
};

void TestMainWindow::beforeSignInOnlyAdministrationAndExit()
{
    TestContext t;
    TForm3 w{CurrentTestContext()};
    // Before sign-in the register button and the other three main buttons are hidden; only
    // administration and ModelF show.
    for (const char *name : {"MBut1", "MButP", "MBut2", "MBut3"})
        QVERIFY2(w.button(name)->isHidden(), name);
    QVERIFY(!w.button("MButAdm")->isHidden());
    QVERIFY(!w.button("ModelF")->isHidden());
    QCOMPARE(w.button("MBut1")->text(), QStringLiteral("Evidenta"));
    QCOMPARE(w.button("MBut1")->toolTip(), QStringLiteral("Evidenta Gopodarii."));
    QCOMPARE(w.button("MBut3")->toolTip(),
             QStringLiteral("Operatii cu datele. Sugestii. Explicatii. Legislatie."));
    // The year box holds five choices; the text of the last one is checked.
    QCOMPARE(w.yearBox()->count(), 5);
    QCOMPARE(w.yearBox()->itemText(4), QStringLiteral("2014"));
}

void TestMainWindow::everyMenuEntryIsThere()
{
    TestContext t;
    TForm3 w{CurrentTestContext()};
    const QStringList entries = {"Evidenta populatiei",
                                 "Lista persoane dupa varsta",
                                 "Centralizator Familii - Numar membri",
                                 "Totaluri pe capitole",
                                 "Borderou Acte de proprietate - Total",
                                 "Cumulat",
                                 "Terenuri",
                                 "Constructii",
                                 "Formular statistic R.AGR.",
                                 "Liste dupa bunuri in proprietate",
                                 "Repertoar Pozitii",
                                 "Dupa gospodarii",
                                 "Dupa strazi",
                                 "PAID - Lista Constructiilor cu destinatia locuinta",
                                 "Registrul adeverintelor",
                                 "Listeaza Registrul Agricol",
                                 "Salvare / Incarcare baza de date",
                                 "Adaugare date dintr-o salvare",
                                 "Copie datele de pe un An pe altul",
                                 "Cap.2 a) - Copie Total vie (04) la Vie pe rod (05).",
                                 "Model Opis",
                                 "Condica de sugestii",
                                 "HG 175/2007",
                                 "Ordinul 344/2007",
                                 "Ordinul 431/2008",
                                 "OG 28/2008 *Actualizata*",
                                 "Legea 98/2009",
                                 "HG 1632/29.12.2009",
                                 "Ordinul 153/06.07.2010",
                                 "Importa Baza din Model Excel",
                                 "Arata Model Excel Gol",
                                 "Import Rotarexim",
                                 "Manual de utilizare",
                                 "Istoricul modificarii datelor"};
    // Entries are looked up by exact text; a null action fails the check and names the missing
    // entry.
    for (const QString &e : entries)
        QVERIFY2(w.entryAction(e), qPrintable(e));
    QStringList top;
    // Only the top level of the reports menu is read.
    for (QAction *a : w.reportsMenu()->actions())
        top << a->text();
    QCOMPARE(top.first(), QStringLiteral("Liste Persoane"));
    QCOMPARE(top.last(), QStringLiteral("Listeaza Registrul Agricol"));
}

void TestMainWindow::unbuiltEntriesAreDisabled()
{
    TestContext t;
    TForm3 w{CurrentTestContext()};
    // An entry with no handler is disabled.
    QVERIFY(!w.entryAction("Totaluri pe capitole")->isEnabled());
    bool ran = false;
    // Setting a handler enables the entry, and trigger then runs it.
    w.setHandler("Manual de utilizare", [&] { ran = true; });
    QVERIFY(w.entryAction("Manual de utilizare")->isEnabled());
    w.entryAction("Manual de utilizare")->trigger();
    QVERIFY(ran);
    QVERIFY(!w.button("MBut1")->isEnabled()); // no register window connected
}

void TestMainWindow::readOnlyRefusals_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("Parcele") << "Parcele"
                             << "Parcele";
    QTest::newRow("age list") << "Lista persoane dupa varsta"
                              << "Evidenta populatiei";
    QTest::newRow("families") << "Centralizator Familii - Numar membri"
                              << "Evidenta populatiei";
    QTest::newRow("totals") << "Totaluri pe capitole"
                            << "Totaluri pe capitole";
    QTest::newRow("deeds") << "Borderou Acte de proprietate - Total"
                           << "Titluri de proprietate";
    QTest::newRow("Cumulat") << "Cumulat"
                             << "Raport Contabilitate";
    QTest::newRow("Terenuri") << "Terenuri"
                              << "Raport Terenuri";
    QTest::newRow("Constructii") << "Constructii"
                                 << "Raport Constructii";
    QTest::newRow("Liste") << "Liste dupa bunuri in proprietate"
                           << "Liste Bunuri";
    QTest::newRow("Repertoar") << "Repertoar Pozitii"
                               << "Repertoar pozitii";
    QTest::newRow("streets") << "Dupa strazi"
                             << "Nomenclator stradal";
    QTest::newRow("PAID") << "PAID - Lista Constructiilor cu destinatia locuinta"
                          << "P.A.I.D.";
    QTest::newRow("merge") << "Adaugare date dintr-o salvare"
                           << "Adaugare Date";
    QTest::newRow("vine") << "Cap.2 a) - Copie Total vie (04) la Vie pe rod (05)."
                          << "Copiere Vie";
}

void TestMainWindow::readOnlyRefusals()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    TestContext t;
    ScriptedMessages messages;
    // Set before the window is built and before AfterSignIn, so the rights applied are the
    // read-only ones.
    t.ctx.ReadOnly = true;
    TForm3 w{CurrentTestContext()};
    w.AfterSignIn();
    bool ran = false;
    w.setHandler(entry, [&] { ran = true; });
    w.activateEntry(entry);
    QVERIFY(!ran);
    // The handler does not run; exactly one error message with an OK button is shown, with the
    // title given by the row.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, title);
    QCOMPARE(messages.shown[0].text, QStringLiteral("\rNu puteti umbla aici fara parola!"));
    QCOMPARE(messages.shown[0].kind, int(MsgError));
    QCOMPARE(messages.shown[0].buttons, int(BtnOk));
}

void TestMainWindow::readOnlySignIn()
{
    TestContext t;
    ScriptedMessages messages;
    t.ctx.ReadOnly = true;
    TForm3 w{CurrentTestContext()};
    bool saved = false;
    // Handlers are set before AfterSignIn, so the enabled state reflects the read-only rule and
    // not a missing handler.
    w.setHandler("Salvare / Incarcare baza de date", [&] { saved = true; });
    w.setHandler("Formular statistic R.AGR.", [] {});
    w.setHandler("Model Opis", [] {});
    w.AfterSignIn();
    QVERIFY(t.ctx.SignedIn);
    QVERIFY(w.button("MButAdm")->isHidden());
    QVERIFY(!w.button("MBut1")->isHidden());
    QVERIFY(!w.entryAction("Salvare / Incarcare baza de date")->isEnabled());
    QVERIFY(!w.entryAction("Model Opis")->isEnabled());
    // The statistic form stays open to a read-only clerk.
    QVERIFY(w.entryAction("Formular statistic R.AGR.")->isEnabled());
    // Activating the disabled backup entry directly still runs nothing.
    w.activateEntry("Salvare / Incarcare baza de date");
    QVERIFY(!saved);
    QVERIFY(messages.shown.isEmpty()); // does nothing, says nothing
}

void TestMainWindow::signedInOnlyEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("year transfer") << "Copie datele de pe un An pe altul"
                                   << "Copiere An";
    // The model import shares its refusal title with the year transfer.
    QTest::newRow("model import") << "Importa Baza din Model Excel"
                                  << "Copiere An";
    QTest::newRow("Rotarexim") << "Import Rotarexim"
                               << "Import Rotarexim";
}

void TestMainWindow::signedInOnlyEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    TestContext t;
    ScriptedMessages messages;
    TForm3 w{CurrentTestContext()};
    bool ran = false;
    w.setHandler(entry, [&] { ran = true; });
    // Not signed in: refused with a message.
    w.activateEntry(entry);
    QVERIFY(!ran);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, title);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Nu aveti dreptul sa va jucati aici!"));
    // After a sign-in with full rights the same entry runs.
    w.AfterSignIn();
    w.activateEntry(entry);
    QVERIFY(ran);
    QVERIFY(!w.button("MButAdm")->isHidden());

    // These rewrite whole years or add data: a read-only clerk is refused as well.
    ran = false;
    messages.clear();
    // The flags are set straight on the context with no second AfterSignIn, so the refusal comes
    // from a check made when the entry is activated.
    CurrentTestContext().SignedIn = true;
    CurrentTestContext().ReadOnly = true;
    w.activateEntry(entry);
    QVERIFY(!ran);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Nu aveti dreptul sa va jucati aici!"));
}

void TestMainWindow::functionKeys()
{
    TestContext t;
    ScriptedMessages messages;
    TForm3 w{CurrentTestContext()};
    int opened = 0;
    w.setHandler("Evidenta", [&] { ++opened; });
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(opened, 0); // not signed in: the button is not shown
    w.AfterSignIn();
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(opened, 1);
}

void TestMainWindow::escapeClosesAndAsksAboutTheBackup_data()
{
    // Rows vary the sign-in, the network, whether the backup folder exists, and the scripted
    // answer; the question comes only when signed in, off the network and with the folder present,
    // and a backup follows only a Yes.
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("backup");
    QTest::newRow("not signed in") << false << false << true << int(ResYes) << 0 << false;
    QTest::newRow("yes") << true << false << true << int(ResYes) << 1 << true;
    QTest::newRow("no") << true << false << true << int(ResNo) << 1 << false;
    QTest::newRow("network") << true << true << true << int(ResYes) << 0 << false;
    QTest::newRow("no folder") << true << false << false << int(ResYes) << 0 << false;
}

void TestMainWindow::escapeClosesAndAsksAboutTheBackup()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, network);
    QFETCH(bool, folderExists);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, backup);
    TestContext t;
    ScriptedMessages messages;
    // The scripted reply returned to any question that is shown.
    messages.answer(answer);
    TForm3 w{CurrentTestContext()};
    w.onNetwork = network;
    // CALESALVARI holds the backup folder: the test root when it should exist, otherwise a dash,
    // which names no existing folder.
    t.ctx.settings.WriteMachineSetting("CALESALVARI", folderExists ? t.folders.root() : QStringLiteral("-"));
    if (signedIn)
        w.AfterSignIn();
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    // Escape hides the window in every row, whether or not a question was asked.
    QVERIFY(!w.isVisible());
    QCOMPARE(messages.shown.size(), questions);
    if (questions) {
        QCOMPARE(messages.shown[0].title, QStringLiteral("Salvare Automata"));
        QCOMPARE(messages.shown[0].text, QStringLiteral("Doriti sa facem o copie la datele de azi?"));
        QCOMPARE(messages.shown[0].buttons, int(BtnYesNo));
        QCOMPARE(messages.shown[0].kind, int(MsgConfirmation));
    }
    // autoBackupOnClose is true only in the yes row.
    QCOMPARE(w.autoBackupOnClose(), backup);
}

void TestMainWindow::archiveModeAsksToSaveChanges()
{
    TestContext t;
    ScriptedMessages messages;
    messages.answer(ResNo);
    TForm3 w{CurrentTestContext()};
    // In archive mode F12 brings the save-changes question instead of the backup one, and
    // answering No leaves no backup on close.
    w.archiveMode = true;
    t.ctx.settings.WriteMachineSetting("CALESALVARI", t.folders.root());
    w.AfterSignIn();
    w.show();
    QTest::keyClick(&w, Qt::Key_F12);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("Salvare modificari"));
    QCOMPARE(messages.shown[0].text, QStringLiteral("Doriti sa salvati modificarile ?"));
    QVERIFY(!w.autoBackupOnClose());
}

void TestMainWindow::autoBackupNames()
{
    TestFolders f;
    const QDate day(2026, 12, 16);
    const QString first = AutoBackupTarget(f.root(), day);
    // The name is the day's date digits, an underscore and a counter starting at 0, with the
    // extension bz1.
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("16122026_0.bz1"));
    // Creating the _0 file makes the next call move on to _1, so a second backup on the same day
    // gets a new name.
    QFile(first).open(QIODevice::WriteOnly);
    QCOMPARE(QFileInfo(AutoBackupTarget(f.root(), day)).fileName(), QStringLiteral("16122026_1.bz1"));
}

void TestMainWindow::changeHistoryEntries()
{
    TestContext t;
    WriteLog(t.ctx, "Pornire Brazda 2010");
    WriteLog(t.ctx, QString(200, QLatin1Char('x'))); // too long: cut, never refused
    // The columns are read in a fixed order: id, date, time, action, user.
    auto q = t.ctx.db.query("SELECT IDLOG, DATAL, ORA, ACTIUNE, UTILIZATOR FROM Log ORDER BY IDLOG");
    QVERIFY(q.next());
    // IDLOG starts at 1 for the first entry.
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(QTime::fromString(q.value(2).toString(), "HH:mm:ss").isValid());
    QCOMPARE(q.value(3).toString(), QStringLiteral("Pornire Brazda 2010"));
    // The user column holds at most the first 16 characters of UserLabel.
    QCOMPARE(q.value(4).toString(), t.ctx.UserLabel.left(16));
    QVERIFY(q.next());
    // The 200-character action is stored cut to 120 characters.
    QCOMPARE(q.value(3).toString().size(), 120);
}

void TestMainWindow::trimLog_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("kept");
    // Up to 1000 entries are left as they are; 1200 entries leave 1001.
    QTest::newRow("999") << 999 << 999;
    QTest::newRow("1000") << 1000 << 1000;
    QTest::newRow("1200") << 1200 << 1001;
}

void TestMainWindow::trimLog()
{
    QFETCH(int, entries);
    QFETCH(int, kept);
    TestContext t;
    // One transaction around all the inserts, so the rows are committed together before TrimLog
    // runs.
    Transaction tx(t.ctx.db);
    for (int i = 1; i <= entries; ++i)
        t.ctx.db.exec("INSERT INTO Log (IDLOG, ACTIUNE) VALUES (?, 'a')", {i});
    tx.commit();
    TrimLog(t.ctx);
    QCOMPARE(t.ctx.db.scalar("SELECT COUNT(*) FROM Log").toInt(), kept);
    // The highest IDLOG survives, so the newest entry is kept; with 1200 entries it is still 1200.
    QCOMPARE(t.ctx.db.scalar("SELECT MAX(IDLOG) FROM Log").toInt(), entries);
}

// QTEST_MAIN creates the application object the widgets need before running each private slot as a
// test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
