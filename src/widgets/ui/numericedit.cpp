/*
 * Number boxes whose every text change is judged by the NumericRules of the subclass. state()
 * takes a snapshot of text, caret and selection. NumericKeyPress or NumericPaste turns that
 * snapshot into a NumericKeyResult, and apply either writes the result back or beeps and emits
 * keyRefused. Typed keys, Backspace, paste, cut, the context menu and input-method commits all go
 * through typeKey or apply; any other key is given to QLineEdit and reverted if it changed the
 * text. TNumericF and TNumeric differ only in how they build the rules and in their default
 * maxLength.
 */
#include "widgets/ui/numericedit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

bool IsTypedCharacter(const QKeyEvent *event)
{
    // Keys held with Ctrl, Alt or Meta are commands even when they carry text; paste and cut are
    // matched separately.
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->text().isEmpty() || (event->modifiers() & commands))
        return false;
    const QChar first = event->text().at(0);
    // Only the first character is tested; keyPressEvent then types each character of the key's
    // text in turn.
    return first.isPrint();
}

// Keys that would change the text behind the rules' back.
bool IsBypassingEdit(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Delete || event->matches(QKeySequence::Undo) ||
           event->matches(QKeySequence::Redo) || event->matches(QKeySequence::DeleteStartOfWord) ||
           event->matches(QKeySequence::DeleteEndOfWord) ||
           event->matches(QKeySequence::DeleteCompleteLine) || event->matches(QKeySequence::DeleteEndOfLine);
}

} // namespace

NumericLineEdit::NumericLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // Starts at "0", so an untouched box already reads as a number.
    setText(QStringLiteral("0"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Dropped text and input-method composition would change the text without the rules.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

double NumericLineEdit::Value() const
{
    return NumericValue(text());
}

NumericState NumericLineEdit::state() const
{
    NumericState s;
    s.text = text();
    s.caret = cursorPosition();
    // Without a selection, the selection starts at the caret; its length is left as NumericState
    // sets it.
    if (hasSelectedText()) {
        s.selectionStart = selectionStart();
        s.selectionLength = int(selectedText().size());
    } else {
        s.selectionStart = s.caret;
    }
    return s;
}

void NumericLineEdit::apply(const NumericKeyResult &result)
{
    // A refused result leaves text, caret and selection exactly as they were.
    if (!result.accepted) {
        QApplication::beep();
        Q_EMIT keyRefused();
        return;
    }
    // setText emits only textChanged, so textEdited is emitted here for a real change; the caret
    // and selection are reset on every accepted key.
    const bool changed = result.text != text();
    if (changed)
        setText(result.text);
    deselect();
    setCursorPosition(result.caret);
    if (changed)
        Q_EMIT textEdited(result.text);
}

void NumericLineEdit::typeKey(QChar key)
{
    apply(NumericKeyPress(state(), key, rules()));
    // Marked modified after every key, refused or not.
    setModified(true);
}

void NumericLineEdit::keyPressEvent(QKeyEvent *event)
{
    // A read-only box keeps QLineEdit's own handling, which offers no edits.
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event); // moving and copying only
        return;
    }
    if (IsBypassingEdit(event)) {
        // Delete, undo, redo and the word and line deletions are accepted and dropped.
        event->accept(); // only Backspace deletes
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        insertFromPaste();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutToClipboard();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        typeKey(NumericBackspace);
        event->accept();
        return;
    }
    if (IsTypedCharacter(event)) {
        // A multi-character key text is judged one character at a time, so a refused character
        // does not stop the ones after it.
        for (const QChar ch : event->text())
            typeKey(ch);
        event->accept();
        return;
    }
    // Caret movement, selection, copy, Enter, Escape. Whatever else the edit box would have
    // done to the text through a key combination of its own is undone.
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    if (text() != before) {
        setText(before);
        QApplication::beep();
        Q_EMIT keyRefused();
    }
}

void NumericLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entering the box selects it all, so that the first digit replaces the text; coming back
    // from a pop-up menu or another window is not entering it.
    const Qt::FocusReason reason = event->reason();
    // Tab, click and shortcut focus select all; only focus coming back from a popup or window
    // switch keeps the old caret.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        selectAll();
}

void NumericLineEdit::insertFromPaste()
{
    if (isReadOnly())
        return;
    const QString pasted = QGuiApplication::clipboard()->text();
    // The whole clipboard text is judged at once by NumericPaste.
    apply(NumericPaste(state(), pasted, rules()));
    setModified(true);
}

void NumericLineEdit::cutToClipboard()
{
    if (isReadOnly() || !hasSelectedText())
        return;
    const QString selection = selectedText();
    // A cut is a Backspace over the selection. The clipboard is filled only when the rules accept
    // that deletion, so a refused cut changes neither the clipboard nor the text.
    const NumericKeyResult result = NumericKeyPress(state(), NumericBackspace, rules());
    if (result.accepted)
        QGuiApplication::clipboard()->setText(selection);
    apply(result);
    setModified(true);
}

// The usual edit menu without undo, redo and delete, whose changes would bypass the rules;
// cut and paste go through them.
void NumericLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    // Deleted once it closes, so each right-click builds a fresh menu with current enabled states.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto addEntry = [menu](const QString &text, QKeySequence::StandardKey key, const char *name,
                                 bool enabled) {
        // The native shortcut text follows a tab, which QMenu shows right-aligned; without a
        // shortcut, only the caption is shown.
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(shortcut.isEmpty() ? text : text + QLatin1Char('\t') + shortcut);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        return action;
    };
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    connect(addEntry(QLineEdit::tr("Cu&t"), QKeySequence::Cut, "edit-cut", editable && selected),
            &QAction::triggered, this, &NumericLineEdit::cutToClipboard);
    connect(addEntry(QLineEdit::tr("&Copy"), QKeySequence::Copy, "edit-copy", selected), &QAction::triggered,
            this, &QLineEdit::copy);
    // Paste is offered only when the box is editable and the clipboard holds text.
    const bool canPaste = editable && !QGuiApplication::clipboard()->text().isEmpty();
    connect(addEntry(QLineEdit::tr("&Paste"), QKeySequence::Paste, "edit-paste", canPaste),
            &QAction::triggered, this, &NumericLineEdit::insertFromPaste);
    menu->addSeparator();
    connect(addEntry(QLineEdit::tr("Select All"), QKeySequence::SelectAll, "select-all", !text().isEmpty()),
            &QAction::triggered, this, &QLineEdit::selectAll);
    menu->popup(event->globalPos());
}

// Only the committed string counts; text still being composed is ignored.
void NumericLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed text would bypass the rules; each committed character is typed instead.
    for (const QChar ch : event->commitString())
        typeKey(ch);
    event->accept();
}

TNumericF::TNumericF(QWidget *parent) : NumericLineEdit(parent)
{
    // maxLength set here is a default; the rules read maxLength() each time, so a later change
    // applies.
    setMaxLength(10);
}

NumericRules TNumericF::rules() const
{
    return NumericRules::numericF(m_maskInt, m_maskZec, maxLength());
}

TNumeric::TNumeric(QWidget *parent) : NumericLineEdit(parent)
{
    setMaxLength(16);
}

NumericRules TNumeric::rules() const
{
    return NumericRules::numeric(m_mask, maxLength());
}
