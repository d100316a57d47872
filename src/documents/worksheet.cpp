/*
 * Holds one sheet's cells as rows sorted by index, each with its cells sorted by column, so every
 * lookup and setter is a binary search that inserts in place when the row or cell is absent. Cell
 * texts are appended to one buffer and referred to by offset and length. Row operations renumber
 * rows and call shiftReferences, which moves merges, formula texts and the kept XML's ranges by
 * one RowShift. A copied formula gets a fresh entry at the end of m_formulas, because cells refer
 * to formulas by index. A fill runs beginFill, then addFillRow any number of times, then
 * finishFill, which reattaches the rows set aside at the start.
 */
#include "documents/worksheet.h"

#include "documents/workbookerror.h"
#include "documents/xmltext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

constexpr size_t MaxCellText = 32767; // characters a spreadsheet cell holds

// Comparator for std::lower_bound that takes a bare row number as key, so no SheetRow has to be
// built for a search.
bool rowBefore(const SheetRow &r, int index)
{
    return r.index < index;
}

bool cellBefore(const Cell &c, int col)
{
    return c.col < col;
}

// Converts only a whole decimal integer: "12" gives 12, while "", " 12" or "12x" give the
// fallback, because from_chars skips no spaces and the whole text must be consumed.
int toInt(const char *text, int fallback)
{
    int v = 0;
    const char *end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, v);
    return (r.ec == std::errc() && r.ptr == end) ? v : fallback;
}

// Cuts UTF-8 text to the characters a cell can hold.
std::string_view cellSized(std::string_view s)
{
    // The byte count bounds the character count, so text of at most MaxCellText bytes never needs
    // cutting.
    if (s.size() <= MaxCellText)
        return s;
    size_t chars = 0;
    // Counts lead bytes, meaning any byte not of the form 10xxxxxx; the cut falls just before the
    // lead byte of character MaxCellText+1, so a multi-byte character is never split.
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == MaxCellText)
                return s.substr(0, i);
            ++chars;
        }
    }
    // More bytes than the limit but not more characters, for instance 20000 two-byte characters,
    // so nothing is cut.
    return s;
}

// Elements of a worksheet that carry ranges or formulas on their rows, shifted with the rows.
void shiftSqref(pugi::xml_node node, const char *attr, const RowShift &shift)
{
    // A node without the attribute is left untouched.
    pugi::xml_attribute a = Attribute(node, attr);
    if (a)
        a.set_value(ShiftRangeList(a.value(), shift).c_str());
}

} // namespace

Worksheet::Worksheet(std::string name, const std::vector<std::string> &sharedStrings)
    : m_name(std::move(name)), m_shared(sharedStrings)
{
    // Entry 0 of m_rowAttrs is the empty string, so a row whose attrs is 0 has none, and writing a
    // row can always index this table.
    m_rowAttrs.emplace_back();
}

int Worksheet::lastRow() const
{
    // Scans from the bottom and returns the first row holding a value or a formula; rows with only
    // styled blank cells do not count, and a sheet without values gives 0.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        for (const Cell &c : it->cells)
            if (c.kind != CellKind::Blank || c.formula >= 0)
                return it->index;
    return 0;
}

int Worksheet::lastColumn() const
{
    int last = 0;
    // Takes the rightmost cell with a value or formula in each row and keeps the largest column
    // over all rows, 0 if there is none.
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
    // The returned pointer lasts only until a row or cell is inserted or erased, since both live
    // in vectors.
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
        // The view points into m_texts and can dangle once a later append grows that buffer.
        return std::string_view(m_texts).substr(cell.text.offset, cell.text.length);
    default:
        return {};
    }
}

SheetRow &Worksheet::rowAt(int row)
{
    // A missing row is inserted at its sorted place; the returned reference holds only until
    // m_rows next changes.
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
        // A new cell is Blank, unstyled and without a formula.
        c = row.cells.insert(c, fresh);
    }
    return *c;
}

void Worksheet::clearFormula(Cell &c)
{
    // Only the cell's index is dropped; the entry stays in m_formulas, so the indices held by
    // other cells still point at their own formulas.
    c.formula = -1;
}

void Worksheet::appendText(Cell &c, std::string_view utf8)
{
    // Texts are only appended; the span a cell held before stays in the buffer, no longer referred
    // to.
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
    // NaN or infinity cannot be stored as a number, so the cell becomes blank but keeps its style.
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
    // Blanking a cell that does not exist changes nothing and leaves the modified flag as it was.
    if (it == row.cells.end() || it->col != col)
        return;
    clearFormula(*it);
    it->kind = CellKind::Blank;
    // A styled cell stays as a blank so its formatting survives; an unstyled one is removed
    // outright.
    if (it->style == 0)
        row.cells.erase(it);
    m_modified = true;
}

