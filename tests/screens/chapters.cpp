/*
 * Registers one screenshot for each chapter page of the register window, except parcel lists, plus
 * one page shown with an error strip. For each page, renderPage builds a fresh database with one
 * volume and its households and fills the page's chapter with sample values. The filling goes
 * through SaveChapter, so the save rules compute the totals. It then opens TEvidente on the first
 * row and clicks that page's button. Registration happens during static initialisation, in the
 * lambda that sets registered.
 */
#include "screenregistry.h"

#include "chapters/catalogue.h"
#include "chapters/chaptersave.h"
#include "chapters/chapterstore.h"
#include "chapters/ui/chapterregisterpage.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"

#include <QPushButton>

namespace {

// Rows subtracted by some formula (exits of chapter 8): left empty, so that no end row is negative.
bool subtracted(const Chapter &c, int row)
{
    // A row counts as subtracted when any row's formula weighs it negatively.
    for (const ChapterRow &r : c.rows)
        if (r.formula && r.formula->weight(row) < 0)
            return true;
    return false;
}

// A value a clerk could have typed in the family's row.
qint64 sample(const Chapter &c, const QString &family, int row)
{
    // Picks a plausible value by the cell's kind. For AreaHaAri, row 2 gives 12500 + 14620 =
    // 27120. For SquareMetres, row 3 gives 2800 in chapter 4c and 8910 elsewhere. Any other kind
    // gives row % 7 + 1, so row 6 gives 7.
    switch (c.kindAt(family, row)) {
    case ValueKind::AreaHaAri:
        return 12500 + row * 7310;
    case ValueKind::SquareMetres:
        return c.id == QLatin1String("4c") ? 2500 + row * 100 : 8550 + row * 120;
    case ValueKind::Hectares:
        return 150 + row * 10;
    case ValueKind::Kilograms:
        return 12500 + row * 250;
    case ValueKind::MaterialCode:
        return 2;
    case ValueKind::BuildYear:
        return 1978 + row;
    default:
        return row % 7 + 1;
    }
}

// Every third entered row of the chapter gets values; the save's rules fill the totals.
void fillChapter(AppContext &ctx, const Chapter &c, const SaveTarget &target)
{
    // d collects the edits and shown holds the state before them. Each save passes both plus the
    // edited cell, then shown catches up, so the next save starts from what was just saved.
    ChapterData d = LoadChapter(ctx.db, c, target.idid, target.year);
    ChapterData shown = d;
    const auto save = [&](const EditedCell &edited) {
        SaveChapter(ctx, d, shown, edited, target);
        shown = d;
    };
    for (const ChapterRow &r : c.rows) {
        // Chapters of more than 8 rows, except chapter 11, only get rows 1, 4, 7 and so on.
        const bool sparse = c.rowCount() > 8 && c.id != QLatin1String("11");
        if (r.isComputed() || subtracted(c, r.number) || (sparse && r.number % 3 != 1) || r.fromParcels ||
            (c.id == QLatin1String("3") && r.number == 16))
            continue;
        for (const ValueFamily &f : c.families) {
            // Families that sum others are skipped, and so are ALTE and INTRA, leaving them to the
            // save rules.
            if (!f.sumOf.isEmpty() || f.name == QLatin1String("ALTE") || f.name == QLatin1String("INTRA"))
                continue;
            if (f.kind == ValueKind::FreeText) {
                // In chapter 2c only rows 1 to 3 receive text, and the numeric cells of later rows
                // stay empty.
                if (c.id == QLatin1String("2c") && r.number <= 3)
                    d.setText(f.name, r.number,
                              f.name == QLatin1String("PROPRIET") ? QStringLiteral("POPESCU ION")
                                                                  : QStringLiteral("UP %1").arg(r.number));
                if (c.id == QLatin1String("11") && r.number == 1)
                    d.setText(f.name, r.number, QStringLiteral("casa de locuit"));
                continue;
            }
            if (c.id == QLatin1String("2c") && r.number > 3)
                continue;
            d.setValue(f.name, r.number, sample(c, f.name, r.number));
        }
        // Saving with grid column 4 and a 0-based row as the edited cell applies that row's rules
        // before the next row is filled.
        if (c.id == QLatin1String("2a")) // the row's total and built-up split
            save({4, r.number - 1});
        if (c.id == QLatin1String("10b")) { // the row's totals of surface and quantity
            save({4, r.number - 1});
            save({5, r.number - 1});
        }
    }
    // A last save on the first family's first grid column, at row 0, applies the save rules once
    // more after all the rows are filled.
    save({c.families.first().gridColumns.first(), 0});
}

void renderPage(int number, const QString &outDir, const QString &name, const QString &error = QString())
{
    TestContext t;
    NoBusySteps none;
    qint64 idid = -1;
    // Creates the volume with its first position and returns that household's id through idid. The
    // two further households are then added to the same volume.
    const qint64 idvol = VolumeStore(t.ctx).AddVolumeWithFirstPosition(
        {QStringLiteral("MORII"), 1, QStringLiteral("54321"), 1, 100, 1}, none, &idid);
    CreateHouseholds(t.ctx, idvol, {2, 3}, 1, QStringLiteral("0"));
    t.ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = 'POPESCU ION', STRADA1 = 'Morii', "
                                 "NR1 = '12' WHERE IDID = ?"),
                  {idid});
    const SaveTarget target{idid,
                            2010,
                            QStringLiteral("MORII"),
                            QStringLiteral("1"),
                            QStringLiteral("1"),
                            QStringLiteral("1"),
                            QStringLiteral("POPESCU ION")};
    const ChapterPage *page = ChapterCatalogue::instance().page(number);
    // Memo pages show mentions, so two mention texts are saved instead of values.
    if (page->control == PageControl::Memo) {
        SaveMentions(t.ctx, page->chapter,
                     {QStringLiteral("Vanzare-cumparare, contract nr. 125 din 12.03.2010, 0.50 ha arabil "
                                     "catre IONESCU MARIA"),
                      QStringLiteral("Mostenire, certificat nr. 44/2009")},
                     target);
    } else {
        // For chapters 3 and 4c, chapter 2a is filled first, before the page's own chapter.
        if (page->chapter == QLatin1String("3") || page->chapter == QLatin1String("4c"))
            fillChapter(t.ctx, *ChapterCatalogue::instance().chapter(QStringLiteral("2a")), target);
        fillChapter(t.ctx, *ChapterCatalogue::instance().chapterOfPage(number), target);
    }
    TEvidente window(t.ctx);
    window.prepareRegister();
    window.selectRow(0);
    // Page numbers are 1-based while But is indexed from 0.
    window.But[number - 1]->click();
    if (!error.isEmpty())
        window.ShowChapterError(error);
    SaveWidget(&window, outDir, name);
}

const bool registered = [] {
    for (const ChapterPage &p : ChapterCatalogue::instance().pages()) {
        if (p.control == PageControl::ParcelList)
            continue;
        const QString name =
            QStringLiteral("chapters-page%1-cap%2").arg(p.page, 2, 10, QLatin1Char('0')).arg(p.chapter);
        const int number = p.page;
        // number and name are captured by value, because the callback runs long after this loop
        // ends.
        RegisterScreen(name, [number, name](const QString &outDir) { renderPage(number, outDir, name); });
    }
    RegisterScreen(QStringLiteral("chapters-error-strip"), [](const QString &outDir) {
        renderPage(4, outDir, QStringLiteral("chapters-error-strip"),
                   QStringLiteral("Aceasta linie/coloana se calculeaza automat !!"));
    });
    return true;
}();

} // namespace
