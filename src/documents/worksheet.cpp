#include "documents/worksheet.h"

#include "documents/workbookerror.h"
#include "documents/xmltext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

constexpr const char *RowsMark = "brazda-rows";
constexpr const char *MergesMark = "brazda-merges";
constexpr size_t MaxCellText = 32767; // characters a spreadsheet cell holds

bool rowBefore(const SheetRow &r, int index)
{
    return r.index < index;
}

bool cellBefore(const Cell &c, int col)
{
    return c.col < col;
}

int toInt(const char *text, int fallback)
{
    int v = 0;
    const char *end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, v);
    return (r.ec == std::errc() && r.ptr == end) ? v : fallback;
}

// The row part of a cell name ("B12" → 12), or 0.
int rowOfCellName(std::string_view name)
{
    int row = 0, col = 0;
    return ParseCellName(name, &row, &col) ? row : 0;
}

// Cuts UTF-8 text to the characters a cell can hold.
std::string_view cellSized(std::string_view s)
{
    if (s.size() <= MaxCellText)
        return s;
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == MaxCellText)
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

void appendInt(std::string &out, long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendDouble(std::string &out, double v)
{
    if (std::abs(v) < 1e15 && v == std::floor(v)) {
        appendInt(out, static_cast<long long>(v));
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Elements of a worksheet that carry ranges or formulas on their rows, shifted with the rows.
void shiftSqref(pugi::xml_node node, const char *attr, const RowShift &shift)
{
    pugi::xml_attribute a = Attribute(node, attr);
    if (a)
        a.set_value(ShiftRangeList(a.value(), shift).c_str());
}

} // namespace

Worksheet::Worksheet(std::string name, const std::vector<std::string> &sharedStrings)
    : m_name(std::move(name)), m_shared(sharedStrings)
{
    m_rowAttrs.emplace_back();
}

void Worksheet::load(const char *xml, size_t size, const QString &fileLabel)
{
    const pugi::xml_parse_result parsed = m_doc.load_buffer(xml, size, ParseOptions, pugi::encoding_utf8);
    pugi::xml_node root = m_doc.document_element();
    if (!parsed || !IsElement(root, "worksheet"))
        throw WorkbookError(
            QStringLiteral("Foaia \"%1\" din %2 nu poate fi citita (nu este o foaie de calcul "
                           "sau este deteriorata).")
                .arg(QString::fromStdString(m_name), fileLabel));
    const std::string_view rootName = root.name();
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
        for (pugi::xml_node n = root.first_child(); n && !before; n = n.next_sibling())
            for (const char *a : after)
                if (IsElement(n, a))
                    before = n;
        data = before ? root.insert_child_before((m_prefix + "sheetData").c_str(), before)
                      : root.append_child((m_prefix + "sheetData").c_str());
    }

    std::unordered_map<std::string, std::uint32_t> attrIndex;
    struct SharedMaster
    {
        int row, col;
        std::string text;
    };
    std::unordered_map<std::string, SharedMaster> sharedFormulas;
    bool sorted = true;
    int previousRow = 0;
    std::string attrs;
    for (pugi::xml_node rowNode = data.first_child(); rowNode; rowNode = rowNode.next_sibling()) {
        if (!IsElement(rowNode, "row"))
            continue;
        SheetRow row;
        row.index = toInt(Attribute(rowNode, "r").value(), previousRow + 1);
        if (row.index < 1 || row.index > MaxSheetRows)
            row.index = previousRow + 1;
        if (row.index <= previousRow)
            sorted = false;
        previousRow = row.index;
        attrs.clear();
        for (pugi::xml_attribute a = rowNode.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view n = a.name();
            if (n == "r" || n == "spans")
                continue;
            attrs += ' ';
            attrs += n;
            attrs += "=\"";
            AppendEscaped(attrs, a.value(), true);
            attrs += '"';
        }
        if (!attrs.empty()) {
            auto [it, fresh] = attrIndex.try_emplace(attrs, std::uint32_t(m_rowAttrs.size()));
            if (fresh)
                m_rowAttrs.push_back(attrs);
            row.attrs = it->second;
        }
        int previousCol = 0;
        bool cellsSorted = true;
        for (pugi::xml_node c = rowNode.first_child(); c; c = c.next_sibling()) {
            if (!IsElement(c, "c"))
                continue;
            Cell cell;
            int r = 0, col = 0;
            if (const char *ref = Attribute(c, "r").value(); *ref && ParseCellName(ref, &r, &col))
                cell.col = col;
            else
                cell.col = previousCol + 1;
            if (cell.col > MaxSheetColumns)
                continue;
            if (cell.col <= previousCol)
                cellsSorted = false;
            previousCol = cell.col;
            cell.style = std::uint32_t(std::max(0, toInt(Attribute(c, "s").value(), 0)));
            const std::string_view type = Attribute(c, "t").value();
            const pugi::xml_node v = ChildElement(c, "v");
            const char *value = v.text().get();
            if (type == "s") {
                const int index = toInt(value, -1);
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
                appendText(cell, value);
            } else if (v) {
                double d = 0;
                const char *end = value + std::strlen(value);
                const char *start = value;
                while (start < end && *start == ' ')
                    ++start;
                if (start < end && *start == '+')
                    ++start;
                const auto res = std::from_chars(start, end, d);
                if (res.ec == std::errc() && std::isfinite(d)) {
                    cell.kind = type == "b" ? CellKind::Boolean : CellKind::Number;
                    cell.number = d;
                }
            }
            if (const pugi::xml_node f = ChildElement(c, "f")) {
                SheetFormula formula;
                formula.text = f.text().get();
                const std::string_view ftype = Attribute(f, "t").value();
                for (pugi::xml_attribute a = f.first_attribute(); a; a = a.next_attribute()) {
                    const std::string_view n = a.name();
                    if (n == "t" || n == "ref" || n == "si")
                        continue;
                    formula.attrs += ' ';
                    formula.attrs += n;
                    formula.attrs += "=\"";
                    AppendEscaped(formula.attrs, a.value(), true);
                    formula.attrs += '"';
                }
                bool keep = true;
                if (ftype == "shared") {
                    // Shared formulas become plain ones, so that rows can move and be copied.
                    const std::string si = Attribute(f, "si").value();
                    if (!formula.text.empty()) {
                        sharedFormulas[si] = SharedMaster{row.index, cell.col, formula.text};
                    } else if (auto it = sharedFormulas.find(si); it != sharedFormulas.end()) {
                        formula.text = MoveFormula(it->second.text, row.index - it->second.row,
                                                   cell.col - it->second.col);
                    } else {
                        keep = false; // a child without its master: the value stays
                    }
                } else if (ftype == "array" || ftype == "dataTable") {
                    formula.type = std::string(ftype);
                    formula.ref = Attribute(f, "ref").value();
                }
                if (keep && !formula.text.empty()) {
                    cell.formula = std::int32_t(m_formulas.size());
                    m_formulas.push_back(std::move(formula));
                }
            }
            row.cells.push_back(cell);
        }
        if (!cellsSorted) {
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
        m_rows.push_back(std::move(row));
    }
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
    while (data.first_child())
        data.remove_child(data.first_child());
    data.append_child(pugi::node_comment).set_value(RowsMark);
    for (pugi::xml_attribute a = data.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        data.remove_attribute(a);
        a = next;
    }

    if (pugi::xml_node merges = ChildElement(root, "mergeCells")) {
        for (pugi::xml_node m = merges.first_child(); m; m = m.next_sibling()) {
            CellRange r;
            if (IsElement(m, "mergeCell") && ParseRange(Attribute(m, "ref").value(), &r) &&
                r.row1 <= r.row2 && r.col1 <= r.col2)
                m_merges.push_back(r);
        }
        while (merges.first_child())
            merges.remove_child(merges.first_child());
        merges.remove_attribute("count");
        merges.append_child(pugi::node_comment).set_value(MergesMark);
    }
}

std::string Worksheet::save()
{
    pugi::xml_node root = m_doc.document_element();
    int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    for (const SheetRow &r : m_rows) {
        if (r.cells.empty())
            continue;
        if (!minRow)
            minRow = r.index;
        maxRow = r.index;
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
    out.reserve(dom.size() + cellCount * 40 + m_rows.size() * 40 + m_merges.size() * 40);
    out.append(dom, 0, rowsAt);
    writeRows(out);
    size_t rest = rowsAt + rowsMark.size();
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
    if (!f.type.empty()) {
        out += " t=\"" + f.type + "\"";
        if (!f.ref.empty())
            out += " ref=\"" + f.ref + "\"";
    }
    out += f.attrs;
    out += '>';
    AppendEscaped(out, f.text);
    out += "</";
    out += m_prefix;
    out += "f>";
}

void Worksheet::writeRows(std::string &out) const
{
    std::vector<std::string> columnNames;
    const std::string cOpen = "<" + m_prefix + "c r=\"";
    const std::string vOpen = "<" + m_prefix + "v>", vClose = "</" + m_prefix + "v>";
    const std::string cClose = "</" + m_prefix + "c>";
    const std::string rowOpen = "<" + m_prefix + "row r=\"", rowClose = "</" + m_prefix + "row>";
    const std::string isOpen = "<" + m_prefix + "is><" + m_prefix + "t";
    const std::string isClose = "</" + m_prefix + "t></" + m_prefix + "is>";
    char rowDigits[16];
    for (const SheetRow &r : m_rows) {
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

int Worksheet::lastRow() const
{
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        for (const Cell &c : it->cells)
            if (c.kind != CellKind::Blank || c.formula >= 0)
                return it->index;
    return 0;
}

int Worksheet::lastColumn() const
{
    int last = 0;
    for (const SheetRow &r : m_rows)
        for (auto it = r.cells.rbegin(); it != r.cells.rend(); ++it)
            if (it->kind != CellKind::Blank || it->formula >= 0) {
                last = std::max(last, it->col);
                break;
            }
    return last;
}

const Cell *Worksheet::find(int row, int col) const
{
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row, rowBefore);
    if (r == m_rows.end() || r->index != row)
        return nullptr;
    auto c = std::lower_bound(r->cells.begin(), r->cells.end(), col, cellBefore);
    return (c != r->cells.end() && c->col == col) ? &*c : nullptr;
}

std::string_view Worksheet::text(const Cell &cell) const
{
    switch (cell.kind) {
    case CellKind::Shared:
        return m_shared[cell.shared];
    case CellKind::Text:
    case CellKind::Error:
    case CellKind::IsoDate:
        return std::string_view(m_texts).substr(cell.text.offset, cell.text.length);
    default:
        return {};
    }
}

SheetRow &Worksheet::rowAt(int row)
{
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row, rowBefore);
    if (r == m_rows.end() || r->index != row) {
        SheetRow fresh;
        fresh.index = row;
        r = m_rows.insert(r, std::move(fresh));
    }
    return *r;
}

Cell &Worksheet::cellAt(SheetRow &row, int col)
{
    auto c = std::lower_bound(row.cells.begin(), row.cells.end(), col, cellBefore);
    if (c == row.cells.end() || c->col != col) {
        Cell fresh;
        fresh.col = col;
        c = row.cells.insert(c, fresh);
    }
    return *c;
}

void Worksheet::clearFormula(Cell &c)
{
    c.formula = -1;
}

void Worksheet::appendText(Cell &c, std::string_view utf8)
{
    utf8 = cellSized(utf8);
    c.text.offset = std::uint32_t(m_texts.size());
    c.text.length = std::uint32_t(utf8.size());
    m_texts.append(utf8);
}

void Worksheet::setText(SheetRow &row, int col, std::string_view utf8)
{
    Cell &c = cellAt(row, col);
    clearFormula(c);
    c.kind = CellKind::Text;
    appendText(c, utf8);
    m_modified = true;
}

void Worksheet::setNumber(SheetRow &row, int col, double value)
{
    Cell &c = cellAt(row, col);
    clearFormula(c);
    if (std::isfinite(value)) {
        c.kind = CellKind::Number;
        c.number = value;
    } else {
        c.kind = CellKind::Blank;
    }
    m_modified = true;
}

void Worksheet::setBlank(SheetRow &row, int col)
{
    auto it = std::lower_bound(row.cells.begin(), row.cells.end(), col, cellBefore);
    if (it == row.cells.end() || it->col != col)
        return;
    clearFormula(*it);
    it->kind = CellKind::Blank;
    if (it->style == 0)
        row.cells.erase(it);
    m_modified = true;
}

void Worksheet::setText(int row, int col, std::string_view utf8)
{
    setText(rowAt(row), col, utf8);
}

void Worksheet::setNumber(int row, int col, double value)
{
    setNumber(rowAt(row), col, value);
}

void Worksheet::setBlank(int row, int col)
{
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row, rowBefore);
    if (r != m_rows.end() && r->index == row)
        setBlank(*r, col);
}

SheetRow Worksheet::copyRow(const SheetRow &src, int index) const
{
    SheetRow r;
    r.index = index;
    r.attrs = src.attrs;
    r.cells = src.cells;
    return r;
}

std::vector<int> Worksheet::formulasOfRows(int first, int last) const
{
    std::vector<int> found;
    if (m_formulas.empty())
        return found;
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), first, rowBefore);
    for (; r != m_rows.end() && r->index <= last; ++r)
        for (const Cell &c : r->cells)
            if (c.formula >= 0)
                found.push_back(c.formula);
    return found;
}

