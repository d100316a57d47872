#pragma once

#include <QByteArray>
#include <QString>

// Text put into an RTF document as a value: a name, an address, a mention. Backslashes and
// braces are escaped so that no value can add control words or close a group; characters
// outside ASCII are written as \uN with the code page 1250 byte as the fallback that readers
// without Unicode show, so ă â î ș ț print right in both cedilla and comma forms.
// A line break in the value becomes \par and a tab \tab; other control characters are dropped.
QByteArray RtfEscape(const QString &value);
