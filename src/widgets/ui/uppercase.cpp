/*
 * Keeps line edits and editable combos in upper case by rewriting the text on each textChanged,
 * which covers typing, paste and setText alike; the length limit is set beside it.
 */
#include "widgets/ui/uppercase.h"

#include <QComboBox>
#include <QLineEdit>

void MakeUpperCase(QLineEdit *edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        // Already upper-case text returns at once, which ends the second textChanged that the
        // setText below triggers.
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the old position is put back and typing in the
        // middle continues in place.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

void MakeUpperCase(QComboBox *editableCombo, int maxLength)
{
    editableCombo->setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the combo's list.
    editableCombo->setInsertPolicy(QComboBox::NoInsert);
    MakeUpperCase(editableCombo->lineEdit(), maxLength);
}
