/*
 * Reads a worksheet part two ways at once: the content of sheetData is streamed row by row into
 * m_rows and m_formulas, while the rest of the XML is loaded as a pugixml tree whose rows and
 * merged cells are replaced by comment marks. Saving serialises that tree, updates its dimension,
 * and splices freshly written rows and mergeCell elements in at the marks. LoadState carries what
 * reading needs from row to row: interned row attributes, the masters of shared formulas and
 * whether the rows came sorted. save relies on the marks that load places, so load comes before
 * any edit or save.
 */
#include "documents/worksheet.h"

#include "documents/workbookerror.h"
#include "documents/xmltext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

// Reading a worksheet part into rows of cells, and writing it back.

namespace {

// Placeholders in the kept XML where the rows and the merged ranges are written back.
constexpr const char *RowsMark = "brazda-rows";
constexpr const char *MergesMark = "brazda-merges";

// Orders cells by column for std::lower_bound, with a bare column number as key.
bool cellBefore(const Cell &c, int col)
{
    return c.col < col;
}

// Only a whole decimal integer converts: "7" gives 7, while "7.0" or "" give the fallback.
int toInt(const char *text, int fallback)
{
    int v = 0;
    const char *end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, v);
    return (r.ec == std::errc() && r.ptr == end) ? v : fallback;
}

// The element's attributes other than the skipped ones, as they are written back: ` name="value"`.
void appendOtherAttributes(std::string &out, pugi::xml_node node,
                           std::initializer_list<std::string_view> skipped)
{
    // Each value is escaped again on writing; the result is both the text written after a row's
    // number and the key under which equal row attributes are interned.
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view n = a.name();
        if (std::find(skipped.begin(), skipped.end(), n) != skipped.end())
            continue;
        out += ' ';
        out += n;
        out += "=\"";
        AppendEscaped(out, a.value(), true);
        out += '"';
    }
}

