/*
 * Qt Test cases for the administration window TForm4. They cover loading and saving the town
 * hall's identity in the data settings, the password change, the network and automatic-backup
 * folders, Enter navigation, the demand for a town hall name, and the window's captions. Each case
 * builds its own Fixture: a test context, scripted message boxes, a temporary home folder and an
 * admin window that has already loaded its settings. Folder choosers are answered through
 * FolderScript, modal windows through WhenModal, and hints are recorded by HintRecorder.
 */
#include "admin/adminsettings.h"
#include "admin/password.h"
#include "admin/ui/adminwindow.h"
#include "admin/ui/signinwindow.h"
#include "app/ui/adminentries.h"
#include "app/ui/mainwindow.h"
#include "db/database.h"
#include "db/schema.h"
#include "feedback/ui/choosers.h"
#include "feedback/ui/hints.h"
#include "support/folderscript.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Registers itself as the hint sink for its lifetime and records the control and text of every
// hint. The destructor unregisters it, so no hint reaches a destroyed recorder.
class HintRecorder : public HintSink
{
public:
    HintRecorder() { SetHintSink(this); }
    ~HintRecorder() override { SetHintSink(nullptr); }
    void show(QWidget *control, const QString &, const QString &text, HintStyle) override
    {
        controls << control;
        texts << text;
    }
    QList<QWidget *> controls;
    QStringList texts;
};

// A folder holding a database with every table; without the named one when drop is given.
QString MakeDataFolder(const QString &parent, const QString &name, const QString &drop = QString())
{
    // Opening the database in the new folder and creating the schema gives a complete data folder;
    // dropping one table makes it incomplete for networkFolder's refusal case.
    const QString folder = QDir(parent).filePath(name);
    QDir().mkpath(folder);
    Database db;
    db.open(folder);
    CreateSchema(db);
    if (!drop.isEmpty())
        db.exec(QStringLiteral("DROP TABLE ") + drop);
    return folder;
}

} // namespace

class TestAdmin : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are built in declaration order, so the test context and scripted messages exist
        // before the admin window that uses them.
        TestContext test;
        ScriptedMessages messages;
        QTemporaryDir home;
        TForm4 admin{CurrentTestContext()};
        int beeps = 0;
        Fixture()
        {
            // backupHome must be set before loading, because loading creates the default backup
            // folder under it.
            admin.backupHome = home.path();
            // Beeps are counted instead of sounded, for passwordChange's checks.
            admin.beep = [this] { ++beeps; };
            // Settings are loaded once here; a case that writes settings afterwards calls
            // LoadAdminSettings again to see them.
            admin.LoadAdminSettings();
        }
        Settings &settings() { return test.ctx.settings; }
        QString machine(const char *key) { return settings().ReadMachineSetting(QString::fromLatin1(key)); }
        QString data(const char *key) { return settings().ReadDataText("CONST", QString::fromLatin1(key)); }
        // The admin password is stored as a hash under INIT/WIN; an empty text means no password.
        QString password() { return settings().ReadDataText("INIT", "WIN"); }
    };

