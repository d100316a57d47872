/*
 * Builds the fixed description of the register window's chapter pages: one ChapterPage for each
 * chapter from 2a to 13, shown on pages 4 to 23. The page helper copies its positional arguments
 * into a ChapterPage. ChapterPages appends the entries in page order. For the two pages that carry
 * extra text, it then sets that field on the entry just appended. Grid pages name their grid as
 * the table name plus S, memo pages as the table name plus R, and chapter 2b alone shows a parcel
 * list with no control name.
 */
#include "chapters/chapterbuilder.h"

// The chapter pages of the register window: page number, button caption, page title, the
// control that shows the chapter, its table and the shape of its records.

namespace {

// Sets every field it takes in one place; fields outside its parameter list, such as note and
// legend, keep ChapterPage's defaults and are filled afterwards through pages.last().
ChapterPage page(int number, const QString &chapter, const QString &button, const QStringList &title,
                 PageControl control, const QString &controlName, const QString &table, RecordShape shape)
{
    ChapterPage p;
    p.page = number;
    p.chapter = chapter;
    p.button = button;
    p.title = title;
    p.control = control;
    p.controlName = controlName;
    p.table = table;
    p.shape = shape;
    return p;
}

} // namespace

// Returns a new list on each call, ordered by page number with no gaps from 4 to 23, so an entry's
// index is its page minus 4: chapter 3 on page 7 sits at index 3.
QList<ChapterPage> ChapterPages()
{
    QList<ChapterPage> pages;
    pages << page(4, "2a", "Cap.2a - Terenuri in proprietate", {"Cap. 2 a) - Terenuri aflate in proprietate"},
                  PageControl::Grid, "Cap2aS", "Cap2a", RecordShape::OnePerYear);
    // The only ParcelList page, and the only one with ManyPerYear records and an empty control
    // name.
    pages << page(5, "2b", "Cap.2b - Identificarea pe parcele",
                  {"Cap. 2 b) - Identificarea pe parcele a terenurilor aflate in proprietate"},
                  PageControl::ParcelList, "", "Cap2b", RecordShape::ManyPerYear);
    // Chapter 2c is the only TwentyRows page; its table Cap2c holds one record per numbered row
    // rather than one per year.
    pages << page(
        6, "2c", "Cap.2c - Identificarea padurilor",
        {"Cap. 2 c) - Identificarea padurilor proprietate privata in raport cu grupa functionala si varsta"},
        PageControl::Grid, "Cap2cS", "Cap2c", RecordShape::TwentyRows);
    pages << page(7, "3", "Cap.3 - Modul de utilizare a suprafetelor",
                  {"Cap. 3 - Modul de utilizare a suprafetelor agricole situate pe raza localitatii"},
                  PageControl::Grid, "Cap3S", "Cap3", RecordShape::OnePerYear);
    pages << page(8, "4a", "Cap.4a - Suprafata arabila pe raza loc.",
                  {"Cap. 4 a) - Suprafata arabila situata pe raza localitatii"}, PageControl::Grid, "Cap4aS",
                  "Cap4a", RecordShape::OnePerYear);
    pages << page(9, "4b", "Cap.4b - Supraf.cultivata in sere si solarii",
                  {"Cap. 4 b) - Suprafata cultivata in sere si solarii pe raza localitatii"},
                  PageControl::Grid, "Cap4bS", "Cap4b", RecordShape::OnePerYear);
    pages << page(10, "4c", "Cap.4c - Supraf.cultivata cu legume",
                  {"Cap. 4 c) - Suprafata cultivata cu legume in gradinile familiale pe raza localitatii"},
                  PageControl::Grid, "Cap4cS", "Cap4c", RecordShape::OnePerYear);
    pages << page(11, "5a", "Cap.5a - Numarul pomilor razleti",
                  {"Cap. 5 a) - Numarul pomilor razleti pe raza localitatii"}, PageControl::Grid, "Cap5aS",
                  "Cap5a", RecordShape::OnePerYear);
    pages << page(12, "5b", "Cap.5b - Supraf.plantatiilor pomicole",
                  {"Cap. 5 b) - Suprafata plantatiilor pomicole si numarul pomilor pe raza localitatii"},
                  PageControl::Grid, "Cap5bS", "Cap5b", RecordShape::OnePerYear);
    pages << page(13, "5c", "Cap.5c - Alte plantatii pomicole",
                  {"Cap. 5 c) - Alte plantatii pomicole aflate in teren agricol pe raza localitatii"},
                  PageControl::Grid, "Cap5cS", "Cap5c", RecordShape::OnePerYear);
    pages << page(14, "5d", "Cap.5d - Vii, pepiniere viticole si hameisti",
                  {"Cap. 5 d) - Vii, pepiniere viticole si hameisti situate pe raza localitatii"},
                  PageControl::Grid, "Cap5dS", "Cap5d", RecordShape::OnePerYear);
    pages << page(15, "6", "Cap.6 - Suprafete efectiv irigate in camp",
                  {"Cap. 6 - Suprafete efectiv irigate in camp situate pe raza localitatii"},
                  PageControl::Grid, "Cap6S", "Cap6", RecordShape::OnePerYear);
    pages << page(
        16, "7", "Cap.7 - Animale domestice si/sau salbatice",
        {"Cap. 7 - Animale domestice si/sau salbatice crescute in captivitate in conditiile legii."},
        PageControl::Grid, "Cap7S", "Cap7", RecordShape::OnePerYear);
    // Must follow chapter 7's append directly: last() is the entry just added, so moving this line
    // below the next << would put the note on chapter 8.
    pages.last().note = "Situatia la inceputul semestrului.";
    // This title has two entries, the long heading being split across them; every other page has
    // one.
    pages << page(17, "8", "Cap.8 - Evolutia efectivelor de animale",
                  {"Cap. 8 - Evolutia efectivelor de animale, in cursul anului, aflate in "
                   "prop.gospodariilor/exploatatiilor",
                   "agricole fara pers.juridica, cu domiciliul stabil in localitate si/sau in "
                   "prop.unitatilor cu pers.juridica"},
                  PageControl::Grid, "Cap8S", "Cap8", RecordShape::OnePerYear);
    pages << page(18, "9", "Cap.9 - Utilaje, instal.pt.agric.si silvicultura",
                  {"Cap. 9 - Utilaje, instalatii pentru agricultura si silvicultura, mijloace de transport "
                   "cu tract.animala si mecanica"},
                  PageControl::Grid, "Cap9S", "Cap9", RecordShape::OnePerYear);
    pages << page(19, "10a", "Cap.10a - Aplicarea ingrasamintelor",
                  {"Cap. 10 a) - Aplicarea ingrasamintelor, amendamentelor si pesticidelor pe suprafete "
                   "situate pe raza loc."},
                  PageControl::Grid, "Cap10aS", "Cap10a", RecordShape::OnePerYear);
    pages << page(20, "10b", "Cap.10b - Utilizarea ingrasamintelor chim.",
                  {"Cap. 10 b) - Utilizarea ingrasamintelor chimice (in echivalent substanta activa) la "
                   "principalele culturi"},
                  PageControl::Grid, "Cap10bS", "Cap10b", RecordShape::OnePerYear);
    pages << page(21, "11", "Cap.11 - Constructii existente",
                  {"Cap. 11 - Constructii existente la inceputul anului pe raza localitatii"},
                  PageControl::Grid, "Cap11S", "Cap11", RecordShape::OnePerYear);
    // Same ordering rule as the note above: the legend belongs to chapter 11 only because it
    // follows that append.
    pages.last().legend = {"*) Cod material constructie: 1 = beton armat sau prefabricate din beton,  2 = "
                           "caramida, piatra sau inlocuitori",
                           "3 = lemn (barne, bile,etc)  4 = paianta, chirpici   5 = alte materiale"};
    // Chapters 12 and 13 are the Memo pages with TextLines records, their controls named with R
    // instead of S; they are stored through SaveMentions rather than SaveChapter.
    pages << page(22, "12", "Cap.12 - Modificari sit.jur. a terenului",
                  {"Cap. 12 - Modificari efectuate cu privire la situatia juridica a terenului"},
                  PageControl::Memo, "Cap12R", "Cap12", RecordShape::TextLines);
    pages << page(23, "13", "Cap.13 - Mentiuni speciale", {"Cap. 13 - Mentiuni speciale"}, PageControl::Memo,
                  "Cap13R", "Cap13", RecordShape::TextLines);
    return pages;
}
