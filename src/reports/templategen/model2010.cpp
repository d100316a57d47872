/*
 * Builds the empty model workbook that a town hall fills in for the import. Each sheet starts from
 * sheet(), which gives a landscape plan with no footer. Its headers go through headerLine, which
 * also sets column widths and the header row height. Fixed sheets list their headers directly,
 * while chapter sheets, CAP2A and CAP11 derive theirs from their chapter in the ChapterCatalogue.
 * EmptyModelBook assembles VOLUME, IDENTIFICARE, CAP1, CAP2A to CAP2C, CAP3 to CAP10B, CAP11,
 * CAP12 and CAP13 in that order.
 */
#include "reports/templategen/templatebooks.h"

#include "chapters/catalogue.h"

// "Model2010": the empty workbook in which a town hall types its register for the import. One
// sheet per table, in the table order; the import reads VOLUME (data from line 2), IDENTIFICARE
// (headers in line 2, data from line 3), CAP1 (data from line 2), CAP2A (data from line 3) and
// CAP11 (data from line 2), one column per value in the order the import expects. The import
// names a wrong cell by the header of its column, so every header says what the column holds.

namespace {

// A caption merged on row 1 over its headers, which sit one per column on row 2 of IDENTIFICARE.
struct Group
{
    std::string name;
    std::vector<std::string> headers;
};

// The four columns that place a household in the register. Most sheets begin with them, in this
// order, before their own values.
const std::vector<std::string> Position = {"Localitatea", "Tip registru\n(1 - 4)", "Volumul", "Pozitia"};

SheetPlan sheet(const std::string &name)
{
    SheetPlan s;
    s.name = name;
    s.landscape = true;
    s.footer.clear();
    return s;
}

// Headers in one line (row 1), each column 13 wide unless its header needs more.
void headerLine(SheetPlan &s, int row, const std::vector<std::string> &headers, int firstCol = 1)
{
    int c = firstCol;
    for (const std::string &h : headers) {
        s.text(row, c, h, Header);
        // Headers longer than 24 bytes get width 18, and the others get 13. The count includes
        // "\n" and every UTF-8 byte. Each call sets the row height to 40 again, so several calls
        // on one row agree.
        s.width(c, h.size() > 24 ? 18 : 13);
        ++c;
    }
    s.heights[row] = 40;
}

std::string utf8(const QString &s)
{
    // QString::toStdString yields UTF-8, so codes and labels keep their diacritics.
    return s.toStdString();
}

// The title of a family's value column: its grid titles without the unit line.
std::string familyTitle(const Chapter &c, const ValueFamily &f)
{
    // Only the family's first grid column supplies the title. A missing column gives no lines and
    // so an empty title.
    const GridColumn *g = c.column(f.gridColumns.front());
    QStringList lines = g ? g->titleLines() : QStringList();
    // A last line of "ha" or "ari" is a unit and is dropped. Blank lines go, and the rest are
    // joined with spaces. For example, lines "Suprafata" and "ha" in an AreaHaAri family become
    // "Suprafata (ha)", and an empty title becomes "ha".
    if (!lines.isEmpty() && (lines.last() == QStringLiteral("ha") || lines.last() == QStringLiteral("ari")))
        lines.removeLast();
    lines.removeAll(QStringLiteral(" "));
    lines.removeAll(QString());
    QString title = lines.join(QLatin1Char(' '));
    if (f.kind == ValueKind::AreaHaAri)
        title += title.isEmpty() ? QStringLiteral("ha") : QStringLiteral(" (ha)");
    return utf8(title);
}

// A chapter sheet the import does not read: the household, the year, one column per row and
// value of the chapter.
SheetPlan chapterSheet(const std::string &name, const std::string &chapterId)
{
    const Chapter *c = ChapterCatalogue::instance().chapter(QString::fromStdString(chapterId));
    SheetPlan s = sheet(name);
    std::vector<std::string> headers = Position;
    headers.push_back("Anul");
    // Columns go row by row, and a row's families sit next to each other. Families with sumOf are
    // computed and get no column. " - <family title>" is added only when the chapter has more than
    // one family. A lone area family gets " (ha)" instead.
    for (const ChapterRow &r : c->rows)
        for (const ValueFamily &f : c->families) {
            if (!f.sumOf.isEmpty())
                continue; // computed in every row
            std::string h = "Cod " + utf8(r.code);
            if (c->families.size() > 1)
                h += " - " + familyTitle(*c, f);
            else if (f.kind == ValueKind::AreaHaAri)
                h += " (ha)";
            headers.push_back(h);
        }
    headerLine(s, 1, headers);
    return s;
}

SheetPlan volumes()
{
    SheetPlan s = sheet("VOLUME");
    headerLine(s, 1,
               {"Judetul", "Comuna / Orasul", "Localitatea", "Tip registru\n(1 - 4)", "Cod SIRUTA",
                "Numarul volumului", "Numar de pozitii\nin volum"});
    return s;
}

SheetPlan identification()
{
    SheetPlan s = sheet("IDENTIFICARE");
    const std::vector<Group> groups{
        {"Pozitia in registru",
         {"Localitatea", "Tip registru\n(1 - 4)", "Volumul", "Pozitia", "Rol nominal unic"}},
        {"Gospodaria (tip 1 si 2): adresa",
         {"Strada", "Nr.", "Bloc", "Scara", "Etaj", "Ap.", "Cod exploatatie", "NUI", "CNP"}},
        {"Domiciliul (tip 2)",
         {"Judet domiciliu", "Localitate domiciliu", "SIRUTA domiciliu", "Strada domiciliu", "Nr. domiciliu",
          "Bloc domiciliu", "Scara domiciliu", "Etaj domiciliu", "Ap. domiciliu"}},
        {"Persoana juridica cu sediul in localitate (tip 3)",
         {"Denumire (tip 3)", "Judet sediu", "Localitate sediu", "SIRUTA sediu", "Strada sediu", "Nr. sediu",
          "Bloc sediu", "Scara sediu", "Etaj sediu", "Ap. sediu"}},
        {"Reprezentant (tip 3 si 4)",
         {"Nume reprezentant", "Localitate reprezentant", "SIRUTA reprezentant", "Strada reprezentant",
          "Nr. reprezentant", "Bloc reprezentant", "Scara reprezentant", "Etaj reprezentant",
          "Ap. reprezentant", "NUI reprezentant", "CUI / CIF"}},
        {"Persoana juridica cu sediul in alta localitate (tip 4)",
         {"Denumire (tip 4)", "Judet (tip 4)", "Localitate (tip 4)", "Strada (tip 4)", "Nr. (tip 4)",
          "Bloc (tip 4)", "Scara (tip 4)", "Etaj (tip 4)", "Ap. (tip 4)", "Cod exploatatie (tip 4)"}}};
    // c moves on by each group's size, so the 54 columns of the six groups follow one another
    // without gaps.
    int c = 1;
    for (const Group &g : groups) {
        s.merge(1, c, 1, c + int(g.headers.size()) - 1, g.name, Header);
        headerLine(s, 2, g.headers, c);
        c += int(g.headers.size());
    }
    // Row 1 stays lower than row 2, which headerLine set to 40.
    s.heights[1] = 26;
    return s;
}

SheetPlan members()
{
    SheetPlan s = sheet("CAP1");
    std::vector<std::string> h = Position;
    for (const char *x :
         {"Nr. rand", "Nume", "Initiala tatalui", "Prenume", "CNP", "Sex\n(1 = M, 2 = F)", "Cod rudenie",
          "Legatura de rudenie", "Data nasterii\n(zz.ll.aaaa)", "Mentiuni", "Decedat\n(DA / NU)"})
        h.push_back(x);
    headerLine(s, 1, h);
    return s;
}

SheetPlan land()
{
    const Chapter *c = ChapterCatalogue::instance().chapter(QStringLiteral("2a"));
    SheetPlan s = sheet("CAP2A");
    std::vector<std::string> h = Position;
    h.push_back("Anul");
    headerLine(s, 1, h);
    int col = 6;
    for (const ChapterRow &r : c->rows) {
        const std::string code = "Cod " + utf8(r.code);
        headerLine(s, 1,
                   {code + " Total (ha)", code + " In localitate (ha)", code + " In alte localitati (ha)"},
                   col);
        s.merge(2, col, 2, col + 2, utf8(r.label), Heading);
        col += 3;
    }
    // The header style under the first five headers closes the gap in row 2.
    for (int i = 1; i <= 5; ++i)
        s.style(2, i, Header);
    s.heights[2] = 26;
    return s;
}

SheetPlan buildings()
{
    const Chapter *c = ChapterCatalogue::instance().chapter(QStringLiteral("11"));
    SheetPlan s = sheet("CAP11");
    std::vector<std::string> h = Position;
    h.push_back("Anul");
    for (const ChapterRow &r : c->rows)
        h.push_back("Cod " + utf8(r.code) + " " + utf8(r.label) +
                    (r.unit == QStringLiteral("m.p.") ? " (mp)" : ""));
    headerLine(s, 1, h);
    return s;
}

SheetPlan parcels()
{
    SheetPlan s = sheet("CAP2B");
    std::vector<std::string> h = Position;
    for (const char *x : {"Anul", "Nr. rand", "Denumire tarla", "Nr. tarla", "Nr. parcela", "Nr. cadastral",
                          "Bloc fizic", "Categoria\n(cod 1 - 11)", "Suprafata intravilan (mp)",
                          "Suprafata extravilan (mp)", "Act de proprietate", "Nr. act", "Data act",
                          "Vecin nord", "Vecin sud", "Vecin est", "Vecin vest", "Mentiuni"})
        h.push_back(x);
    headerLine(s, 1, h);
    return s;
}

SheetPlan forests()
{
    SheetPlan s = sheet("CAP2C");
    std::vector<std::string> h = Position;
    for (const char *x :
         {"Nr. rand", "Proprietar", "Unitatea de productie (u.p.)", "Unitatea amenajistica (u.a.)",
          "Suprafata totala (ha)", "Suprafata in grupa II, > 20 ani (ha)"})
        h.push_back(x);
    headerLine(s, 1, h);
    return s;
}

SheetPlan textLines(const std::string &name)
{
    SheetPlan s = sheet(name);
    std::vector<std::string> h = Position;
    h.push_back("Nr. rand");
    h.push_back("Text");
    headerLine(s, 1, h);
    // Column 6 holds "Text", after the four Position columns and "Nr. rand". Width 80 replaces the
    // 13 that headerLine gave it.
    s.width(6, 80);
    return s;
}

} // namespace