void Worksheet::shiftReferences(const RowShift &shift)
{
    if (shift.count == 0)
        return;
    std::vector<CellRange> kept;
    kept.reserve(m_merges.size());
    for (CellRange m : m_merges) {
        if (!shift.span(&m.row1, &m.row2))
            continue;
        if (m.row1 == m.row2 && m.col1 == m.col2)
            continue; // a merge of one cell is no merge
        kept.push_back(m);
    }
    m_merges.swap(kept);
    for (SheetFormula &f : m_formulas) {
        f.text = ShiftFormulaRows(f.text, shift, m_name, true);
        if (!f.ref.empty())
            f.ref = ShiftRangeList(f.ref, shift);
    }
    shiftXml(shift);
    m_modified = true;
}

void Worksheet::shiftXml(const RowShift &shift)
{
    auto shiftFormulaText = [&](pugi::xml_node n) {
        if (n)
            n.text().set(ShiftFormulaRows(n.text().get(), shift, m_name, true).c_str());
    };
    pugi::xml_node root = m_doc.document_element();
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (IsElement(n, "conditionalFormatting")) {
            shiftSqref(n, "sqref", shift);
            for (pugi::xml_node rule = n.first_child(); rule; rule = rule.next_sibling())
                for (pugi::xml_node f = rule.first_child(); f; f = f.next_sibling())
                    if (IsElement(f, "formula"))
                        shiftFormulaText(f);
        } else if (IsElement(n, "dataValidations")) {
            for (pugi::xml_node dv = n.first_child(); dv; dv = dv.next_sibling()) {
                shiftSqref(dv, "sqref", shift);
                shiftFormulaText(ChildElement(dv, "formula1"));
                shiftFormulaText(ChildElement(dv, "formula2"));
            }
        } else if (IsElement(n, "hyperlinks")) {
            for (pugi::xml_node h = n.first_child(); h; h = h.next_sibling())
                shiftSqref(h, "ref", shift);
        } else if (IsElement(n, "autoFilter")) {
            shiftSqref(n, "ref", shift);
        } else if (IsElement(n, "protectedRanges") || IsElement(n, "ignoredErrors")) {
            for (pugi::xml_node p = n.first_child(); p; p = p.next_sibling())
                shiftSqref(p, "sqref", shift);
        } else if (IsElement(n, "rowBreaks")) {
            int count = 0, manual = 0;
            for (pugi::xml_node b = n.first_child(); b;) {
                pugi::xml_node next = b.next_sibling();
                if (IsElement(b, "brk")) {
                    // A break sits after row id: it follows that row.
                    const int id = toInt(Attribute(b, "id").value(), 0);
                    const int moved = id > 0 ? shift.row(id) : id;
                    if (id > 0 && moved == 0) {
                        n.remove_child(b);
                    } else {
                        Attribute(b, "id").set_value(moved);
                        ++count;
                        if (std::string_view(Attribute(b, "man").value()) == "1" ||
                            std::string_view(Attribute(b, "man").value()) == "true")
                            ++manual;
                    }
                }
                b = next;
            }
            if (pugi::xml_attribute a = Attribute(n, "count"))
                a.set_value(count);
            if (pugi::xml_attribute a = Attribute(n, "manualBreakCount"))
                a.set_value(manual);
        }
    }
}