void appendInt(std::string &out, long long v)
{
    // Twenty-four characters hold any long long with its sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendDouble(std::string &out, double v)
{
    // Whole numbers below 1e15 in magnitude print as integers, 3.0 as "3" and -0.0 as "0"; others
    // take to_chars' shortest round-trip form, such as "0.1".
    if (std::abs(v) < 1e15 && v == std::floor(v)) {
        appendInt(out, static_cast<long long>(v));
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace

// State of one load, passed through every readRow call whether the rows are streamed or read from
// the tree.
struct Worksheet::LoadState
{
    // Maps a row's attribute text to its index in m_rowAttrs, so rows with identical attributes
    // share one entry.
    std::unordered_map<std::string, std::uint32_t> attrIndex;
    struct SharedMaster
    {
        int row, col;
        std::string text;
    };
    // The last master seen for each si value with its position, from which the later cells of that
    // shared formula are derived.
    std::unordered_map<std::string, SharedMaster> sharedFormulas;
    // Cleared once a row number is not above the one before, so finishRows sorts and merges only
    // when needed.
    bool sorted = true;
    int previousRow = 0;
    std::string attrs;
};

void Worksheet::readRow(const pugi::xml_node &rowNode, LoadState &state)
{
    // Anything in sheetData other than a row element is skipped.
    if (!IsElement(rowNode, "row"))
        return;
    SheetRow row;
    // A row without a valid r follows the previous row, and so does a number outside 1 to
    // MaxSheetRows; rows r="3" then one without r give 3 and 4.
    row.index = toInt(Attribute(rowNode, "r").value(), state.previousRow + 1);
    if (row.index < 1 || row.index > MaxSheetRows)
        row.index = state.previousRow + 1;
    if (row.index <= state.previousRow)
        state.sorted = false;
    state.previousRow = row.index;
    state.attrs.clear();
    appendOtherAttributes(state.attrs, rowNode, {"r", "spans"});
    if (!state.attrs.empty()) {
        // Only a row with attributes other than r and spans gets an interned index; the others
        // keep 0.
        auto [it, fresh] = state.attrIndex.try_emplace(state.attrs, std::uint32_t(m_rowAttrs.size()));
        if (fresh)
            m_rowAttrs.push_back(state.attrs);
        row.attrs = it->second;
    }
    int previousCol = 0;
    bool cellsSorted = true;
    for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling()) {
        if (!IsElement(c, "c"))
            continue;
        Cell cell;
        int r = 0, col = 0;
        // A cell without a readable r takes the column after the previous cell.
        if (const char *ref = Attribute(c, "r").value(); *ref && ParseCellName(ref, &r, &col))
            cell.col = col;
        else
            cell.col = previousCol + 1;
        // Cells past the last column are dropped without advancing previousCol.
        if (cell.col > MaxSheetColumns)
            continue;
        if (cell.col <= previousCol)
            cellsSorted = false;
        previousCol = cell.col;
        // A missing or negative style becomes 0.
        cell.style = std::uint32_t(std::max(0, toInt(Attribute(c, "s").value(), 0)));
        const std::string_view type = Attribute(c, "t").value();
        const pugi::xml_node v = ChildElement(c, "v");
        const char *value = v.text().get();
        if (type == "s") {
            const int index = toInt(value, -1);
            // A shared string index that is missing or outside the table leaves the cell Blank
            // with its style.
            if (v && index >= 0 && size_t(index) < m_shared.size()) {
                cell.kind = CellKind::Shared;
                cell.shared = std::uint32_t(index);
            }
        } else if (type == "inlineStr") {
            cell.kind = CellKind::Text;
            appendText(cell, StringItemText(ChildElement(c, "is")));
        } else if (type == "str") {
            cell.kind = CellKind::Text;
            appendText(cell, DecodeEscapes(value));
        } else if (type == "e" || type == "d") {
            cell.kind = type == "e" ? CellKind::Error : CellKind::IsoDate;
            // Error and date texts are kept as written, without parsing.
            appendText(cell, value);
        } else if (v) {
            double d = 0;
            const char *end = value + std::strlen(value);
            const char *start = value;
            // from_chars accepts neither leading spaces nor a plus sign, so these are skipped
            // first: " +2.5" reads as 2.5.
            while (start < end && *start == ' ')
                ++start;
            if (start < end && *start == '+')
                ++start;
            const auto res = std::from_chars(start, end, d);
            // A value that fails to parse or is not finite leaves the cell Blank; a boolean keeps
            // the number read.
            if (res.ec == std::errc() && std::isfinite(d)) {
                cell.kind = type == "b" ? CellKind::Boolean : CellKind::Number;
                cell.number = d;
            }
        }
        if (const pugi::xml_node f = ChildElement(c, "f")) {
            SheetFormula formula;
            formula.text = f.text().get();
            const std::string_view ftype = Attribute(f, "t").value();
            // t, ref and si stay out of attrs because writeFormula writes t and ref from type and
            // ref, and shared formulas lose si when made plain.
            appendOtherAttributes(formula.attrs, f, {"t", "ref", "si"});
            bool keep = true;
            if (ftype == "shared") {
                // Shared formulas become plain ones, so that rows can move and be copied.
                const std::string si = Attribute(f, "si").value();
                // Example: a master at B2 reading A1+1 is stored; a child at B5 with the same si
                // gets that text moved 3 rows and 0 columns. A later master with the same si
                // replaces it for the cells after it.
                if (!formula.text.empty()) {
                    state.sharedFormulas[si] = LoadState::SharedMaster{row.index, cell.col, formula.text};
                } else if (auto it = state.sharedFormulas.find(si); it != state.sharedFormulas.end()) {
                    formula.text =
                        MoveFormula(it->second.text, row.index - it->second.row, cell.col - it->second.col);
                } else {
                    keep = false; // a child without its master: the value stays
                }
            } else if (ftype == "array" || ftype == "dataTable") {
                formula.type = std::string(ftype);
                formula.ref = Attribute(f, "ref").value();
            }
            // A formula with empty text is not kept, and the cell holds only its cached value.
            if (keep && !formula.text.empty()) {
                cell.formula = std::int32_t(m_formulas.size());
                m_formulas.push_back(std::move(formula));
            }
        }
        row.cells.push_back(cell);
    }
    if (!cellsSorted) {
        // Stable sorting keeps cells of one column in document order, so the later one wins below.
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const Cell &a, const Cell &b) { return a.col < b.col; });
        // The last of two cells at one place wins.
        std::vector<Cell> unique;
        for (const Cell &c : row.cells) {
            if (!unique.empty() && unique.back().col == c.col)
                unique.back() = c;
            else
                unique.push_back(c);
        }
        row.cells.swap(unique);
    }
    // Rows are appended in reading order; finishRows orders them afterwards when needed.
    m_rows.push_back(std::move(row));
}