TemplateBook EmptyModelBook()
{
    TemplateBook book{"model", "raport", "Model pentru preluarea registrului din Excel", {}};
    // The first six sheets are fixed. Each chapter sheet that follows is paired with the catalogue
    // chapter id it is built from.
    book.sheets = {volumes(), identification(), members(), land(), parcels(), forests()};
    for (const auto &[name, id] : std::vector<std::pair<std::string, std::string>>{{"CAP3", "3"},
                                                                                   {"CAP4A", "4a"},
                                                                                   {"CAP4B", "4b"},
                                                                                   {"CAP4C", "4c"},
                                                                                   {"CAP5A", "5a"},
                                                                                   {"CAP5B", "5b"},
                                                                                   {"CAP5C", "5c"},
                                                                                   {"CAP5D", "5d"},
                                                                                   {"CAP6", "6"},
                                                                                   {"CAP7", "7"},
                                                                                   {"CAP8", "8"},
                                                                                   {"CAP9", "9"},
                                                                                   {"CAP10A", "10a"},
                                                                                   {"CAP10B", "10b"}})
        book.sheets.push_back(chapterSheet(name, id));
    book.sheets.push_back(buildings());
    book.sheets.push_back(textLines("CAP12"));
    book.sheets.push_back(textLines("CAP13"));
    return book;
}
