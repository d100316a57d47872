#pragma once

class QComboBox;
class QLineEdit;

// Boxes whose text is always upper case (typed, pasted or set) and holds at most maxLength
// characters.
void MakeUpperCase(QLineEdit *edit, int maxLength);
void MakeUpperCase(QComboBox *editableCombo, int maxLength);
