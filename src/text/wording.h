#pragma once

#include <QString>
#include <QtGlobal>

// Romanian wording of numbers, areas and weights for the documents and lists.

// The words for 0 to 99 joined without blanks ("douazecisiunu"); "peste o suta" for 100 and
// more and for negative numbers.
QString NumberWords(int n);

// An area given in square metres as hectares and ares: "1 ha 23.45 ari", "5.00 ari".
// textIfNone when the area is 0 or less.
QString AreaText(qint64 squareMetres, const QString &textIfNone);

// A weight given in grams as kilograms and grams: "1 Kg 500 gr.", "2 Kg ", "300 gr.".
// textIfNone when the weight is 0 or less.
QString WeightText(qint64 grams, const QString &textIfNone);

// The text itself when it reads as a number other than zero ("." as decimal point, blanks
// around it allowed); otherwise empty.
QString KeepIfNonZero(const QString &text);

// Fixed-point amounts with four decimals are held as whole ten-thousandths: 1.2345 is 12345.
constexpr qint64 ScaledOne = 10000;

// The fixed-point value (ten-thousandths) formatted with a number pattern such as "0.00" or
// "0.0000", or textIfZero when the value is 0. The pattern's digits after the "." set the
// decimals: each "0" always shows, a "#" only when it is not a trailing zero; the "0"s before
// the "." set the least number of whole digits. Rounding is half away from zero. Other
// characters of the pattern (grouping, literals) are not supported and are ignored.
QString FormatScaled(const QString &textIfZero, const QString &pattern, qint64 value);
