/*
 * Turns the previous edition's chapter rows into chapters of the current register, splits earlier
 * names and cuts earlier mentions into chapter 13 lines. Each chapter conversion starts from an
 * empty chapter built from the catalogue. It places the earlier values in their new rows through a
 * row table, `moved`, or explicit branches, and adds any remainders the catalogue will not
 * compute. It then runs `derive` last, so computed rows come from the catalogue's formulas after
 * all entered rows are set.
 */
#include "exchange/oldchapters.h"

#include "chapters/chapterrules.h"
#include "text/textutil.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace {

ChapterData empty(const char *id)
{
    // The id must name a chapter the catalogue holds, since the returned chapter is dereferenced
    // without a check.
    return ChapterData(*ChapterCatalogue::instance().chapter(QString::fromLatin1(id)));
}

void add(ChapterData &d, const QString &family, int row, qint64 value)
{
    // Rows outside 1 to rowCount are dropped. Values are summed, so several earlier rows landing
    // on one new row add up, e.g. chapter 3's earlier rows 5 and 6 both into row 7.
    if (row >= 1 && row <= d.chapter().rowCount())
        d.setValue(family, row, d.value(family, row) + value);
}

// The new row of an earlier whole row number, by a table of the rows that move.
int moved(int row, const QHash<int, int> &table)
{
    // A row absent from the table keeps its number: with {6, 7}, row 6 gives 7 and row 3 gives 3.
    return table.value(row, row);
}

// The rows and families the register derives, by the chapter's rules as after an edit: rows
// raised to the rows they contain, then every computed row.
void derive(ChapterData &d)
{
    ApplyChapterRules(d, EditedCell{});
}

bool whole(double row)
{
    // True for 14.0, false for 14.1; chapters 3, 4a, 5a and 9 skip rows with decimals, and chapter
    // 7 looks them up by tenths.
    return std::floor(row) == row;
}

} // namespace

qint64 OldArea(double hectares, double ares)
{
    // For example, 1 hectare and 25.5 ares give 10000 + 2550 = 12550 square metres.
    return std::llround(hectares * 10000 + ares * 100);
}

ChapterData Cap2aFromOld(const QList<OldLandRow> &rows)
{
    static const QHash<int, int> table = {{6, 7}, {7, 8}, {8, 10}, {9, 11}, {10, 14}, {11, 15}, {12, 18}};
    ChapterData d = empty("2a");
    for (const OldLandRow &r : rows) {
        const int row = moved(r.row, table);
        // Earlier row 9 lands on row 11 and is written to both 11 and 12; any other row goes to
        // its one new row.
        for (const int to : row == 11 ? QList<int>{11, 12} : QList<int>{row}) {
            if (to < 1 || to > d.chapter().rowCount())
                continue;
            // OldLandRow::total is not read; TOT is written as LOC + ALTE.
            d.setValue(QStringLiteral("TOT"), to, r.inside + r.other); // the catalogue's sum of both
            d.setValue(QStringLiteral("LOC"), to, r.inside);
            d.setValue(QStringLiteral("ALTE"), to, r.other);
            d.setValue(QStringLiteral("INTRA"), to, r.builtUp);
            d.setValue(QStringLiteral("EXTRA"), to, r.inside - r.builtUp);
        }
    }
    derive(d);
    return d;
}

ChapterData Cap3FromOld(const QList<OldRow> &rows)
{
    static const QHash<int, int> table = {{5, 7},   {6, 7},   {7, 8},   {8, 9},  {9, 10},
                                          {10, 11}, {11, 14}, {12, 14}, {13, 15}};
    ChapterData d = empty("3");
    for (const OldRow &r : rows) {
        const int row = int(r.row);
        // Only whole earlier rows 1 to 13 are taken, so earlier rows 14 and 15 never reach the
        // chapter.
        if (whole(r.row) && row >= 1 && row <= 13)
            add(d, QStringLiteral("S"), moved(row, table), r.value);
    }
    derive(d);
    return d;
}

