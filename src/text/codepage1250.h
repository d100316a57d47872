#pragma once

#include <QByteArray>
#include <QString>

// Windows code page 1250 (Central European), the encoding of the older program's settings files,
// dBase tables and RTF templates. Our own table, so that every build of Qt reads it alike.

// Every byte decoded; the five bytes the code page leaves undefined become U+FFFD.
QString DecodeCp1250(const QByteArray &bytes);

// The text in code page 1250. False (and the output incomplete) when a character has no byte in
// the code page.
bool EncodeCp1250(const QString &text, QByteArray *out);
