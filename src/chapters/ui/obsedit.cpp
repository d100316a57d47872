/*
 * Builds the modal text dialog of the mentions pages and runs it. editLines puts a caption and the
 * lines into the editor, waits in exec, and returns the edited lines only when the dialog was
 * accepted.
 */
#include "chapters/ui/obsedit.h"

#include "widgets/ui/dialogbuttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TObsEdit::TObsEdit(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Modifcare Mentiuni"));
    resize(640, 420);
    TitluL = new QLabel(this);
    QFont bold = TitluL->font();
    bold.setBold(true);
    TitluL->setFont(bold);
    TitluL->setWordWrap(true);
    ObsMemo = new QPlainTextEdit(this);
    ObsMemo->setObjectName(QStringLiteral("ObsMemo"));
    ObsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const DialogButtons closing =
        MakeDialogButtons(this, QStringLiteral("&Memoreaza"), QStringLiteral("&Renunt"));
    MemoreazaB = closing.save;
    RenuntB = closing.close;
    MemoreazaB->setToolTip(QStringLiteral("Memoreaza modificarile si inchide."));
    RenuntB->setToolTip(QStringLiteral("Nu modifica si inchide."));
    // Only the save button is connected here; any other close, Escape included, leaves exec with a
    // result other than Accepted, which editLines treats as cancel.
    connect(MemoreazaB, &QPushButton::clicked, this, &QDialog::accept);
    QHBoxLayout *buttons = closing.row;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitluL);
    layout->addWidget(ObsMemo, 1);
    layout->addLayout(buttons);
}

std::optional<QStringList> TObsEdit::editLines(const QString &title, const QStringList &lines)
{
    TitluL->setText(title);
    ObsMemo->setPlainText(lines.join(QLatin1Char('\n')));
    ObsMemo->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const QString text = ObsMemo->toPlainText();
    // An empty editor gives an empty list. Otherwise the text is split at each newline, so a
    // trailing newline adds a final empty line, e.g. "a\nb\n" gives a, b and an empty string.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