ChapterData Cap4aFromOld(const QList<OldRow> &rows)
{
    // Earlier rows 33 and 35 map to 0, which the bound check below drops. Rows above 35 keep their
    // number.
    static const QHash<int, int> table = {
        {1, 2},   {2, 6},   {3, 8},    {4, 9},    {5, 11},   {6, 12},  {7, 17},   {8, 19},  {9, 20},
        {10, 21}, {11, 27}, {12, 31},  {13, 32},  {14, 33},  {15, 36}, {16, 23},  {17, 38}, {18, 37},
        {19, 40}, {20, 26}, {21, 45},  {22, 55},  {23, 47},  {24, 58}, {25, 68},  {26, 74}, {27, 76},
        {28, 80}, {29, 82}, {30, 145}, {31, 146}, {32, 152}, {33, 0},  {34, 151}, {35, 0}};
    const QString S = QStringLiteral("S");
    ChapterData d = empty("4a");
    for (const OldRow &r : rows) {
        if (!whole(r.row))
            continue;
        const int row = moved(int(r.row), table);
        QList<int> to{row};
        // Some new rows are followed by rows that take the same value: 27 also fills 28, 40 fills
        // 41, and 82 fills 83 and 84.
        if (row == 27)
            to << 28;
        else if (row == 40)
            to << 41;
        else if (row == 82)
            to << 83 << 84;
        // setValue, not add, so a later earlier row mapped to the same new row overwrites the
        // earlier one.
        for (const int n : to)
            if (n >= 1 && n <= d.chapter().rowCount())
                d.setValue(S, n, r.value);
    }
    // The earlier totals of other industrial plants (37) and of fodder plants (76) keep what their
    // listed rows (tobacco, lucerne) do not hold in an entered row beneath them (sorghum 39, other
    // perennial fodder 81); the totals themselves are computed below.
    d.setValue(S, 81, std::max<qint64>(0, d.value(S, 76) - d.value(S, 80)));
    // Say row 37 holds 500 and row 38 holds 300: row 39 gets 200. A negative remainder is raised
    // to 0.
    d.setValue(S, 39, std::max<qint64>(0, d.value(S, 37) - d.value(S, 38)));
    derive(d);
    return d;
}

ChapterData Cap5aFromOld(const QList<OldRow> &rows)
{
    // Earlier rows 4 and 11 both add into row 22. Earlier row 12 keeps its number and is routed to
    // family T below.
    static const QHash<int, int> table = {{3, 8},  {4, 22}, {11, 22}, {5, 17},  {6, 14}, {7, 13},
                                          {8, 15}, {9, 16}, {10, 19}, {12, 12}, {13, 23}};
    ChapterData d = empty("5a");
    for (const OldRow &r : rows) {
        if (!whole(r.row))
            continue;
        const int row = moved(int(r.row), table);
        if (row == 12) {
            add(d, QStringLiteral("T"), 22, r.value);
            continue;
        }
        add(d, QStringLiteral("R"), row, r.value);
        // Earlier row 2 also counts in R7, and earlier row 3 (new 8) also counts in R12.
        if (row == 2)
            add(d, QStringLiteral("R"), 7, r.value);
        else if (row == 8)
            add(d, QStringLiteral("R"), 12, r.value);
    }
    derive(d);
    return d;
}

ChapterData Cap7FromOld(const QList<OldRow> &rows)
{
    static const QHash<int, int> table = {
        {3, 18},  {4, 13},  {5, 16},  {6, 3},   {7, 4},   {8, 5},   {9, 6},   {10, 15}, {11, 26}, {12, 27},
        {13, 28}, {14, 29}, {15, 32}, {16, 33}, {17, 37}, {18, 47}, {19, 48}, {20, 40}, {21, 50}, {22, 51},
        {23, 53}, {24, 55}, {25, 58}, {26, 59}, {27, 60}, {28, 62}, {29, 69}, {30, 72}};
    // Keys are the row times ten rounded, so 14.1 gives 141, which goes to row 31. Any other
    // decimal row gives 0 and is skipped.
    static const QHash<int, int> decimals = {{141, 31}, {201, 46}, {221, 52}};
    const QString SEMI = QStringLiteral("SEMI");
    ChapterData d = empty("7");
    for (const OldRow &r : rows) {
        const int row =
            whole(r.row) ? moved(int(r.row), table) : decimals.value(int(std::lround(r.row * 10)), 0);
        if (row == 0)
            continue;
        add(d, SEMI, row, r.value);
        // New row 2 also adds to 19, 62 to 63, and 40 (earlier 20) to 39.
        if (row == 2)
            add(d, SEMI, 19, r.value);
        if (row == 62)
            add(d, SEMI, 63, r.value);
        if (row == 40)
            add(d, SEMI, 39, r.value);
    }
    // The earlier cows (new row 2, counted in row 19) are the dairy cows; the earlier total of
    // pigs stays in the pigs between 20 and 50 kg; the fur animals' row holds its listed rows.
    d.setValue(SEMI, 20, d.value(SEMI, 19));
    // A non-zero row 37 replaces what row 40 added into 39.
    if (d.value(SEMI, 37) != 0)
        d.setValue(SEMI, 39, d.value(SEMI, 37));
    d.setValue(SEMI, 57, d.value(SEMI, 58) + d.value(SEMI, 59) + d.value(SEMI, 60));
    derive(d);
    return d;
}