void Worksheet::finishRows(bool sorted)
{
    // Sorted input needs nothing. When rows repeat a number, the later row's cells replace or join
    // the first row's cells, and the first row's attributes are kept.
    if (!sorted) {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const SheetRow &a, const SheetRow &b) { return a.index < b.index; });
        std::vector<SheetRow> unique;
        for (SheetRow &r : m_rows) {
            if (!unique.empty() && unique.back().index == r.index) {
                for (const Cell &c : r.cells) {
                    auto &cells = unique.back().cells;
                    auto it = std::lower_bound(cells.begin(), cells.end(), c.col, cellBefore);
                    if (it != cells.end() && it->col == c.col)
                        *it = c;
                    else
                        cells.insert(it, c);
                }
            } else {
                unique.push_back(std::move(r));
            }
        }
        m_rows.swap(unique);
    }
}

void Worksheet::load(const char *xml, size_t size, const QString &fileLabel)
{
    auto unreadable = [&] {
        return WorkbookError(
            QStringLiteral("Foaia \"%1\" din %2 nu poate fi citita (nu este o foaie de calcul "
                           "sau este deteriorata).")
                .arg(QString::fromStdString(m_name), fileLabel));
    };
    // The rows are read in pieces, never all as one tree: a tree of a large sheet's rows takes
    // ten times the memory of its text. The rest of the part is kept as a tree for writing back.
    const std::string_view text(xml, size);
    LoadState state;
    bool parsed = false;
    // The span from ContentStart to the end ForEachContentNode returns is the content of
    // sheetData; the tree is built from the text around it, so its sheetData is empty.
    if (const size_t begin = ContentStart(text, "sheetData"); begin != std::string_view::npos) {
        const size_t end = ForEachContentNode(text, begin, ParseOptions,
                                              [&](const pugi::xml_node &row) { readRow(row, state); });
        // An end of npos fails the whole load with the message naming the sheet and file.
        if (end == std::string_view::npos)
            throw unreadable();
        std::string kept;
        kept.reserve(begin + size - end);
        kept.append(text.substr(0, begin)).append(text.substr(end));
        parsed = m_doc.load_buffer(kept.data(), kept.size(), ParseOptions, pugi::encoding_utf8);
    } else {
        // Without a located content start the whole part goes into the tree, and the rows are read
        // from it below.
        parsed = m_doc.load_buffer(xml, size, ParseOptions, pugi::encoding_utf8);
    }
    pugi::xml_node root = m_doc.document_element();
    if (!parsed || !IsElement(root, "worksheet"))
        throw unreadable();
    const std::string_view rootName = root.name();
    // The prefix is the root's qualified name less its local name: "x:worksheet" gives "x:",
    // "worksheet" gives "".
    m_prefix = std::string(rootName.substr(0, rootName.size() - LocalName(root.name()).size()));

    pugi::xml_node data = ChildElement(root, "sheetData");
    if (!data) {
        // Every worksheet has one; place it before the first element that must follow it.
        static const char *after[] = {
            "sheetCalcPr", "sheetProtection", "protectedRanges",       "scenarios",
            "autoFilter",  "sortState",       "dataConsolidate",       "customSheetViews",
            "mergeCells",  "phoneticPr",      "conditionalFormatting", "dataValidations",
            "hyperlinks",  "printOptions",    "pageMargins",           "pageSetup",
            "headerFooter"};
        pugi::xml_node before;
        // The first child of the root matching any listed name becomes the insertion point; with
        // none, sheetData goes at the end.
        for (pugi::xml_node n = root.first_child(); n && !before; n = n.next_sibling())
            for (const char *a : after)
                if (IsElement(n, a))
                    before = n;
        data = before ? root.insert_child_before((m_prefix + "sheetData").c_str(), before)
                      : root.append_child((m_prefix + "sheetData").c_str());
    }

    // After streaming, sheetData has no children and this reads nothing; when the tree holds the
    // rows they are read here.
    for (pugi::xml_node rowNode = data.first_child(); rowNode; rowNode = rowNode.next_sibling())
        readRow(rowNode, state);
    // Runs after every row is read, since only then is sortedness known.
    finishRows(state.sorted);
    // The tree's rows are removed and a comment mark takes their place, where save writes m_rows.
    while (data.first_child())
        data.remove_child(data.first_child());
    data.append_child(pugi::node_comment).set_value(RowsMark);
    // The attributes of sheetData are removed too, taking the next one before each removal.
    for (pugi::xml_attribute a = data.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        data.remove_attribute(a);
        a = next;
    }

    if (pugi::xml_node merges = ChildElement(root, "mergeCells")) {
        for (pugi::xml_node m = merges.first_child(); m; m = m.next_sibling()) {
            CellRange r;
            // Only mergeCell elements with a parsable, well-ordered range are kept; the rest
            // vanish when the element is emptied.
            if (IsElement(m, "mergeCell") && ParseRange(Attribute(m, "ref").value(), &r) &&
                r.row1 <= r.row2 && r.col1 <= r.col2)
                m_merges.push_back(r);
        }
        while (merges.first_child())
            merges.remove_child(merges.first_child());
        // The count goes, since save writes only mergeCell elements at the mark.
        merges.remove_attribute("count");
        merges.append_child(pugi::node_comment).set_value(MergesMark);
    }
}

