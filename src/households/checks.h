#pragma once

#include <QString>

// Checks of what a clerk typed into contact and identity fields.

// True when the text holds exactly ten digits (other characters are ignored) beginning with
// "07", "03", "02" or "01": "0722-123-456".
bool IsPhoneNumber(const QString &text);

// A plain address check: at least three characters before the first "@", only letters A to Z,
// digits, "-", "." and "_" on both sides, at least five characters after it, and two or three
// characters after the first "." of the domain ("abc@abcd.com", not "abc@abcd.ro.ro").
bool IsEmailAddress(const QString &text);

// The control-key check of Romanian fiscal codes (CUI/CIF): blanks and a leading "RO" or "R"
// (in either case) are ignored; 3 to 10 digits, the last being the control digit over the
// weights 753217532.
bool IsFiscalCode(const QString &text);