void Worksheet::setText(int row, int col, std::string_view utf8)
{
    // This overload creates the row when absent, while setBlank by row number never creates one.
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
    // Copies the row's data only: the copy's cells still carry the source's formula indices, which
    // insertCopies and finishFill repoint to new entries for the copies that need moved formulas.
    SheetRow r;
    r.index = index;
    r.attrs = src.attrs;
    r.cells = src.cells;
    return r;
}

std::vector<int> Worksheet::formulasOfRows(int first, int last) const
{
    std::vector<int> found;
    // A sheet without formulas skips the row scan.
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
    // A zero shift leaves the sheet and its modified flag alone.
    if (shift.count == 0)
        return;
    std::vector<CellRange> kept;
    kept.reserve(m_merges.size());
    for (CellRange m : m_merges) {
        // span moves both ends of the merge; a merge for which it reports false is dropped.
        if (!shift.span(&m.row1, &m.row2))
            continue;
        if (m.row1 == m.row2 && m.col1 == m.col2)
            continue; // a merge of one cell is no merge
        kept.push_back(m);
    }
    m_merges.swap(kept);
    for (SheetFormula &f : m_formulas) {
        f.text = ShiftFormulaRows(f.text, shift, m_name, true);
        // The ref of an array or data table formula moves with the rows as well.
        if (!f.ref.empty())
            f.ref = ShiftRangeList(f.ref, shift);
    }
    shiftXml(shift);
    m_modified = true;
}

void Worksheet::shiftXml(const RowShift &shift)
{
    // Formula texts inside the kept XML are shifted with the same arguments as the cells'
    // formulas.
    auto shiftFormulaText = [&](pugi::xml_node n) {
        if (n)
            n.text().set(ShiftFormulaRows(n.text().get(), shift, m_name, true).c_str());
    };
    pugi::xml_node root = m_doc.document_element();
    // Only direct children of the worksheet element are visited; each kind keeps its ranges in a
    // different attribute or child element.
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
                // The next sibling is taken first because b may be removed below.
                pugi::xml_node next = b.next_sibling();
                if (IsElement(b, "brk")) {
                    // A break sits after row id: it follows that row.
                    const int id = toInt(Attribute(b, "id").value(), 0);
                    // A break id of 0 or less is kept as it stands.
                    const int moved = id > 0 ? shift.row(id) : id;
                    // A moved id of 0 is taken as the row having been removed, and its break goes
                    // with it.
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
            // The counts are recomputed from the breaks left, and written only where these
            // attributes already exist.
            if (pugi::xml_attribute a = Attribute(n, "count"))
                a.set_value(count);
            if (pugi::xml_attribute a = Attribute(n, "manualBreakCount"))
                a.set_value(manual);
        }
    }
}

RowShift Worksheet::insertCopies(int first, int count, int at, int times)
{
    // Example: first 5, count 2, at 10, times 3 gives added 6; rows from 10 on move to 16 and
    // beyond, and the copies fill rows 10 to 15.
    const int added = count * times;
    const RowShift shift{at, added};
    // A non-positive count or times returns a zero shift and changes nothing.
    if (count <= 0 || times <= 0)
        return RowShift{at, 0};
    const int last = first + count - 1;

    // What is copied, taken before anything moves.
    std::vector<SheetRow> source;
    // The source rows are copied by value before any renumbering, so they keep their old indices
    // and the formula indices they had.
    for (auto r = std::lower_bound(m_rows.begin(), m_rows.end(), first, rowBefore);
         r != m_rows.end() && r->index <= last; ++r)
        source.push_back(*r);
    std::vector<CellRange> sourceMerges;
    // Only merges lying wholly within the copied rows are repeated with each copy.
    for (const CellRange &m : m_merges)
        if (m.row1 >= first && m.row2 <= last)
            sourceMerges.push_back(m);
    std::unordered_map<int, std::string> base; // formula → its text once the rows have moved
    for (int f : formulasOfRows(first, last))
        base.emplace(f, ShiftFormulaRows(m_formulas[size_t(f)].text, shift, m_name, true));

    // References move first; then every row at or below at is renumbered to match.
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
                // The copy's distance from where its source row now lies; MoveFormula moves the
                // already shifted text by that many rows, as copying a cell down would.
                const int dRows = index - (sourceNow + src.index - first);
                f.text = MoveFormula(base[c.formula], dRows, 0);
                if (!f.ref.empty()) {
                    CellRange range;
                    if (ParseRange(f.ref, &range)) {
                        range.row1 += dRows, range.row2 += dRows;
                        f.ref = RangeName(range);
                    }
                }
                // Each copied formula cell gets its own entry, appended so that existing indices
                // stay valid.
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
    // After the renumbering no row has an index from at to at+added-1, so the copies go in as one
    // block here without breaking the order.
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
    // Erases the existing rows from first to first+count-1, gaps included; example: first 4, count
    // 2 erases rows 4 and 5, and row 6 becomes row 4.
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
    // The template is row q as it stands, or an empty row numbered q when the sheet has none.
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), q, rowBefore);
    m_fillTemplate = SheetRow();
    m_fillTemplate.index = q;
    auto tailStart = r;
    if (r != m_rows.end() && r->index == q) {
        m_fillTemplate = *r;
        ++tailStart;
    }
    // Rows below q are set aside with their old numbers, and row q and everything below are cut
    // from m_rows, so fill rows can be appended at the end in order.
    m_fillTail.assign(std::make_move_iterator(tailStart), std::make_move_iterator(m_rows.end()));
    m_rows.erase(r, m_rows.end());
    m_modified = true;
}