std::string Worksheet::save()
{
    pugi::xml_node root = m_doc.document_element();
    // Rows start at 1, so 0 here means no row with cells has been seen yet.
    int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    for (const SheetRow &r : m_rows) {
        if (r.cells.empty())
            continue;
        if (!minRow)
            minRow = r.index;
        maxRow = r.index;
        // Rows are sorted, so the first and last rows with cells give the row bounds, while the
        // columns need each row's first and last cell; cells at B3 and D7 only give B3:D7, and no
        // cells give A1.
        minCol = minCol ? std::min(minCol, r.cells.front().col) : r.cells.front().col;
        maxCol = std::max(maxCol, r.cells.back().col);
    }
    if (pugi::xml_node dim = ChildElement(root, "dimension")) {
        const std::string ref = minRow ? RangeName({minRow, minCol, maxRow, maxCol}) : std::string("A1");
        if (pugi::xml_attribute a = Attribute(dim, "ref"))
            a.set_value(ref.c_str());
        else
            dim.append_attribute("ref").set_value(ref.c_str());
    }
    pugi::xml_node merges = ChildElement(root, "mergeCells");
    // With every merge gone the element is removed, and then no merges mark is found below.
    if (merges && m_merges.empty())
        root.remove_child(merges);

    const std::string dom = SaveXml(m_doc);
    const std::string rowsMark = std::string("<!--") + RowsMark + "-->";
    const std::string mergesMark = std::string("<!--") + MergesMark + "-->";
    const size_t rowsAt = dom.find(rowsMark);
    size_t cellCount = 0;
    for (const SheetRow &r : m_rows)
        cellCount += r.cells.size();
    std::string out;
    // The reservation guesses 40 bytes per cell, row and merge.
    out.reserve(dom.size() + cellCount * 40 + m_rows.size() * 40 + m_merges.size() * 40);
    out.append(dom, 0, rowsAt);
    writeRows(out);
    size_t rest = rowsAt + rowsMark.size();
    // The merges mark is searched from the end of the rows mark onward.
    if (const size_t mergesAt = dom.find(mergesMark, rest); mergesAt != std::string::npos) {
        out.append(dom, rest, mergesAt - rest);
        for (const CellRange &m : m_merges) {
            out += '<';
            out += m_prefix;
            out += "mergeCell ref=\"";
            out += RangeName(m);
            out += "\"/>";
        }
        rest = mergesAt + mergesMark.size();
    }
    out.append(dom, rest, std::string::npos);
    return out;
}

