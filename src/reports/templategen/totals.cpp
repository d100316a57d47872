/*
 * Builds the plan of the totals workbook: a summary sheet, then one sheet per chapter of
 * chapterSheets, then the chapter 11 sheet, which TotalsBook appends in that order so they become
 * sheets 1, 2 to 16 and 17, the numbers the totals report selects. Each chapter sheet takes its
 * title, label header and rows from the chapter catalogue. In each value cell it writes the family
 * marker plus the catalogue row number, for example "#ST" and row 3 give "#ST3". chapterHeading
 * lays out the shared header and the print titles, and each caller sets areaRows once its rows are
 * written.
 */
#include "reports/templategen/templatebooks.h"

#include "chapters/catalogue.h"

#include <cmath>

// "ModelTotal": a summary sheet with the volumes counted, then one sheet per chapter listing the
// chapter's rows (labels and codes from the chapter catalogue) with a placeholder per value
// column, which the totals report replaces by the sums.

namespace {

// One value column of a chapter sheet.
struct Family
{
    std::string marker; // "#LOCT": the placeholder of row n is marker + n
    // Column header text; a "\n" breaks it inside the cell.
    std::string header;
    // Number format given to every placeholder cell of the column.
    Style style;
    // Adjacent families with the same non-empty group share one header cell above their own
    // headers; an empty group gives a header spanning both header rows.
    std::string group;
};

struct ChapterSheet
{
    // Worksheet tab name.
    std::string sheet;
    // Chapter id as the catalogue knows it; it supplies the title, label header and rows.
    std::string chapter;
    bool year; // holds "[ANUL]"
    std::vector<Family> families;
};

// Unit suffix of hectare column headers.
const std::string Ha = "\n(ha)";

// The markers and the order of these entries must match the families and sheet numbers of the
// totals report, since the sums are keyed by marker plus row number.
std::vector<ChapterSheet> chapterSheets()
{
    return {
        {"Cap.2a)",
         "2a",
         false,
         {{"#LOCT", "Situat in\nlocalitate" + Ha, Dec4, ""},
          {"#INTRAT", "Intravilan" + Ha, Dec4, ""},
          {"#EXTRAT", "Extravilan" + Ha, Dec4, ""}}},
        {"Cap.3", "3", true, {{"#ST", "Suprafata" + Ha, Dec4, ""}}},
        {"Cap.4a)", "4a", true, {{"#ST", "Suprafata" + Ha, Dec4, ""}}},
        {"Cap.4b)", "4b", true, {{"#ST", "Suprafata\n(mp)", Dec2, ""}}},
        {"Cap.4c)", "4c", true, {{"#ST", "Suprafata\n(mp)", Dec2, ""}}},
        {"Cap.5a)",
         "5a",
         true,
         {{"#RT", "Pomi pe rod\n(numar)", Integer, ""}, {"#TT", "Pomi tineri\n(numar)", Integer, ""}}},
        {"Cap.5b)", "5b", true, {{"#ST", "Suprafata" + Ha, Dec4, ""}, {"#NT", "Numar\npomi", Integer, ""}}},
        {"Cap.5c)", "5c", true, {{"#ST", "Suprafata" + Ha, Dec4, ""}}},
        {"Cap.5d)", "5d", true, {{"#ST", "Suprafata" + Ha, Dec4, ""}}},
        {"Cap.6", "6", true, {{"#ST", "Suprafata" + Ha, Dec4, ""}}},
        {"Cap.7",
         "7",
         true,
         {{"#SEMIT", "Semestrul I\n(capete)", Integer, ""},
          {"#SEMIIT", "Semestrul II\n(capete)", Integer, ""}}},
        {"Cap.8",
         "8",
         true,
         {{"#SEMIT", "Semestrul I\n(capete)", Integer, ""},
          {"#SEMIIT", "Semestrul II\n(capete)", Integer, ""}}},
        {"Cap.9", "9", true, {{"#NT", "Numar\n(bucati)", Integer, ""}}},
        {"Cap.10a)",
         "10a",
         true,
         {{"#ST", "Suprafata" + Ha, Dec2, ""}, {"#CT", "Cantitatea\n(kg)", Dec3, ""}}},
        {"Cap.10b)",
         "10b",
         true,
         {{"#TST", "Suprafata" + Ha, Dec2, "Total"},
          {"#TCT", "Cantitatea\n(kg)", Dec3, "Total"},
          {"#AZST", "Suprafata" + Ha, Dec2, "din care: azotoase"},
          {"#AZCT", "Cantitatea\n(kg)", Dec3, "din care: azotoase"},
          {"#FOST", "Suprafata" + Ha, Dec2, "fosfatice"},
          {"#FOCT", "Cantitatea\n(kg)", Dec3, "fosfatice"},
          {"#POST", "Suprafata" + Ha, Dec2, "potasice"},
          {"#POCT", "Cantitatea\n(kg)", Dec3, "potasice"}}},
    };
}

// QString::toStdString yields UTF-8 bytes.
std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Estimates a wrapped label's row height from its byte count, so accented letters count twice.
// Example: 100 bytes in width 52 give ceil(100 * 0.85 / 51) = 2 lines, height 12.75 * 2 + 1 =
// 26.5; 50 bytes give 1 line.
double heightFor(const std::string &text, double width)
{
    // Letters of a label are narrower than the digits a column width counts.
    const int lines = std::max(1, int(std::ceil(double(text.size()) * 0.85 / (width - 1))));
    // 0 means a single line, and callers then keep the default height.
    return lines > 1 ? 12.75 * lines + 1 : 0;
}

// The heading of a chapter sheet and its column headers; returns the first row of the table.
int chapterHeading(SheetPlan &s, const std::string &title, bool year, const std::vector<Family> &families,
                   const std::string &labelTitle)
{
    // Last table column: label, code, then one column per family.
    const int last = 2 + int(families.size());
    s.text(1, 1, "REGISTRUL AGRICOL - TOTALURI PE CAPITOLE", Bold);
    s.merge(2, 1, 2, last, title, Heading);
    s.heights[2] = title.size() > 90 ? 40 : 26;
    if (year) {
        s.text(3, 1, "Anul", LabelRight);
        s.text(3, 2, "[ANUL]", Value);
    }
    // Only the first family is checked, so a sheet uses two header rows (5 and 6) exactly when its
    // first family has a group, as all of 10b's do.
    const bool groups = !families.empty() && !families.front().group.empty();
    const int h1 = 5, h2 = groups ? 6 : 5;
    s.merge(h1, 1, h2, 1, labelTitle.empty() ? "Denumire" : labelTitle, Header);
    s.merge(h1, 2, h2, 2, "Cod\nrand", Header);
    // Walks runs of equal groups. For 10b, i = 0 finds j = 2 ("Total"), merges row 5 over columns
    // 3 to 4, puts each family's header in row 6, then continues at i = 2.
    for (size_t i = 0; i < families.size();) {
        const int c = 3 + int(i);
        if (families[i].group.empty()) {
            // Without groups h1 equals h2, so this merge is one cell; with groups it spans rows 5
            // and 6.
            s.merge(h1, c, h2, c, families[i].header, Header);
            ++i;
            continue;
        }
        size_t j = i;
        while (j < families.size() && families[j].group == families[i].group)
            ++j;
        s.merge(h1, c, h1, 2 + int(j), families[i].group, Header);
        for (size_t k = i; k < j; ++k)
            s.merge(h2, 3 + int(k), h2, 3 + int(k), families[k].header, Header);
        i = j;
    }
    // The lower header row holds the column headers, so it gets the tall height.
    s.heights[h2] = 40;
    s.width(1, 52);
    s.width(2, 6);
    for (size_t i = 0; i < families.size(); ++i)
        s.width(3 + int(i), 13);
    // Header rows repeated on every printed page; the return value is the first data row, 6 or 7.
    s.titleRowFirst = h1;
    s.titleRowLast = h2;
    s.areaColumns = last;
    return h2 + 1;
}

// The catalogue lookups are dereferenced unchecked, so plan.chapter must be an id the catalogue
// holds.
SheetPlan chapterSheet(const ChapterSheet &plan)
{
    const ChapterCatalogue &catalogue = ChapterCatalogue::instance();
    const Chapter *chapter = catalogue.chapter(QString::fromStdString(plan.chapter));
    const ChapterPage *page = catalogue.pageOfChapter(QString::fromStdString(plan.chapter));
    SheetPlan s;
    s.name = plan.sheet;
    // Only sheets with more than four value columns print in landscape; of the shown plans, only
    // 10b has eight.
    s.landscape = plan.families.size() > 4;
    int row = chapterHeading(s, utf8(page->title.join(QStringLiteral(" "))), plan.year, plan.families,
                             utf8(chapter->labelTitle()));
    // One sheet row per catalogue row; the placeholder uses the row's number, not its sheet
    // position.
    for (const ChapterRow &r : chapter->rows) {
        const std::string label = utf8(r.label);
        // Computed rows are shown bold.
        s.text(row, 1, label, r.isComputed() ? TextBold : TextWrap);
        s.text(row, 2, utf8(r.code), TextCenter);
        for (size_t i = 0; i < plan.families.size(); ++i)
            s.text(row, 3 + int(i), plan.families[i].marker + std::to_string(r.number),
                   plan.families[i].style);
        // 52 is the width given to column 1 in chapterHeading.
        if (const double h = heightFor(label, 52))
            s.heights[row] = h;
        ++row;
    }
    s.areaRows = row - 1;
    return s;
}

// Chapter 11: buildings counted and measured by material, then the annexes.
SheetPlan buildingsSheet()
{
    const ChapterCatalogue &catalogue = ChapterCatalogue::instance();
    const Chapter *chapter = catalogue.chapter(QStringLiteral("11"));
    SheetPlan s;
    s.name = "Cap.11";
    const std::vector<Family> families{{"#T", "Numar\nconstructii", Integer, ""},
                                       {"#S", "Suprafata\n(mp)", Dec2, ""}};
    int row = chapterHeading(
        s, utf8(catalogue.pageOfChapter(QStringLiteral("11"))->title.join(QStringLiteral(" "))), true,
        families, "Denumire");
    // Writes one counted row; pair is the number the totals report gives the sums: materials 1 to
    // 5, annexes 6 to 12.
    auto line = [&](const std::string &label, const std::string &code, int pair) {
        s.text(row, 1, label, TextWrap);
        s.text(row, 2, code, TextCenter);
        s.text(row, 3, "#T" + std::to_string(pair), Integer);
        s.text(row, 4, "#S" + std::to_string(pair), Dec2);
        ++row;
    };
    // A heading row: label only, with styled but empty value cells and no placeholders.
    auto group = [&](const std::string &label) {
        s.text(row, 1, label, TextBold);
        s.style(row, 2, TextCenter);
        s.style(row, 3, Integer);
        s.style(row, 4, Dec2);
        ++row;
    };
    group("Cladiri (a - d), dupa materialul de constructie:");
    const char *materials[] = {"beton armat sau prefabricate din beton", "caramida, piatra sau inlocuitori",
                               "lemn (barne, bile etc.)",
                               "paianta, chirpici (si cladirile fara cod de material)", "alte materiale"};
    for (int m = 1; m <= 5; ++m)
        line("material " + std::to_string(m) + ": " + materials[m - 1], "", m);
    group("Anexe gospodaresti:");
    // Catalogue rows 13 to 19 become pairs 6 to 12 (r - 7).
    for (int r = 13; r <= 19; ++r)
        line(utf8(chapter->row(r)->label), utf8(chapter->row(r)->code), r - 7);
    s.areaRows = row - 1;
    return s;
}

// Bracketed placeholders are filled by the report heading; row 10 holds one marker per column,
// which the report expands into one line per volume.
SheetPlan summarySheet()
{
    SheetPlan s;
    s.name = "Rezumat";
    s.text(1, 1, "[Primaria]", Bold);
    s.text(2, 1, "[Judetul]", Bold);
    s.merge(4, 1, 4, 5, "TOTALURI PE CAPITOLE - REGISTRUL AGRICOL", Title);
    s.heights[4] = 20;
    s.merge(5, 1, 5, 5, "[Localitatea]", Subtitle);
    s.merge(6, 1, 6, 5, "[TipRA]", Subtitle);
    s.text(7, 2, "Anul", LabelRight);
    s.text(7, 3, "[ANUL]", Value);
    const char *headers[] = {"Nr.\ncrt.", "Localitatea", "Tip\nregistru", "Volumul", "Numar\npozitii"};
    const char *markers[] = {"%NRCRT", "#LOCALIT", "#TIPRA", "#VOLUM", "#NRPOZ"};
    const Style styles[] = {TextCenter, Text, TextCenter, TextCenter, Integer};
    const double widths[] = {7, 30, 10, 10, 12};
    for (int c = 1; c <= 5; ++c) {
        s.text(9, c, headers[c - 1], Header);
        s.text(10, c, markers[c - 1], styles[c - 1]);
        s.width(c, widths[c - 1]);
    }
    s.heights[9] = 28;
    // Column 6 lies outside the five print-area columns set below.
    s.text(10, 6, "#DBF");
    s.width(6, 6);
    s.merge(11, 1, 11, 4, "TOTAL POZITII", TotalLabel);
    s.formula(11, 5, "SUM(E9:E10)", TotalInteger); // reaches over every volume listed in row 10
    s.text(13, 1, "Totalurile fiecarui capitol sunt pe foile urmatoare ale registrului de calcul.", Note);
    // Row 9, the column headers, repeats on each printed page.
    s.titleRowFirst = s.titleRowLast = 9;
    s.areaRows = 11;
    s.areaColumns = 5;
    return s;
}

} // namespace

// The push order fixes the sheet numbers: summary 1, chapters 2 to 16, buildings 17.
TemplateBook TotalsBook()
{
    TemplateBook book{"modelt", "opis", "Totaluri pe capitole", {summarySheet()}};
    for (const ChapterSheet &c : chapterSheets())
        book.sheets.push_back(chapterSheet(c));
    book.sheets.push_back(buildingsSheet());
    return book;
}
