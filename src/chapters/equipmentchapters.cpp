/*
 * Builds the descriptions of four of the form's chapters: how many machines of each kind the
 * household has, the area and quantity of fertilisers and pesticides, chemical fertilisers split
 * by crop and by nutrient, and the household's buildings. Each function follows the same order:
 * NewChapter, then its value columns, then the row labels in order, then formulas or per-row
 * settings. Row numbers given to Compute and Raise, and tested in the Cap11 loop, count from 1 in
 * the order of the list passed to SetRows, so inserting or removing a label moves every later
 * number. The functions share no state; each returns its own local Chapter by value.
 */
#include "chapters/chapterbuilder.h"

// Chapters 9, 10a, 10b and 11: machinery, fertilisers and pesticides, chemical fertilisers by
// crop, buildings.

Chapter Cap9Chapter()
{
    // Chapter 9 has one whole-number column, N, holding a count for each row; this function adds
    // no formula, so every row is typed in on its own.
    Chapter c = NewChapter("9", 18, "Cap9", "Cap9S", "Denumirea");
    AddValue(c, "N", "bucati", ValueKind::WholeNumber);
    // The list makes 61 rows. The label of row 58 is split over two adjacent string literals,
    // which the compiler joins into one string, so it still counts as a single row and rows 59 to
    // 61 keep their numbers.
    SetRows(c, {
                   "Tractoare pana al 45 CP",                                                    // 01
                   "Tractoare intre 46-65 CP",                                                   // 02
                   "Tractoare intre 66-100 CP",                                                  // 03
                   "Tractoare intre 101-140 CP",                                                 // 04
                   "Tractoare intre 141-200 CP",                                                 // 05
                   "Tractoare intre 201-280 CP",                                                 // 06
                   "Tractoare peste 280 CP",                                                     // 07
                   "Motocultoare",                                                               // 08
                   "Motocositoare",                                                              // 09
                   "Pluguri pt tractor cu doua trupite",                                         // 10
                   "Pluguri pt tractor cu trei trupite",                                         // 11
                   "Pluguri pt tractor cu mai mult de trei trupite",                             // 12
                   "Pluguri cu tractiune animala",                                               // 13
                   "Cultivatoare",                                                               // 14
                   "Grape cu tractiune mecanica (toate tipurile)",                               // 15
                   "Grape cu tractiune animala",                                                 // 16
                   "Combinatoare",                                                               // 17
                   "Semanatori cu tractiune mecanica pt paoiase - simple",                       // 18
                   "Semanatori cu tractiune mecanica pt paioase - multifunctionala",             // 19
                   "Semanatori cu tractiune mecanica pt paioase - semanat in teren nelucrat",    // 20
                   "Semanatori cu tractiune mecanica pt prasitoare - simpla",                    // 21
                   "Semanatori cu tractiune mecanica pt prasitoare - multifunctionala",          // 22
                   "Semanatori cu tractiune mecanica pt prasitoare - semanat in teren nelucrat", // 23
                   "Semanatori cu tractiune animala",                                            // 24
                   "Masini pt plantat cartofi",                                                  // 25
                   "Masini pt plantat rasaduri",                                                 // 26
                   "Masini pt imprastiat ingrasaminte chimice",                                  // 27
                   "Masini pt imprastiat ingrasaminte organice",                                 // 28
                   "Masini de stropit si prafuit cu tractiune mecanica - purtate",               // 29
                   "Masini de stropit si prafuit cu tractiune mecanica - tractare",              // 30
                   "Masini de erbicidat",                                                        // 31
                   "Combine autopropulsate pt recoltat cereale paioase",                         // 32
                   "Combine autopropulsate pt recoltat porumb",                                  // 33
                   "Combine autopropulsate pt recoltat furaje",                                  // 34
                   "Batoze pt cereale paioase",                                                  // 35
                   "Combine pt recoltat sfecla de zahar",                                        // 36
                   "Dislocatoare sfecla de zahar",                                               // 37
                   "Masini de decoletat sfecla de zahar",                                        // 38
                   "Combine si masini de recoltat cartofi",                                      // 39
                   "Cositori cu tractiune mecanica",                                             // 40
                   "Vindrovere autopropulsate pt recoltat furaje",                               // 41
                   "Prese balotat paie si fan - baloti paralelipipedici",                        // 42
                   "Prese pt balotat paie si fan - baloti cilindrici",                           // 43
                   "Remorci pt tractor",                                                         // 44
                   "Autovehicole pt transport marfuri cu capacitate pana la 1.5 tone",           // 45
                   "Autovehicole pt transport marfuri cu capacitatea peste 1.5 tone",            // 46
                   "Care si carute",                                                             // 47
                   "Incarcatoare hidraulice",                                                    // 48
                   "Motopompe pt irigat",                                                        // 49
                   "Aripi de ploaie cu deplasare manuala",                                       // 50
                   "Instalatii de irigat autodeplasabile cu tambur si furtun",                   // 51
                   "Instalatii de irigat cu deplasare liniara",                                  // 52
                   "Instalatii de irigat cu pivot",                                              // 53
                   "Instalatii pt muls mecanic",                                                 // 54
                   "Instalatii pt prepararea furajelor",                                         // 55
                   "Instalatii pt evacuarea dejectiilor",                                        // 56
                   "Instalatii/cazan pt fabricat tuica/rachiu",                                  // 57
                   "Alte utilaje, instalatii pt agricultura si silvicultura, mijloace de transport cu "
                   "tractiune animala sau mecanica",
                   "Mori cu ciocanele", // 59
                   "Mori cu valturi",   // 60
                   "Alte mori",         // 61
               });
    return c;
}

