#include "documents/xmltext.h"

#include <cstring>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "_xHHHH_" at p: its code, or -1.
int escapeAt(std::string_view s, size_t p)
{
    if (p + 7 > s.size() || s[p] != '_' || s[p + 1] != 'x' || s[p + 6] != '_')
        return -1;
    int code = 0;
    for (size_t i = p + 2; i < p + 6; ++i) {
        const int h = hexValue(s[i]);
        if (h < 0)
            return -1;
        code = code * 16 + h;
    }
    return code;
}

void appendUtf8(std::string &out, unsigned code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), size); }
};

void appendRunTexts(const pugi::xml_node &node, std::string &out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (IsElement(child, "t"))
            out += child.text().get();
        else if (IsElement(child, "r"))
            appendRunTexts(child, out);
    }
}

} // namespace

std::string_view LocalName(const char *qualifiedName)
{
    const char *colon = std::strchr(qualifiedName, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(qualifiedName);
}

bool IsElement(const pugi::xml_node &node, std::string_view localName)
{
    return node.type() == pugi::node_element && LocalName(node.name()) == localName;
}

pugi::xml_node ChildElement(const pugi::xml_node &parent, std::string_view localName)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (IsElement(child, localName))
            return child;
    return {};
}

pugi::xml_attribute Attribute(const pugi::xml_node &node, std::string_view localName)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (LocalName(a.name()) == localName)
            return a;
    return {};
}

std::string StringItemText(const pugi::xml_node &item)
{
    std::string raw;
    appendRunTexts(item, raw);
    return DecodeEscapes(raw);
}

std::string DecodeEscapes(std::string_view text)
{
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const int code = escapeAt(text, i);
        if (code >= 0) {
            appendUtf8(out, unsigned(code));
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void AppendEscaped(std::string &out, std::string_view text, bool attribute)
{
    static const char hex[] = "0123456789ABCDEF";
    size_t plain = 0; // start of the run not yet copied
    auto flush = [&](size_t upTo) { out.append(text.data() + plain, upTo - plain); };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char *entity = nullptr;
        switch (c) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = attribute ? "&quot;" : nullptr;
            break;
        default:
            break;
        }
        if (entity) {
            flush(i);
            out += entity;
            plain = i + 1;
        } else if (attribute && c < 0x20) {
            flush(i);
            if (c == '\t' || c == '\n' || c == '\r') // kept through attribute normalisation
                out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
            plain = i + 1; // other control characters cannot stand in XML at all
        } else if (!attribute && c < 0x20 && c != '\t' && c != '\n') {
            flush(i);
            out += "_x00";
            out += hex[c >> 4];
            out += hex[c & 15];
            out += '_';
            plain = i + 1;
        } else if (!attribute && c == '_' && escapeAt(text, i) >= 0) {
            flush(i);
            out += "_x005F_"; // a literal "_xHHHH_" must not read back as an escape
            plain = i + 1;
        }
    }
    flush(text.size());
}

bool NeedsPreserve(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

std::string SaveXml(const pugi::xml_document &doc)
{
    StringWriter w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}
