/*
 * Builds the modal question for a new administrator password and returns its answer. The
 * constructor lays out two masked boxes and the save and close buttons, and the save button runs
 * check. check classifies the pair with ClassifyPasswordChange and accepts the dialog only for a
 * pair that may be set; a mismatch or an empty pair shows an error and leaves the dialog open.
 * AskNewPassword clears the boxes, runs the dialog modally, and returns the second box's text only
 * when the dialog was accepted, clearing both boxes either way.
 */
#include "admin/ui/newpassworddialog.h"

#include "admin/password.h"
#include "feedback/messages.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both boxes get the same setup: masked echo, at most 32 characters, and a minimum width of 220
// pixels that the size later fixed from sizeHint keeps.
QLineEdit *makePasswordEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    edit->setMaxLength(32);
    edit->setMinimumWidth(220);
    return edit;
}

} // namespace

NewPasswordDialog::NewPasswordDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewPasswordDialog"));
    setWindowTitle(QStringLiteral("Parola noua"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    // beep is a public member, so it can be swapped or emptied; check calls it only when it is
    // set.
    beep = [] { QApplication::beep(); };

    Label1 = new QLabel(QStringLiteral("Parola programului vechi nu poate fi folosita.\n"
                                       "Alegeti o parola noua de administrator:"),
                        this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Edit1 = makePasswordEdit(this, QStringLiteral("Edit1"));
    Edit2 = makePasswordEdit(this, QStringLiteral("Edit2"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Parola noua"), Edit1);
    form->addRow(QStringLiteral("Inca odata"), Edit2);

    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Memoreaza"), QStringLiteral("&Renunt"));
    SaveBut = buttons.save;
    CloseBut = buttons.close;
    connect(SaveBut, &QPushButton::clicked, this, &NewPasswordDialog::check);
    EnterMovesNext({Edit1, Edit2});
    EnterPresses(Edit2, SaveBut);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons.row);
    // The size is fixed only after every widget and layout is added, because sizeHint measures the
    // finished layout.
    setFixedSize(sizeHint());
}

void NewPasswordDialog::check()
{
    const QString title = QStringLiteral("Eroare la completare");
    // Each case returns, so the dialog stays open for every outcome except Set.
    switch (ClassifyPasswordChange(Edit1->text(), Edit2->text())) {
    case PasswordChange::Mismatch:
        Mesaj(title, QStringLiteral("Nu ati scris parola noua la fel in cele doua casute !"), BtnOk,
              MsgError);
        if (beep)
            beep();
        return;
    // An empty pair is refused here because this dialog only sets a password, and the focus goes
    // back to the first box.
    case PasswordChange::AskRemove:
        Mesaj(title, QStringLiteral("Scrieti parola noua in ambele casute !"), BtnOk, MsgError);
        Edit1->setFocus();
        return;
    case PasswordChange::Set:
        accept();
        return;
    }
}

std::optional<QString> NewPasswordDialog::AskNewPassword()
{
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
    const bool accepted = exec() == QDialog::Accepted;
    // The second box is read because acceptance means both boxes are equal, and it is read before
    // the boxes are cleared on either outcome.
    const QString text = Edit2->text();
    Edit1->clear(); // the password stays in the window no longer than needed
    Edit2->clear();
    if (!accepted)
        return std::nullopt;
    return text;
}
