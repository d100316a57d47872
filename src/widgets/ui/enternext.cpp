/*
 * Turns Enter into focus movement along a list of fields, or into a button click. One EnterChain
 * per chain is installed on every field and, for editable combos, on their line edit; the chain
 * filter is owned by the chain's first field. EnterButton is installed per field. Qt calls the
 * most recently installed filter first, and because EnterButton swallows the key, it wins over a
 * chain installed earlier.
 */
#include "widgets/ui/enternext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

bool IsEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad modifier is dropped so both Enter keys count; Shift+Enter or Ctrl+Enter is left
    // to the widget.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

bool Reachable(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The widgets that receive the keys of a field: an editable combo's own line edit too.
QList<QWidget *> KeyTargets(QWidget *field)
{
    QList<QWidget *> targets{field};
    // While an editable combo is being typed into, its line edit receives the keys, so it needs
    // the filter as well.
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        targets << combo->lineEdit();
    return targets;
}

class EnterChain : public QObject
{
public:
    EnterChain(const QList<QWidget *> &chain, QAbstractButton *done, QObject *parent)
        : QObject(parent), m_done(done)
    {
        for (QWidget *w : chain)
            m_chain << w;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!IsEnter(event))
            return false;
        // Finds the chain position of the field whose widget got the key; a widget that is no
        // longer listed is ignored.
        const int at = indexOf(watched);
        if (at < 0)
            return false;
        const int n = int(m_chain.size());
        // Steps forward over fields that can't take focus. Example with 3 fields and Enter in
        // index 1: k=1 tries index 2; k=2 reaches n, so done is clicked if usable, otherwise the
        // search wraps to index 0.
        for (int k = 1; k < n; ++k) {
            if (at + k == n && m_done && m_done->isVisible() && m_done->isEnabled()) {
                m_done->click(); // the last field: the form is finished
                return true;
            }
            QWidget *next = m_chain[(at + k) % n];
            if (Reachable(next)) {
                next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        // Even when no field is reachable, Enter is swallowed.
        return true;
    }

private:
    int indexOf(QObject *watched) const
    {
        for (int i = 0; i < m_chain.size(); ++i)
            if (m_chain[i] && KeyTargets(m_chain[i]).contains(watched))
                return i;
        return -1;
    }

    // Guarded pointers: a destroyed field becomes null, indexOf skips it and Reachable refuses it.
    QList<QPointer<QWidget>> m_chain;
    QPointer<QAbstractButton> m_done;
};

class EnterButton : public QObject
{
public:
    EnterButton(QAbstractButton *button, QObject *parent) : QObject(parent), m_button(button) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!IsEnter(event))
            return false;
        if (m_button && m_button->isVisible() && m_button->isEnabled())
            m_button->click();
        // Enter is swallowed even when the button can't be clicked, so it never falls through to
        // the chain or the dialog.
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void EnterMovesNext(const QList<QWidget *> &chain)
{
    EnterMovesNextThenPresses(chain, nullptr);
}

void EnterMovesNextThenPresses(const QList<QWidget *> &chain, QAbstractButton *done)
{
    // Nothing happens for an empty chain or a null first field, since the filter needs that field
    // as its owner.
    if (chain.isEmpty() || !chain.first())
        return;
    // Owned by the first field, so the filter lives exactly as long as that field.
    auto *filter = new EnterChain(chain, done, chain.first());
    for (QWidget *w : chain)
        if (w)
            for (QWidget *target : KeyTargets(w))
                target->installEventFilter(filter);
}

void EnterMovesNext(std::initializer_list<QWidget *> chain)
{
    EnterMovesNext(QList<QWidget *>(chain));
}

void EnterPresses(QWidget *field, QAbstractButton *button)
{
    if (!field)
        return;
    // Installed last, so it sees the key before a chain filter installed earlier.
    auto *filter = new EnterButton(button, field);
    for (QWidget *target : KeyTargets(field))
        target->installEventFilter(filter);
}
