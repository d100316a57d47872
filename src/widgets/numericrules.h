#pragma once

#include <QChar>
#include <QString>

// The key rules of the number boxes (TNumericF, TNumeric), as pure functions so that they can be
// checked without a window. The decimal separator is always ".".

// Backspace as a key character.
constexpr char16_t NumericBackspace = u'\b';

struct NumericRules
{
    int maskInt = 0;                    // most digits before the separator (absolute value)
    int maskZec = 0;                    // most digits after it; both 0: no limit
    bool minusAllowed = true;           // whether "-" may be typed at all
    bool separatorNeedsDecimals = true; // "." refused when maskZec is 0 (TNumericF only)
    int maxLength = 10;                 // most characters of the text; 0 or less: no limit

    // TNumericF: MaskInt, MaskZec; a minus only when MaskInt is below 1.
    static NumericRules numericF(int maskInt, int maskZec, int maxLength = 10);
    // TNumeric: one Mask number, its whole part the integer digits and the digits written after
    // its point the decimal digits (5.2 is 5 + 2, 8.12 is 8 + 12); a minus only when Mask <= 0;
    // the separator may always be typed.
    static NumericRules numeric(double mask, int maxLength = 16);
};

// The box as a key finds it: the caret counts the characters before it.
struct NumericState
{
    QString text;
    int caret = 0;
    int selectionStart = 0;
    int selectionLength = 0;
};

struct NumericKeyResult
{
    bool accepted = false; // false: the key is discarded, the box beeps and keeps its text
    QString text;          // the box's text afterwards
    int caret = 0;         // the caret afterwards (nothing is selected)
};

// Whether a candidate text is a number the masks allow (one leading "-" is ignored; a text
// beginning with "00" never passes).
bool NumericMaskCheck(const QString &candidate, int maskInt, int maskZec);

// One typed key (a character, or NumericBackspace) applied to the box. A selection is replaced
// by what is typed, and Backspace on a selection deletes just the selection; when a key is
// refused nothing changes, the selection included. A box left empty shows "0".
NumericKeyResult NumericKeyPress(const NumericState &state, QChar key, const NumericRules &rules);

// Pasted text typed character by character (blanks and line ends around it dropped); refused
// as a whole, with the box unchanged, when any character would be refused or nothing is left
// to paste.
NumericKeyResult NumericPaste(const NumericState &state, const QString &pasted, const NumericRules &rules);

// The text read as a number: ".5" is 0.5, "-.5" is -0.5, "5." is 5; what cannot be read
// ("-", empty, letters) is 0.
double NumericValue(const QString &text);
