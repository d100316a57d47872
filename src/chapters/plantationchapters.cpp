/*
 * Builds five chapters on fruit trees and vines: counts of scattered fruit trees, orchard areas
 * with their tree numbers, fruit shrubs and other plantations, vineyards and hop fields, and crop
 * areas. Each follows the same order: NewChapter, the value columns, the labels, then a Compute
 * for each row whose label names a sum. The apple and pear subtotals are formulas of their own,
 * and the chapter total reads them rather than the variety rows, so each variety is counted once.
 * Several rows stand outside every total; the formulas, not the labels, decide what is added.
 */
#include "chapters/chapterbuilder.h"

// Chapters 5a to 5d and 6: fruit trees, orchards, other fruit plantations, vineyards, irrigated
// areas.

Chapter Cap5aChapter()
{
    // Chapter 5a counts trees rather than area: R holds the bearing trees and T the young ones of
    // each species, both as whole numbers.
    Chapter c = NewChapter("5a", 11, "Cap5a", "Cap5aS", "Specia");
    AddValue(c, "R", "pomi de rod", ValueKind::WholeNumber);
    AddValue(c, "T", "pomi tineri", ValueKind::WholeNumber);
    SetRows(c, {
                   "Pomi fructiferi - total cod (2+8+13+...+22)", // 01
                   "Meri cod (3+...+7)",                          // 02
                   "- Jonathan",                                  // 03
                   "- Golden delicios",                           // 04
                   "- Idared",                                    // 05
                   "- Starkrimson",                               // 06
                   "- Alte soiuri",                               // 07
                   "Peri cod (9+...+12)",                         // 08
                   "- Cure",                                      // 09
                   "- Favorita lui Clapp",                        // 10
                   "- Williams",                                  // 11
                   "- Alte soiuri",                               // 12
                   "Piersici",                                    // 13
                   "Caisi si zarzari",                            // 14
                   "Ciresi",                                      // 15
                   "Visini",                                      // 16
                   "Pruni",                                       // 17
                   "Nectarini",                                   // 18
                   "Nuci",                                        // 19
                   "Aluni",                                       // 20
                   "Castani",                                     // 21
                   "Alti pomi (gutui, migdali etc.)",             // 22
                   "Duzi",                                        // 23
               });
    // Apples are rows 03 to 07 and pears rows 09 to 12; each variety row belongs only to its
    // species subtotal.
    Compute(c, 2, Sum().add(3, 7));
    Compute(c, 8, Sum().add(9, 12));
    // Example: 10 apple trees, 4 pear trees and 3 plum trees in row 17 give 10 in row 02, 4 in row
    // 08 and 17 in row 01.
    Compute(c, 1, Sum().add(2).add(8).add(13, 22)); // mulberries (23) are counted apart
    return c;
}

Chapter Cap5bChapter()
{
    // Chapter 5b pairs an area with a number of trees for every row, and each formula below gives
    // both a total area and a total tree count.
    Chapter c = NewChapter("5b", 12, "Cap5b", "Cap5bS", "Specia");
    AddArea(c, "S", "Suprafata|ha", "Suprafata|ari");
    AddValue(c, "N", "Nr.pomi", ValueKind::WholeNumber);
    SetRows(c, {
                   "Pomi fructiferi - total cod (2+8+13+...+22+25+26)", // 01
                   "Meri cod (3+...+7)",                                // 02
                   "- Jonathan",                                        // 03
                   "- Golden delicios",                                 // 04
                   "- Idared",                                          // 05
                   "- Starkrimson",                                     // 06
                   "- Alte soiuri",                                     // 07
                   "Peri cod (9+...+12)",                               // 08
                   "- Cure",                                            // 09
                   "- Favorita lui Clapp",                              // 10
                   "- Williams",                                        // 11
                   "- Alte soiuri",                                     // 12
                   "Piersici",                                          // 13
                   "Caisi si zarzari",                                  // 14
                   "Ciresi",                                            // 15
                   "Visini",                                            // 16
                   "Pruni",                                             // 17
                   "Nectarini",                                         // 18
                   "Nuci",                                              // 19
                   "Aluni",                                             // 20
                   "Casatani",                                          // 21
                   "Alti pomi (gutui, migdali etc.)",                   // 22
                   "Pepiniere pomicole",                                // 23
                   "Suprafete defrisate",                               // 24
                   "Livezi tinere",                                     // 25
                   "Liivezi in declin",                                 // 26
                   "Teren in pregatire",                                // 27
               });
    // The two species subtotals are the same as in chapter 5a: apples from 03 to 07, pears from 09
    // to 12.
    Compute(c, 2, Sum().add(3, 7));
    Compute(c, 8, Sum().add(9, 12));
    // Nurseries (23), cleared areas (24) and land in preparation (27) are not orchards.
    Compute(c, 1, Sum().add(2).add(8).add(13, 22).add(25).add(26));
    return c;
}