SheetRow &Worksheet::addFillRow()
{
    // Copies are numbered q, q+1 and so on; their formula indices stay those of the template until
    // finishFill, and the returned reference lasts until the next push_back.
    m_rows.push_back(copyRow(m_fillTemplate, m_fillRow + m_fillCount));
    ++m_fillCount;
    return m_rows.back();
}

std::vector<RowShift> Worksheet::finishFill()
{
    const int q = m_fillRow;
    const int k = m_fillCount;
    // The two shifts act as inserting k rows before q, which moves the template row to q+k, then
    // deleting that row; example: q 7, k 3 gives fill rows 7 to 9, and a reference to old row 8
    // goes to 11 and then to 10.
    const RowShift inserted{q, k};
    const RowShift removed{q + k, -1};

    std::vector<CellRange> rowMerges;
    // Merges lying on row q alone are repeated on every fill row; the original follows row q
    // through the two shifts.
    for (const CellRange &m : m_merges)
        if (m.row1 == q && m.row2 == q)
            rowMerges.push_back(m);
    std::unordered_map<int, std::string> base;
    // The template's formula texts as they would read with the template standing at q+k.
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
        // The fill rows are the last k rows of m_rows, since the tail is not appended yet.
        for (size_t i = m_rows.size() - size_t(k); i < m_rows.size(); ++i) {
            SheetRow &row = m_rows[i];
            for (Cell &c : row.cells) {
                // Cells whose formula was cleared after addFillRow are not in base and keep what
                // they have.
                auto b = base.find(c.formula);
                if (b == base.end())
                    continue;
                SheetFormula f = m_formulas[size_t(c.formula)];
                // In the example, fill row 8 gives -2; the moved text then goes through the
                // removal shift like every other formula of the sheet.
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
    // Tail rows sit below the k fill rows and lose the template row, so each moves by k-1; with k
    // 0 the fill just deletes row q.
    for (SheetRow &r : m_fillTail)
        r.index += k - 1;
    m_rows.insert(m_rows.end(), std::make_move_iterator(m_fillTail.begin()),
                  std::make_move_iterator(m_fillTail.end()));
    m_fillTail.clear();
    m_fillTail.shrink_to_fit();
    m_fillTemplate = SheetRow();
    m_filling = false;
    m_modified = true;
    // Returned in the order applied, so the caller can repeat them in that order for the
    // workbook's names.
    return {inserted, removed};
}

void Worksheet::dropFormulaResults()
{
    // Does nothing without formulas or when already set, so the sheet is not marked modified for
    // no change.
    if (m_formulas.empty() || m_dropResults)
        return;
    m_dropResults = true;
    m_modified = true;
}

void Worksheet::followOtherSheet(std::string_view sheet, const RowShift &shift)
{
    bool changed = false;
    for (SheetFormula &f : m_formulas) {
        // Every formula of this sheet is rewritten for the other sheet's shift; the sheet counts
        // as modified only if some text changed.
        std::string moved = ShiftFormulaRows(f.text, shift, sheet, false);
        if (moved != f.text) {
            f.text = std::move(moved);
            changed = true;
        }
    }
    if (changed)
        m_modified = true;
}
