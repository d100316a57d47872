/*
 * Builds small SpreadsheetML packages from XML fragments a test supplies, and reads parts back out
 * of saved ones. A FixtureBook holds the pieces of one book. WriteFixture turns them into the
 * content-types list, the package and workbook relationships, the workbook, a fixed style sheet,
 * one part per sheet and an optional shared-strings part, then hands the whole list to
 * WritePackage. A sheet's position in the vector fixes its number, starting at 1, and that number
 * names its part, its sheetId and its relationship id alike. PartOf, HasPart and ParsePart read
 * the whole package again on every call.
 */
#pragma once

#include "documents/zippackage.h"

#include <QString>
#include <pugixml.hpp>
#include <string>
#include <vector>

// Small workbooks for the tests, written part by part from XML given by the test (not by the
// program's own template writer), and helpers to look into a saved workbook.

struct FixtureSheet
{
    std::string name;
    // Inserted verbatim between the worksheet's tags, so it must be well-formed and its elements
    // must carry the same prefix themselves.
    std::string body;        // the worksheet's content: <sheetData>...</sheetData> and what follows
    // Must end in the separator, because its last character is dropped to name the namespace: "x:"
    // declares xmlns:x for the spreadsheet namespace instead of making it the default.
    std::string prefix = {}; // namespace prefix of the sheet's elements ("x:"), empty for none
};

struct FixtureBook
{
    std::vector<FixtureSheet> sheets;
    // Item i becomes the i-th <si>, the index cells use to refer to it. An empty vector leaves out
    // the shared-strings part, its override and its relationship.
    std::vector<std::string> shared; // shared string items, whole <si> content ("<t>a</t>")
    std::string definedNames;        // <definedName> elements
    // Pasted inside <workbookPr .../>; an empty string yields a bare <workbookPr />.
    std::string workbookPr;          // attributes of <workbookPr>
    // Appended after every generated part. WriteFixture derives nothing for them, so their
    // overrides and relationships must come through extraTypes and extraWorkbookRels.
    std::vector<PackageEntry> extra; // more parts, with their content type overrides below
    std::string extraTypes;          // <Override> elements for them
    // Must not reuse the ids taken here: rId1, rId2, ... for the sheets, plus rS and rT.
    std::string extraWorkbookRels;   // <Relationship> elements of the workbook for them
};

inline void WriteFixture(const QString &path, const FixtureBook &b)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    std::vector<PackageEntry> parts;
    std::string types =
        decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" "
               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/styles.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    // The first sheet gets /xl/worksheets/sheet1.xml, the same name used when the part itself is
    // pushed further down.
    for (size_t i = 0; i < b.sheets.size(); ++i)
        types +=
            "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
            ".xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    // Same condition as the relationship and the part further down, so the three appear together
    // or not at all.
    if (!b.shared.empty())
        types +=
            "<Override PartName=\"/xl/sharedStrings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    types += b.extraTypes + "</Types>";
    parts.push_back({"[Content_Types].xml", types});
    parts.push_back(
        {"_rels/.rels",
         decl +
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>"});
    std::string book = decl + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><workbookPr " +
                       b.workbookPr + "/><sheets>";
    std::string rels =
        decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // For the third sheet n is "3": the sheet entry gets sheetId 3 and r:id rId3, and relationship
    // rId3 targets worksheets/sheet3.xml.
    for (size_t i = 0; i < b.sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // Sheet names go into the attribute unescaped, so they must not contain quotes, ampersands
        // or angle brackets.
        book += "<sheet name=\"" + b.sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
    }
    book += "</sheets>";
    // Written only when names are given, so an empty string leaves no empty <definedNames>
    // element.
    if (!b.definedNames.empty())
        book += "<definedNames>" + b.definedNames + "</definedNames>";
    book += "</workbook>";
    // The fixed ids rS and rT cannot clash with the numbered rIdN of the sheets.
    rels += "<Relationship Id=\"rS\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
    if (!b.shared.empty())
        rels += "<Relationship Id=\"rT\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += b.extraWorkbookRels + "</Relationships>";
    parts.push_back({"xl/workbook.xml", book});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    // The style sheet is the same for every fixture. Cell format 0 is plain, 1 is bold, 2 has a
    // thin border on all sides, and 3 has that border plus custom number format 164 (dd.mm.yyyy).
    // So a cell with s="3" reads as a bordered date.
    parts.push_back(
        {"xl/styles.xml",
         decl + "<styleSheet xmlns=\"" + main +
             "\">"
             "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd\\.mm\\.yyyy\"/></numFmts>"
             "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font><font><b/><sz "
             "val=\"10\"/><name val=\"Arial\"/></font></fonts>"
             "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
             "patternType=\"gray125\"/></fill></fills>"
             "<borders count=\"2\"><border/><border><left style=\"thin\"/><right style=\"thin\"/><top "
             "style=\"thin\"/><bottom style=\"thin\"/></border></borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
             "borderId=\"0\"/></cellStyleXfs>"
             "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
             "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
             "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\"/>"
             "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" "
             "applyNumberFormat=\"1\" applyBorder=\"1\"/></cellXfs>"
             "</styleSheet>"});
    for (size_t i = 0; i < b.sheets.size(); ++i) {
        const FixtureSheet &s = b.sheets[i];
        // With prefix "x:" this gives xmlns:x and the root becomes <x:worksheet>. Without a prefix
        // the namespace is the default and the root is <worksheet>.
        const std::string ns = s.prefix.empty()
                                   ? "xmlns=\"" + main + "\""
                                   : "xmlns:" + s.prefix.substr(0, s.prefix.size() - 1) + "=\"" + main + "\"";
        parts.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                         decl + "<" + s.prefix + "worksheet " + ns + " xmlns:r=\"" + rel + "\">" + s.body +
                             "</" + s.prefix + "worksheet>"});
    }
    if (!b.shared.empty()) {
        std::string sst = decl + "<sst xmlns=\"" + main + "\">";
        for (const std::string &si : b.shared)
            sst += "<si>" + si + "</si>";
        parts.push_back({"xl/sharedStrings.xml", sst + "</sst>"});
    }
    parts.insert(parts.end(), b.extra.begin(), b.extra.end());
    WritePackage(path, parts);
}

// A part of a saved workbook; empty when it has none.
inline std::string PartOf(const QString &path, const std::string &name)
{
    // Takes the first part with that name and moves its data out of the temporary list. A missing
    // part and an empty one both give an empty string; HasPart tells the two apart.
    for (PackageEntry &e : ReadPackage(path))
        if (e.name == name)
            return std::move(e.data);
    return {};
}

inline bool HasPart(const QString &path, const std::string &name)
{
    for (const PackageEntry &e : ReadPackage(path))
        if (e.name == name)
            return true;
    return false;
}

// The XML of a part, parsed.
inline void ParsePart(pugi::xml_document &doc, const QString &path, const std::string &name)
{
    // A missing part yields an empty buffer. load_buffer then finds no document element, so any
    // lookup in doc finds nothing.
    const std::string xml = PartOf(path, name);
    doc.load_buffer(xml.data(), xml.size());
}
