/*
 * Builds the right-aligned save/close row for data dialogs, and runs the save button's database
 * check so that it can't be entered twice and a failed read is reported instead of escaping.
 */
#include "widgets/ui/dialogbuttons.h"

#include "db/sqlerror.h"
#include "feedback/messages.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

DialogButtons MakeDialogButtons(QDialog *dialog, const QString &saveCaption, const QString &closeCaption)
{
    DialogButtons b;
    b.save = new QPushButton(saveCaption, dialog);
    b.close = new QPushButton(closeCaption, dialog);
    // Not auto-default, so Enter in a field never presses these buttons.
    b.save->setAutoDefault(false);
    b.close->setAutoDefault(false);
    // Only the close button is wired here; what the save button does is left to the caller.
    QObject::connect(b.close, &QPushButton::clicked, dialog, &QDialog::reject);
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.save);
    b.row->addWidget(b.close);
    return b;
}

// The flag belongs to the caller and is cleared again after the check passes, fails or throws
// SqlError, so a later press works again.
void CheckThenAccept(QDialog *dialog, bool &checking, const QString &title,
                     const std::function<bool()> &check)
{
    if (checking)
        return;
    checking = true;
    try {
        if (check())
            dialog->accept();
    } catch (const SqlError &e) {
        Mesaj(title,
              QStringLiteral("Verificarea nu s-a putut face, nimic nu a fost memorat.\r\n") + e.message(),
              BtnOk, MsgError);
    }
    checking = false;
}