RowShift Worksheet::insertCopies(int first, int count, int at, int times)
{
    const int added = count * times;
    const RowShift shift{at, added};
    if (count <= 0 || times <= 0)
        return RowShift{at, 0};
    const int last = first + count - 1;

    // What is copied, taken before anything moves.
    std::vector<SheetRow> source;
    for (auto r = std::lower_bound(m_rows.begin(), m_rows.end(), first, rowBefore);
         r != m_rows.end() && r->index <= last; ++r)
        source.push_back(*r);
    std::vector<CellRange> sourceMerges;
    for (const CellRange &m : m_merges)
        if (m.row1 >= first && m.row2 <= last)
            sourceMerges.push_back(m);
    std::unordered_map<int, std::string> base; // formula → its text once the rows have moved
    for (int f : formulasOfRows(first, last))
        base.emplace(f, ShiftFormulaRows(m_formulas[size_t(f)].text, shift, m_name, true));

    shiftReferences(shift);
    for (SheetRow &r : m_rows)
        if (r.index >= at)
            r.index += added;
    const int sourceNow = shift.row(first);

    std::vector<SheetRow> copies;
    copies.reserve(source.size() * size_t(times));
    for (int t = 0; t < times; ++t) {
        for (const SheetRow &src : source) {
            const int index = at + t * count + (src.index - first);
            SheetRow copy = copyRow(src, index);
            for (Cell &c : copy.cells) {
                if (c.formula < 0)
                    continue;
                SheetFormula f = m_formulas[size_t(c.formula)];
                const int dRows = index - (sourceNow + src.index - first);
                f.text = MoveFormula(base[c.formula], dRows, 0);
                if (!f.ref.empty()) {
                    CellRange range;
                    if (ParseRange(f.ref, &range)) {
                        range.row1 += dRows, range.row2 += dRows;
                        f.ref = RangeName(range);
                    }
                }
                c.formula = std::int32_t(m_formulas.size());
                m_formulas.push_back(std::move(f));
            }
            copies.push_back(std::move(copy));
        }
        for (CellRange m : sourceMerges) {
            m.row1 = at + t * count + (m.row1 - first);
            m.row2 = at + t * count + (m.row2 - first);
            m_merges.push_back(m);
        }
    }
    auto where = std::lower_bound(m_rows.begin(), m_rows.end(), at, rowBefore);
    m_rows.insert(where, std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
    m_modified = true;
    return shift;
}

RowShift Worksheet::deleteRows(int first, int count)
{
    if (count <= 0)
        return RowShift{first, 0};
    const RowShift shift{first, -count};
    auto from = std::lower_bound(m_rows.begin(), m_rows.end(), first, rowBefore);
    auto to = std::lower_bound(from, m_rows.end(), first + count, rowBefore);
    from = m_rows.erase(from, to);
    for (auto r = from; r != m_rows.end(); ++r)
        r->index -= count;
    shiftReferences(shift);
    m_modified = true;
    return shift;
}

void Worksheet::beginFill(int q)
{
    m_filling = true;
    m_fillRow = q;
    m_fillCount = 0;
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), q, rowBefore);
    m_fillTemplate = SheetRow();
    m_fillTemplate.index = q;
    auto tailStart = r;
    if (r != m_rows.end() && r->index == q) {
        m_fillTemplate = *r;
        ++tailStart;
    }
    m_fillTail.assign(std::make_move_iterator(tailStart), std::make_move_iterator(m_rows.end()));
    m_rows.erase(r, m_rows.end());
    m_modified = true;
}

