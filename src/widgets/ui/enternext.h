#pragma once

#include <QList>
#include <initializer_list>

class QAbstractButton;
class QWidget;

// Enter (Return or the keypad's Enter) in a field of the chain moves the focus to the next
// field of the chain that is visible and enabled, wrapping from the last to the first; the key
// goes no further (it never presses the dialog's default button). Multi-line boxes, where
// Enter starts a new line, are left out of the chain by the caller.
void EnterMovesNext(std::initializer_list<QWidget *> chain);
void EnterMovesNext(const QList<QWidget *> &chain);
// The same, except that Enter in the last reachable field of the chain clicks `done` (when it
// is visible and enabled) instead of going back to the first.
void EnterMovesNextThenPresses(const QList<QWidget *> &chain, QAbstractButton *done);

// Enter in the field clicks the button (when it is visible and enabled) instead of moving on.
// Takes precedence over the chain for that field.
void EnterPresses(QWidget *field, QAbstractButton *button);
