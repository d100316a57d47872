/*
 * Builds the definitions of chapters 4a, 4b and 4c, each returned as a Chapter value by its own
 * function. Every function follows the same order. It creates the chapter, adds its value column,
 * and sets the row labels in the order of their row numbers. It then registers the total rows as
 * sums of other rows. Row numbers in the rules are 1-based positions in the label list, matching
 * the trailing 01, 02 … annotations. Where a label reads "din care" (of which), the part row stays
 * out of every Sum and is paired with its parent row through Raise.
 */
#include "chapters/chapterbuilder.h"

// Chapters 4a, 4b and 4c: arable land, greenhouses and solariums, family gardens.

Chapter Cap4aChapter()
{
    // Chapter 4a is the arable-land chapter and the only one of the three whose values are areas
    // split into hectares and ares; 4b and 4c take plain square metres.
    Chapter c = NewChapter("4a", 8, "Cap4a", "Cap4aS", "Cultura");
    // One area column S made of an "ha" cell and an "ari" cell, the same names as the two parts of
    // AreaCells. AreaFromCells turns such a pair into square metres. For example, ha "3" and ari
    // "25.50" give 30000 + 2550 = 32550.
    AddArea(c, "S", "ha", "ari");
    // 166 rows, and a label's position in this list is the row number every rule below uses.
    // Inserting or removing a label renumbers all later rows, and the rules would then address the
    // wrong ones. Row 82's label is two string literals that the compiler joins into one element,
    // which is why it carries no number annotation.
    SetRows(c, {
                   "Cereale pt.boabe - total (exclusiv samanta) cod (2+...+17)",                         // 01
                   "Grau comun de toamna",                                                               // 02
                   "Grau comun de primavara",                                                            // 03
                   "Grau dur de toamna",                                                                 // 04
                   "Grau dur de primavara",                                                              // 05
                   "Secara de toamna",                                                                   // 06
                   "Secara de primavara",                                                                // 07
                   "Orz",                                                                                // 08
                   "Orzoaica de toamna",                                                                 // 09
                   "Orzoaica de primavara",                                                              // 10
                   "Ovaz",                                                                               // 11
                   "Porumb boabe",                                                                       // 12
                   "Sorg pentru boabe",                                                                  // 13
                   "Triticale de toamna",                                                                // 14
                   "Triticale de primavara",                                                             // 15
                   "Orez",                                                                               // 16
                   "Alte cereale",                                                                       // 17
                   "Leguminoase boabe - total (exclusiv samanta) cod (19+20+21)",                        // 18
                   "Mazare boabe",                                                                       // 19
                   "Fasole boabe",                                                                       // 20
                   "Alte leguminoase boabe (linte, bob, mazariche, lupin dulce, naut etc.)",             // 21
                   "Radacinoase - total cod (23+24+25+26)",                                              // 22
                   "Sfecla de zahar (exclusiv samanta)",                                                 // 23
                   "Sfecla furajera (exclusiv samanta)",                                                 // 24
                   "Alte radacinoase furajere (morcovi furajeri, napi etc,) exclusiv samanta",           // 25
                   "Cartofi - total (inclusiv samanta)",                                                 // 26
                   "Plante textile - total (exclusiv samanta) cod (28+29)",                              // 27
                   "In pentru fibra",                                                                    // 28
                   "Canepa pentru fibra",                                                                // 29
                   "Plante oleaginoase - total (exclusiv samanta) cod (31+...+36))",                     // 30
                   "Floarea-soarelui",                                                                   // 31
                   "Rapita pentru ulei",                                                                 // 32
                   "Soia boabe",                                                                         // 33
                   "Mustar",                                                                             // 34
                   "In pentru ulei",                                                                     // 35
                   "Alte plante oleaginoase (arahide, mac, ricin, susan, sofranel)",                     // 36
                   "Plante pt. alte industrializari - total (excl. samanta) cod (38+39)",                // 37
                   "Tutun",                                                                              // 38
                   "Sorg pentru maturi",                                                                 // 39
                   "Plante medicinale, aromatice si condimente - total (excl. samanta) cod (41+...+44)", // 40
                   "Coriandru",                                                                          // 41
                   "Chimion",                                                                            // 42
                   "Fenicul",                                                                            // 43
                   "Alte plante medicinale, aromatice si condimente",                                    // 44
                   "Legume in camp - total (excl. samanta) cod (46+...+56+58+...+75)",                   // 45
                   "Conopida si broccoli",                                                               // 46
                   "Varza alba",                                                                         // 47
                   "Gulii si gulioare",                                                                  // 48
                   "Alte varzoase (varza rosie, varza de Bruxelles etc.)",                               // 49
                   "Telina frunze",                                                                      // 50
                   "Praz",                                                                               // 51
                   "Salata",                                                                             // 52
                   "Spanac",                                                                             // 53
                   "Alte legume cultivate pt. frunze",                                                   // 54
                   "Tomate total",                                                                       // 55
                   "Castraveti total",                                                                   // 56
                   "din care: cornison",                                                                 // 57
                   "Ardei total",                                                                        // 58
                   "Vinete",                                                                             // 59
                   "Dovleci",                                                                            // 60
                   "Dovlecei",                                                                           // 61
                   "Alte legume cultivate pt. fruct",                                                    // 62
                   "Morcovi",                                                                            // 63
                   "Usturoi",                                                                            // 64
                   "Ceapa",                                                                              // 65
                   "Sfecla rosie",                                                                       // 66
                   "Telina (radacina)",                                                                  // 67
                   "Alte legume radacinoase (albitura, hrean, ridichi de luna, ridichi negre etc.)",     // 68
                   "Mazare pastai",                                                                      // 69
                   "Fasole pastai",                                                                      // 70
                   "Alte legume pastai",                                                                 // 71
                   "Porumb zaharat",                                                                     // 72
                   "Ciuperci cultivate",                                                                 // 73
                   "Pepeni verzi",                                                                       // 74
                   "Pepeni galbeni",                                                                     // 75
                   "Plante de nutret - total (excl. samanta) cod (77+...+81)",                           // 76
                   "Porumb verde furajer",                                                               // 77
                   "Alte plante anuale pentru fin si masa verde",                                        // 78
                   "Trifoi si amestec de plante furajere",                                               // 79
                   "Lucerna",                                                                            // 80
                   "Alte plante furajere perene",                                                        // 81
                   "Plante pt. producerea de seminte si seminceri, loturi semincere pt.comercializare - "
                   "total cod (83+100+104+108+111+118+121+126+141)",
                   "a) Cereale pt.samanta - total cod (84+...+99)",                 // 83
                   "Grau comun de toamna",                                          // 84
                   "Grau comun de primavara",                                       // 85
                   "Grau dur de toamna",                                            // 86
                   "Grau dur de primavara",                                         // 87
                   "Secara de toamna",                                              // 88
                   "Secara de primavara",                                           // 89
                   "Orz",                                                           // 90
                   "Orzoaica de toamna",                                            // 91
                   "Orzoaica de primavara",                                         // 92
                   "Ovaz",                                                          // 93
                   "Porumb boabe",                                                  // 94
                   "Sorg pentru boabe",                                             // 95
                   "Triticale de toamna",                                           // 96
                   "Triticale de primavara",                                        // 97
                   "Orez",                                                          // 98
                   "Alte cereale",                                                  // 99
                   "b) Leguminoase boabe pentru samanta - total cod (101+...+103)", // 100
                   "Mazare boabe",                                                  // 101
                   "Fasole boabe",                                                  // 102
                   "Alte leguminoase boabe pt. samanta",                            // 103
                   "c) Radacinoase pentru samanta - total cod (105+106+107)",       // 104
                   "Sfecla de zahar",                                               // 105
                   "Sfecla furajera",                                               // 106
                   "Alte radacinoase furajere pt. samanta",                         // 107
                   "d) Plante textile pt.samanta - total  cod (109+110)",           // 108
                   "In pentru fibra",                                               // 109
                   "Canepa pentru fibra",                                           // 110
                   "e) Plante oleaginoase pt. samanta - total cod (112+...+117)",   // 111
                   "Floarea-soarelui",                                              // 112
                   "Rapita pentru ulei",                                            // 113
                   "Soia boabe",                                                    // 114
                   "Mustar",                                                        // 115
                   "In pentru ulei",                                                // 116
                   "Alte plante oleaginoase pentru samanta",                        // 117
                   "f) Plante pt. alte industrializari - total cod (119+120)",      // 118
                   "Tutun",                                                         // 119
                   "Sorg pentru maturi",                                            // 120
                   "g) Plante medicinale, aromatice si condimente pentru samanta - total cod (122+...+125)",
                   "Coriandru",                                                                        // 122
                   "Chimion",                                                                          // 123
                   "Fenicul",                                                                          // 124
                   "Alte plante medicinale, aromarice si condimente pentru samanta",                   // 125
                   "h) Culturi horticole pentru samanta - total cod (127+...+140)",                    // 126
                   "Tomate",                                                                           // 127
                   "Ceapa samanta",                                                                    // 128
                   "Arpagic",                                                                          // 129
                   "Usturoi",                                                                          // 130
                   "Varza",                                                                            // 131
                   "Ardei",                                                                            // 132
                   "Castraveti",                                                                       // 133
                   "Radacinoase",                                                                      // 134
                   "Mazare pastai",                                                                    // 135
                   "Fasole pastai",                                                                    // 136
                   "Pepeni verzi",                                                                     // 137
                   "Pepeni galbeni",                                                                   // 138
                   "Alte seminte horticole",                                                           // 139
                   "Seminceri legumicoli (plante mama)",                                               // 140
                   "i) Plante de nutret pentru samanta - total cod (142+...+144)",                     // 141
                   "Leguminoase perene",                                                               // 142
                   "Graminee perene",                                                                  // 143
                   "Anuale si bianuale",                                                               // 144
                   "Capsunerii",                                                                       // 145
                   "Flori, plante ornamentale si dendrologice in camp",                                // 146
                   "Rasadnite",                                                                        // 147
                   "Suprafata construita a serelor",                                                   // 148
                   "Suprafata construita a solariilor",                                                // 149
                   "Total suprafata arabila cultivata cod (1+18+22+27+30+37+40+45+76+82+145+...+149)", // 150
                   "Teren necultivat",                                                                 // 151
                   "Ogoare",                                                                           // 152
                   "Total teren arabil cod (150+151+152)",                                             // 153
                   "Campuri experimentale",                                                            // 154
                   "Culturi succesive in camp cod (156+157+...+163)",                                  // 155
                   "- porumb boabe",                                                                   // 156
                   "- porumb verde furajer",                                                           // 157
                   "- tomate",                                                                         // 158
                   "- varza alba",                                                                     // 159
                   "- castraveti",                                                                     // 160
                   "- fasole verde",                                                                   // 161
                   "- alte plante anuale pt.fin si masa verde",                                        // 162
                   "- alte culturi succesive",                                                         // 163
                   "Culturi modificate genetic cod (165+166)",                                         // 164
                   "- porumb",                                                                         // 165
                   "- alte culturi modificate genetic",                                                // 166
               });
    // Cereal grains, rows 2 to 17 with both ends included, as the label's cod (2+...+17) reads.
    // These rows exclude seed. The same sixteen crops grown for seed are reported again in rows 84
    // to 99, so no area is counted in both places.
    Compute(c, 1, Sum().add(2, 17));
    // Pulses 19 to 21, without seed; their seed areas go to rows 101 to 103 under subsection b).
    Compute(c, 18, Sum().add(19, 21));
    // Root crops 23 to 26. Potatoes (26) are the one group member counted with their seed, and the
    // seed section has no potato row, so potatoes appear only here.
    Compute(c, 22, Sum().add(23, 26));
    // Flax and hemp for fibre. Flax for oil (35) belongs to the oilseeds of row 30 instead, so the
    // two flax rows never share a subtotal.
    Compute(c, 27, Sum().add(28, 29));
    // Oilseeds 31 to 36. Like every group from row 1 to row 81, this excludes seed, which returns
    // under e) in rows 112 to 117.
    Compute(c, 30, Sum().add(31, 36));
    // Tobacco (38) and broom sorghum (39). Sorghum for grain is row 13 under cereals, so the two
    // sorghum rows sit in different groups.
    Compute(c, 37, Sum().add(38, 39));
    // Medicinal and aromatic plants 41 to 44. The same four crops come back for seed in rows 122
    // to 125 under subsection total 121.
    Compute(c, 40, Sum().add(41, 44));
    // Cornichons (57) are part of the cucumbers (56), so they are left out of the field total.
    Compute(c, 45, Sum().add(46, 56).add(58, 75));
    // Cucumbers (56) are the parent and cornichons (57) the part. Row 57 appears in no Sum, so its
    // area reaches row 45 only as part of row 56.
    Raise(c, 56, {57});
    // Forage crops 77 to 81. Green fodder maize grown as a successive crop is row 157, which lies
    // outside this total and outside rows 150 and 153.
    Compute(c, 76, Sum().add(77, 81));
    // The nine seed subsections a) to i) each get their own rule first. The rule for their grand
    // total, row 82, comes only after all nine.
    Compute(c, 83, Sum().add(84, 99));
    Compute(c, 100, Sum().add(101, 103));
    Compute(c, 104, Sum().add(105, 107));
    Compute(c, 108, Sum().add(109, 110));
    Compute(c, 111, Sum().add(112, 117));
    Compute(c, 118, Sum().add(119, 120));
    Compute(c, 121, Sum().add(122, 125));
    // Horticultural seed covers the widest range, 127 to 140, ending with the mother-plant row
    // 140. No row here is an "of which" part, so the range needs no gap.
    Compute(c, 126, Sum().add(127, 140));
    // Forage seed, rows 142 to 144. This is the last subsection whose total row 82 picks up.
    Compute(c, 141, Sum().add(142, 144));
    // Row 82 adds only the nine subsection totals, never their detail rows, so each seed area is
    // counted once. For example, 10 ha in row 84 reaches row 82 only through row 83, not directly.
    Compute(c, 82, Sum().add(83).add(100).add(104).add(108).add(111).add(118).add(121).add(126).add(141));
    // Cultivated arable area: the ten group totals plus rows 145 to 149, which are strawberries,
    // field flowers, seedbeds and the built areas of greenhouses and solariums. Detail rows enter
    // only through their group totals. With 120 ha in row 1, 40 ha in row 45 and 5 ha in row 148,
    // and the rest empty, row 150 is 165 ha.
    Compute(
        c, 150,
        Sum().add(1).add(18).add(22).add(27).add(30).add(37).add(40).add(45).add(76).add(82).add(145, 149));
    // Total arable land adds uncultivated land (151) and fallow (152), which have no rule here, to
    // the cultivated total. Experimental fields (154) come after this total and are in no sum.
    Compute(c, 153, Sum().add(150, 152));
    // Successive crops, rows 156 to 163, form a separate total. Neither this row nor row 164 is
    // added into row 150 or 153, so these areas never change the arable totals.
    Compute(c, 155, Sum().add(156, 163));
    // Genetically modified crops: maize (165) and all others (166). Like row 155, this total
    // stands apart from the arable land totals.
    Compute(c, 164, Sum().add(165, 166));
    // Every rule has been registered, so the chapter goes back to the caller with its rows and
    // totals complete.
    return c;
}

