#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

// Small XML helpers of the workbook component. Elements are matched by their local name, so
// that parts written with a namespace prefix ("x:row") read like the usual ones.

std::string_view LocalName(std::string_view qualifiedName);
bool IsElement(const pugi::xml_node &node, std::string_view localName);
pugi::xml_node ChildElement(const pugi::xml_node &parent, std::string_view localName);
pugi::xml_attribute Attribute(const pugi::xml_node &node, std::string_view localName);

// The text of a string item (<si> or <is>): its <t>, or the <t> of its runs, without the
// phonetic runs; the spreadsheet escapes "_xHHHH_" decoded.
std::string StringItemText(const pugi::xml_node &item);
std::string DecodeEscapes(std::string_view text);

// Appends text escaped for XML content (or an attribute value), control characters written as
// the spreadsheet's "_xHHHH_".
void AppendEscaped(std::string &out, std::string_view text, bool attribute = false);

// True when the text starts or ends with white space (its <t> then needs xml:space).
bool NeedsPreserve(std::string_view text);

// The XML of a document, without indentation.
std::string SaveXml(const pugi::xml_document &doc);

// Reading a large element's content (the rows of a sheet) in pieces rather than as one tree.
// ContentStart: where the content of the root's child element named `localName` (any prefix)
// begins in xml; npos when there is none with content or the markup cannot be followed (the
// part is then read whole, and a damaged part refused by the parser as before).
size_t ContentStart(std::string_view xml, std::string_view localName);

// Calls visit(node) for every top-level node of the content beginning at `begin`, parsed as
// fragments of about `piece` bytes, each ending after a whole top-level element. Returns where
// the element's end tag begins; npos when the content is not well-formed XML.
size_t ForEachContentNode(std::string_view xml, size_t begin, unsigned options,
                          const std::function<void(const pugi::xml_node &)> &visit, size_t piece = 64 * 1024);

// Parse options used for every part.
constexpr unsigned ParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_comments;
