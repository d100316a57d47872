#pragma once

#include <QByteArray>
#include <QString>

// Windows code page 1250 (Central European), the code page of the older program's files: the
// names inside backup archives, dBase texts, settings files. Bytes below 0x80 are ASCII; the
// five bytes the code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) read as the control
// characters of the same number, as Windows reads them, so that every byte survives a round trip.
class Cp1250
{
public:
    static QString decode(const QByteArray &bytes);
    static QChar decode(char byte);
    // Characters outside the code page become '?', except the Romanian s and t with comma below
    // (U+0219, U+021B and their capitals), written as the cedilla forms the code page has.
    static QByteArray encode(const QString &text);
    // True when every character of text has a byte of its own in the code page.
    static bool canEncode(const QString &text);
};