// Chapter 4b covers vegetables, flowers and seedlings in greenhouses and solariums, measured in
// square metres rather than hectares.
Chapter Cap4bChapter()
{
    Chapter c = NewChapter("4b", 9, "Cap4b", "Cap4bS", "Cultura");
    // A single value column S in whole square metres (ValueKind::SquareMetres), instead of 4a's ha
    // and ari pair. Chapter 4c uses the same column.
    AddValue(c, "S", "metri patrati", ValueKind::SquareMetres);
    // Fifteen rows. Row 1's label formula, 2+...+4+...+8+10+...+13, names rows 2 to 8 and 10 to 13
    // and skips row 9.
    SetRows(c, {
                   "Legume in sere si solarii - total exclusiv samanta cod (2+...+4+...+8+10+...+13)", // 01
                   "Varza alba",                                                                       // 02
                   "Gulii si gulioare",                                                                // 03
                   "Alte varzoase (varza rosie etc.)",                                                 // 04
                   "Salata",                                                                           // 05
                   "Spanac",                                                                           // 06
                   "Tomate",                                                                           // 07
                   "Castraveti",                                                                       // 08
                   "- din care cornison",                                                              // 09
                   "Ardei",                                                                            // 10
                   "Vinete",                                                                           // 11
                   "Alte legume",                                                                      // 12
                   "Ciuperci",                                                                         // 13
                   "Flori, plante ornamentale si dendrologice",                                        // 14
                   "Rasaduri",                                                                         // 15
               });
    // Cornichons (09) are part of the cucumbers (08); flowers (14) and seedlings (15) are not
    // vegetables.
    Raise(c, 8, {9});
    // Rows 2 to 8 and 10 to 13 make 7 + 4 = 11 rows. For example, tomatoes 500, cucumbers 300 of
    // which cornichons 100, and flowers 50 give row 1 = 800. The 100 is already inside the 300,
    // and the 50 is not a vegetable.
    Compute(c, 1, Sum().add(2, 8).add(10, 13));
    // Unlike 4a, the Raise call here comes before the only Compute rule; both are registered
    // before the chapter is returned.
    return c;
}

