#include "documents/rtftext.h"

#include "text/cp1250.h"

namespace {

void appendUnicode(QByteArray &out, QChar c)
{
    // RTF's \u takes a signed 16-bit number; one fallback character follows (\uc1).
    const int n = c.unicode() > 0x7FFF ? int(c.unicode()) - 0x10000 : int(c.unicode());
    out += "\\u" + QByteArray::number(n);
    const QByteArray fallback = Cp1250::encode(QString(c));
    const unsigned char byte = fallback.isEmpty() ? '?' : static_cast<unsigned char>(fallback[0]);
    if (byte < 0x80) {
        out += char(byte == '\\' || byte == '{' || byte == '}' ? '?' : byte);
    } else {
        // A high fallback byte is written as \'hh; for example, 0xBA becomes \'ba.
        static const char hex[] = "0123456789abcdef";
        out += "\\'";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    }
}

} // namespace

QByteArray RtfEscape(const QString &value)
{
    QByteArray out;
    out.reserve(value.size() + 8);
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\r') {
            // A CR LF pair yields one \par, not two.
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('\n'))
                ++i;
            out += "\\par ";
        } else if (u == '\n') {
            out += "\\par ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20 || u == 0x7F) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            appendUnicode(out, c);
        }
    }
    return out;
}
