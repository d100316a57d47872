#pragma once

#include <QDate>
#include <QString>

// The Romanian personal numeric code (CNP): 13 digits, the first giving sex and century, the next
// six the birth date (yymmdd) and the last a control digit over the weights 279146358279.

// Corect: a valid code, or an empty text when acceptEmpty is set. First digits 3 and 4 (the
// 1800s) are refused; 5 and 6 mean the 2000s, every other first digit the 1900s.
bool CnpIsValid(const QString &text, bool acceptEmpty = false);
// NascutLa: the birth date read from a text longer than 6 characters; a null date when the text
// is shorter or the date does not exist.
QDate CnpBirthDate(const QString &text);
// Sex: empty for an empty text, "masculin" when the first digit is 1, 5, 7 or 9, else "feminin".
QString CnpSex(const QString &text);

// What a key does to the text of the code box. The box changes its text only through this rule.
struct CnpEditState
{
    QString text;
    int cursor = 0;
    int selectionStart = -1; // -1 when nothing is selected
    int selectionLength = 0;
};

enum class CnpKey { Digit, Backspace, Delete, Other };

constexpr int CnpLength = 13;

// Applies a key (with its digit for CnpKey::Digit) and returns the new state; keys that change
// nothing return the state unchanged.
CnpEditState TypeCnpKey(const CnpEditState &state, CnpKey key, QChar digit = QChar());