SheetRow &Worksheet::addFillRow()
{
    m_rows.push_back(copyRow(m_fillTemplate, m_fillRow + m_fillCount));
    ++m_fillCount;
    return m_rows.back();
}

std::vector<RowShift> Worksheet::finishFill()
{
    const int q = m_fillRow;
    const int k = m_fillCount;
    const RowShift inserted{q, k};
    const RowShift removed{q + k, -1};

    std::vector<CellRange> rowMerges;
    for (const CellRange &m : m_merges)
        if (m.row1 == q && m.row2 == q)
            rowMerges.push_back(m);
    std::unordered_map<int, std::string> base;
    for (const Cell &c : m_fillTemplate.cells)
        if (c.formula >= 0)
            base.emplace(c.formula,
                         ShiftFormulaRows(m_formulas[size_t(c.formula)].text, inserted, m_name, true));

    shiftReferences(inserted);
    shiftReferences(removed);
    for (int i = 0; i < k; ++i)
        for (CellRange m : rowMerges) {
            m.row1 = m.row2 = q + i;
            m_merges.push_back(m);
        }
    if (!base.empty()) {
        for (size_t i = m_rows.size() - size_t(k); i < m_rows.size(); ++i) {
            SheetRow &row = m_rows[i];
            for (Cell &c : row.cells) {
                auto b = base.find(c.formula);
                if (b == base.end())
                    continue;
                SheetFormula f = m_formulas[size_t(c.formula)];
                const int dRows = row.index - (q + k);
                f.text = ShiftFormulaRows(MoveFormula(b->second, dRows, 0), removed, m_name, true);
                if (!f.ref.empty()) {
                    CellRange range;
                    if (ParseRange(f.ref, &range)) {
                        range.row1 = range.row2 = row.index;
                        f.ref = RangeName(range);
                    }
                }
                c.formula = std::int32_t(m_formulas.size());
                m_formulas.push_back(std::move(f));
            }
        }
    }
    for (SheetRow &r : m_fillTail)
        r.index += k - 1;
    m_rows.insert(m_rows.end(), std::make_move_iterator(m_fillTail.begin()),
                  std::make_move_iterator(m_fillTail.end()));
    m_fillTail.clear();
    m_fillTail.shrink_to_fit();
    m_fillTemplate = SheetRow();
    m_filling = false;
    m_modified = true;
    return {inserted, removed};
}

void Worksheet::dropFormulaResults()
{
    if (m_formulas.empty() || m_dropResults)
        return;
    m_dropResults = true;
    m_modified = true;
}

void Worksheet::followOtherSheet(std::string_view sheet, const RowShift &shift)
{
    bool changed = false;
    for (SheetFormula &f : m_formulas) {
        std::string moved = ShiftFormulaRows(f.text, shift, sheet, false);
        if (moved != f.text) {
            f.text = std::move(moved);
            changed = true;
        }
    }
    if (changed)
        m_modified = true;
}