void Worksheet::writeFormula(std::string &out, const SheetFormula &f) const
{
    out += '<';
    out += m_prefix;
    out += 'f';
    // t and ref are written only for array and data table formulas, ref never without t.
    if (!f.type.empty()) {
        out += " t=\"" + f.type + "\"";
        if (!f.ref.empty())
            out += " ref=\"" + f.ref + "\"";
    }
    // attrs already starts with its own space, as appendOtherAttributes built it.
    out += f.attrs;
    out += '>';
    AppendEscaped(out, f.text);
    out += "</";
    out += m_prefix;
    out += "f>";
}

void Worksheet::writeRows(std::string &out) const
{
    // Column names are built once per column number and reused for every row.
    std::vector<std::string> columnNames;
    const std::string cOpen = "<" + m_prefix + "c r=\"";
    const std::string vOpen = "<" + m_prefix + "v>", vClose = "</" + m_prefix + "v>";
    const std::string cClose = "</" + m_prefix + "c>";
    const std::string rowOpen = "<" + m_prefix + "row r=\"", rowClose = "</" + m_prefix + "row>";
    const std::string isOpen = "<" + m_prefix + "is><" + m_prefix + "t";
    const std::string isClose = "</" + m_prefix + "t></" + m_prefix + "is>";
    char rowDigits[16];
    for (const SheetRow &r : m_rows) {
        // A row with neither cells nor attributes is omitted; one with attributes but no cells is
        // written as an empty element.
        if (r.cells.empty() && r.attrs == 0)
            continue;
        const auto digits = std::to_chars(rowDigits, rowDigits + sizeof rowDigits, r.index);
        const std::string_view rowText(rowDigits, size_t(digits.ptr - rowDigits));
        out += rowOpen;
        out += rowText;
        out += '"';
        out += m_rowAttrs[r.attrs];
        if (r.cells.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const Cell &c : r.cells) {
            if (size_t(c.col) >= columnNames.size())
                columnNames.resize(size_t(c.col) + 1);
            std::string &colName = columnNames[size_t(c.col)];
            if (colName.empty())
                colName = ColumnName(c.col);
            out += cOpen;
            out += colName;
            out += rowText;
            out += '"';
            if (c.style) {
                out += " s=\"";
                appendInt(out, c.style);
                out += '"';
            }
            const SheetFormula *f = c.formula >= 0 ? &m_formulas[size_t(c.formula)] : nullptr;
            // With results dropped, a formula cell carries no type and no value, only its style
            // and formula, so the spreadsheet program computes it on opening.
            if (f && m_dropResults) {
                out += '>';
                writeFormula(out, *f);
                out += cClose;
                continue;
            }
            switch (c.kind) {
            case CellKind::Blank:
            case CellKind::Number:
                break;
            case CellKind::Shared:
                out += " t=\"s\"";
                break;
            case CellKind::Text:
                // A formula's text result goes in a v element under t="str"; a plain text is
                // written inline, never into the shared table.
                out += f ? " t=\"str\"" : " t=\"inlineStr\"";
                break;
            case CellKind::Boolean:
                out += " t=\"b\"";
                break;
            case CellKind::Error:
                out += " t=\"e\"";
                break;
            case CellKind::IsoDate:
                out += " t=\"d\"";
                break;
            }
            // A blank cell without a formula is written self-closed, only to keep its style.
            if (!f && c.kind == CellKind::Blank) {
                out += "/>";
                continue;
            }
            out += '>';
            if (f)
                writeFormula(out, *f);
            switch (c.kind) {
            case CellKind::Blank:
                break;
            case CellKind::Number:
            case CellKind::Boolean:
                out += vOpen;
                appendDouble(out, c.number);
                out += vClose;
                break;
            case CellKind::Shared:
                out += vOpen;
                appendInt(out, c.shared);
                out += vClose;
                break;
            case CellKind::Text:
                if (f) {
                    out += vOpen;
                    AppendEscaped(out, text(c));
                    out += vClose;
                } else {
                    out += isOpen;
                    if (NeedsPreserve(text(c)))
                        out += " xml:space=\"preserve\"";
                    out += '>';
                    AppendEscaped(out, text(c));
                    out += isClose;
                }
                break;
            case CellKind::Error:
            case CellKind::IsoDate:
                out += vOpen;
                AppendEscaped(out, text(c));
                out += vClose;
                break;
            }
            out += cClose;
        }
        out += rowClose;
    }
}