ChapterData Cap9FromOld(const QList<OldRow> &rows)
{
    ChapterData d = empty("9");
    for (const OldRow &r : rows) {
        if (!whole(r.row))
            continue;
        const int n = int(r.row);
        int row = n;
        // Earlier rows 2 and 3 both add into row 2. For example, 16 falls in 15 to 20 and goes to
        // 25. Row 1 and rows above 42 keep their number.
        if (n == 2 || n == 3)
            row = 2;
        else if (n == 4)
            row = 3;
        else if (n >= 5 && n <= 7)
            row = n + 3;
        else if (n >= 8 && n <= 13)
            row = n + 5;
        else if (n == 14)
            row = 21;
        else if (n >= 15 && n <= 20)
            row = n + 9;
        else if (n >= 21 && n <= 32)
            row = n + 10;
        else if (n >= 33 && n <= 38)
            row = n + 11;
        else if (n >= 39 && n <= 42)
            row = n + 15;
        add(d, QStringLiteral("N"), row, r.value);
    }
    derive(d);
    return d;
}

ChapterData Cap11FromOld(const QList<OldDetailRow> &rows)
{
    ChapterData d = empty("11");
    for (const OldDetailRow &r : rows) {
        if (r.row < 1 || r.row > d.chapter().rowCount())
            continue;
        // Rows 1, 4, 7, 10 and every row from 13 up to rowCount are scaled by 100 before rounding:
        // 1.5 gives 150, while 2.6 on row 2 gives 3.
        const bool area = r.row == 1 || r.row == 4 || r.row == 7 || r.row == 10 || r.row >= 13;
        d.setValue(QStringLiteral("S"), r.row, std::llround(area ? r.detail * 100 : r.detail));
        d.setText(QStringLiteral("DET"), r.row, CleanText(r.note));
    }
    derive(d);
    return d;
}

QString OldName::full() const
{
    // An empty initial or first name is skipped with its blank, so "IONESCU" stays alone.
    QString name = surname;
    if (!initial.isEmpty())
        name += QStringLiteral(" ") + initial + QStringLiteral(".");
    if (!firstName.isEmpty())
        name += QStringLiteral(" ") + firstName;
    return name;
}

OldName SplitOldName(const QString &text)
{
    const QString clean = CleanText(text);
    OldName name;
    const qsizetype blank = clean.indexOf(QLatin1Char(' '));
    // Text with no blank is taken whole as the surname.
    if (blank < 0) {
        name.surname = clean.toUpper();
        return name;
    }
    name.surname = clean.left(blank).toUpper();
    QString rest = clean.mid(blank + 1);
    const qsizetype stop = rest.indexOf(QLatin1Char('.'));
    const qsizetype restBlank = rest.indexOf(QLatin1Char(' '));
    // For "popescu i. ana" the rest is "i. ana": the dot at 1 gives initial "I" and rest " ana". A
    // later dot with a blank before 3, as in "I Ana M.", takes "I" and leaves "Ana M.".
    if (stop >= 0 && stop < 4) {
        name.initial = rest.left(1).toUpper().trimmed();
        rest = rest.mid(stop + 1);
    } else if (stop >= 0 && restBlank >= 0 && restBlank < 3) {
        name.initial = rest.left(1).toUpper().trimmed();
        rest = rest.mid(restBlank + 1);
    }
    name.firstName = CapitalizeWords(rest.trimmed());
    return name;
}

QStringList OldMentionLines(const QString &text)
{
    static const QString breaks = QStringLiteral(" !)*,-.?]}");
    QString joined;
    // Splits on CRLF, LF or CR alike, so each line ends in exactly one "~".
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        joined += CleanText(line) + QStringLiteral("~");
    // trimmed removes only whitespace, so the final "~" stays.
    joined = joined.trimmed();
    QStringList lines;
    while (!joined.isEmpty()) {
        qsizetype length = std::min<qsizetype>(120, joined.size());
        if (joined.size() > 120) {
            // Searches back from index 119 and keeps the break character in the piece. With 130
            // characters and a blank at index 100, the first piece is 101 characters; with no
            // break, it is 120.
            for (qsizetype i = 119; i >= 0; --i)
                if (breaks.contains(joined.at(i))) {
                    length = i + 1;
                    break;
                }
        }
        lines << joined.left(length);
        // Leading blanks of the remainder are dropped so no line starts with a blank.
        joined = joined.mid(length).trimmed();
    }
    return lines;
}