Chapter Cap5cChapter()
{
    // Chapter 5c has one area column, and only the shrubs get a total.
    Chapter c = NewChapter("5c", 13, "Cap5c", "Cap5cS", "Specia");
    AddArea(c, "S", "Suprafata|ha", "Suprafata|ari");
    SetRows(c, {
                   "Arbusti fructiferi - total cod (2+3)",           // 01
                   "- Arbusti fructiferi pe rod",                    // 02
                   "- Arbusti fructiferi tineri",                    // 03
                   "Plantatii de duzi in masiv",                     // 04
                   "Alte plantati pomicole aflate in teren agricol", // 05
               });
    // Row 01 is bearing shrubs plus young shrubs; mulberry plantations (04) and other plantations
    // (05) stay outside it.
    Compute(c, 1, Sum().add(2, 3));
    return c;
}

Chapter Cap5dChapter()
{
    // Chapter 5d also has one area column; only the bearing vineyards are totalled.
    Chapter c = NewChapter("5d", 14, "Cap5d", "Cap5dS", "Specia");
    AddArea(c, "S", "Suprafata|ha", "Suprafata|ari");
    SetRows(c, {
                   "Vii pe rod cod (02+...+05)",                // 01
                   "Vii altoite - struguri de vin",             // 02
                   "Vii altoite - struguri de masa",            // 03
                   "Vii hibrizi interspecifici",                // 04
                   "Vii hibrizi producatori directi",           // 05
                   "Vii altoite neintrate pe rod",              // 06
                   "Pepiniere viticole",                        // 07
                   "Plantatii portaltoi",                       // 08
                   "Teren in pregatire pt. plantatii viticole", // 09
                   "Terenuri cu vii abandonate",                // 10
                   "Hameisti pe rod",                           // 11
                   "Hameisti tineri neintrati",                 // 12
                   "Teren in pregatire pt plantatii de hamei",  // 13
               });
    // Rows 02 to 05 make up row 01; young vines, nurseries, rootstock plantations, land in
    // preparation, abandoned vineyards and the three hop rows 11 to 13 have no total in this
    // chapter.
    Compute(c, 1, Sum().add(2, 5));
    return c;
}

Chapter Cap6Chapter()
{
    // Chapter 6 gives a single area per crop, with two totals.
    Chapter c = NewChapter("6", 15, "Cap6", "Cap6S", "Specia");
    AddArea(c, "S", "Suprafata|ha", "Suprafata|ari");
    SetRows(c, {
                   "Teren arabil total cod (02+...+19)",                      // 01
                   "- grau",                                                  // 02
                   "- secara",                                                // 03
                   "- orz",                                                   // 04
                   "- orzoaica",                                              // 05
                   "- porumb boabe",                                          // 06
                   "- orez",                                                  // 07
                   "- floarea soarelui",                                      // 08
                   "- soia boabe",                                            // 09
                   "- sfecla de zahar",                                       // 10
                   "- legume camp",                                           // 11
                   "- cartofi total",                                         // 12
                   "- porumb verde furajer",                                  // 13
                   "- Alte plante anuale pt fan si masa verde",               // 14
                   "- Trifoi si amestec de plante furajere",                  // 15
                   "- Lucerna",                                               // 16
                   "- Alte furaje perene",                                    // 17
                   "- Plante pt producerea de seminte si seminceri",          // 18
                   "- Alte culturi in teren arabil",                          // 19
                   "- Pasuni naturale",                                       // 20
                   "- Fanete naturale",                                       // 21
                   "- Vii si pepiniere viticole",                             // 22
                   "- Hameisti",                                              // 23
                   "- Plantatii si pepiniere pomicole si arbusti fructiferi", // 24
                   "- Total teren agricol cod (01+21+...+24)",                // 25
               });
    // Row 01 adds the eighteen arable crop rows 02 to 19.
    Compute(c, 1, Sum().add(2, 19));
    // Row 25 adds row 01 to rows 21 to 24, which are hayfields, vineyards, hop fields and fruit
    // plantations. Example: 3 ha arable, 1 ha of hayfields and 0.2 ha of vineyards give 4.2 ha.
    Compute(c, 25, Sum().add(1).add(21, 24)); // natural pastures (20) are left out
    return c;
}
