/*
 * Turns SheetPlan values into the XML parts of a SpreadsheetML workbook package, returned as
 * PackageEntry path and text pairs. The SheetPlan methods fill an ordered map of cells keyed by
 * (row, column), so sheetXml can write rows and cells in ascending order in a single pass.
 * BuildWorkbook renders every sheet first, with one SharedStrings table whose indices the text
 * cells store. Only then does it write the shared-string part, the workbook with its print names,
 * the relationships and the stylesheet. A cell's style index is its Style enum value, which lines
 * up with the Formats table and so with the cellXfs list that stylesXml writes.
 */
#include "reports/templategen/bookwriter.h"

#include <cstdio>
#include <set>
#include <unordered_map>

namespace {

// Namespaces of the main SpreadsheetML schema and of relationship ids, used by the workbook,
// sheet, style and shared-string parts.
const char *const MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Escapes the four characters that would break element text or a double-quoted attribute;
// apostrophes pass unchanged, and every attribute written here uses double quotes.
std::string esc(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Converts a 1-based column number to letters in bijective base 26. For 28, 27 % 26 gives 'B' and
// 27 / 26 leaves 1, which gives 'A', so the result is "AB"; 26 gives "Z". Zero or a negative
// number gives an empty string.
std::string col(int c)
{
    std::string s;
    while (c > 0) {
        s.insert(s.begin(), char('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return s;
}

std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Quotes a sheet name for a reference in a defined name, doubling each apostrophe: Cap'1 becomes
// 'Cap''1'.
std::string quotedSheet(const std::string &name)
{
    std::string q = "'";
    for (char c : name)
        q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

// One cell format per Style, in the order of the enum.
struct Format
{
    // Indices into the number formats and into the font, fill and border lists written by
    // stylesXml; number format 0 is the built-in general format.
    int numFmt, font, fill, border;
    const char *alignment; // attributes of <alignment>, or ""
};

// Indexed by Style, so this order must match the enum's: an entry's position is both its xf index
// in cellXfs and the s attribute that a cell of that style gets. Adding a Style means adding its
// row here at the same place.
const Format Formats[StyleCount] = {
    {0, 0, 0, 0, ""},                                                                       // Plain
    {0, 2, 0, 0, "horizontal=\"center\" vertical=\"center\""},                              // Title
    {0, 1, 0, 0, "horizontal=\"center\" vertical=\"center\""},                              // Subtitle
    {0, 1, 0, 0, ""},                                                                       // Bold
    {0, 0, 0, 0, "horizontal=\"right\""},                                                   // LabelRight
    {0, 1, 0, 0, "horizontal=\"left\""},                                                    // Value
    {0, 4, 2, 1, "horizontal=\"center\" vertical=\"center\" wrapText=\"1\""},               // Header
    {0, 3, 0, 1, "horizontal=\"center\" vertical=\"center\""},                              // Numbering
    {0, 0, 0, 1, "horizontal=\"left\" vertical=\"center\" indent=\"1\""},                   // Text
    {0, 0, 0, 1, "horizontal=\"center\" vertical=\"center\""},                              // TextCenter
    {0, 0, 0, 1, "horizontal=\"left\" vertical=\"center\" wrapText=\"1\" indent=\"1\""},    // TextWrap
    {0, 1, 0, 1, "horizontal=\"left\" vertical=\"center\" wrapText=\"1\" indent=\"1\""},    // TextBold
    {0, 0, 0, 1, "vertical=\"center\""},                                                    // Integer
    {164, 0, 0, 1, "horizontal=\"center\" vertical=\"center\""},                            // Date
    {2, 0, 0, 1, "vertical=\"center\""},                                                    // Dec2
    {166, 0, 0, 1, "vertical=\"center\""},                                                  // Dec3
    {165, 0, 0, 1, "vertical=\"center\""},                                                  // Dec4
    {0, 1, 0, 1, "vertical=\"center\""},                                                    // TotalLabel
    {0, 1, 0, 1, "vertical=\"center\""},                                                    // TotalInteger
    {2, 1, 0, 1, "vertical=\"center\""},                                                    // TotalDec2
    {165, 1, 0, 1, "vertical=\"center\""},                                                  // TotalDec4
    {0, 3, 0, 0, ""},                                                                       // Note
    {0, 1, 0, 0, "horizontal=\"center\" vertical=\"center\" wrapText=\"1\""},               // Heading
    {0, 0, 0, 1, "horizontal=\"left\" vertical=\"center\" shrinkToFit=\"1\" indent=\"1\""}, // TextShrink
};

// Builds the stylesheet: three custom number formats with ids from 164, where custom ids begin,
// five Arial fonts, three fills, two borders and one xf per Formats entry. Font 2 is the bold
// 13-point title font, font 3 the italic 8-point note font and font 4 the bold 9-point header
// font. Border 1 is the thin box.
std::string stylesXml()
{
    std::string x = Declaration;
    x += "<styleSheet xmlns=\"" + std::string(MainNs) + "\">";
    x += "<numFmts count=\"3\">"
         "<numFmt numFmtId=\"164\" formatCode=\"dd\\.mm\\.yyyy\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"0.0000\"/>"
         "<numFmt numFmtId=\"166\" formatCode=\"0.000\"/>"
         "</numFmts>";
    x += "<fonts count=\"5\">"
         "<font><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"13\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
         "<font><i/><sz val=\"8\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
         "<font><b/><sz val=\"9\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
         "</fonts>";
    // Fills 0 and 1 are the none and gray125 pair that readers expect first; fill 2 is the light
    // grey solid fill used by Header.
    x += "<fills count=\"3\">"
         "<fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill>"
         "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFE8E8E8\"/><bgColor indexed=\"64\"/>"
         "</patternFill></fill>"
         "</fills>";
    x += "<borders count=\"2\">"
         "<border><left/><right/><top/><bottom/><diagonal/></border>"
         "<border><left style=\"thin\"><color auto=\"1\"/></left><right style=\"thin\"><color "
         "auto=\"1\"/></right>"
         "<top style=\"thin\"><color auto=\"1\"/></top><bottom style=\"thin\"><color auto=\"1\"/></bottom>"
         "<diagonal/></border>"
         "</borders>";
    x += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
         "borderId=\"0\"/></cellStyleXfs>";
    // The count and the loop both follow the Formats order, so the k-th xf is Style k and the
    // count equals StyleCount.
    x += "<cellXfs count=\"" + std::to_string(StyleCount) + "\">";
    for (const Format &f : Formats) {
        x += "<xf numFmtId=\"" + std::to_string(f.numFmt) + "\" fontId=\"" + std::to_string(f.font) +
             "\" fillId=\"" + std::to_string(f.fill) + "\" borderId=\"" + std::to_string(f.border) +
             "\" xfId=\"0\"";
        // Apply flags are written only for non-default components, so Plain, which is all zero
        // with no alignment, becomes a bare xf.
        if (f.numFmt)
            x += " applyNumberFormat=\"1\"";
        if (f.font)
            x += " applyFont=\"1\"";
        if (f.fill)
            x += " applyFill=\"1\"";
        if (f.border)
            x += " applyBorder=\"1\"";
        // An empty alignment string closes the xf as a self-closing element; otherwise the
        // attributes go into a nested alignment element.
        if (*f.alignment)
            x += std::string(" applyAlignment=\"1\"><alignment ") + f.alignment + "/></xf>";
        else
            x += "/>";
    }
    x += "</cellXfs>";
    x += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
    x += "<dxfs count=\"0\"/><tableStyles count=\"0\"/>";
    x += "</styleSheet>";
    return x;
}

// Shared string table. items keeps each distinct text once in first-use order, index maps a text
// to its position, and count counts every use. Adding "a", "b", "a" returns 0, 1, 0 and leaves
// count at 3 with two items; these become the count and uniqueCount of the sst part.
struct SharedStrings
{
    std::vector<std::string> items;
    std::unordered_map<std::string, int> index;
    int count = 0;
    int add(const std::string &s)
    {
        ++count;
        // try_emplace inserts only a new text, with the next position as its index; a repeated
        // text returns the stored index.
        auto [it, fresh] = index.try_emplace(s, int(items.size()));
        if (fresh)
            items.push_back(s);
        return it->second;
    }
};

// Renders one worksheet. first marks it as the selected tab. strings receives each text cell, so
// the index written into the cell matches the shared-string part that BuildWorkbook writes later.
std::string sheetXml(const SheetPlan &s, bool first, SharedStrings &strings)
{
    // Starting at 1 gives an empty sheet the dimension A1:A1. Otherwise the dimension uses the
    // largest row and the largest column over all cells, which need not belong to the same cell.
    int maxRow = 1, maxCol = 1;
    for (const auto &[at, cell] : s.cells) {
        maxRow = std::max(maxRow, at.first);
        maxCol = std::max(maxCol, at.second);
    }
    std::string x = Declaration;
    x += "<worksheet xmlns=\"" + std::string(MainNs) + "\" xmlns:r=\"" + RelNs + "\">";
    x += "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    x += "<dimension ref=\"A1:" + col(maxCol) + std::to_string(maxRow) + "\"/>";
    x += "<sheetViews><sheetView workbookViewId=\"0\"";
    if (first)
        x += " tabSelected=\"1\"";
    x += "/></sheetViews>";
    x += "<sheetFormatPr defaultRowHeight=\"12.75\"/>";
    // Only columns with a width get a col element, so a column in hiddenColumns is hidden only
    // when it also has a width.
    if (!s.widths.empty()) {
        x += "<cols>";
        std::set<int> hidden(s.hiddenColumns.begin(), s.hiddenColumns.end());
        for (const auto &[c, w] : s.widths) {
            x += "<col min=\"" + std::to_string(c) + "\" max=\"" + std::to_string(c) + "\" width=\"" +
                 num(w) + "\" customWidth=\"1\"";
            if (hidden.count(c))
                x += " hidden=\"1\"";
            x += "/>";
        }
        x += "</cols>";
    }
    x += "<sheetData>";
    // Row 0 is a sentinel: rows start at 1, so the first cell always opens a row. The cell map
    // orders by row, then column, so each row opens once and its cells follow in column order.
    // Rows without cells are never written, so a height set for such a row is dropped.
    int row = 0;
    for (const auto &[at, cell] : s.cells) {
        if (at.first != row) {
            if (row)
                x += "</row>";
            row = at.first;
            x += "<row r=\"" + std::to_string(row) + "\"";
            if (auto h = s.heights.find(row); h != s.heights.end())
                x += " ht=\"" + num(h->second) + "\" customHeight=\"1\"";
            x += ">";
        }
        const std::string ref = col(at.second) + std::to_string(at.first);
        x += "<c r=\"" + ref + "\"";
        // Plain is xf 0, the default, so its index is left out.
        if (cell.style != Plain)
            x += " s=\"" + std::to_string(int(cell.style)) + "\"";
        switch (cell.kind) {
        case CellPlan::Blank:
            x += "/>";
            break;
        case CellPlan::Text:
            // Text goes through the shared-string table and the cell holds only the index.
            x += " t=\"s\"><v>" + std::to_string(strings.add(cell.text)) + "</v></c>";
            break;
        case CellPlan::Number:
            x += "><v>" + num(cell.number) + "</v></c>";
            break;
        case CellPlan::Formula:
            x += "><f>" + esc(cell.text) + "</f></c>"; // no cached result: computed on opening
            break;
        }
    }
    if (row)
        x += "</row>";
    x += "</sheetData>";
    // mergeCells is left out when there are no merges rather than written with count 0.
    if (!s.merges.empty()) {
        x += "<mergeCells count=\"" + std::to_string(s.merges.size()) + "\">";
        for (const auto &[a, b] : s.merges)
            x += "<mergeCell ref=\"" + col(a.second) + std::to_string(a.first) + ":" + col(b.second) +
                 std::to_string(b.first) + "\"/>";
        x += "</mergeCells>";
    }
    x += "<printOptions horizontalCentered=\"1\"/>";
    x += "<pageMargins left=\"0.5\" right=\"0.4\" top=\"0.6\" bottom=\"0.6\" header=\"0.3\" footer=\"0.3\"/>";
    // paperSize 9 is A4. fitToWidth 1 with fitToHeight 0 scales the sheet to one page wide and as
    // many pages tall as needed.
    x += "<pageSetup paperSize=\"9\" orientation=\"";
    x += s.landscape ? "landscape" : "portrait";
    x += "\" fitToWidth=\"1\" fitToHeight=\"0\"/>";
    // The default footer uses header and footer codes: &C centres, &P is the page number and &N
    // the page count. esc turns each & into &amp; for the XML.
    if (!s.footer.empty())
        x += "<headerFooter><oddFooter>" + esc(s.footer) + "</oddFooter></headerFooter>";
    x += "</worksheet>";
    return x;
}

} // namespace

// text, number and formula each replace the whole cell at (row, col), including any style set
// before, with the style given here.
void SheetPlan::text(int row, int col, const std::string &t, Style st)
{
    cells[{row, col}] = CellPlan{CellPlan::Text, t, 0, st};
}

void SheetPlan::number(int row, int col, double value, Style st)
{
    cells[{row, col}] = CellPlan{CellPlan::Number, {}, value, st};
}

void SheetPlan::formula(int row, int col, const std::string &f, Style st)
{
    cells[{row, col}] = CellPlan{CellPlan::Formula, f, 0, st};
}

// Restyles an existing cell and keeps its content, or creates a blank styled cell so that its
// border and fill are written.
void SheetPlan::style(int row, int col, Style st)
{
    auto it = cells.find({row, col});
    if (it == cells.end())
        cells[{row, col}] = CellPlan{CellPlan::Blank, {}, 0, st};
    else
        it->second.style = st;
}

// Each cell of the range is styled first, then the text overwrites the top-left cell with the same
// style. A one-cell range gets the style and text but no merge entry. For example, merge(1, 1, 1,
// 3, "T", Title) styles A1 to C1, puts "T" in A1 and records A1:C1.
void SheetPlan::merge(int row1, int col1, int row2, int col2, const std::string &t, Style st)
{
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            style(r, c, st);
    if (!t.empty())
        text(row1, col1, t, st);
    if (row1 != row2 || col1 != col2)
        merges.push_back({{row1, col1}, {row2, col2}});
}

// Sheets are rendered first because rendering fills the shared-string table, and the sst part at
// the end needs its final items and count. Sheet i, counted from 0, becomes
// worksheets/sheet<i+1>.xml with sheetId and rId both i+1. Styles and shared strings take rId n+1
// and n+2, so they never clash with sheet ids.
std::vector<PackageEntry> BuildWorkbook(const std::vector<SheetPlan> &sheets, const std::string &title)
{
    SharedStrings strings;
    std::vector<std::string> sheetParts;
    bool formulas = false;
    for (size_t i = 0; i < sheets.size(); ++i) {
        sheetParts.push_back(sheetXml(sheets[i], i == 0, strings));
        // formulas becomes true if any cell of any sheet is a formula; it decides whether calcPr
        // is written below.
        for (const auto &[at, cell] : sheets[i].cells)
            formulas = formulas || cell.kind == CellPlan::Formula;
    }

    std::vector<PackageEntry> parts;
    // Every part pushed below needs a content type: rels and other xml parts get one by extension,
    // the rest by an Override, with one Override per worksheet.
    std::string types = Declaration;
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (size_t i = 0; i < sheets.size(); ++i)
        types +=
            "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
            ".xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
             "<Override PartName=\"/xl/sharedStrings.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
             "<Override PartName=\"/docProps/core.xml\" "
             "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
             "<Override PartName=\"/docProps/app.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
             "</Types>";
    parts.push_back({"[Content_Types].xml", types});

    parts.push_back(
        {"_rels/.rels",
         std::string(Declaration) +
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"xl/workbook.xml\"/>"
             "<Relationship Id=\"rId2\" "
             "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
             "Target=\"docProps/core.xml\"/>"
             "<Relationship Id=\"rId3\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "extended-properties\" "
             "Target=\"docProps/app.xml\"/>"
             "</Relationships>"});
    parts.push_back(
        {"docProps/core.xml",
         std::string(Declaration) +
             "<cp:coreProperties "
             "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
             esc(title) + "</dc:title></cp:coreProperties>"});
    parts.push_back(
        {"docProps/app.xml",
         std::string(Declaration) +
             "<Properties "
             "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
             "<Application>brazda</Application></Properties>"});

    std::string book = Declaration;
    book += "<workbook xmlns=\"" + std::string(MainNs) + "\" xmlns:r=\"" + RelNs + "\">";
    book += "<workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
    for (size_t i = 0; i < sheets.size(); ++i)
        book += "<sheet name=\"" + esc(sheets[i].name) + "\" sheetId=\"" + std::to_string(i + 1) +
                "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
    book += "</sheets>";
    std::string names;
    // Defined names are local to a sheet through localSheetId, which counts from 0, unlike
    // sheetId. For a sheet Cap1 with areaRows 40 and areaColumns 12 the print area is
    // 'Cap1'!$A$1:$L$40. Title rows 5 to 7 give 'Cap1'!$5:$7.
    for (size_t i = 0; i < sheets.size(); ++i) {
        const SheetPlan &s = sheets[i];
        const std::string q = esc(quotedSheet(s.name));
        // A zero areaRows means no print area, and a zero titleRowFirst means no repeated rows.
        if (s.areaRows)
            names += "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"" + std::to_string(i) + "\">" +
                     q + "!$A$1:$" + col(s.areaColumns) + "$" + std::to_string(s.areaRows) + "</definedName>";
        if (s.titleRowFirst)
            names += "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"" + std::to_string(i) + "\">" +
                     q + "!$" + std::to_string(s.titleRowFirst) + ":$" + std::to_string(s.titleRowLast) +
                     "</definedName>";
    }
    if (!names.empty())
        book += "<definedNames>" + names + "</definedNames>";
    // Formula cells are written without cached values, so the workbook asks the reader to
    // recalculate everything when the file opens.
    if (formulas)
        book += "<calcPr fullCalcOnLoad=\"1\"/>";
    book += "</workbook>";
    parts.push_back({"xl/workbook.xml", book});

    std::string rels = Declaration;
    rels += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < sheets.size(); ++i)
        rels += "<Relationship Id=\"rId" + std::to_string(i + 1) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                std::to_string(i + 1) + ".xml\"/>";
    const size_t n = sheets.size();
    rels += "<Relationship Id=\"rId" + std::to_string(n + 1) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
            "Target=\"styles.xml\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(n + 2) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    parts.push_back({"xl/styles.xml", stylesXml()});
    for (size_t i = 0; i < sheetParts.size(); ++i)
        parts.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheetParts[i]});

    std::string sst = Declaration;
    sst += "<sst xmlns=\"" + std::string(MainNs) + "\" count=\"" + std::to_string(strings.count) +
           "\" uniqueCount=\"" + std::to_string(strings.items.size()) + "\">";
    for (const std::string &s : strings.items) {
        sst += "<si><t";
        // XML whitespace handling would trim leading or trailing spaces and line breaks unless
        // xml:space is preserve; an empty string needs no attribute.
        if (!s.empty() && (s.front() == ' ' || s.back() == ' ' || s.find('\n') != std::string::npos))
            sst += " xml:space=\"preserve\"";
        sst += ">" + esc(s) + "</t></si>";
    }
    sst += "</sst>";
    parts.push_back({"xl/sharedStrings.xml", sst});
    return parts;
}