Chapter Cap10aChapter()
{
    // Chapter 10a records two values for each input: the area it was applied to, S in hectares,
    // and the quantity used, C in kilograms.
    Chapter c = NewChapter("10a", 19, "Cap10a", "Cap10aS", "Denumire");
    AddValue(c, "S", "Suprafata|hectare", ValueKind::Hectares);
    AddValue(c, "C", "Cantitatea|Kg", ValueKind::Kilograms);
    SetRows(c, {
                   "Ingrasaminte chimice - total",   // 01
                   "Ingrasaminte naturale",          // 02
                   "Amendamente",                    // 03
                   "Insecticide",                    // 04
                   "Fungicide",                      // 05
                   "Erbicide total din care pentru", // 06
                   "- grau",                         // 07
                   "- porumb",                       // 08
               });
    // Row 06 is still typed in rather than computed: no Compute call sums rows 07 and 08 into it,
    // since they hold only part of it.
    Raise(c, 6, {7, 8}); // herbicides in total, of which for wheat and for maize
    return c;
}

Chapter Cap10bChapter()
{
    // Eight columns form four pairs, an area in hectares and a quantity in kilograms, for the
    // total and for each of the nitrogen, phosphate and potash fertilisers.
    Chapter c = NewChapter("10b", 20, "Cap10b", "Cap10bS", "Denumire");
    AddValue(c, "TS", "Total|Supraf.|ha", ValueKind::Hectares);
    AddValue(c, "TC", "Total|Cant.|Kg", ValueKind::Kilograms);
    AddValue(c, "AZS", "din care:|Azotoase|Supraf.|ha", ValueKind::Hectares);
    AddValue(c, "AZC", "din care:|Azotoase|Cant.|Kg", ValueKind::Kilograms);
    AddValue(c, "FOS", "din care:|Fosfatice|Supraf.|ha", ValueKind::Hectares);
    AddValue(c, "FOC", "din care:|Fosfatice|Cant.|Kg", ValueKind::Kilograms);
    AddValue(c, "POS", "din care:|Potasice|Supraf.|ha", ValueKind::Hectares);
    AddValue(c, "POC", "din care:|Potasice|Cant.|Kg", ValueKind::Kilograms);
    // Area totals are tied only to area columns and quantity totals only to quantity columns, so
    // hectares and kilograms are never added together.
    ComputeFamily(c, "TS", {"AZS", "FOS", "POS"});
    ComputeFamily(c, "TC", {"AZC", "FOC", "POC"});
    // Rows 02 and 15 are the two subtotals, arable crops and permanent crops, and row 01 is built
    // from them; the three Compute calls at the end make the code agree with these labels.
    SetRows(c, {
                   "Ingrasaminte chimice aplicate - total cod rand (2+15)",      // 01
                   "A. Culturi arabile - total cod rand (03+...+14)",            // 02
                   "Grau si secara",                                             // 03
                   "Orz + orzoaica de toamna",                                   // 04
                   "Orzoaica de primavara",                                      // 05
                   "Porumb si sorg boabe",                                       // 06
                   "Floarea soarelui",                                           // 07
                   "Rapita",                                                     // 08
                   "Soia boabe",                                                 // 09
                   "Sfecla de zahar",                                            // 10
                   "Cartofi - total",                                            // 11
                   "Legume - total",                                             // 12
                   "Plante nutret - total",                                      // 13
                   "Alte culturi in arabil",                                     // 14
                   "B. Culturi permanente arabile - total cod rand (16+...+20)", // 15
                   "Pasuni naturale",                                            // 16
                   "Fanete naturale",                                            // 17
                   "Vii si hameisti",                                            // 18
                   "Livezi",                                                     // 19
                   "Alte culturi permanente",                                    // 20
               });
    // Row 02 covers the twelve arable rows 03 to 14, and row 15 the five permanent rows 16 to 20.
    Compute(c, 2, Sum().add(3, 14));
    Compute(c, 15, Sum().add(16, 20));
    // Row 01 reads the two subtotals, not the crop rows, so each crop row is counted once.
    // Example: rows 03 to 14 adding up to 40 ha and rows 16 to 20 to 5 ha give 40 in row 02, 5 in
    // row 15 and 45 in row 01.
    Compute(c, 1, Sum().add(2).add(15));
    return c;
}

