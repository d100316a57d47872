#include "admin/ui/signinwindow.h"

#include "admin/password.h"
#include "admin/ui/adminwindow.h"
#include "admin/ui/newpassworddialog.h"
#include "app/appcontext.h"
#include "app/ui/mainwindow.h"
#include "feedback/messages.h"
#include "widgets/ui/enternext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm5::TForm5(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Autentificare"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Introduceti parola"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Edit1->setMinimumWidth(220);
    Label1->setBuddy(Edit1);

    CheckBut = new QPushButton(QStringLiteral("&Verifica"), this);
    CheckBut->setObjectName(QStringLiteral("CheckBut"));
    CheckBut->setDefault(true);
    CloseBut = new QPushButton(QStringLiteral("&Inchide"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    CloseBut->setAutoDefault(false);
    connect(CheckBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    EnterPresses(Edit1, CheckBut);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CheckBut);
    buttons->addWidget(CloseBut);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

std::optional<QString> TForm5::InputQuery2()
{
    Edit1->clear();
    Edit1->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const QString text = Edit1->text();
    Edit1->clear(); // the password stays in the window no longer than needed
    return text;
}

void MButAdmClick(TForm3 &main, TForm5 &signIn, TForm4 &admin)
{
    AppContext &ctx = main.context();
    if (ctx.SignedIn) {
        if (!ctx.ReadOnly)
            admin.ShowAdministration();
        return;
    }
    const QString stored = ctx.settings.ReadDataText(QStringLiteral("INIT"), QStringLiteral("WIN"));
    switch (DecideSignIn(stored, [&signIn] { return signIn.InputQuery2(); })) {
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
        if (!password)
            break;
        QString error;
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

void ConnectAdministration(TForm3 &main, TForm5 &signIn, TForm4 &admin)
{
    main.setHandler(QStringLiteral("Administrare"),
                    [&main, &signIn, &admin] { MButAdmClick(main, signIn, admin); });
    QObject::connect(&admin, &TForm4::programMustEnd, &main, &TForm3::endProgram);
}
