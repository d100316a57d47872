/*
 * Ties the main window's administration and change-history entries to their windows, and runs the
 * sign-in that gives the clerk full or read-only rights. MButAdmClick reads the stored password
 * from the data settings (section "INIT", key "WIN") and hands it to DecideSignIn together with
 * the sign-in window's question. It turns the outcome into ctx.ReadOnly and a call to
 * main.AfterSignIn. Once the clerk is signed in, later clicks go straight to the administration
 * window. AdministrationAfterFailedStart reuses the same click after a failed start, and
 * ConnectAdministration links the click and the administration window's end signal to the main
 * window.
 */
#include "app/ui/adminentries.h"

#include "admin/password.h"
#include "admin/ui/adminwindow.h"
#include "admin/ui/newpassworddialog.h"
#include "admin/ui/signinwindow.h"
#include "app/ui/mainwindow.h"
#include "context/appcontext.h"
#include "feedback/messages.h"
#include "history/ui/logview.h"

#include <QToolButton>

void MButAdmClick(TForm3 &main, TForm5 &signIn, TForm4 &admin)
{
    AppContext &ctx = main.context();
    // After sign-in, a click only reopens the administration window, and only with full rights; a
    // read-only clerk gets nothing from it.
    if (ctx.SignedIn) {
        if (!ctx.ReadOnly)
            admin.ShowAdministration();
        return;
    }
    const QString stored = ctx.settings.ReadDataText(QStringLiteral("INIT"), QStringLiteral("WIN"));
    // The sign-in window's question is passed as a callback, so DecideSignIn, not this function,
    // runs it.
    switch (DecideSignIn(stored, [&signIn] { return signIn.InputQuery2(); })) {
    // With no password stored, the clerk is warned but still gets full rights.
    case SignInOutcome::NoPassword:
        Mesaj(QStringLiteral("Administrare"), QStringLiteral("        ATENTIE!\r\nNu aveti nicio parola!"),
              BtnOk, MsgWarning);
        ctx.ReadOnly = false;
        main.AfterSignIn();
        break;
    case SignInOutcome::FullRights:
        ctx.ReadOnly = false;
        main.AfterSignIn();
        break;
    case SignInOutcome::OldPassword: {
        // The older program's scramble cannot be checked: full rights come only with a new
        // password, stored as this program stores passwords.
        Mesaj(QStringLiteral("Administrare"),
              QStringLiteral("        ATENTIE!\r\nParola programului vechi nu poate fi folosita!\r\n"
                             "Alegeti o parola noua de administrator."),
              BtnOk, MsgWarning);
        NewPasswordDialog question(&main);
        const std::optional<QString> password = question.AskNewPassword();
        // If the clerk gives up on the new password, the switch ends without AfterSignIn, so no
        // rights are given.
        if (!password)
            break;
        QString error;
        // Full rights follow only a stored password; when storing fails, the clerk sees the error
        // and AfterSignIn is not called.
        if (!StorePassword(ctx.settings, *password, &error)) {
            Mesaj(QStringLiteral("Eroare la completare"),
                  QStringLiteral("Parola NU a fost schimbata!\r") + error +
                      QStringLiteral("\rDrepturile depline se dau doar dupa ce parola noua este memorata."),
                  BtnOk, MsgError);
            break;
        }
        ctx.ReadOnly = false;
        main.AfterSignIn();
        Mesaj(QStringLiteral("Confirmare"), QStringLiteral("Parola a fost schimbata cu succes!"), BtnOk,
              MsgInformation);
        break;
    }
    case SignInOutcome::ReadOnly:
        ctx.ReadOnly = true;
        main.AfterSignIn();
        Mesaj(QStringLiteral("Bine ati venit!"), QStringLiteral("Nu aveti dreptul sa modificati datele!"),
              BtnOk, MsgWarning);
        break;
    case SignInOutcome::WrongPassword:
        Mesaj(QStringLiteral("Greseala!"), QStringLiteral("PAROLA INCORECTA !"), BtnOk, MsgError);
        break;
    case SignInOutcome::Cancelled:
        break;
    }
}

void AdministrationAfterFailedStart(TForm3 &main, TForm5 &signIn, TForm4 &admin)
{
    AppContext &ctx = main.context();
    admin.LoadAdminSettings();
    MButAdmClick(main, signIn, admin); // signs in
    // A first successful sign-in in MButAdmClick does not open the administration window, so it is
    // opened here, but only with full rights.
    if (ctx.SignedIn && !ctx.ReadOnly)
        admin.ShowAdministration();
}

void ConnectAdministration(TForm3 &main, TForm5 &signIn, TForm4 &admin)
{
    main.setHandler(QStringLiteral("Administrare"),
                    [&main, &signIn, &admin] { MButAdmClick(main, signIn, admin); });
    // When the administration window emits programMustEnd, the main window's endProgram ends the
    // program.
    QObject::connect(&admin, &TForm4::programMustEnd, &main, &TForm3::endProgram);
}

bool RequireTownHallName(TForm3 &main, TForm4 &admin)
{
    return admin.RequireTownHallName(main.button(QStringLiteral("MButAdm"))->text());
}

void ConnectChangeHistory(TForm3 &main, TLogView &view)
{
    main.setHandler(QStringLiteral("Istoricul modificarii datelor"), [&view] { view.ShowChangeHistory(); });
}
