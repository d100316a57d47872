#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

// Small XML helpers of the workbook component. Elements are matched by their local name, so
// that parts written with a namespace prefix ("x:row") read like the usual ones.

std::string_view LocalName(const char *qualifiedName);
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

// Parse options used for every part.
constexpr unsigned ParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_comments;