// Up to four buildings a) to d), three rows each (built area, material code, year of first
// use), then the annexes by kind. The one value column holds what its row says.
Chapter Cap11Chapter()
{
    Chapter c = NewChapter("11", 21, "Cap11", "Cap11S", "Denumire");
    // The unit text of each row is kept in row.unit, which the loop at the end fills in.
    AddUnitColumn(c, "U.M.");
    // The value family S gets an empty header and square metres as its declared kind; the loop at
    // the end sets a kind on each row separately.
    AddValue(c, "S", "", ValueKind::SquareMetres);
    // This has to come right after S is added and before DET, because families.last() is whichever
    // family was added most recently.
    c.families.last().kindByRow = true;
    // DET is a free-text remarks column and keeps a single kind for all rows.
    AddValue(c, "DET", "Observatii", ValueKind::FreeText);
    c.otherColumns = {"FISIER"}; // the picture of the household's buildings
    SetRows(c, {
                   "a) Suprafata construita",           // 01
                   "Cod material construcitii",         // 02
                   "Anul darii in folosinta",           // 03
                   "b) Suprafata construita",           // 04
                   "Material constructii",              // 05
                   "Anul darii in folosinta",           // 06
                   "c) Suprafata construita",           // 07
                   "Material constructii",              // 08
                   "Anul darii in folosinta",           // 09
                   "d) Suprafata construita",           // 10
                   "Material constructii",              // 11
                   "Anul darii in folosinta",           // 12
                   "Grajduri",                          // 13
                   "Patule",                            // 14
                   "Magazii, hambare pt cereale",       // 15
                   "Sura, fanar",                       // 16
                   "Remize, soproane",                  // 17
                   "Garaje",                            // 18
                   "Alte cladiri si constructii-anexe", // 19
               });
    // Each row's kind and unit come from its number alone. Example: row 05 is a building row with
    // part (5 - 1) % 3 = 1, so it is a material code with unit x; row 09 gives part 2, a year; row
    // 10 gives part 0, an area in m.p.; rows 13 to 19 are annexes and all become square metres
    // whatever their part.
    for (ChapterRow &row : c.rows) {
        const bool building = row.number <= 12;
        // Subtracting 1 before the remainder makes the first row of each building give 0, so rows
        // 01, 04, 07 and 10 are the areas.
        const int part = (row.number - 1) % 3; // within a building: area, material, year
        row.kind = !building || part == 0 ? ValueKind::SquareMetres
                   : part == 1            ? ValueKind::MaterialCode
                                          : ValueKind::BuildYear;
        // Only area rows get a real unit; material codes and years show x.
        row.unit = row.kind == ValueKind::SquareMetres ? "m.p." : "x";
    }
    return c;
}
