/*
 * Drives the administrator sign-in from both ends: the password helpers and DecideSignIn are
 * called directly, and the windows are driven through a Fixture that builds the main, sign-in and
 * administration windows on one test context and wires them with ConnectAdministration. Modal
 * windows are answered by callbacks handed to WhenModal, whose returned timer each test keeps in a
 * local guard while the click that opens the window runs. Results are read from the context's
 * SignedIn and ReadOnly flags, from the messages ScriptedMessages records, from which main-window
 * buttons are visible, and from the value stored under INIT/WIN.
 */
#include "admin/password.h"
#include "admin/ui/adminwindow.h"
#include "admin/ui/newpassworddialog.h"
#include "admin/ui/signinwindow.h"
#include "app/ui/adminentries.h"
#include "app/ui/mainwindow.h"
#include "history/changehistory.h"
#include "history/changelog.h"
#include "support/testfolders.h"
#include "support/whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Types the answer into the sign-in window and presses Enter; a null answer closes it with
// Escape.
std::unique_ptr<QTimer> AnswerSignIn(const QString &answer, QString *seenTitle = nullptr)
{
    // The callback closes any widget that is not a TForm5 without answering it, so only the
    // sign-in window receives the answer.
    return WhenModal([answer, seenTitle](QWidget *w) {
        auto *form = qobject_cast<TForm5 *>(w);
        if (!form) {
            w->close();
            return;
        }
        // Title and box text are joined by a bar before anything is typed, so a caller can check
        // that the window opened with an empty box, as in Autentificare|.
        if (seenTitle)
            *seenTitle = form->windowTitle() + QLatin1Char('|') + form->Edit1->text();
        // Only a null answer means closing; an empty but non-null string falls through, types
        // nothing and presses Return, which is how the read-only sign-in is driven.
        if (answer.isNull()) {
            QTest::keyClick(form, Qt::Key_Escape);
            return;
        }
        QTest::keyClicks(form->Edit1, answer);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    });
}

// Its mixed case matters: the check that the all-lowercase form is refused depends on it.
const QString Password = QStringLiteral("Primaria#2010");

} // namespace

// Window tests build their own Fixture or TestContext, so each works on its own context objects;
// only m_hash carries over between tests.
class TestSignIn : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Declared first, so it is constructed before and destroyed after the windows below, which
        // take CurrentTestContext() when they are built.
        TestContext test;
        // Built before the windows, so the messages they raise land in shown for the test to
        // inspect.
        ScriptedMessages messages;
        TForm3 main{CurrentTestContext()};
        TForm5 signIn{CurrentTestContext()};
        TForm4 admin{CurrentTestContext()};
        Fixture()
        {
            // Connects the three windows before any click, so MButAdm can lead through the sign-in
            // to the administration window.
            ConnectAdministration(main, signIn, admin);
            admin.LoadAdminSettings();
        }
        AppContext &ctx() { return test.ctx; }
        // Writes straight into the INIT/WIN setting that the sign-in reads, without going through
        // the administration window; tests pass either m_hash or an older non-hash value.
        void storeHash(const QString &hash)
        {
            ctx().settings.WriteDataText(QStringLiteral("INIT"), QStringLiteral("WIN"), hash);
        }
        // Clicks the main window's administration button as the clerk would, so the whole sign-in
        // path runs.
        void clickAdministrare() { main.button(QStringLiteral("MButAdm"))->click(); }
        // MBut1 is hidden before any sign-in, so its visibility shows whether the register was
        // opened to the clerk.
        bool registerShown() { return !main.button(QStringLiteral("MBut1"))->isHidden(); }
        // MButAdm stays visible until a read-only sign-in hides it.
        bool adminShown() { return !main.button(QStringLiteral("MButAdm"))->isHidden(); }
    };

    QString m_hash; // of Password, made once: each hash takes a noticeable moment by design

