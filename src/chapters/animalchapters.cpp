/*
 * Defines chapters 7 and 8 through the chapter builder. Each function creates the chapter, adds
 * its two whole-number columns and sets the row labels, whose places in the list are the row
 * numbers. It then declares Raise calls, which tie a total to the rows that are part of it, and
 * Compute calls, which make a row a sum or difference of other rows. In chapter 7 each Compute is
 * declared after every computed total it reads. In chapter 8 each end-of-half-year row reads only
 * uncomputed rows of its own block.
 */
#include "chapters/chapterbuilder.h"

// Chapters 7 and 8: animals at the start of each half-year and the movement of the herd. Each
// half-year column is computed by itself.

Chapter Cap7Chapter()
{
    Chapter c = NewChapter("7", 16, "Cap7", "Cap7S", "Specia / categoria de animale");
    // Two columns of head counts, one for each half-year, kept as whole numbers because animals
    // are counted by the head.
    AddValue(c, "SEMI", "capete|sem. I", ValueKind::WholeNumber);
    AddValue(c, "SEMII", "capete|sem. II", ValueKind::WholeNumber);
    // Seventy-two labels; a label's place is its row number, which the Raise and Compute calls
    // below use, so inserting or removing a label shifts every number after it. Row 71 carries no
    // trailing number comment, yet it is the 71st.
    SetRows(c, {
                   "Bovine total cod (2+8+11+22)",                                 // 01
                   "Bovine sub 1 an - total cod (3+5)",                            // 02
                   "- bovine femele sub 1 an",                                     // 03
                   "din care sub 6 luni",                                          // 04
                   "- bovine masculi sub 1 an",                                    // 05
                   "din care sub 6 luni",                                          // 06
                   "Din 02: vitei pt sacrificare",                                 // 07
                   "Bovine de 1-2 ani - total cod (9+10)",                         // 08
                   "- Bovine femele de 1-2 ani",                                   // 09
                   "- Bovine masculi de 1-2 ani",                                  // 10
                   "Bovine de 2 ani si peste - total cod (12+17)",                 // 11
                   "- Bovine masculi de 2 ani si peste cod (13+15+16)",            // 12
                   "- pentru reproducere",                                         // 13
                   "din care: Tauri reproducatori autorizati",                     // 14
                   "- reformati  (pentru sacrificare)",                            // 15
                   "- pentru munca",                                               // 16
                   "- Femele de 2 ani si peste cod (18+19)",                       // 17
                   "- Junici",                                                     // 18
                   "- Vaci cod (20+21)",                                           // 19
                   "- vaci pentru lapte",                                          // 20
                   "- vaci reformate (pt sacrificare)",                            // 21
                   "- Bubaline cod (23+24+25)",                                    // 22
                   "- bivolite pt reproducere",                                    // 23
                   "- bivoli autorizati pt reproducere",                           // 24
                   "- alte bubaline",                                              // 25
                   "Ovine - total cod (27+...+31)",                                // 26
                   "- Oi femele pt reproductie",                                   // 27
                   "- Mioare montante",                                            // 28
                   "- Tineret sub 1 an",                                           // 29
                   "- Oi - alte categorii",                                        // 30
                   "- Berbeci de reproductie autorizati",                          // 31
                   "Caprine - total cod (33+...+36)",                              // 32
                   "din care :capre",                                              // 33
                   "- tapi",                                                       // 34
                   "- tineri montat",                                              // 35
                   "- alte caprine",                                               // 36
                   "Porcine - total cod (38+39+41+45)",                            // 37
                   "- purcei sub 20 kg",                                           // 38
                   "Porcine intre 20 kg si 50 kg",                                 // 39
                   "din care  tineret de crescatorii (2-4 luni)",                  // 40
                   "Porcine pt ingrasat - total cod (42+43+44)",                   // 41
                   "- cu greutate de 50-80 kg",                                    // 42
                   "- cu greutate de 81-110 kg",                                   // 43
                   "- peste 110 kg",                                               // 44
                   "Porcine pt reproductie de peste 50 kg - total cod (46+47+48)", // 45
                   "- vieri de reproductie autorizati",                            // 46
                   "- scroafe",                                                    // 47
                   "- scrofite",                                                   // 48
                   "din care: tineret femel de prasila",                           // 49
                   "Cabaline - total",                                             // 50
                   "din care : cabaline de munca de peste 3 ani",                  // 51
                   "- armasari de reproductie autorizati",                         // 52
                   "Magari",                                                       // 53
                   "Catari",                                                       // 54
                   "Iepuri - total din care:",                                     // 55
                   "Iepuri femele pt reproductie",                                 // 56
                   "Animale de blana  - total din care",                           // 57
                   "- vulpi",                                                      // 58
                   "- nurci",                                                      // 59
                   "- nutrii",                                                     // 60
                   "Alte animale de blana",                                        // 61
                   "Pasari - total din care",                                      // 62
                   "- galinacee",                                                  // 63
                   "- curci",                                                      // 64
                   "- rate",                                                       // 65
                   "- gaste",                                                      // 66
                   "- struti",                                                     // 67
                   "- alte pasari",                                                // 68
                   "Din codul 62 (pasari total) - total pasari adulte ouatoare",   // 69
                   "- din care gaini ouatoare",                                    // 70
                   "Alte animale domestice si/sau salbatice crescute in captivitate, in conditiile legii",
                   "Familii de albine", // 72
               });
    // A "din care" row is part of the row above it, so that row can never be smaller.
    Raise(c, 3, {4});
    // Bull calves under a year in row 5 hold those under six months in row 6, as row 3 holds row 4
    // for females.
    Raise(c, 5, {6});
    // Row 40, young pigs of 2–4 months, is part of row 39, pigs of 20 to 50 kg.
    Raise(c, 39, {40});
    // Row 49, young breeding females, is part of row 48, the scrofite.
    Raise(c, 48, {49});
    Raise(c, 55, {56});
    Raise(c, 69, {70});
    // Rows 50, 55, 57 and 62 are totals typed in rather than computed, so these Raise calls are
    // the only rules binding them to the rows listed as their parts.
    Raise(c, 50, {51, 52});
    // Foxes, mink and nutria in rows 58 to 60, bound to the fur-animal total in row 57.
    Raise(c, 57, {58, 59, 60});
    // The six kinds of poultry in rows 63 to 68, bound to their total in row 62.
    Raise(c, 62, {63, 64, 65, 66, 67, 68});
    // Row 69 counts adult laying birds drawn from the same kinds as rows 63 to 68, so it is bound
    // to row 62 in a call of its own instead of joining that list.
    Raise(c, 62, {69});
    // Inner totals before the totals that contain them.
    Compute(c, 8, Sum().add(9, 10));
    // Row 14, authorised breeding bulls, is part of row 13 and is left out, or those bulls would
    // be counted twice: with 13 = 4 of which 14 = 1, 15 = 2 and 16 = 1, row 12 is 7.
    Compute(c, 12, Sum().add(13).add(15).add(16));
    // Cows before all females of two years and over, so that row 19 is declared before row 17
    // reads it.
    Compute(c, 19, Sum().add(20, 21));
    // Heifers plus cows, declared after row 19 and before row 11, which reads it.
    Compute(c, 17, Sum().add(18, 19));
    // Males plus females of two years and over, declared after both 12 and 17.
    Compute(c, 11, Sum().add(12).add(17));
    // The two-number form is used where the label lists a run of rows, here 23+24+25.
    Compute(c, 22, Sum().add(23, 25));
    // Rows 4 and 6, the under-six-month parts, and row 7, calves for slaughter taken from row 2,
    // are not added, since their animals are already in rows 3 and 5.
    Compute(c, 2, Sum().add(3).add(5));
    // No cattle total reads the sheep rows, and rows 27 to 31 are all typed, so this total needs
    // no particular place in the order.
    Compute(c, 26, Sum().add(27, 31));
    // The cattle total comes after rows 2, 8, 11 and 22 are all declared: with 2 = 10, 8 = 6, 11 =
    // 20 and 22 = 0 it is 36.
    Compute(c, 1, Sum().add(2).add(8).add(11).add(22));
    // Goats: rows 33 to 36, none of them computed.
    Compute(c, 32, Sum().add(33, 36));
    // Fattening pigs by weight band, declared before row 37 reads the result.
    Compute(c, 41, Sum().add(42, 44));
    // Breeding pigs in rows 46 to 48; the run stops at 48, so row 49, part of 48, is not added
    // again.
    Compute(c, 45, Sum().add(46, 48));
    // Row 40 is left out as part of row 39. Rows 41 and 45 are computed above, so this pig total
    // comes after both.
    Compute(c, 37, Sum().add(38).add(39).add(41).add(45));
    return c;
}