private Q_SLOTS:
    // Every case runs under the Fusion style, so style hints read in the tests, such as the
    // password character, come from Fusion.
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    // Rows map stored TIPLOC, JUDET and AUTOARENDA to what the window shows. Types 0, 1 and 2 show
    // COMUNA, ORASUL and MUNICIPIUL; county indexes 12, 31, 41 and 47 show CLUJ, SATU-MARE,
    // BUCURESTI and SECTOR 6. Empty or out-of-range values (7, 48) show the first items. Only "NU"
    // clears the checkbox; "da" in lower case and an empty value leave it checked.
    void loadShowsTheStoredIdentity_data()
    {
        QTest::addColumn<QString>("tipLoc");
        QTest::addColumn<QString>("judet");
        QTest::addColumn<QString>("autoArenda");
        QTest::addColumn<QString>("typeShown");
        QTest::addColumn<QString>("countyShown");
        QTest::addColumn<bool>("checked");
        QTest::newRow("nothing stored") << ""
                                        << ""
                                        << ""
                                        << "COMUNA"
                                        << "ALBA" << true;
        QTest::newRow("Cluj, town") << "1"
                                    << "12"
                                    << "DA"
                                    << "ORASUL"
                                    << "CLUJ" << true;
        QTest::newRow("Satu-Mare") << "2"
                                   << "31"
                                   << "NU"
                                   << "MUNICIPIUL"
                                   << "SATU-MARE" << false;
        QTest::newRow("last county") << "0"
                                     << "47"
                                     << "da"
                                     << "COMUNA"
                                     << "SECTOR 6" << true;
        QTest::newRow("Bucuresti") << "0"
                                   << "41"
                                   << ""
                                   << "COMUNA"
                                   << "BUCURESTI" << true;
        QTest::newRow("out of the list") << "7"
                                         << "48"
                                         << ""
                                         << "COMUNA"
                                         << "ALBA" << true;
    }

    void loadShowsTheStoredIdentity()
    {
        QFETCH(QString, tipLoc);
        QFETCH(QString, judet);
        QFETCH(QString, autoArenda);
        QFETCH(QString, typeShown);
        QFETCH(QString, countyShown);
        QFETCH(bool, checked);
        Fixture f;
        f.settings().WriteDataText("CONST", "TIPLOC", tipLoc);
        f.settings().WriteDataText("CONST", "JUDET", judet);
        f.settings().WriteDataText("CONST", "AUTOARENDA", autoArenda);
        f.settings().WriteDataText("CONST", "COMUNA", "PECICA");
        f.settings().WriteDataText("CONST", "PRIMAR", "Ion Pop");
        f.settings().WriteMachineSetting("SERVER", "/srv/registru");
        // Loaded again, because the Fixture loaded before these values were written.
        f.admin.LoadAdminSettings();
        QCOMPARE(f.admin.TipLocC->currentText(), typeShown);
        QCOMPARE(f.admin.JudetC->currentText(), countyShown);
        QCOMPARE(f.admin.AutoArenda->isChecked(), checked);
        QCOMPARE(f.admin.ComunaE->text(), QStringLiteral("PECICA"));
        QCOMPARE(f.admin.PrimarE->text(), QStringLiteral("Ion Pop"));
        QCOMPARE(f.admin.CaleServer->text(), QStringLiteral("/srv/registru"));
        // The lists hold all 48 counties and 3 types whatever was stored.
        QCOMPARE(f.admin.JudetC->count(), 48);
        QCOMPARE(f.admin.TipLocC->count(), 3);
    }

    // Without a stored backup folder, "Salvari_BZ2010" in the home folder becomes it; a folder
    // that cannot be made leaves "-" and nothing stored, so the next start tries again.
    void defaultBackupFolder()
    {
        Fixture f;
        const QString expected = QDir(f.home.path()).filePath("Salvari_BZ2010");
        QCOMPARE(f.admin.CaleSalvari->text(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(f.machine("CALESALVARI"), expected);

        // "-" means automatic backup is switched off, and loading keeps it off instead of making
        // the default folder again.
        f.settings().WriteMachineSetting("CALESALVARI", "-");
        f.admin.LoadAdminSettings();
        QCOMPARE(f.admin.CaleSalvari->text(), QStringLiteral("-")); // switched off stays off

        f.settings().WriteMachineSetting("CALESALVARI", QString());
        QFile blocker(QDir(f.home.path()).filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // With a file as home, the default folder can't be made: "-" is shown, nothing is stored,
        // and the server path, also unset, shows "-".
        f.admin.backupHome = blocker.fileName(); // a file: nothing can be made under it
        f.admin.LoadAdminSettings();
        QCOMPARE(f.admin.CaleSalvari->text(), QStringLiteral("-"));
        QCOMPARE(f.machine("CALESALVARI"), QString());
        QCOMPARE(f.admin.CaleServer->text(), QStringLiteral("-"));
    }

    void saveStoresTheIdentity()
    {
        Fixture f;
        f.admin.show();
        // Waiting for exposure lets the key clicks reach a visible widget.
        QVERIFY(QTest::qWaitForWindowExposed(&f.admin));
        f.admin.ComunaE->clear();
        QTest::keyClicks(f.admin.ComunaE, QStringLiteral("sanmartin"));
        // The typed lower-case name shows in upper case as it is typed.
        QCOMPARE(f.admin.ComunaE->text(), QStringLiteral("SANMARTIN")); // upper case as typed
        f.admin.TipLocC->setCurrentIndex(2);
        f.admin.JudetC->setCurrentIndex(4);
        f.admin.CFE->setText(QStringLiteral(" 4245 7890 "));
        f.admin.PrimarE->setText(QStringLiteral("  Ion   \"Nae\"  Pop "));
        f.admin.SecretarE->setText(QStringLiteral("Ana Ionescu"));
        f.admin.AutoArenda->setChecked(false);
        QSignalSpy done(&f.admin, &QDialog::finished);
        f.admin.SaveBut->click();
        // One save finishes the dialog once. The stored values show the clean-ups: the fiscal code
        // is trimmed, the mayor's spaces are collapsed with double quotes turned single, the
        // indexes are stored as numbers, and the checkbox becomes NU or DA.
        QCOMPARE(done.count(), 1);
        QCOMPARE(f.data("COMUNA"), QStringLiteral("SANMARTIN"));
        QCOMPARE(f.data("TIPLOC"), QStringLiteral("2"));
        QCOMPARE(f.data("JUDET"), QStringLiteral("4"));
        QCOMPARE(f.data("CFE"), QStringLiteral("4245 7890"));
        QCOMPARE(f.data("PRIMAR"), QStringLiteral("Ion 'Nae' Pop"));
        QCOMPARE(f.data("SECRETAR"), QStringLiteral("Ana Ionescu"));
        QCOMPARE(f.data("AUTOARENDA"), QStringLiteral("NU"));
        // Saving again after the dialog finished still writes the checkbox's new state.
        f.admin.AutoArenda->setChecked(true);
        f.admin.SaveBut->click();
        QCOMPARE(f.data("AUTOARENDA"), QStringLiteral("DA"));
    }

    // "&Renunt" forgets the edits: the next opening shows what is stored, and its "&Memoreaza"
    // saves only what the clerk changed then.
    void cancelledEditsAreNeverSavedLater()
    {
        Fixture f;
        f.settings().WriteDataText("CONST", "COMUNA", "PECICA");
        f.settings().WriteDataText("CONST", "PRIMAR", "Ion Pop");
        f.settings().WriteDataText("CONST", "JUDET", "2");
        // WhenModal's callback runs on the next modal window, here the one ShowAdministration
        // opens; it edits three fields and leaves with "&Renunt".
        auto cancel = WhenModal([](QWidget *w) {
            auto *admin = qobject_cast<TForm4 *>(w);
            QVERIFY(admin);
            QCOMPARE(admin->ComunaE->text(), QStringLiteral("PECICA"));
            admin->ComunaE->clear();
            admin->PrimarE->setText(QStringLiteral("Altcineva"));
            admin->JudetC->setCurrentIndex(7);
            admin->CloseBut->click();
        });
        f.admin.ShowAdministration();
        QCOMPARE(f.data("COMUNA"), QStringLiteral("PECICA"));
        QString shownName, shownMayor;
        int shownCounty = -1;
        // The second opening must show the stored name, mayor and county index 2 again, and its
        // save must store only the secretary typed then.
        auto save = WhenModal([&](QWidget *w) {
            auto *admin = qobject_cast<TForm4 *>(w);
            QVERIFY(admin);
            shownName = admin->ComunaE->text();
            shownMayor = admin->PrimarE->text();
            shownCounty = admin->JudetC->currentIndex();
            admin->SecretarE->setText(QStringLiteral("Ana Ionescu"));
            admin->SaveBut->click();
        });
        f.admin.ShowAdministration();
        QCOMPARE(shownName, QStringLiteral("PECICA"));
        QCOMPARE(shownMayor, QStringLiteral("Ion Pop"));
        QCOMPARE(shownCounty, 2);
        QCOMPARE(f.data("COMUNA"), QStringLiteral("PECICA"));
        QCOMPARE(f.data("PRIMAR"), QStringLiteral("Ion Pop"));
        QCOMPARE(f.data("JUDET"), QStringLiteral("2"));
        QCOMPARE(f.data("SECRETAR"), QStringLiteral("Ana Ionescu"));
    }

    void enterMovesThroughTheFields()
    {
        Fixture f;
        f.admin.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.admin));
        f.admin.TipLocC->setFocus();
        // Enter moves from the type to the name and on to the county, without saving or closing.
        QTest::keyClick(f.admin.TipLocC, Qt::Key_Return);
        QVERIFY(f.admin.ComunaE->hasFocus());
        QTest::keyClick(f.admin.ComunaE, Qt::Key_Return);
        QVERIFY(f.admin.JudetC->hasFocus());
        QVERIFY(f.admin.isVisible()); // Enter never saves nor closes

        // In the password boxes, Enter moves from the first to the second. Enter in the second
        // presses "&Schimba parola", whose check of the different texts "a1" and "a2" shows the
        // error.
        f.admin.Edit1->setFocus();
        QTest::keyClicks(f.admin.Edit1, QStringLiteral("a1"));
        QTest::keyClick(f.admin.Edit1, Qt::Key_Return);
        QVERIFY(f.admin.Edit2->hasFocus());
        QTest::keyClicks(f.admin.Edit2, QStringLiteral("a2"));
        QTest::keyClick(f.admin.Edit2, Qt::Key_Return); // presses "&Schimba parola"
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Eroare la completare"));

        // Escape rejects the dialog and hides it.
        QTest::keyClick(&f.admin, Qt::Key_Escape);
        QVERIFY(!f.admin.isVisible());
    }

    // The cases of the password change, starting from a stored "vechi". Different texts, or one
    // empty, are refused with one beep, keep the old password and leave the boxes filled. Equal
    // texts are confirmed and replace it. Two empty texts ask whether to remove the password: yes
    // removes it, no keeps it, and both clear the boxes.
    void passwordChange_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("nowValid"); // the password that checks afterwards; null: none set
        QTest::addColumn<bool>("boxesCleared");
        const QString refused = QStringLiteral("Nu ati scris parola noua la fel in cele doua casute !");
        const QString remove = QStringLiteral("ATENTIE !\r\nDoriti sa dezactivati parola de administrator?");
        QTest::newRow("different") << "nou1"
                                   << "nou2" << int(ResOk) << "Eroare la completare" << refused
                                   << int(MsgError) << 1 << "vechi" << false;
        QTest::newRow("one empty") << "nou1"
                                   << "" << int(ResOk) << "Eroare la completare" << refused << int(MsgError)
                                   << 1 << "vechi" << false;
        QTest::newRow("equal") << "Nou#1"
                               << "Nou#1" << int(ResOk) << "Confirmare"
                               << "Parola a fost schimbata cu succes!" << int(MsgInformation) << 0 << "Nou#1"
                               << true;
        QTest::newRow("both empty, yes") << ""
                                         << "" << int(ResYes) << "Eroare la completare" << remove
                                         << int(MsgWarning) << 0 << QString() << true;
        QTest::newRow("both empty, no") << ""
                                        << "" << int(ResNo) << "Eroare la completare" << remove
                                        << int(MsgWarning) << 0 << "vechi" << true;
    }

    void passwordChange()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, beeps);
        QFETCH(QString, nowValid);
        QFETCH(bool, boxesCleared);
        Fixture f;
        f.settings().WriteDataText("INIT", "WIN", HashPassword(QStringLiteral("vechi")));
        f.admin.Edit1->setText(first);
        f.admin.Edit2->setText(second);
        // The answer is queued before the click, so the confirmation asked during the click gets
        // it.
        f.messages.answer(answer);
        f.admin.MemoPassB->click();
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, title);
        QCOMPARE(f.messages.shown[0].text, text);
        QCOMPARE(f.messages.shown[0].kind, kind);
        QCOMPARE(f.beeps, beeps);
        // A null nowValid marks the row where no password may remain stored; the other rows check
        // the stored hash against the expected password.
        if (nowValid.isNull())
            QCOMPARE(f.password(), QString());
        else
            QVERIFY(VerifyPassword(f.password(), nowValid));
        // The boxes count as cleared only when both are empty.
        QCOMPARE(f.admin.Edit1->text().isEmpty() && f.admin.Edit2->text().isEmpty(), boxesCleared);
    }

    // The data settings cannot be written (here a folder stands where the file should be):
    // nothing is said to be saved, and what was stored stays.
    void failedWritesAreReported_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("new password") << "password"
                                      << "Parola NU a fost schimbata!";
        QTest::newRow("password removed") << "remove"
                                          << "Parola NU a fost dezactivata!";
        QTest::newRow("town hall saved") << "save"
                                         << "Datele primariei NU au fost memorate!";
    }

    void failedWritesAreReported()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        Fixture f;
        f.settings().WriteDataText("INIT", "WIN", HashPassword(QStringLiteral("vechi")));
        f.settings().WriteDataText("CONST", "COMUNA", "RUSCOVA");
        // The data file is moved aside and a folder made at its path, so every write to the data
        // settings fails.
        const QString file = f.settings().dataFile().path();
        // The stored hash is read before the file is moved, for comparison once it is back.
        const QString stored = f.password();
        const QString kept = file + ".pastrat";
        QVERIFY(QFile::rename(file, kept));
        QVERIFY(QDir().mkpath(file));
        QSignalSpy done(&f.admin, &QDialog::finished);
        if (action == "save") {
            f.admin.ComunaE->setText("SANMARTIN");
            f.admin.SaveBut->click();
        } else {
            // "password" types the same new text twice; "remove" leaves both boxes empty and
            // answers yes to the removal question.
            const QString typed = action == "password" ? QStringLiteral("nou") : QString();
            f.admin.Edit1->setText(typed);
            f.admin.Edit2->setText(typed);
            f.messages.answer(ResYes);
            f.admin.MemoPassB->click();
        }
        const RecordedMessage &last = f.messages.shown.last();
        // The last message must start with the failure text, name the data file and be an error;
        // no message may confirm success, and the dialog must stay open.
        QVERIFY2(last.text.startsWith(text), qPrintable(last.text));
        QVERIFY(last.text.contains(file));
        QCOMPARE(last.kind, int(MsgError));
        for (const RecordedMessage &m : f.messages.shown)
            QVERIFY(m.title != QStringLiteral("Confirmare"));
        QCOMPARE(done.count(), 0);
        // Once the folder is removed and the file renamed back, the password and the town hall
        // name must be what they were before.
        QVERIFY(QDir(file).removeRecursively());
        QVERIFY(QFile::rename(kept, file));
        QCOMPARE(f.password(), stored);
        QCOMPARE(f.data("COMUNA"), QStringLiteral("RUSCOVA"));
    }

    void passwordBoxesAreMaskedAndLimited()
    {
        Fixture f;
        for (QLineEdit *e : {f.admin.Edit1, f.admin.Edit2}) {
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            QCOMPARE(e->maxLength(), 32);
            // Both boxes mask with '*' and take at most 32 characters.
            QCOMPARE(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), int('*'));
        }
    }

    // A complete data folder becomes the network folder and the program ends; a folder lacking
    // one table, a folder without a database and the program's own folders are refused.
    void networkFolder()
    {
        Fixture f;
        FolderScript script;
        QTemporaryDir share;
        const QString incomplete = MakeDataFolder(share.path(), "lipsa", "Cap13");
        const QString empty = QDir(share.path()).filePath("gol");
        QDir().mkpath(empty);
        const QString good = MakeDataFolder(share.path(), "retea");
        QSignalSpy ended(&f.admin, &TForm4::programMustEnd);

        // An empty answer stands for a cancelled chooser: its title is checked, and no message
        // follows.
        script.answer = QString();
        f.admin.ModiCaleBClick();
        QCOMPARE(script.titles.last(), QStringLiteral("Indicati baza de date din retea"));
        QVERIFY(f.messages.shown.isEmpty());

        for (const QString &bad : {incomplete, empty}) {
            f.messages.clear();
            // Chosen with a trailing slash, yet the expected message names the folder without it.
            script.answer = bad + QLatin1Char('/');
            f.admin.ModiCaleBClick();
            QCOMPARE(f.messages.shown.size(), 1);
            QCOMPARE(f.messages.shown[0].title, QStringLiteral("Conectare server"));
            QCOMPARE(f.messages.shown[0].text,
                     QStringLiteral("Baza de date ") + bad +
                         QStringLiteral("\rNU este corecta!\rVerificati ce-ati ales!"));
            QCOMPARE(f.messages.shown[0].kind, int(MsgError));
        }
        // Checking the empty folder must not create a database file in it.
        QVERIFY(!QFileInfo::exists(QDir(empty).filePath(Database::FileName))); // the check made nothing

        // The program's own data folder is refused whether or not it ends in a slash, with the
        // backup folder's title, and no server path is stored.
        for (const QString &own : {f.test.folders.dataFolder(), f.test.folders.dataFolder() + "/"}) {
            f.messages.clear();
            script.answer = own;
            f.admin.ModiCaleBClick();
            QCOMPARE(f.messages.shown.size(), 1);
            QCOMPARE(f.messages.shown[0].title, QStringLiteral("Selectare Cale salvari"));
            QCOMPARE(f.messages.shown[0].text, QStringLiteral("Nu puteti salva aici!"));
        }
        QCOMPARE(f.machine("SERVER"), QString());
        QCOMPARE(ended.count(), 0);

        f.messages.clear();
        // Only the complete folder is stored, shown and announced, and only then is programMustEnd
        // emitted, once.
        script.answer = good;
        f.admin.ModiCaleBClick();
        QCOMPARE(f.machine("SERVER"), good);
        QCOMPARE(f.admin.CaleServer->text(), good);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Conectat la server"));
        QCOMPARE(f.messages.shown[0].text,
                 QStringLiteral("Conectarea la server a reusit!\rPorniti programul din nou !"));
        QCOMPARE(f.messages.shown[0].kind, int(MsgInformation));
        QCOMPARE(ended.count(), 1);
    }

    void removingTheNetworkFolder()
    {
        Fixture f;
        HintRecorder hints;
        QSignalSpy ended(&f.admin, &TForm4::programMustEnd);
        // With no server stored, the field shows "-" and removal gives a hint on CaleServer
        // instead of a message.
        f.admin.DelCaleBClick(); // shows "-"
        QCOMPARE(hints.texts, QStringList{QStringLiteral("Nu aveti ce sterge.")});
        QCOMPARE(hints.controls.first(), f.admin.CaleServer);
        QVERIFY(f.messages.shown.isEmpty());

        f.settings().WriteMachineSetting("SERVER", "/srv/registru");
        f.admin.LoadAdminSettings();
        // A no to the confirmation keeps the server and does not end the program.
        f.messages.answer(ResNo);
        f.admin.DelCaleBClick();
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Stergere cale server"));
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("Doriti sa va deconectati de la server?"));
        QCOMPARE(f.messages.shown[0].kind, int(MsgConfirmation));
        QCOMPARE(f.machine("SERVER"), QStringLiteral("/srv/registru"));
        QCOMPARE(ended.count(), 0);

        f.messages.clear();
        // The second attempt ends with the server removed: the field shows "  -", a notice follows
        // the confirmation, and programMustEnd is emitted.
        f.admin.DelCaleBClick();
        QCOMPARE(f.admin.CaleServer->text(), QStringLiteral("  -"));
        QCOMPARE(f.machine("SERVER"), QString());
        QCOMPARE(f.messages.shown.size(), 2);
        QCOMPARE(f.messages.shown[1].title, QStringLiteral("Deconectat de la server"));
        QCOMPARE(f.messages.shown[1].text,
                 QStringLiteral("Sunteti deconectat de la server!\rPorniti programul din nou !"));
        QCOMPARE(ended.count(), 1);

        // The "  -" shown after removal also counts as nothing to remove and gives a second hint.
        f.admin.DelCaleBClick(); // "  -" is nothing to remove
        QCOMPARE(hints.texts.size(), 2);
    }

    // Ending the program after a change of folder closes the main window without asking for a
    // backup.
    void changeOfFolderClosesTheMainWindow()
    {
        Fixture f;
        TForm3 main{CurrentTestContext()};
        TForm5 signIn{CurrentTestContext()};
        // ConnectAdministration wires the main and sign-in windows to the admin window, so its
        // programMustEnd reaches the main window.
        ConnectAdministration(main, signIn, f.admin);
        main.show();
        // Signed in first, so AfterSignIn runs as for a real clerk.
        f.test.ctx.SignedIn = true;
        main.AfterSignIn();
        f.settings().WriteMachineSetting("SERVER", "/srv/registru");
        f.admin.LoadAdminSettings();
        f.admin.DelCaleBClick();
        // Removing the server closes the main window with automatic backup on close turned off, so
        // no backup question is shown.
        QVERIFY(!main.isVisible());
        QVERIFY(!main.autoBackupOnClose());
        for (const RecordedMessage &m : f.messages.shown)
            QVERIFY(m.title != QStringLiteral("Salvare Automata"));
    }

    void backupFolder()
    {
        Fixture f;
        FolderScript script;
        QTemporaryDir target;
        QFile mine(QDir(target.path()).filePath("test.txt"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("nota primarului");
        mine.close();

        // A folder that does not exist can't be written to: it is refused with the chosen path in
        // the message, and the stored backup folder stays as it was.
        script.answer = QDir(target.path()).filePath("nu-exista");
        f.admin.ModiSaveBClick();
        QCOMPARE(script.titles.last(), QStringLiteral("Indicati calea salvarilor automate"));
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Stabilire cale salvari"));
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("Nu pot scrie in ") + script.answer +
                                               QStringLiteral(" !\rAlegeti alta cale, unde sa pot scrie!"));
        const QString before = f.machine("CALESALVARI");

        f.messages.clear();
        // The trailing slash is dropped when the path is stored and shown.
        script.answer = target.path() + QLatin1Char('/');
        f.admin.ModiSaveBClick();
        QCOMPARE(f.machine("CALESALVARI"), target.path());
        QCOMPARE(f.admin.CaleSalvari->text(), target.path());
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Salvari automate"));
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("Calea pentru Salvari Automate este acum \r") +
                                               target.path() + QStringLiteral("."));
        QVERIFY(before != target.path());
        // The write check leaves the folder as it was.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("test.txt")});
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("nota primarului"));
    }

    void onlyTheServerSavesAutomatically()
    {
        Fixture f;
        FolderScript script;
        script.answer = f.home.path();
        // With a data folder other than the local one, the chooser never opens and a message
        // refuses the change; the data folder is set back at the end.
        f.test.ctx.folders.DataFolder = QStringLiteral("/srv/registru");
        f.admin.ModiSaveBClick();
        QVERIFY(script.titles.isEmpty());
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Salvare Automata"));
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("Numai Serverul poate salva automat!"));
        f.test.ctx.folders.DataFolder = f.test.folders.dataFolder();
    }

    void switchingAutomaticBackupOff()
    {
        Fixture f;
        HintRecorder hints;
        // A no to the question keeps automatic backup on.
        f.messages.answer(ResNo);
        f.admin.DelSaveBClick();
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Stergere cale salvari"));
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("Doriti sa dezactivati salvarea automata?"));
        QVERIFY(f.machine("CALESALVARI") != QStringLiteral("-"));

        f.messages.clear();
        // Confirmed this time: "-" is shown and stored, and a notice follows the question.
        f.admin.DelSaveBClick();
        QCOMPARE(f.admin.CaleSalvari->text(), QStringLiteral("-"));
        QCOMPARE(f.machine("CALESALVARI"), QStringLiteral("-"));
        QCOMPARE(f.messages.shown.size(), 2);
        QCOMPARE(f.messages.shown[1].title, QStringLiteral("Salvare Automata"));
        QCOMPARE(f.messages.shown[1].text, QStringLiteral("Salvarea automata a fost dezactivata!"));

        // Already off: only a hint on CaleSalvari, no further message.
        f.admin.DelSaveBClick();
        QCOMPARE(hints.texts, QStringList{QStringLiteral("Salvarea automata este deja dezactivata.")});
        QCOMPARE(hints.controls.first(), f.admin.CaleSalvari);
        QCOMPARE(f.messages.shown.size(), 2);
    }

    // The register window waits for the town hall's name: the administration window opens, and
    // work goes on only when a name was stored there.
    void townHallNameIsRequired_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("result");
        QTest::newRow("name saved") << true << true;
        QTest::newRow("window closed") << false << false;
    }

    void townHallNameIsRequired()
    {
        QFETCH(bool, save);
        QFETCH(bool, result);
        Fixture f;
        TForm3 main{CurrentTestContext()};
        bool opened = false;
        // Any other modal window is closed, so the test can't hang on it. In the admin window,
        // "Pecica" is typed (stored as PECICA) and the row decides which button is clicked.
        auto guard = WhenModal([&opened, save](QWidget *w) {
            auto *admin = qobject_cast<TForm4 *>(w);
            opened = admin != nullptr;
            if (!admin) {
                w->close();
                return;
            }
            QTest::keyClicks(admin->ComunaE, QStringLiteral("Pecica"));
            (save ? admin->SaveBut : admin->CloseBut)->click();
        });
        // The error message comes first, then the admin window opens, and the result follows from
        // whether a name was stored.
        QCOMPARE(RequireTownHallName(main, f.admin), result);
        QVERIFY(opened);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Problema"));
        QCOMPARE(f.messages.shown[0].text,
                 QStringLiteral("Nu ati completat denumirea primariei la Administrare!\r"
                                "Completati-o si mai discutam!"));
        QCOMPARE(f.messages.shown[0].kind, int(MsgError));
        QCOMPARE(f.data("COMUNA"), save ? QStringLiteral("PECICA") : QString());
    }

    void townHallNameNotAskedWhenSetOrReadOnly()
    {
        Fixture f;
        QSignalSpy opened(&f.admin, &QDialog::finished);
        // In read-only mode, and when a name is already stored, the demand passes with no message
        // and no dialog shown.
        f.test.ctx.ReadOnly = true;
        QVERIFY(f.admin.RequireTownHallName(QStringLiteral("Administrare")));
        f.test.ctx.ReadOnly = false;
        f.settings().WriteDataText("CONST", "COMUNA", "PECICA");
        QVERIFY(f.admin.RequireTownHallName(QStringLiteral("Administrare")));
        QVERIFY(f.messages.shown.isEmpty());
        QCOMPARE(opened.count(), 0);
    }

    void windowLooksAsDescribed()
    {
        Fixture f;
        QCOMPARE(f.admin.windowTitle(), QStringLiteral("Administrare program"));
        QCOMPARE(f.admin.SaveBut->text(), QStringLiteral("&Memoreaza"));
        QCOMPARE(f.admin.CloseBut->text(), QStringLiteral("&Renunt"));
        QCOMPARE(f.admin.MemoPassB->text(), QStringLiteral("&Schimba parola"));
        QCOMPARE(f.admin.ModiCaleB->toolTip(), QStringLiteral("Modificare cale server."));
        QCOMPARE(f.admin.DelCaleB->toolTip(), QStringLiteral("Stergere cale server. Lucru local."));
        QCOMPARE(f.admin.ModiSaveB->toolTip(), QStringLiteral("Modificare cale salvari automate."));
        QCOMPARE(f.admin.DelSaveB->toolTip(), QStringLiteral("Stergere cale salvari automate."));
        QCOMPARE(f.admin.AutoArenda->text(),
                 QStringLiteral(
                     "Suprafetele Date / Primite in arenda (Cap.3) sa fie calculate automat din Cap.2 b)"));
        QStringList labels;
        // Labels and group titles are matched by their exact text, spaces included.
        for (QLabel *l : f.admin.findChildren<QLabel *>())
            labels << l->text();
        for (const char *caption :
             {"Denumire primarie", "Tip localitate", "Judetul", "Cod fiscal", "Primar", "Secretar",
              "Parola noua", "Inca odata", "Cale Server :", "Cale Salvari :"})
            QVERIFY2(labels.contains(QString::fromLatin1(caption)), caption);
        QStringList groups;
        for (QGroupBox *g : f.admin.findChildren<QGroupBox *>())
            groups << g->title();
        for (const char *title : {" Schimbare parola  ", "Salvare automata / Lucru in retea", "Alte optiuni"})
            QVERIFY2(groups.contains(QString::fromLatin1(title)), title);
    }
};

// QTEST_MAIN creates the QApplication every case relies on; the moc include is needed because
// TestAdmin is declared in this .cpp file.
QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"