private Q_SLOTS:
    void initTestCase()
    {
        // Style hints such as the password echo character come from the style, so fixing it once
        // keeps signInWindowLooksAsDescribed independent of the platform default.
        QApplication::setStyle(QStringLiteral("Fusion"));
        m_hash = HashPassword(Password);
    }

    // Two hashes of one password differ, yet each one verifies it; a change of case and a null
    // password are refused, and a password with diacritics survives the round trip.
    void hashIsSaltedAndChecksOnlyTheRightPassword()
    {
        const QString a = HashPassword(Password);
        const QString b = HashPassword(Password);
        QVERIFY(IsPasswordHash(a));
        QVERIFY(a != b); // salted: the same password never gives the same text
        QVERIFY(VerifyPassword(a, Password));
        QVERIFY(VerifyPassword(b, Password));
        // Differs only in the case of the first letter, so verification is case-sensitive.
        QVERIFY(!VerifyPassword(a, QStringLiteral("primaria#2010")));
        QVERIFY(!VerifyPassword(a, QString()));
        const QString parola = QStringLiteral("Ţară şi ăâî");
        QVERIFY(VerifyPassword(HashPassword(parola), parola));
    }

    // Each row gives the stored value, whether the clerk answered, the answer, the expected
    // SignInOutcome as an int, and whether the question was asked at all; with nothing stored, or
    // a non-hash stored, the outcome comes without asking.
    void decision_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("asked");
        const QString hash = m_hash;
        QTest::newRow("no password") << QString() << true << Password << int(SignInOutcome::NoPassword)
                                     << false;
        QTest::newRow("older scramble")
            << QStringLiteral(" r#aPk1 miaP") << true << Password << int(SignInOutcome::OldPassword) << false;
        QTest::newRow("right") << hash << true << Password << int(SignInOutcome::FullRights) << true;
        QTest::newRow("wrong") << hash << true << QStringLiteral("Primaria#201")
                               << int(SignInOutcome::WrongPassword) << true;
        // A null answer that was given (answered is true) counts as the empty password and gives
        // read-only rights, not a refusal.
        QTest::newRow("empty") << hash << true << QString() << int(SignInOutcome::ReadOnly) << true;
        // A single space is not trimmed to empty: it is checked as a password and refused.
        QTest::newRow("blank is a password")
            << hash << true << QStringLiteral(" ") << int(SignInOutcome::WrongPassword) << true;
        // With answered false the callback returns nullopt, which is the case of the window being
        // closed.
        QTest::newRow("closed") << hash << false << QString() << int(SignInOutcome::Cancelled) << true;
    }

    // DecideSignIn gets a callback that returns the row's answer, or nullopt when answered is
    // false, and records whether it was called at all.
    void decision()
    {
        QFETCH(QString, stored);
        QFETCH(bool, answered);
        QFETCH(QString, answer);
        QFETCH(int, outcome);
        QFETCH(bool, asked);
        bool wasAsked = false;
        const SignInOutcome got = DecideSignIn(stored, [&]() -> std::optional<QString> {
            wasAsked = true;
            if (!answered)
                return std::nullopt;
            return answer;
        });
        // Compared as int because the data column holds the outcome as an int.
        QCOMPARE(int(got), outcome);
        QCOMPARE(wasAsked, asked);
    }

    // No password: a warning, full rights, and the next click opens the administration window
    // with both password boxes cleared and the focus on the locality type.
    void noPasswordGivesFullRights()
    {
        // This Fixture stores no hash, so the first click takes the no-password path.
        Fixture f;
        // Counts finished signals of the sign-in window; zero afterwards shows that no password
        // was asked.
        QSignalSpy signInShown(&f.signIn, &QDialog::finished);
        f.clickAdministrare();
        QCOMPARE(signInShown.count(), 0);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Administrare"));
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("        ATENTIE!\r\nNu aveti nicio parola!"));
        QCOMPARE(f.messages.shown[0].kind, int(MsgWarning));
        QCOMPARE(f.messages.shown[0].buttons, int(BtnOk));
        QVERIFY(f.ctx().SignedIn);
        QVERIFY(!f.ctx().ReadOnly);
        QVERIFY(f.registerShown());
        QVERIFY(f.adminShown());

        // Both boxes are filled beforehand, so the check below proves that the administration
        // window clears them when it opens.
        f.admin.Edit1->setText(QStringLiteral("rest"));
        f.admin.Edit2->setText(QStringLiteral("rest"));
        QString seen;
        auto guard = WhenModal([&seen](QWidget *w) {
            auto *admin = qobject_cast<TForm4 *>(w);
            // Builds title|box1box2|focus; with both boxes cleared the middle part is empty,
            // giving Administrare program||focus.
            seen = admin ? admin->windowTitle() + QLatin1Char('|') + admin->Edit1->text() +
                               admin->Edit2->text() + QLatin1Char('|') +
                               (admin->focusWidget() == admin->TipLocC ? "focus" : "no focus")
                         : QStringLiteral("other");
            // Escape closes the administration window so the click can return.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        f.clickAdministrare();
        QCOMPARE(seen, QStringLiteral("Administrare program||focus"));
        // Still one message: the no-password warning is not repeated on the second click.
        QCOMPARE(f.messages.shown.size(), 1);
    }

    // A value in "WIN" that is not a hash (the older program's scramble) cannot be checked: the
    // clerk is told so and must set a new password, stored as a hash, before full rights come.
    // Two different boxes, then two empty ones, are refused; giving up grants nothing.
    void oldPasswordAsksForANewOne_data()
    {
        QTest::addColumn<bool>("gaveUp");
        QTest::newRow("new password set") << false;
        QTest::newRow("clerk gave up") << true;
    }

    void oldPasswordAsksForANewOne()
    {
        QFETCH(bool, gaveUp);
        Fixture f;
        // Not a hash, so DecideSignIn gives OldPassword without asking, as in the older scramble
        // row of decision_data.
        const QString old = QStringLiteral("k1 #aPrmia");
        f.storeHash(old);
        // A count of zero afterwards shows the sign-in window never ran, because the old value
        // cannot be checked.
        QSignalSpy signInShown(&f.signIn, &QDialog::finished);
        int beeps = 0;
        QStringList seen;
        auto guard = WhenModal([&](QWidget *w) {
            auto *question = qobject_cast<NewPasswordDialog *>(w);
            if (!question) {
                w->close();
                return;
            }
            // The dialog's beep is replaced by a counter, so refusals can be counted without
            // sound.
            question->beep = [&beeps] { ++beeps; };
            // One entry for each time the dialog opens; the single entry checked later shows that
            // refusals keep the same dialog open.
            seen << question->windowTitle() + QLatin1Char('|') + question->Edit1->text();
            if (gaveUp) {
                QTest::keyClick(question, Qt::Key_Escape);
                return;
            }
            // First attempt: different text in the two boxes, refused with the mismatch message.
            QTest::keyClicks(question->Edit1, Password);
            QTest::keyClicks(question->Edit2, QStringLiteral("altceva"));
            question->SaveBut->click();
            // Second attempt: both boxes empty, refused with the message asking to fill both.
            question->Edit1->clear();
            question->Edit2->clear();
            question->SaveBut->click();
            // Third attempt: equal boxes, saved by pressing Return in the second box.
            QTest::keyClicks(question->Edit1, Password);
            QTest::keyClick(question->Edit1, Qt::Key_Return); // on to the second box
            QTest::keyClicks(question->Edit2, Password);
            QTest::keyClick(question->Edit2, Qt::Key_Return);
        });
        f.clickAdministrare();
        QCOMPARE(signInShown.count(), 0);
        // The dialog opened once, titled Parola noua, with an empty first box.
        QCOMPARE(seen, QStringList{QStringLiteral("Parola noua|")});
        // The notice about the old password comes first in both rows.
        QVERIFY(f.messages.shown.size() >= 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Administrare"));
        QVERIFY(f.messages.shown[0].text.contains(
            QStringLiteral("Parola programului vechi nu poate fi folosita!")));
        // Read back after the click to see whether the old value was replaced.
        const QString stored = f.ctx().settings.ReadDataText(QStringLiteral("INIT"), QStringLiteral("WIN"));
        // Giving up leaves only the notice, no sign-in, and the old value untouched.
        if (gaveUp) {
            QCOMPARE(f.messages.shown.size(), 1);
            QVERIFY(!f.ctx().SignedIn);
            QCOMPARE(stored, old);
            return;
        }
        // The two refusals together gave one beep.
        QCOMPARE(beeps, 1);
        // Four messages in order: notice, mismatch, empty boxes, success.
        QCOMPARE(f.messages.shown.size(), 4);
        QCOMPARE(f.messages.shown[1].text,
                 QStringLiteral("Nu ati scris parola noua la fel in cele doua casute !"));
        QCOMPARE(f.messages.shown[2].text, QStringLiteral("Scrieti parola noua in ambele casute !"));
        QCOMPARE(f.messages.shown[3].text, QStringLiteral("Parola a fost schimbata cu succes!"));
        QVERIFY(f.ctx().SignedIn && !f.ctx().ReadOnly);
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(!stored.contains(Password));
        QVERIFY(VerifyPassword(stored, Password));
    }

    // The right password typed into the sign-in window gives full rights with no message, and the
    // box is empty both when the window opens and after it closes.
    void rightPasswordThroughTheWindow()
    {
        Fixture f;
        f.storeHash(m_hash);
        // The leftover text proves that the window clears the box before it is shown.
        f.signIn.Edit1->setText(QStringLiteral("left over"));
        QString seen;
        auto guard = AnswerSignIn(Password, &seen);
        f.clickAdministrare();
        QCOMPARE(seen, QStringLiteral("Autentificare|")); // the box starts empty
        QVERIFY(f.messages.shown.isEmpty());
        QVERIFY(f.ctx().SignedIn);
        QVERIFY(!f.ctx().ReadOnly);
        QVERIFY(f.registerShown());
        QVERIFY(f.adminShown());
        QVERIFY(f.signIn.Edit1->text().isEmpty()); // the password does not linger in the window
    }

    // A wrong password only says so; the clerk may try again at once.
    void wrongPasswordMayBeRetried()
    {
        Fixture f;
        f.storeHash(m_hash);
        // Two wrong tries in a row; each guard lives only for its own iteration, so each click
        // gets its own answer.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto guard = AnswerSignIn(QStringLiteral("parola"));
            f.clickAdministrare();
            // The message count grows by one per try: 1 after the first, 2 after the second.
            QCOMPARE(f.messages.shown.size(), attempt + 1);
            QCOMPARE(f.messages.shown.last().title, QStringLiteral("Greseala!"));
            QCOMPARE(f.messages.shown.last().text, QStringLiteral("PAROLA INCORECTA !"));
            QCOMPARE(f.messages.shown.last().kind, int(MsgError));
            QVERIFY(!f.ctx().SignedIn);
            QVERIFY(!f.registerShown());
        }
        // The right password after two failures still signs in at once and adds no message, so the
        // count stays 2.
        auto guard = AnswerSignIn(Password);
        f.clickAdministrare();
        QVERIFY(f.ctx().SignedIn && !f.ctx().ReadOnly);
        QCOMPARE(f.messages.shown.size(), 2);
    }

    // A null answer presses Escape in the sign-in window: no message, no sign-in, the register
    // stays hidden and the administration button stays for another try.
    void closingTheSignInChangesNothing()
    {
        Fixture f;
        f.storeHash(m_hash);
        auto guard = AnswerSignIn(QString());
        f.clickAdministrare();
        QVERIFY(f.messages.shown.isEmpty());
        QVERIFY(!f.ctx().SignedIn);
        QVERIFY(!f.registerShown());
        QVERIFY(f.adminShown());
    }

    // An empty answer signs in read-only: "Administrare" goes, and the guarded entries refuse.
    void emptyPasswordGivesReadOnlyRights_data()
    {
        // Each row pairs a guarded entry with the title its refusal must carry; several entries
        // share a title, such as the population lists under Evidenta populatiei.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("Parcele") << "Parcele"
                                 << "Parcele";
        QTest::newRow("Evidenta populatiei") << "Evidenta populatiei"
                                             << "Evidenta populatiei";
        QTest::newRow("dupa varsta") << "Lista persoane dupa varsta"
                                     << "Evidenta populatiei";
        QTest::newRow("Centralizator") << "Centralizator Familii - Numar membri"
                                       << "Evidenta populatiei";
        QTest::newRow("Totaluri") << "Totaluri pe capitole"
                                  << "Totaluri pe capitole";
        QTest::newRow("Borderou") << "Borderou Acte de proprietate - Total"
                                  << "Titluri de proprietate";
        QTest::newRow("Cumulat") << "Cumulat"
                                 << "Raport Contabilitate";
        QTest::newRow("Terenuri") << "Terenuri"
                                  << "Raport Terenuri";
        QTest::newRow("Constructii") << "Constructii"
                                     << "Raport Constructii";
        QTest::newRow("Liste Bunuri") << "Liste dupa bunuri in proprietate"
                                      << "Liste Bunuri";
        QTest::newRow("Repertoar") << "Repertoar Pozitii"
                                   << "Repertoar pozitii";
        QTest::newRow("Dupa gospodarii") << "Dupa gospodarii"
                                         << "Nomenclator stradal";
        QTest::newRow("Dupa strazi") << "Dupa strazi"
                                     << "Nomenclator stradal";
        QTest::newRow("PAID") << "PAID - Lista Constructiilor cu destinatia locuinta"
                              << "P.A.I.D.";
        QTest::newRow("Adaugare") << "Adaugare date dintr-o salvare"
                                  << "Adaugare Date";
        QTest::newRow("Vie") << "Cap.2 a) - Copie Total vie (04) la Vie pe rod (05)."
                             << "Copiere Vie";
    }

    void emptyPasswordGivesReadOnlyRights()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        Fixture f;
        f.storeHash(m_hash);
        bool ran = false;
        // The handler sets ran, so a refusal shows as ran staying false.
        f.main.setHandler(entry, [&ran] { ran = true; });
        // A do-nothing handler makes the disabled check below depend on the read-only rule, since
        // unbuiltEntriesAreDisabled shows that an entry without a handler is disabled anyway.
        f.main.setHandler(QStringLiteral("Listeaza Registrul Agricol"), [] {});
        // Empty but not null: nothing is typed and Return is pressed.
        auto guard = AnswerSignIn(QStringLiteral(""));
        f.clickAdministrare();
        QVERIFY(f.ctx().SignedIn);
        QVERIFY(f.ctx().ReadOnly);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Bine ati venit!"));
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("Nu aveti dreptul sa modificati datele!"));
        QCOMPARE(f.messages.shown[0].kind, int(MsgWarning));
        QVERIFY(f.registerShown());
        // The administration button is hidden after a read-only sign-in.
        QVERIFY(!f.adminShown());
        QVERIFY(!f.main.entryAction(QStringLiteral("Listeaza Registrul Agricol"))->isEnabled());

        // Cleared so that the refusal is the only message counted.
        f.messages.clear();
        f.main.activateEntry(entry);
        QVERIFY(!ran);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, title);
        QCOMPARE(f.messages.shown[0].text, QStringLiteral("\rNu puteti umbla aici fara parola!"));
        QCOMPARE(f.messages.shown[0].kind, int(MsgError));
        QCOMPARE(f.messages.shown[0].buttons, int(BtnOk));

        // Signed in read-only, "Administrare" does nothing more even when asked directly.
        QSignalSpy adminShown(&f.admin, &QDialog::finished);
        // MButAdmClick is called directly, past the hidden button; the administration window's
        // finished count staying 0 shows the click handler refuses too.
        MButAdmClick(f.main, f.signIn, f.admin);
        QCOMPARE(adminShown.count(), 0);
    }

    // A password set in the administration window is asked at the next start; the settings file
    // holds neither the password nor a fast hash of it, and nothing is logged.
    void passwordSetInAdministrationIsAskedNextStart()
    {
        // Uses its own TestContext, and the inner block ends the administration window before the
        // stored value and the settings file are read.
        TestContext test;
        ScriptedMessages messages;
        {
            TForm4 admin{CurrentTestContext()};
            admin.LoadAdminSettings();
            // Both boxes hold the same password before MemoPassB saves it; a Confirmare title as
            // the last message shows it was accepted.
            admin.Edit1->setText(Password);
            admin.Edit2->setText(Password);
            admin.MemoPassB->click();
            QCOMPARE(messages.shown.last().title, QStringLiteral("Confirmare"));
        }
        const QString stored = test.ctx.settings.ReadDataText(QStringLiteral("INIT"), QStringLiteral("WIN"));
        // The stored text is an encoded argon2id hash.
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        // A slow hash: at least 64 MiB of memory per check.
        const QRegularExpressionMatch memory =
            QRegularExpression(QStringLiteral("\\$m=(\\d+),")).match(stored);
        QVERIFY(memory.hasMatch());
        QVERIFY(memory.captured(1).toInt() >= 65536);

        // The whole settings file is scanned, not only the WIN value, so a copy anywhere in it
        // would fail the check.
        QFile file(test.ctx.settings.dataFile().path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.isEmpty());
        const QByteArray utf8 = Password.toUtf8();
        QVERIFY(!text.contains(utf8));
        // Four common digests of the password are sought in lowercase hex and in base64 without
        // padding; the file text is lowercased for the hex check because toHex gives lowercase
        // digits.
        for (auto algo : {QCryptographicHash::Md5, QCryptographicHash::Sha1, QCryptographicHash::Sha256,
                          QCryptographicHash::Sha512}) {
            const QByteArray digest = QCryptographicHash::hash(utf8, algo);
            QVERIFY(!text.toLower().contains(digest.toHex()));
            QVERIFY(!text.contains(digest.toBase64(QByteArray::OmitTrailingEquals)));
        }
        // Every logged action is checked, not only the latest.
        for (const LogEntry &e : ReadChangeHistory(test.ctx.db))
            QVERIFY(!e.action.contains(Password));

        // The next start.
        test.ctx.SignedIn = false;
        TForm3 main{CurrentTestContext()};
        TForm5 signIn{CurrentTestContext()};
        TForm4 admin{CurrentTestContext()};
        // LoadAdminSettings is not called this time; the sign-in works from the stored hash alone.
        ConnectAdministration(main, signIn, admin);
        {
            // The block ends the wrong-answer guard before the right answer is set up.
            auto guard = AnswerSignIn(QStringLiteral("alta"));
            main.button(QStringLiteral("MButAdm"))->click();
            QCOMPARE(messages.shown.last().text, QStringLiteral("PAROLA INCORECTA !"));
        }
        auto guard = AnswerSignIn(Password);
        main.button(QStringLiteral("MButAdm"))->click();
        QVERIFY(test.ctx.SignedIn && !test.ctx.ReadOnly);
    }

    // The ampersands mark each button's mnemonic letter; the echo character is read from the style
    // set in initTestCase.
    void signInWindowLooksAsDescribed()
    {
        TForm5 w{CurrentTestContext()};
        QCOMPARE(w.windowTitle(), QStringLiteral("Autentificare"));
        QCOMPARE(w.Label1->text(), QStringLiteral("Introduceti parola"));
        QCOMPARE(w.CheckBut->text(), QStringLiteral("&Verifica"));
        QCOMPARE(w.CloseBut->text(), QStringLiteral("&Inchide"));
        QCOMPARE(w.Edit1->echoMode(), QLineEdit::Password);
        QCOMPARE(w.Edit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, w.Edit1),
                 int('*'));
    }
};

// QTEST_MAIN creates the application object the widgets need, then runs each private slot as a
// test.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
