/*
 * Provides pugixml helpers for spreadsheet XML parts: lookups by local name, string-item text with
 * "_xHHHH_" escapes decoded, escaping for writing, and raw serialisation. The second half reads
 * one large element without building its whole tree. markupAt finds the extent of each tag or
 * other markup by scanning characters, and ContentStart uses it to locate the content of a child
 * of the root. ForEachContentNode walks on from that offset, cutting the content at depth zero
 * into pieces that pugixml parses one fragment at a time.
 */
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
    // Needs all seven characters in range: "_x" at p, four hex digits and "_" at p+6; any other
    // shape is ordinary text.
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
    // Four hex digits give at most 0xFFFF, so one to three bytes suffice; 0xE9, for example, is
    // written as 0xC3 0xA9.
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
    // Runs nested in runs are followed; children with other names, such as phonetic runs, add
    // nothing.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (IsElement(child, "t"))
            out += child.text().get();
        else if (IsElement(child, "r"))
            appendRunTexts(child, out);
    }
}

} // namespace

std::string_view LocalName(std::string_view qualifiedName)
{
    const size_t colon = qualifiedName.find(':');
    // Only the first colon splits: "x:row" gives "row", and a name without a colon is returned
    // whole.
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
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
    // Text without "_x" holds no escape and is copied as is.
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const int code = escapeAt(text, i);
        if (code >= 0) {
            appendUtf8(out, unsigned(code));
            // A decoded escape consumes all seven characters; a "_" that does not begin one is
            // copied alone and scanning resumes at the next character.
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
    // flush copies the pending run of plain bytes up to upTo; each replacement flushes before it
    // and moves plain past the replaced byte.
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
            // A double quote is escaped only in attributes; in content it is copied as is.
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
    // Copies the tail after the last replaced byte, or the whole text when nothing needed
    // escaping.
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

namespace {

enum class MarkupKind { Start, End, Empty, Other, Bad };

struct Markup
{
    MarkupKind kind = MarkupKind::Bad;
    size_t end = std::string_view::npos; // just after the markup
    std::string_view name;               // of a start, end or empty element tag
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The markup that begins at xml[at] == '<'. Only its extent is found: the parser checks the
// rest when the piece holding it is read.
Markup markupAt(std::string_view xml, size_t at)
{
    constexpr size_t npos = std::string_view::npos;
    Markup m;
    auto until = [&](std::string_view close, size_t from) {
        const size_t p = xml.find(close, from);
        m.kind = p == npos ? MarkupKind::Bad : MarkupKind::Other;
        m.end = p == npos ? npos : p + close.size();
        return m;
    };
    const std::string_view rest = xml.substr(at);
    if (rest.substr(0, 4) == "<!--")
        return until("-->", at + 4);
    if (rest.substr(0, 9) == "<![CDATA[")
        return until("]]>", at + 9);
    if (rest.substr(0, 2) == "<?")
        return until("?>", at + 2);
    if (rest.substr(0, 2) == "<!") { // a document type, whose internal subset may hold '>'
        // Brackets of the internal subset are counted and quoted text is skipped, so only a '>'
        // outside both ends the declaration.
        int brackets = 0;
        for (size_t p = at + 2; p < xml.size(); ++p) {
            const char c = xml[p];
            if (c == '"' || c == '\'') {
                p = xml.find(c, p + 1);
                if (p == npos)
                    return m;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                m.kind = MarkupKind::Other;
                m.end = p + 1;
                return m;
            }
        }
        return m;
    }
    const bool closing = rest.size() > 1 && rest[1] == '/';
    size_t p = at + (closing ? 2 : 1);
    const size_t nameBegin = p;
    while (p < xml.size() && !isSpace(xml[p]) && xml[p] != '>' && xml[p] != '/')
        ++p;
    m.name = xml.substr(nameBegin, p - nameBegin);
    if (m.name.empty())
        return m;
    for (; p < xml.size(); ++p) {
        const char c = xml[p];
        if (c == '"' || c == '\'') { // an attribute value may hold '>'
            p = xml.find(c, p + 1);
            if (p == npos)
                return m;
        } else if (c == '>') {
            // A '>' right after '/' marks an empty element, as in "<c r="A1"/>"; in "</row>" the
            // leading '/' makes it an end tag.
            m.kind = closing ? MarkupKind::End : xml[p - 1] == '/' ? MarkupKind::Empty : MarkupKind::Start;
            m.end = p + 1;
            return m;
        }
    }
    return m;
}

} // namespace

size_t ContentStart(std::string_view xml, std::string_view localName)
{
    int depth = 0;
    for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
        const Markup m = markupAt(xml, at);
        switch (m.kind) {
        case MarkupKind::Bad:
            return std::string_view::npos;
        case MarkupKind::Start:
            // depth is the number of open elements before this tag, so depth 1 is a direct child
            // of the root; the root itself, at depth 0, is never matched.
            if (depth == 1 && LocalName(m.name) == localName)
                return m.end;
            ++depth;
            break;
        case MarkupKind::End:
            if (--depth < 1)
                return std::string_view::npos; // the root closed without the element
            break;
        case MarkupKind::Empty:
            // An empty element of that name has no content, and the search ends there instead of
            // looking at later siblings.
            if (depth == 1 && LocalName(m.name) == localName)
                return std::string_view::npos;
            break;
        case MarkupKind::Other:
            break;
        }
        // Searching resumes after the markup, so a '<' inside a comment, CDATA section or
        // attribute value is not taken as a tag.
        at = m.end;
    }
    return std::string_view::npos;
}

size_t ForEachContentNode(std::string_view xml, size_t begin, unsigned options,
                          const std::function<void(const pugi::xml_node &)> &visit, size_t piece)
{
    pugi::xml_document fragment;
    // The same document is loaded again for each piece, replacing the previous piece's tree;
    // parse_fragment lets a piece hold several top-level nodes and the text between them.
    auto parse = [&](size_t from, size_t to) {
        if (from == to)
            return true;
        if (!fragment.load_buffer(xml.data() + from, to - from, options | pugi::parse_fragment,
                                  pugi::encoding_utf8))
            return false;
        for (pugi::xml_node n = fragment.first_child(); n; n = n.next_sibling())
            visit(n);
        return true;
    };
    int depth = 0;
    size_t pieceBegin = begin;
    for (size_t at = xml.find('<', begin); at != std::string_view::npos; at = xml.find('<', at)) {
        const Markup m = markupAt(xml, at);
        switch (m.kind) {
        case MarkupKind::Bad:
            return std::string_view::npos;
        case MarkupKind::Start:
            // depth counts elements opened since begin, so 0 means the cursor is back between
            // top-level nodes of the content.
            ++depth;
            break;
        case MarkupKind::End:
            if (depth == 0) // the element's own end tag
                return parse(pieceBegin, at) ? at : std::string_view::npos;
            --depth;
            break;
        case MarkupKind::Empty:
        case MarkupKind::Other:
            break;
        }
        at = m.end;
        // Pieces are cut only between whole top-level nodes, once at least piece bytes have
        // gathered: with piece 65536 many small rows are parsed together, and one row larger than
        // that forms a piece by itself.
        if (depth == 0 && at - pieceBegin >= piece) {
            if (!parse(pieceBegin, at))
                return std::string_view::npos;
            pieceBegin = at;
        }
    }
    return std::string_view::npos;
}
