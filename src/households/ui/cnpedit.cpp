/*
 * Implements the personal-code box. Digits, Backspace and Delete go through TypeCnpKey, which
 * computes the new text and caret. Caret keys, Copy and Select All go to the ordinary line edit.
 * Every other key is passed on to the dialog. The checks on the code are left to the cnp helpers.
 */
#include "households/ui/cnpedit.h"

#include "households/cnp.h"

#include <QKeyEvent>

TCNPEdit::TCNPEdit(QWidget *parent) : QLineEdit(parent)
{
    // Drops are refused, so text cannot be dragged in around the key rule. A monospaced font keeps
    // the digits aligned.
    setMaxLength(CnpLength);
    setAcceptDrops(false);
    QFont mono = font();
    mono.setFamily(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    setFont(mono);
}

bool TCNPEdit::Corect() const
{
    return CnpIsValid(text(), m_acceptGol);
}

QString TCNPEdit::Sex() const
{
    return CnpSex(text());
}

QDate TCNPEdit::NascutLa() const
{
    return CnpBirthDate(text());
}

void TCNPEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    CnpKey kind = CnpKey::Other;
    QChar digit;
    if (key >= Qt::Key_0 && key <= Qt::Key_9 &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        kind = CnpKey::Digit;
        digit = QChar('0' + (key - Qt::Key_0)); // the keypad's digits arrive with the same key code
    } else if (key == Qt::Key_Backspace) {
        kind = CnpKey::Backspace;
    } else if (key == Qt::Key_Delete) {
        kind = CnpKey::Delete;
    }
    if (kind != CnpKey::Other) {
        CnpEditState state{text(), cursorPosition(), selectionStart(), int(selectedText().size())};
        const CnpEditState next = TypeCnpKey(state, kind, digit);
        // setText only on a real change, so a key that changes nothing raises no textChanged.
        if (next.text != text())
            setText(next.text);
        // Set after setText, which moves the caret to the end.
        setCursorPosition(next.cursor);
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        QLineEdit::keyPressEvent(event); // the caret still moves
        return;
    default:
        // Paste, Cut and Undo fall through to ignore, so the text cannot change outside
        // TypeCnpKey.
        if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        event->ignore(); // Enter, Tab and Escape go on to the dialog
        return;
    }
}

void TCNPEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted without showing any menu.
    event->accept(); // no paste or undo from the menu
}