// Nine blocks: the stock at the start of the half-year, entries, exits and the stock at its
// end. Each end row is computed from its own block, whatever numbers its label repeats.
Chapter Cap8Chapter()
{
    Chapter c = NewChapter("8", 17, "Cap8", "Cap8S", "Specia / categoria de animale");
    // As in chapter 7, one whole-number column of head counts for each half-year.
    AddValue(c, "SEMI", "capete|sem. I", ValueKind::WholeNumber);
    AddValue(c, "SEMII", "capete|sem. II", ValueKind::WholeNumber);
    // Seventy-nine labels in nine blocks of nine rows, except the cow and bee blocks of eight.
    // Rows 63 and 71 have long labels with no trailing number comment but are still the 63rd and
    // 71st, which the other-animals Compute uses.
    SetRows(
        c,
        {
            "Bovine total existente la inceputul semestrului",                      // 01
            "Vitei obtinuti",                                                       // 02
            "Cumparari",                                                            // 03
            "Alte intrari",                                                         // 04
            "Vanzari",                                                              // 05
            "Taieri",                                                               // 06
            "Animale moarte",                                                       // 07
            "Alte iesiri",                                                          // 08
            "Bovine total existente la sfarsitul semestrului cod (1+...+4-5...-8)", // 09
            "din randul 01: Vaci si bivolite existente la inceputul semestrului",   // 10
            "Cumparari",                                                            // 11
            "Alte intrari",                                                         // 12
            "Vanzari",                                                              // 13
            "Taieri",                                                               // 14
            "Animale moarte",                                                       // 15
            "Alte iesiri",                                                          // 16
            "Vaci si bivolite existente la sf.sem. cod (10+...+12-13...-16)",       // 17
            "Ovine existente la inceputul semestrului",                             // 18
            "Miei obtinuti",                                                        // 19
            "Cumparari",                                                            // 20
            "Alte intrari",                                                         // 21
            "Vanzari",                                                              // 22
            "Taieri",                                                               // 23
            "Animale moarte",                                                       // 24
            "Alte iesiri",                                                          // 25
            "Ovine existente la sf semestrului cod (18+...+21-22...-25)",           // 26
            "Caprine existente la inceputul semestrului",                           // 27
            "Iezi obtinuti",                                                        // 28
            "Cumparari",                                                            // 29
            "Alte intrari",                                                         // 30
            "Vanzari",                                                              // 31
            "Taieri",                                                               // 32
            "Animale moarte",                                                       // 33
            "Alte iesiri",                                                          // 34
            "Caprine existente la sf semestrului (27+...+30-31...-34)",             // 35
            "Porcine existente la inceputul semestrului",                           // 36
            "Purcei obtinuti",                                                      // 37
            "Cumparari",                                                            // 38
            "Alte intrari",                                                         // 39
            "Vanzari",                                                              // 40
            "Taieri",                                                               // 41
            "Animale moarte",                                                       // 42
            "Alte iesiri",                                                          // 43
            "Porcine existente la sf.semestrului (36+...+39-40...-43)",             // 44
            "Cabaline existente la inceputul semestrului",                          // 45
            "Manji obtinuti",                                                       // 46
            "Cumparari",                                                            // 47
            "Alte intrari",                                                         // 48
            "Vanzari",                                                              // 49
            "Taieri",                                                               // 50
            "Animale moarte",                                                       // 51
            "Alte iesiri",                                                          // 52
            "Cabaline existente la sf semestrului (36+...+39-40...-43)",            // 53
            "Pasari existente la inceputul semestrului",                            // 54
            "Pui obtinuti",                                                         // 55
            "Cumparari",                                                            // 56
            "Alte intrari",                                                         // 57
            "Vanzari",                                                              // 58
            "Taieri",                                                               // 59
            "Pasari moarte",                                                        // 60
            "Alte iesiri",                                                          // 61
            "Pasari existente la sf semestrului (18+...+21-22...-25)",              // 62
            "Alte animale domestice si/sau salbatice crescute in captivitate in conditiile legii, ce fac "
            "obiectul inscrierii in registru agricol existente la inceputul semestrului",
            "Alte animale obtinute", // 64
            "Cumparari",             // 65
            "Alte intrari",          // 66
            "Vanzari",               // 67
            "Taieri",                // 68
            "Animale moarte",        // 69
            "Alte iesiri",           // 70
            "Alte animale domestice si/sau salbatice crescute in captivitate in conditiile legii, ce fac "
            "obiectul inscrierii in registru agricol existente la sfarsitul semestrului (63+...+66-67...-70)",
            "Familii de albine existente la inceputul semestrului",               // 72
            "Familii de albine obtinute",                                         // 73
            "Cumparari",                                                          // 74
            "Alte intrari",                                                       // 75
            "Vanzari",                                                            // 76
            "Familii de albine moarte",                                           // 77
            "Alte iesiri",                                                        // 78
            "Familii de albine existente la sf semestrului (72+...+75-76...-78)", // 79
        });
    // Stock at the start plus births, purchases and other entries, minus sales, slaughter, deaths
    // and other exits: 20 + 5 + 2 + 0 − 3 − 1 − 1 − 0 gives 22.
    Compute(c, 9, Sum().add(1, 4).sub(5, 8));      // cattle
    // The cow block has no birth row, so its entries are rows 11 and 12 only. Row 10 is a part of
    // row 1, yet row 17 is computed from its own block alone and is not tied to row 9.
    Compute(c, 17, Sum().add(10, 12).sub(13, 16)); // cows and buffalo cows
    // Sheep, rows 18 to 25 into row 26; lambs born, row 19, count as an entry.
    Compute(c, 26, Sum().add(18, 21).sub(22, 25)); // sheep
    // Goats, rows 27 to 34 into row 35.
    Compute(c, 35, Sum().add(27, 30).sub(31, 34)); // goats
    // Pigs, rows 36 to 43 into row 44.
    Compute(c, 44, Sum().add(36, 39).sub(40, 43)); // pigs
    // Horses, rows 45 to 52 into row 53.
    Compute(c, 53, Sum().add(45, 48).sub(49, 52)); // horses
    // Poultry, rows 54 to 61 into row 62.
    Compute(c, 62, Sum().add(54, 57).sub(58, 61)); // poultry
    // Other animals, rows 63 to 70 into row 71.
    Compute(c, 71, Sum().add(63, 66).sub(67, 70)); // other animals
    // The bee block has only three exit rows and no slaughter, so the subtraction runs 76 to 78
    // and the block is one row shorter than the others.
    Compute(c, 79, Sum().add(72, 75).sub(76, 78)); // bee families
    return c;
}
