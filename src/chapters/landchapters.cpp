/*
 * Builds three chapters: the land the household owns, by category and by where it lies; its
 * private forest holdings; and how its agricultural area is received, given and used. Row 10 of
 * chapter 2a is read from two places: chapter 3 names it as the source of its row 01, and the
 * recalculation copies its LOC value into chapter 3. Row numbers count from 1 in label order, but
 * c.rows is indexed from 0, which is why Cap3Chapter subtracts 1.
 */
#include "chapters/chapterbuilder.h"

// Chapters 2a, 2c and 3: land in ownership, private forests, use of the agricultural area.

Chapter Cap2aChapter()
{
    Chapter c = NewChapter("2a", 4, "Cap2a", "Cap2aS", "Categoria de teren");
    // Five area families, each shown as a hectare column and an ari column.
    AddArea(c, "TOT", "Total||ha", "Total||ari");
    AddArea(c, "LOC", "Situat in|Localitate|ha", "Situat in|Localitate|ari");
    AddArea(c, "ALTE", "Situat in|Alte local.|ha", "Situat in|Alte local.|ari");
    AddArea(c, "INTRA", "Intravilan||ha", "Intravilan||ari");
    AddArea(c, "EXTRA", "Extravilan| |ha", "Extravilan| |ari");
    // TOT is tied to LOC and ALTE only; INTRA and EXTRA divide the same land another way, inside
    // and outside the built-up area, and do not enter it.
    ComputeFamily(c, "TOT", {"LOC", "ALTE"});
    SetRows(c, {
                   "Teren arabil (incl. sere si solarii)",                   // 01
                   "Pasuni naturale",                                        // 02
                   "Fanete naturale",                                        // 03
                   "Vii, pepiniere viticole si hameisti",                    // 04
                   "din care: vii pe rod",                                   // 05
                   "hameisti (total)",                                       // 06
                   "Livezi de pomi, pepiniere pomicole, arbusti fructiferi", // 07
                   "din care: livezi pe rod",                                // 08
                   "Gradini familiale",                                      // 09
                   "TOTAL AGRICOL cod (1+2+3+4+7+9)",                        // 10
                   "Paduri si alte terenuri cu vegetatie forestiera",        // 11
                   "din care: paduri",                                       // 12
                   "Drumuri si cai ferate",                                  // 13
                   "Constructii",                                            // 14
                   "Terenuri degradate si neproductive",                     // 15
                   "Ape si balti",                                           // 16
                   "TEREN NEAGRICOL cod (11+13+14+15+16)",                   // 17
                   "SUPRAFATA TOTALA cod (10+17)",                           // 18
               });
    // Row 10 leaves out the "of which" rows 05, 06 and 08 so they are not counted twice. Example:
    // 2 ha arable, 1 ha of vineyards (0.5 ha of it bearing), 0.1 ha of gardens and nothing else
    // gives 3.1 ha.
    Compute(c, 10, Sum().add(1).add(2).add(3).add(4).add(7).add(9));
    Compute(c, 17, Sum().add(11).add(13).add(14).add(15).add(16));
    // Row 18 reads the two computed totals, 10 and 17, not the category rows.
    Compute(c, 18, Sum().add(10).add(17));
    // Rows 04, 07 and 11 are the parents of the "of which" rows; the recalculation keeps rows 05,
    // 06, 08 and 12 from going above them.
    Raise(c, 4, {5, 6});
    Raise(c, 7, {8});
    Raise(c, 11, {12});
    return c;
}

// Twenty forest holdings per household, the same for every year; the label column is the
// owner's name, a text the clerk types.
Chapter Cap2cChapter()
{
    Chapter c = NewChapter("2c", 6, "Cap2c", "Cap2cS", "Proprietar");
    c.yearBound = false;
    // The label column becomes a value column of its own family, PROPRIET, so the owner's name is
    // stored like any other value; the family is built by hand because it is placed in grid column
    // 0, where the labels would otherwise be.
    c.columns[0].role = ColumnRole::Value;
    c.columns[0].family = "PROPRIET";
    ValueFamily owner;
    owner.name = "PROPRIET";
    owner.kind = ValueKind::FreeText;
    owner.gridColumns = {0};
    c.families << owner;
    AddValue(c, "UP", "Unitatea|de productie|(u.p.)", ValueKind::FreeText);
    AddValue(c, "UA", "Unitatea|amenajistica|(u.a. )", ValueKind::FreeText);
    AddArea(c, "TOTAL", "Suprafata|Totala|ha", "Suprafata|Totala|ari");
    AddArea(c, "S", "Suprafata|in grupa II, > 20 ani|ha", "Suprafata|in grupa II, > 20 ani|ari");
    // Every family, PROPRIET included, first gets fixed column names; only the last one, S, is
    // then switched to one column per year.
    for (ValueFamily &f : c.families)
        f.naming = ColumnNaming::Fixed;
    c.families.last().naming = ColumnNaming::PerYear; // S1 to S5, one per year of the period
    c.families.last().yearColumns = 5;
    // Twenty rows with empty labels: the rows are told apart by the owner typed into column 0, not
    // by a label.
    SetRows(c, QStringList(20, QString()));
    return c;
}

Chapter Cap3Chapter()
{
    Chapter c = NewChapter("3", 7, "Cap3", "Cap3S", "");
    AddArea(c, "S", "ha", "ari");
    SetRows(c, {
                   "Suprafata agricola in proprietate Cap.2a, cod 10", // 01
                   "Suprafata agricola primita cod (3+..+8)",          // 02
                   "- in arenda",                                      // 03
                   "- in parte",                                       // 04
                   "- cu titlu gratuit",                               // 05
                   "- in concesiune",                                  // 06
                   "- in asociere",                                    // 07
                   "- sub alte forme",                                 // 08
                   "Suprafata agricola data cod (10+..+15)",           // 09
                   "- in arenda",                                      // 10
                   "- in parte",                                       // 11
                   "- cu titlu gratuit",                               // 12
                   "- in concesiune",                                  // 13
                   "- in asociere",                                    // 14
                   "- sub alte forme",                                 // 15
                   "din randul 09, la unitati cu pers.juridica",       // 16
                   "Suprafata agricola utilizata cod (1+2-9)",         // 17
               });
    // Row 01 takes its value from chapter 2a, row 10, family LOC, the land lying in the
    // household's own locality, not from that row's TOT.
    c.rows[0].source = RowSource{"2a", 10, "LOC"};
    // c.rows is indexed from 0, so 3 - 1 is row 03 and 10 - 1 is row 10.
    c.rows[3 - 1].fromParcels = true;  // received on lease
    c.rows[10 - 1].fromParcels = true; // given on lease
    Compute(c, 2, Sum().add(3, 8));
    Compute(c, 9, Sum().add(10, 15));
    // Row 17 subtracts the land given from the land owned plus the land received. Example: 5 ha
    // owned, 2 ha received and 1.5 ha given give 5.5 ha.
    Compute(c, 17, Sum().add(1).add(2).sub(9));
    return c;
}
