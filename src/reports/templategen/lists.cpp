/*
 * Describes the list templates the reports fill and returns them as TemplateBook values from
 * ListBooks. Most books are one sheet made by ListSheet from a ListPlan. A plan holds a title,
 * heading lines of label and marker, and columns, each with a header, the marker or formula that
 * fills it, a width and a Style. The helpers in the anonymous namespace build ListColumn values by
 * copy and chain them with operator<<, so a plan reads left to right as its columns appear. The
 * PAID book is the exception: it is laid out cell by cell as a SheetPlan.
 */
#include "reports/templategen/templatebooks.h"

#include "reports/templategen/listsheet.h"

// The list templates of the reports: what each column shows and which marker fills it.

namespace {

// Builds a column from its header, content marker or formula, width and style. Style defaults to
// bordered Text, and group stays empty unless given.
ListColumn col(const std::string &header, const std::string &content, double width, Style style = Text,
               const std::string &group = {})
{
    ListColumn c;
    c.header = header;
    c.content = content;
    c.width = width;
    c.style = style;
    c.group = group;
    return c;
}

// Takes the column by value and returns the copy with its total set. The default total is "SUM";
// callers pass a label such as "TOTAL" or a formula such as "={#SUPINC}+{#SUPEXC}" in its place.
ListColumn totalled(ListColumn c, const std::string &total = "SUM")
{
    c.total = total;
    return c;
}

// Returns a copy marked hidden. It is used below for the square-metre columns that the hectare
// formulas of the Cap2b list read.
ListColumn hidden(ListColumn c)
{
    c.hidden = true;
    return c;
}

// The running-number column used by most lists; it is filled by the %NRCRT marker instead of a #
// marker.
ListColumn nrCrt()
{
    return col("Nr.\ncrt.", "%NRCRT", 6, TextCenter);
}

// The location columns: place(true) gives Localitatea, Tip, Volum and Pozitia, four columns, while
// place(false) leaves out Tip and gives three.
std::vector<ListColumn> place(bool withType)
{
    std::vector<ListColumn> c{col("Localitatea", "#LOCALIT", 18)};
    if (withType)
        c.push_back(col("Tip", "#TIPRA", 5, TextCenter));
    c.push_back(col("Volum", "#VOLUM", 7, TextCenter));
    c.push_back(col("Pozitia", "#POZ", 7, TextCenter));
    return c;
}

// Appends a whole list and returns the left side by reference, so c << place(true) << col(...)
// keeps adding to the same vector.
std::vector<ListColumn> &operator<<(std::vector<ListColumn> &list, const std::vector<ListColumn> &more)
{
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// The single-column form of the same append, returning the vector for chaining.
std::vector<ListColumn> &operator<<(std::vector<ListColumn> &list, const ListColumn &c)
{
    list.push_back(c);
    return list;
}

// Land of chapter 2a in the accounting extracts: built-up and outside areas per category.
std::vector<ListColumn> landColumns()
{
    // The number of each pair becomes the marker suffix and the name becomes the group of both
    // columns: {5, "Vii"} gives #INTRA5 and #EXTRA5. Eleven categories give 22 columns, with the
    // intravilan column before the extravilan one in each pair.
    const std::pair<int, const char *> categories[] = {{1, "Arabil (incl. gradini familiale)"},
                                                       {2, "Pasuni"},
                                                       {3, "Fanete"},
                                                       {5, "Vii"},
                                                       {8, "Livezi"},
                                                       {11, "Paduri si vegetatie forestiera"},
                                                       {12, "din care: paduri"},
                                                       {13, "Drumuri si cai ferate"},
                                                       {14, "Constructii"},
                                                       {15, "Terenuri degradate si neproductive"},
                                                       {16, "Ape si balti"}};
    std::vector<ListColumn> c;
    for (const auto &[n, name] : categories) {
        c.push_back(col("Intravilan\nha", "#INTRA" + std::to_string(n), 10, Dec4, name));
        c.push_back(col("Extravilan\nha", "#EXTRA" + std::to_string(n), 10, Dec4, name));
    }
    return c;
}

// Buildings of chapter 11 in the accounting extracts.
std::vector<ListColumn> buildingColumns()
{
    std::vector<ListColumn> c;
    const char *names[] = {"Cladirea a)", "Cladirea b)", "Cladirea c)", "Cladirea d)"};
    for (int b = 0; b < 4; ++b) {
        // Each building takes three consecutive markers: b = 0 gives #S1 to #S3, and b = 3 gives
        // #S10 to #S12. The four annex markers below are fixed and not consecutive, so the
        // function returns 16 columns.
        const int s = 3 * b + 1;
        c.push_back(col("Suprafata\nmp", "#S" + std::to_string(s), 10, Dec2, names[b]));
        c.push_back(col("Anul", "#S" + std::to_string(s + 1), 7, Integer, names[b]));
        c.push_back(col("Material\n(cod)", "#S" + std::to_string(s + 2), 8, TextCenter, names[b]));
    }
    c.push_back(col("Grajduri", "#S13", 10, Dec2, "Anexe - mp -"));
    c.push_back(col("Magazii,\nhambare", "#S15", 10, Dec2, "Anexe - mp -"));
    c.push_back(col("Garaje", "#S18", 10, Dec2, "Anexe - mp -"));
    c.push_back(col("Alte\nanexe", "#S19", 10, Dec2, "Anexe - mp -"));
    return c;
}

// Identity columns of the accounting lists. With full false they are Localitatea, ROL, name and
// CNP/CUI, four columns. With full true, Tip, Volum and Pozitia follow Localitatea and Adresa and
// Domiciliul come last, nine columns.
std::vector<ListColumn> accountingIdentity(bool full)
{
    std::vector<ListColumn> c{col("Localitatea", "#LOCALIT", 18)};
    if (full)
        c << col("Tip", "#TIPRA", 5, TextCenter) << col("Volum", "#VOLUM", 7, TextCenter)
          << col("Pozitia", "#POZ", 7, TextCenter);
    c << col("ROL", "#ROL", 8, TextCenter) << col("Nume si prenume /\nDenumire", "#NUMEP", 30)
      << col("CNP / CUI", "#CNP", 15, TextCenter);
    if (full)
        c << col("Adresa", "#ADRESA", 30) << col("Domiciliul", "#DOMICILIUL", 30);
    return c;
}

// Fills only sheet, title, heading, columns and landscape; numbering, headerRow, rowLines and the
// other fields keep their ListPlan defaults until a caller changes them on the returned copy.
ListPlan list(const std::string &sheet, const std::string &title, std::vector<HeadingLine> heading,
              std::vector<ListColumn> columns, bool landscape)
{
    ListPlan s;
    s.sheet = sheet;
    s.title = title;
    s.heading = std::move(heading);
    s.columns = std::move(columns);
    s.landscape = landscape;
    return s;
}

} // namespace

// Books are pushed in the order written here. add wraps a plan into a one-sheet book, with its
// first argument as the name and the plan's title as the title.
std::vector<TemplateBook> ListBooks()
{
    std::vector<TemplateBook> books;
    auto add = [&](const std::string &name, const ListPlan &plan) {
        books.push_back({"model", name, plan.title, {ListSheet(plan)}});
    };

    // This list has no running-number column, so Pozitia is its first column; its heading names
    // the place, the register type and the volume.
    add("opis",
        list("Opis", "OPISUL VOLUMULUI",
             {{"Localitatea:", "#LOCALIT"}, {"Tipul registrului:", "#TIP"}, {"Volumul:", "#VOLUM"}},
             {col("Pozitia", "#POZ", 8, TextCenter),
              // A long name or address is shrunk into its cell, never over the next row.
              col("Numele si prenumele capului gospodariei /\nDenumirea", "#NUMEAF", 38, TextShrink),
              col("Adresa", "#ADRESAAF", 40, TextShrink), col("Rol nominal\nunic", "#ROL", 11, TextCenter)},
             false));

    {
        // These seven columns take indices 0 to 6; the six address columns appended below take 7
        // to 12, all centred and grouped under Adresa.
        std::vector<ListColumn> c{nrCrt(),
                                  col("Numele si prenumele", "#NUMEP", 30),
                                  col("CNP", "#CNP", 15, TextCenter),
                                  col("Data\nnasterii", "#DATAN", 11, Date),
                                  col("Localitatea", "#Localit", 16),
                                  col("Volum", "#Volum", 7, TextCenter),
                                  col("Pozitia", "#POZ", 7, TextCenter)};
        for (const auto &[h, m, w] : {std::tuple{"Strada", "#Strada1", 20.0},
                                      {"Nr.", "#Nr1", 6.0},
                                      {"Bloc", "#Bloc1", 6.0},
                                      {"Scara", "#Scara1", 6.0},
                                      {"Etaj", "#Etaj1", 5.0},
                                      {"Ap.", "#Apart1", 5.0}})
            c.push_back(col(h, m, w, TextCenter, "Adresa"));
        // Index 7 is Strada, the first address column: the street name is set back to left-aligned
        // text, while the short number fields after it stay centred.
        c[7].style = Text;
        add("evipop", list("Populatie", "EVIDENTA POPULATIEI",
                           {{"Localitatea:", "#Localitatea"},
                            {"Sexul:", "#Sex"},
                            {"Nascuti in perioada:", "#DataNasterii"}},
                           c, true));
    }

    // Each area is split into whole hectares as Integer and ares as Dec2, with one pair under the
    // intravilan group and one under the extravilan group.
    add("alonja",
        list("Alonja", "Cap. 2 b) IDENTIFICAREA PE PARCELE A TERENURILOR AFLATE IN PROPRIETATE - continuare",
             {{"Gospodaria:", "#GOSPODARIA"}},
             {col("Denumirea parcelei /\ntarlalei", "#TARLA", 24), col("Cod\nrand", "#RAND", 6, TextCenter),
              col("ha", "#BHI", 6, Integer, "Suprafata\nintravilan"),
              col("ari", "#BAI", 7, Dec2, "Suprafata\nintravilan"),
              col("ha", "#BHE", 6, Integer, "Suprafata\nextravilan"),
              col("ari", "#BAE", 7, Dec2, "Suprafata\nextravilan"),
              col("Nr. topografic\nal parcelei", "#NRTARLA", 13, TextCenter),
              col("Nr. cadastral", "#NRCAD", 12, TextCenter), col("Categoria de\nfolosinta", "#CATEG", 18),
              col("Bloc fizic", "#BLOCF", 10, TextCenter), col("Mentiuni", "#MENTIUNI", 30)},
             true));

    add("rapc1",
        list("Cap1", "Cap. 1 - COMPONENTA GOSPODARIEI",
             {{"Localitatea:", "#LOCALITATEA"},
              {"Tipul registrului:", "#TIPUL"},
              {"Volumul:", "#VOLUMUL"},
              {"Pozitia:", "#POZITIA"}},
             {col("Nr.\nrand", "#RAND", 6, TextCenter), col("Numele si prenumele", "#NUMEAF", 32),
              col("CNP", "#CNP", 15, TextCenter), col("Sex\n(cod)", "#CODSEX", 6, TextCenter),
              col("Legatura de rudenie cu\ncapul gospodariei", "#DENUM", 24),
              col("Cod\nrudenie", "#COD", 8, TextCenter), col("Data\nnasterii", "#DATANAF", 11, Date),
              col("Decedat", "#DECEDAT", 8, TextCenter)},
             true));

    {
        // The two hectare columns are formulas, not markers. They divide the square-metre value by
        // 10000 and stay blank when that value is empty, so 25000 shows as 2.5000 in Dec4. The
        // braced markers are those of the two hidden columns appended at the end.
        std::vector<ListColumn> c{col("Cod\nrand", "#RAND", 6, TextCenter),
                                  col("Denumire tarla", "#TARLA", 18),
                                  col("Nr.\ntarla", "#NRTARLA", 8, TextCenter),
                                  col("Nr.\nparcela", "#NRPARC", 8, TextCenter),
                                  col("Nr. cadastral", "#NRCAD", 12, TextCenter),
                                  col("Bloc fizic", "#BLOCF", 10, TextCenter),
                                  totalled(col("Categoria de\nfolosinta", "#CATEGTXT", 18), "TOTAL"),
                                  totalled(col("Intravilan", "=IF({#SUPIN}=\"\",\"\",{#SUPIN}/10000)", 11,
                                               Dec4, "Suprafata - ha -")),
                                  totalled(col("Extravilan", "=IF({#SUPEX}=\"\",\"\",{#SUPEX}/10000)", 11,
                                               Dec4, "Suprafata - ha -")),
                                  col("Act", "#ACT", 14, Text, "Act de proprietate"),
                                  col("Numar", "#NRACT", 9, TextCenter, "Act de proprietate"),
                                  col("Din data", "#DATAELIBT", 11, TextCenter, "Act de proprietate")};
        // Four neighbour columns grouped under Vecinatati, appended after the three act columns.
        for (const auto &[h, m] :
             {std::pair{"Nord", "#VECN"}, {"Sud", "#VECS"}, {"Est", "#VECE"}, {"Vest", "#VECV"}})
            c.push_back(col(h, m, 14, Text, "Vecinatati"));
        // The square-metre sources of the hectare formulas; they are hidden and appended last, so
        // the visible columns keep their order.
        c.push_back(hidden(col("Intravilan mp", "#SUPIN", 10, Integer)));
        c.push_back(hidden(col("Extravilan mp", "#SUPEX", 10, Integer)));
        add("rapc2b", list("Cap2b", "Cap. 2 b) IDENTIFICAREA PE PARCELE A TERENURILOR AFLATE IN PROPRIETATE",
                           {{"Localitatea:", "#LOCALITATEA"},
                            {"Tipul registrului:", "#TIPUL"},
                            {"Volumul:", "#VOLUMUL"},
                            {"Pozitia:", "#POZITIA"}},
                           c, true));
    }

    {
        // Column indices: 0 is the number, 1 to 4 the location, 5 ROL, 6 to 9 the household and
        // the parcel, 10 the category carrying the TOTAL label, 11 and 12 the two summed areas,
        // and 13 the lessee.
        std::vector<ListColumn> c{nrCrt()};
        c << col("Localitatea", "#LOCALIT", 16) << col("TIP", "#TIPRA", 5, TextCenter)
          << col("Volum", "#VOLUM", 6, TextCenter) << col("Pozitia", "#POZ", 7, TextCenter)
          << col("ROL", "#ROL", 7, TextCenter) << col("Denumire\ngospodarie", "#NUME1", 24)
          << col("Denumire\ntarla", "#TARLA", 18) << col("Numar\ntarla", "#NRTARLA", 7, TextCenter)
          << col("Parcela\nnumarul", "#NRPARC", 8, TextCenter)
          << totalled(col("Categoria", "#CATEGS", 19), "TOTAL")
          << totalled(col("Suprafata\nintrav. -ha-", "#SUPINC", 10, Dec4))
          << totalled(col("Suprafata\nextrav. -ha-", "#SUPEXC", 10, Dec4))
          << totalled(col("Arendas", "#ARENDAT", 18, Dec4), "={#SUPINC}+{#SUPEXC}")
          << col("Act de proprietate\n/ Data", "#ACTDATA", 20) << col("Numar\nact", "#ACTNR", 8, TextCenter)
          << col("Numar\ncadastral", "#NRCAD", 10, TextCenter) << col("Bloc\nfizic", "#BLOCF", 8, TextCenter);
        for (const auto &[h, m] :
             {std::pair{"Nord", "#VECN"}, {"Sud", "#VECS"}, {"Est", "#VECE"}, {"Vest", "#VECV"}})
            c.push_back(col(h, m, 12, Text, "Vecinatati"));
        c[13].style = Text; // the lessee's name; the total under it is the sum of both areas
        // Column 13 is created with Dec4 and its style is then reset, so its cells are plain text
        // while its total keeps the bold four-decimal style set here.
        c[13].totalStyle = TotalDec4;
        ListPlan s = list("Parcele", "LISTA PARCELE", {}, c, true);
        // The plan's numbering flag is turned off for this list, while its first column still
        // carries the %NRCRT marker.
        s.numbering = false;
        add("mparc", s);
    }

    {
        // Counting from 1 with place(true), the columns are 1 for the number, 2 to 5 for the
        // location, 6 ROL, 7 name, 8 CNP/CUI and 9 to 14 the address. That makes the [TITLU1]
        // column column 15.
        std::vector<ListColumn> c{nrCrt()};
        c << place(true) << col("ROL", "#ROL", 7, TextCenter) << col("Nume / Denumire", "#NUME", 28)
          << col("CNP / CUI", "#CNP", 15, TextCenter) << col("Strada", "#STRADA", 18)
          << col("Nr.", "#NR", 6, TextCenter) << col("Bloc", "#BLOC", 6, TextCenter)
          << col("Scara", "#SCARA", 6, TextCenter) << col("Etaj", "#ETAJ", 5, TextCenter)
          << col("Ap.", "#APART", 5, TextCenter) << col("[TITLU1]", "#VAL1", 14, Integer);
        ListPlan s = list("Liste", "LISTA GOSPODARIILOR DUPA BUNURILE AFLATE IN PROPRIETATE", {}, c, true);
        s.numbering = false;
        s.headerRow = 6; // the report copies column 15 from rows 6 and 7, one per condition
        add("mlist", s);
    }

    {
        std::vector<ListColumn> c{nrCrt()};
        c << place(true) << col("Nume / Denumire", "#NUME", 32) << col("CNP / CUI", "#CNP", 15, TextCenter);
        add("mrep", list("Repertoar", "REPERTOAR POZITII", {}, c, false));
    }

    // The empty label leaves the heading line to the #ANULX marker alone. The "TOTAL families"
    // text goes under the member-count column and the default SUM under the family count.
    add("nrmem", list("Familii", "CENTRALIZATOR FAMILII DUPA NUMARUL DE MEMBRI", {{"", "#ANULX"}},
                      {nrCrt(), col("Localitatea", "#LOCALIT", 28),
                       totalled(col("Numar de membri\nai familiei", "#NRM", 14, Integer), "TOTAL familii"),
                       totalled(col("Numar de\nfamilii", "#NRFAM", 14, Integer))},
                      false));

    {
        // Only the number of persons is summed with the default SUM; the TOTAL label goes under
        // the name of the household head.
        std::vector<ListColumn> c{nrCrt(),
                                  col("Localitatea", "#LOCALIT", 18),
                                  col("Volum", "#VOLUM", 7, TextCenter),
                                  col("Pozitia", "#POZ", 7, TextCenter),
                                  col("ROL", "#ROL", 8, TextCenter),
                                  totalled(col("Capul gospodariei", "#NUME1", 32), "TOTAL"),
                                  totalled(col("Numar\npersoane", "#NRP", 10, Integer))};
        add("listapers",
            list("Persoane", "LISTA PERSOANELOR DUPA DATA NASTERII", {{"", "#NASCUTE"}}, c, false));
    }

    add("nomstradal",
        list("Gospodarii", "NOMENCLATOR STRADAL - GOSPODARII", {{"Localitatea:", "#LOCALITATEA"}},
             {nrCrt(), col("Localitatea", "#Localit", 18), col("Tip", "#TIPRA", 5, TextCenter),
              col("Strada", "#STRADA", 24), col("Nr.", "#NR", 8, TextCenter),
              col("Nume / Denumire", "#NUME", 34)},
             false));

    // The TOTAL label goes under the street column, and the household counts are summed with the
    // default SUM.
    add("nomstradal2",
        list("Strazi", "NOMENCLATOR STRADAL - STRAZI", {{"Localitatea:", "#LOCALITATEA"}},
             {nrCrt(), col("Localitatea", "#Localit", 20), totalled(col("Strada", "#STRADA", 30), "TOTAL"),
              totalled(col("Numar\ngospodarii", "#NRLOC", 12, Integer))},
             false));

    {
        // The cumulative report uses the short identity of four columns, then 22 land and 16
        // building columns, 42 in all. The two split reports below use the nine-column identity
        // with one of the two sets: 31 columns for land and 25 for buildings.
        std::vector<ListColumn> c = accountingIdentity(false);
        c << landColumns() << buildingColumns();
        add("contab",
            list("Cumulat", "RAPORT CONTABILITATE - CUMULAT (TERENURI SI CONSTRUCTII)", {}, c, true));
    }
    {
        std::vector<ListColumn> c = accountingIdentity(true);
        c << landColumns();
        add("cct", list("Terenuri", "RAPORT CONTABILITATE - TERENURI", {}, c, true));
    }
    {
        std::vector<ListColumn> c = accountingIdentity(true);
        c << buildingColumns();
        add("ccc", list("Constructii", "RAPORT CONTABILITATE - CONSTRUCTII", {}, c, true));
    }

    // The cancellation column is the widest at 46 and uses TextWrap, so a long cancellation text
    // wraps inside its cell.
    add("regadev", list("Registru", "REGISTRUL ADEVERINTELOR ELIBERATE", {{"Perioada:", "#PERIOADA"}},
                        {col("Numar", "#NRADEV", 9, TextCenter), col("Data", "#DATAADEV", 11, Date),
                         col("Titularul", "#TITULAR", 30), col("Localitatea", "#LOCALIT", 18),
                         col("Volum", "#VOLUM", 7, TextCenter), col("Pozitia", "#POZ", 7, TextCenter),
                         col("Tipul adeverintei", "#TIPADEV", 24), col("Statia", "#STATIE", 20),
                         col("Anulare", "#STARE", 46, TextWrap)},
                        true));

    {
        // The TOTAL label sits under the issue date, the last act column, just left of the two
        // summed hectare columns.
        std::vector<ListColumn> c{nrCrt()};
        c << place(true) << col("Nume / Denumire", "#NUME", 30)
          << col("Act", "#ACT", 16, Text, "Act de proprietate")
          << col("Numar", "#NRACT", 9, TextCenter, "Act de proprietate")
          << totalled(col("Data\neliberarii", "#DATAELIB", 11, Date, "Act de proprietate"), "TOTAL")
          << totalled(col("Intravilan", "#SUPIN", 11, Dec4, "Suprafata - ha -"))
          << totalled(col("Extravilan", "#SUPEX", 11, Dec4, "Suprafata - ha -"));
        add("bordtit", list("Titluri", "BORDEROU ACTE DE PROPRIETATE - TOTAL", {}, c, true));
    }

    {
        // The dwelling list is written cell by cell: headers in row 1, the row copied for each
        // dwelling in row 2.
        SheetPlan s;
        s.name = "PAID";
        s.landscape = true;
        // Thirty-one headers, each giving the header text of row 1 and the width of its column,
        // numbered from 1 in the loop below.
        const std::pair<const char *, double> headers[] = {{"Nr.\ncrt.", 6},
                                                           {"Tip constructie\n(A / B)", 11},
                                                           {"Zona de\nrisc seismic", 14},
                                                           {"Mediu /\ntip cladire", 12},
                                                           {"Judet", 12},
                                                           {"Localitate\n(UAT)", 14},
                                                           {"Localitate\ncomponenta", 14},
                                                           {"Tip\nartera", 8},
                                                           {"Strada", 16},
                                                           {"Nr.", 6},
                                                           {"Bloc", 6},
                                                           {"Scara", 6},
                                                           {"Etaj", 5},
                                                           {"Ap.", 5},
                                                           {"Suprafata\nconstruita (mp)", 11},
                                                           {"An\nconstructie", 9},
                                                           {"Tip\nproprietar", 14},
                                                           {"Nume /\nDenumire", 18},
                                                           {"Prenume", 16},
                                                           {"CNP / CUI", 15},
                                                           {"Telefon", 11},
                                                           {"Judet\ndomiciliu", 12},
                                                           {"Localitate\ndomiciliu", 14},
                                                           {"Localitate\ncomponenta", 14},
                                                           {"Tip\nartera", 8},
                                                           {"Strada", 16},
                                                           {"Nr.", 6},
                                                           {"Bloc", 6},
                                                           {"Scara", 6},
                                                           {"Etaj", 5},
                                                           {"Ap.", 5}};
        int c = 1;
        for (const auto &[h, w] : headers) {
            s.text(1, c, h, Header);
            s.width(c, w);
            // Row 2 holds no values, only styles. Column 1 is centred for the number, column 15,
            // the built area, is 0.00, column 16, the year, is an integer, and every other column
            // is bordered text.
            s.style(2, c, c == 1 ? TextCenter : c == 15 ? Dec2 : c == 16 ? Integer : Text);
            ++c;
        }
        // Row 1 is 40 points tall to fit the two-line headers and repeats on each printed page; no
        // print area is set, so areaRows stays 0.
        s.heights[1] = 40;
        s.titleRowFirst = s.titleRowLast = 1;
        // Pushed without add, since add takes a ListPlan and this sheet is already a SheetPlan.
        books.push_back({"model", "paid", "Lista constructiilor cu destinatia locuinta - PAID", {s}});
    }

    {
        // The two wrapped columns, 48 and 62 wide, carry the rule's description and the values in
        // conflict. The heading shows the #ANULX line and the chosen places.
        std::vector<ListColumn> c{nrCrt()};
        c << place(true) << col("Capul gospodariei /\nDenumire", "#NUME", 26)
          << col("Gravitate", "#GRAVITATE", 11, TextCenter) << col("Regula", "#COD", 15, TextCenter)
          << col("Descriere", "#REGULA", 48, TextWrap)
          << col("Valorile in dezacord", "#VALORI", 62, TextWrap);
        ListPlan s = list("Verificare", "VERIFICAREA REGISTRULUI AGRICOL",
                          {{"", "#ANULX"}, {"Localitatile:", "#LOCALITATI"}}, c, true);
        s.rowLines = 3; // the longest rule and its figures, wrapped
        add("verificare", s);
    }
    return books;
}
