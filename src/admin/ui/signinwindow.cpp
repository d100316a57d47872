/*
 * Builds the sign-in dialog and asks it for the administrator password. The constructor wires the
 * check button to accept and the close button to reject. InputQuery2 clears the box, runs the
 * dialog modally and returns the typed text only when the dialog is accepted. The text is handed
 * back unchecked, so comparing it with the stored password is the caller's work.
 */
#include "admin/ui/signinwindow.h"

#include "admin/password.h"
#include "admin/ui/adminwindow.h"
#include "admin/ui/newpassworddialog.h"
#include "context/appcontext.h"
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
    // The check button is the default and the close button is kept from becoming auto-default, so
    // Enter accepts the dialog instead of closing it.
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
    // The size is fixed after the layout is complete, so sizeHint covers every widget.
    setFixedSize(sizeHint());
}

std::optional<QString> TForm5::InputQuery2()
{
    Edit1->clear();
    Edit1->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is taken before the box is cleared, so the caller still receives it.
    const QString text = Edit1->text();
    Edit1->clear(); // the password stays in the window no longer than needed
    return text;
}