// Chapter 4c covers vegetables in family gardens, measured in square metres like 4b.
Chapter Cap4cChapter()
{
    Chapter c = NewChapter("4c", 10, "Cap4c", "Cap4cS", "Cultura");
    // The same square-metre value column as chapter 4b, so both chapters share the value kind and
    // unit text.
    AddValue(c, "S", "metri patrati", ValueKind::SquareMetres);
    // Seventeen rows. The cornichon row is 7 here, so row numbers differ from 4b even for the same
    // crops, and rules cannot be copied between the chapters unchanged.
    SetRows(c, {
                   "Legume in gradini familiale - Total (exclusiv samanta) cod (2+3+...+6+8+...+17)", // 01
                   "Varza alba",                                                                      // 02
                   "Salata",                                                                          // 03
                   "Spanac",                                                                          // 04
                   "Tomate",                                                                          // 05
                   "Castraveti",                                                                      // 06
                   "din care: cornison",                                                              // 07
                   "Ardei",                                                                           // 08
                   "Vinete",                                                                          // 09
                   "Dovlecii",                                                                        // 10
                   "Dovlecei",                                                                        // 11
                   "Morcovi",                                                                         // 12
                   "Usturoi",                                                                         // 13
                   "Ceapa",                                                                           // 14
                   "Mazare pastai",                                                                   // 15
                   "Fasole pastai",                                                                   // 16
                   "Alte legume (porumb zahar etc.)",                                                 // 17
               });
    // Parent row 6 (cucumbers) with part row 7, the same pairing as 56/57 in 4a and 8/9 in 4b.
    Raise(c, 6, {7}); // cornichons are part of the cucumbers
    // Rows 2 to 6 and 8 to 17 make 5 + 10 = 15 rows, leaving out only row 7. Unlike 4b, this
    // chapter has no flower or seedling rows, so every other row counts toward the total.
    Compute(c, 1, Sum().add(2, 6).add(8, 17));
    // The finished chapter has a single computed row, row 1, and one parent-part pairing.
    return c;
}
