/*
 * Reads and rewrites spreadsheet cell references in formula text and in space-separated range
 * lists. RewriteReferences scans a formula, copies text literals, bracketed parts and
 * non-reference names as they stand, and hands each reference it finds to a visitor. A reference
 * can be a cell, an area, whole rows or whole columns, optionally with a sheet prefix. The visitor
 * may change the reference, or refuse it so that it becomes #REF!. ShiftFormulaRows and
 * MoveFormula are two such visitors. RowShift describes inserting rows (count > 0) or deleting
 * them (count < 0) at row at.
 */
#include "documents/cellrefs.h"

#include <charconv>

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters that continue a name: a reference touching one of them is part of a longer name.
bool isNameChar(char c)
{
    // Bytes from 0x80 up count as name characters, so a name with UTF-8 letters is taken whole and
    // never split into a reference.
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '\\' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One cell of a reference as read: its numbers and whether each part carried "$".
struct Part
{
    int row = 0;
    int col = 0;
    bool rowAbs = false;
    bool colAbs = false;
};

// Reads "$?letters" at p; the column number or 0.
int readColumn(std::string_view s, size_t &p, bool *abs)
{
    size_t q = p;
    *abs = q < s.size() && s[q] == '$';
    if (*abs)
        ++q;
    const size_t start = q;
    // One letter beyond ColumnNumber's three-letter limit is taken, so a run of four or more
    // letters gives 0 instead of a shorter column.
    while (q < s.size() && isLetter(s[q]) && q - start < 4)
        ++q;
    const int col = ColumnNumber(s.substr(start, q - start));
    if (col == 0)
        return 0;
    p = q;
    return col;
}

// Reads "$?digits" at p; the row number or 0.
int readRow(std::string_view s, size_t &p, bool *abs)
{
    size_t q = p;
    *abs = q < s.size() && s[q] == '$';
    if (*abs)
        ++q;
    const size_t start = q;
    while (q < s.size() && isDigit(s[q]) && q - start < 8)
        ++q;
    // A ninth digit after eight means a number too long to be a row, so it is refused rather than
    // cut short.
    if (q == start || (q < s.size() && isDigit(s[q])))
        return 0;
    int row = 0;
    std::from_chars(s.data() + start, s.data() + q, row);
    if (row < 1 || row > MaxSheetRows)
        return 0;
    p = q;
    return row;
}

// Both column and row must be present. p moves only on success, so a failed read leaves the
// caller's position untouched.
bool readCell(std::string_view s, size_t &p, Part *part)
{
    size_t q = p;
    part->col = readColumn(s, q, &part->colAbs);
    if (part->col == 0)
        return false;
    part->row = readRow(s, q, &part->rowAbs);
    if (part->row == 0)
        return false;
    p = q;
    return true;
}

// A reference (cell, area, rows or columns) at p, not followed by a name character, "(" or "!".
bool readRef(std::string_view s, size_t &p, FormulaRef *ref)
{
    // A reference must not be followed by '(' or '!': a function name such as LOG10( and a sheet
    // name ending in a cell-like word stay names.
    auto ends = [&](size_t q) { return q >= s.size() || (!isNameChar(s[q]) && s[q] != '(' && s[q] != '!'); };
    size_t q = p;
    Part a;
    if (readCell(s, q, &a)) {
        size_t r = q;
        Part b;
        // An area is tried first; when its second cell or its end fails, the first cell alone may
        // still be taken, as with "A1:B2x", which yields the cell A1.
        if (r < s.size() && s[r] == ':' && (++r, readCell(s, r, &b)) && ends(r)) {
            *ref = FormulaRef{};
            ref->kind = FormulaRef::Area;
            ref->row1 = a.row, ref->col1 = a.col, ref->row1Abs = a.rowAbs, ref->col1Abs = a.colAbs;
            ref->row2 = b.row, ref->col2 = b.col, ref->row2Abs = b.rowAbs, ref->col2Abs = b.colAbs;
            p = r;
            return true;
        }
        if (!ends(q))
            return false;
        *ref = FormulaRef{};
        ref->kind = FormulaRef::Cell;
        ref->row1 = ref->row2 = a.row;
        ref->col1 = ref->col2 = a.col;
        ref->row1Abs = ref->row2Abs = a.rowAbs;
        ref->col1Abs = ref->col2Abs = a.colAbs;
        p = q;
        return true;
    }
    // Whole rows ("1:3") are tried before whole columns ("A:C"). Each try starts again from p.
    q = p;
    bool abs1 = false, abs2 = false;
    if (const int r1 = readRow(s, q, &abs1); r1 && q < s.size() && s[q] == ':') {
        ++q;
        if (const int r2 = readRow(s, q, &abs2); r2 && ends(q)) {
            *ref = FormulaRef{};
            ref->kind = FormulaRef::Rows;
            ref->row1 = r1, ref->row2 = r2, ref->row1Abs = abs1, ref->row2Abs = abs2;
            p = q;
            return true;
        }
    }
    q = p;
    if (const int c1 = readColumn(s, q, &abs1); c1 && q < s.size() && s[q] == ':') {
        ++q;
        if (const int c2 = readColumn(s, q, &abs2); c2 && ends(q)) {
            *ref = FormulaRef{};
            ref->kind = FormulaRef::Columns;
            ref->col1 = c1, ref->col2 = c2, ref->col1Abs = abs1, ref->col2Abs = abs2;
            p = q;
            return true;
        }
    }
    return false;
}

void appendNumber(std::string &out, int n)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

void appendCol(std::string &out, int col, bool abs)
{
    if (abs)
        out += '$';
    out += ColumnName(col);
}

void appendRow(std::string &out, int row, bool abs)
{
    if (abs)
        out += '$';
    appendNumber(out, row);
}

// Writes a reference back in the form readRef reads, with "$" kept where it was read.
void appendRef(std::string &out, const FormulaRef &r)
{
    switch (r.kind) {
    case FormulaRef::Cell:
        appendCol(out, r.col1, r.col1Abs);
        appendRow(out, r.row1, r.row1Abs);
        break;
    case FormulaRef::Area:
        appendCol(out, r.col1, r.col1Abs);
        appendRow(out, r.row1, r.row1Abs);
        out += ':';
        appendCol(out, r.col2, r.col2Abs);
        appendRow(out, r.row2, r.row2Abs);
        break;
    case FormulaRef::Rows:
        appendRow(out, r.row1, r.row1Abs);
        out += ':';
        appendRow(out, r.row2, r.row2Abs);
        break;
    case FormulaRef::Columns:
        appendCol(out, r.col1, r.col1Abs);
        out += ':';
        appendCol(out, r.col2, r.col2Abs);
        break;
    }
}

// Only ASCII letters are folded, so sheet names differing in other bytes never match.
bool sameSheetName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// Column numbers in letters, in base 26 with no zero digit: for 28, rem 1 gives B, then 1 gives A,
// so "AB". Out-of-range numbers give an empty string.
std::string ColumnName(int column)
{
    if (column < 1 || column > MaxSheetColumns)
        return {};
    std::string name;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        name.insert(name.begin(), char('A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

// Lower case is accepted. "AB" gives 1*26+2 = 28. More than three letters, or a value beyond
// MaxSheetColumns, gives 0.
int ColumnNumber(std::string_view letters)
{
    if (letters.empty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c < 'A' || c > 'Z')
            return 0;
        n = n * 26 + (c - 'A' + 1);
    }
    return n <= MaxSheetColumns ? n : 0;
}

// The whole text must be one cell. "$" is accepted but dropped, so "$A$1" reads as A1.
bool ParseCellName(std::string_view text, int *row, int *column)
{
    size_t p = 0;
    Part part;
    if (!readCell(text, p, &part) || p != text.size())
        return false;
    *row = part.row;
    *column = part.col;
    return true;
}

std::string CellName(int row, int column)
{
    std::string s = ColumnName(column);
    appendNumber(s, row);
    return s;
}

// Text without a colon is one cell, with its end equal to its start. The two ends of a range are
// not put in order.
bool ParseRange(std::string_view text, CellRange *range)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        if (!ParseCellName(text, &range->row1, &range->col1))
            return false;
        range->row2 = range->row1;
        range->col2 = range->col1;
        return true;
    }
    return ParseCellName(text.substr(0, colon), &range->row1, &range->col1) &&
           ParseCellName(text.substr(colon + 1), &range->row2, &range->col2);
}

// A range of one cell is written without a colon, the form ParseRange reads as one cell.
std::string RangeName(const CellRange &range)
{
    std::string s = CellName(range.row1, range.col1);
    if (range.row1 != range.row2 || range.col1 != range.col2)
        s += ':' + CellName(range.row2, range.col2);
    return s;
}

// For a deletion, rows in [at, at+n) are gone and give 0. With at 5 and count -2, row 4 stays 4,
// rows 5 and 6 give 0, and row 7 becomes 5.
int RowShift::row(int r) const
{
    if (count >= 0)
        return r >= at ? r + count : r;
    const int n = -count;
    if (r < at)
        return r;
    return r >= at + n ? r - n : 0;
}

bool RowShift::span(int *r1, int *r2) const
{
    if (count >= 0) {
        *r1 = row(*r1);
        *r2 = row(*r2);
        return true;
    }
    const int n = -count;
    // A start inside the deleted rows moves to at and an end moves to at-1. With at 5 and count
    // -2, 3..6 becomes 3..4 and 6..9 becomes 5..7, while 5..6 gives b 4 < a 5 and the span is
    // gone.
    const int a = *r1 < at ? *r1 : (*r1 >= at + n ? *r1 - n : at);
    const int b = *r2 < at ? *r2 : (*r2 >= at + n ? *r2 - n : at - 1);
    if (b < a)
        return false;
    *r1 = a;
    *r2 = b;
    return true;
}

std::string RewriteReferences(std::string_view s, const std::function<bool(FormulaRef &)> &visit)
{
    std::string out;
    out.reserve(s.size() + 8);
    size_t i = 0;
    // Emits the reference at p (after an optional sheet prefix s[prefixStart, p)); false when
    // there is none.
    auto tryRef = [&](size_t prefixStart, size_t p, std::string_view sheet) {
        FormulaRef ref;
        size_t q = p;
        if (!readRef(s, q, &ref))
            return false;
        ref.sheet = sheet;
        // The sheet prefix is copied as written; only the reference after it is rewritten, or
        // replaced by "#REF!" when visit refuses it.
        out.append(s.substr(prefixStart, p - prefixStart));
        if (visit(ref))
            appendRef(out, ref);
        else
            out += "#REF!";
        i = q;
        return true;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') { // text: copied as it is, "" inside
            size_t q = i + 1;
            while (q < s.size()) {
                if (s[q] == '"') {
                    if (q + 1 < s.size() && s[q + 1] == '"') {
                        q += 2;
                        continue;
                    }
                    break;
                }
                ++q;
            }
            // A literal without its closing quote runs to the end of the formula.
            q = q < s.size() ? q + 1 : q;
            out.append(s.substr(i, q - i));
            i = q;
            continue;
        }
        // Brackets are counted by nesting depth; when they are unbalanced, the rest of the formula
        // is copied.
        if (c == '[') { // structured or external reference
            int depth = 0;
            size_t q = i;
            for (; q < s.size(); ++q) {
                if (s[q] == '[')
                    ++depth;
                else if (s[q] == ']' && --depth == 0)
                    break;
            }
            q = q < s.size() ? q + 1 : q;
            out.append(s.substr(i, q - i));
            i = q;
            continue;
        }
        // The name is kept unescaped ('' becomes ') for the visitor. If no '!' and reference
        // follow, the quoted part is copied as is.
        if (c == '\'') { // quoted sheet name
            std::string name;
            size_t q = i + 1;
            while (q < s.size()) {
                if (s[q] == '\'') {
                    if (q + 1 < s.size() && s[q + 1] == '\'') {
                        name += '\'';
                        q += 2;
                        continue;
                    }
                    break;
                }
                name += s[q++];
            }
            if (q + 1 < s.size() && s[q + 1] == '!') {
                if (tryRef(i, q + 2, name))
                    continue;
            }
            q = q < s.size() ? q + 1 : q;
            out.append(s.substr(i, q - i));
            i = q;
            continue;
        }
        // A name-character token is taken whole. A reference read from its start may reach past it
        // through ':', as with "A1:B2", whose token is only "A1".
        const bool boundary = i == 0 || !isNameChar(s[i - 1]);
        if (boundary && isNameChar(c)) {
            size_t q = i;
            while (q < s.size() && isNameChar(s[q]))
                ++q;
            // An unquoted word directly followed by '!' is a sheet prefix.
            if (q < s.size() && s[q] == '!' && tryRef(i, q + 1, s.substr(i, q - i)))
                continue;
            if (tryRef(i, i, {}))
                continue;
            // Words that are not references, such as SUM or 3.5, are copied unchanged.
            out.append(s.substr(i, q - i));
            i = q;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string ShiftFormulaRows(std::string_view formula, const RowShift &shift, std::string_view sheet,
                             bool local)
{
    // A shift of zero rows changes nothing, so the formula is returned without a scan.
    if (shift.count == 0)
        return std::string(formula);
    return RewriteReferences(formula, [&](FormulaRef &r) {
        // A reference without a sheet belongs to the shifted sheet only when local is true. One
        // with a sheet must name it, compared without regard to ASCII case.
        const bool mine = r.sheet.empty() ? local : sameSheetName(r.sheet, sheet);
        // A row shift never moves whole-column references.
        if (!mine || r.kind == FormulaRef::Columns)
            return true;
        if (r.kind == FormulaRef::Cell) {
            const int row = shift.row(r.row1);
            r.row1 = r.row2 = row;
            // A cell in a deleted row gives 0, which is refused and becomes #REF!.
            return row != 0;
        }
        return shift.span(&r.row1, &r.row2);
    });
}

// Moves the relative parts of every reference by the offset and leaves "$" parts where they are:
// with dRows 1 and dColumns -1, B2 becomes A3 and $B2 becomes $B3. Any part that leaves the sheet
// makes the reference #REF!.
std::string MoveFormula(std::string_view formula, int dRows, int dColumns)
{
    if (dRows == 0 && dColumns == 0)
        return std::string(formula);
    return RewriteReferences(formula, [&](FormulaRef &r) {
        auto moveRow = [&](int &row, bool abs) {
            if (!abs)
                row += dRows;
            return row >= 1 && row <= MaxSheetRows;
        };
        auto moveCol = [&](int &col, bool abs) {
            if (!abs)
                col += dColumns;
            return col >= 1 && col <= MaxSheetColumns;
        };
        switch (r.kind) {
        case FormulaRef::Cell:
            r.row2 = r.row1, r.col2 = r.col1;
            return moveRow(r.row1, r.row1Abs) && moveCol(r.col1, r.col1Abs);
        case FormulaRef::Area:
            return moveRow(r.row1, r.row1Abs) && moveCol(r.col1, r.col1Abs) && moveRow(r.row2, r.row2Abs) &&
                   moveCol(r.col2, r.col2Abs);
        case FormulaRef::Rows:
            return moveRow(r.row1, r.row1Abs) && moveRow(r.row2, r.row2Abs);
        case FormulaRef::Columns:
            return moveCol(r.col1, r.col1Abs) && moveCol(r.col2, r.col2Abs);
        }
        return true;
    });
}

// Shifts each space-separated range in a list. A range wholly deleted is dropped, a token that is
// not a range is kept as written, and the output has single spaces. With at 5 and count -2, "A5
// B6:C9" gives "B5:C7".
std::string ShiftRangeList(std::string_view list, const RowShift &shift)
{
    std::string out;
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && list[i] == ' ')
            ++i;
        size_t j = i;
        while (j < list.size() && list[j] != ' ')
            ++j;
        if (j > i) {
            const std::string_view token = list.substr(i, j - i);
            CellRange r;
            std::string moved(token);
            // A parsed token is written again by RangeName, so any "$" it carried is lost.
            if (ParseRange(token, &r)) {
                if (!shift.span(&r.row1, &r.row2))
                    moved.clear();
                else
                    moved = RangeName(r);
            }
            if (!moved.empty()) {
                if (!out.empty())
                    out += ' ';
                out += moved;
            }
        }
        i = j;
    }
    return out;
}
