/*
 * Fills a commune's database with households and their parcels, then renders the screens that read
 * them: the chapter recalculation selection dialog, and the parcel list window both as opened with
 * a row selected and after filtering and a header click. FillParcelCommune runs first on each
 * fresh TestContext. The parcel window is closed before its export writes the same rows to a
 * workbook in outDir.
 */
#include "screenregistry.h"

#include "chapters/recalculation.h"
#include "chapters/ui/recalcselect.h"
#include "feedback/busysteps.h"
#include "households/householdrows.h"
#include "households/volumestore.h"
#include "reports/ui/parcellistwindow.h"
#include "support/testfolders.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableView>

namespace {

// Two localities of a commune with parcels of 2010: arable, pasture, vineyards, one leased.
void FillParcelCommune(AppContext &ctx)
{
    // No progress is shown while the volumes and households are added.
    NoBusySteps none;
    VolumeStore volumes(ctx);
    const char *const names[] = {"POPESCU ION", "IONESCU MARIA", "GEORGESCU VASILE", "STAN GHEORGHE"};
    const char *const blocks[] = {"LA MOARA", "SUB DEAL", "VALEA SECA", "TARLA MARE"};
    const char *const deeds[] = {"TITLU DE PROPRIETATE", "CONTRACT VANZARE", "CERTIFICAT MOSTENITOR"};
    // n counts parcels across both localities and all households and never restarts, so blocks,
    // categories, areas and numbers vary from row to row.
    int n = 0;
    for (const char *locality : {"MORII", "DEALU MARE"}) {
        qint64 first = -1;
        // The first position's key comes back through first, and the households created next are
        // appended after it, so names[i] goes with ids[i].
        const qint64 idvol = volumes.AddVolumeWithFirstPosition(
            {QString::fromLatin1(locality), 1, QStringLiteral("54321"), 1, 100, 1}, none, &first);
        QList<qint64> ids{first};
        ids << CreateHouseholds(ctx, idvol, {2, 3, 4}, 1, QStringLiteral("0"));
        for (int i = 0; i < ids.size(); ++i) {
            ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = ?, ROL = ? WHERE IDID = ?"),
                        {QString::fromLatin1(names[i]), QString::number(1020 + i), ids[i]});
            for (int p = 1; p <= 3; ++p, ++n) {
                // Every third parcel is intravilan: n = 0 puts 1500 in SUPIN and 0 in SUPEX, while
                // n = 1 puts 0 in SUPIN and 2231 in SUPEX.
                const bool inside = n % 3 == 0;
                const qint64 area = 1500 + 731 * n;
                // Only n = 4 gets IDCINEL set to the locality's first household, and the rest
                // carry -1; odd n get a release date, even n a null one.
                ctx.db.exec(
                    QStringLiteral("INSERT INTO Cap2b (IDID, ANUL, RAND, TARLA, NRTARLA, NRPARC, NRCAD, "
                                   "BLOCF, CATEG, SUPIN, SUPEX, ACT, NRACT, DATAELIB, VECN, VECS, IDCINEL) "
                                   "VALUES (?, 2010, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {ids[i], p, QString::fromLatin1(blocks[n % 4]), QString::number(10 + n % 5),
                     QString::number(100 + n), QString::number(30000 + n), QStringLiteral("B%1").arg(n % 3),
                     1 + n % 5, inside ? area : 0, inside ? 0 : area, QString::fromLatin1(deeds[n % 3]),
                     QString::number(200 + n), n % 2 ? QVariant(QStringLiteral("2005-03-14")) : QVariant(),
                     QStringLiteral("DRUM"), QStringLiteral("IONESCU M."), n == 4 ? ids[0] : -1});
            }
        }
    }
}

} // namespace

// The selection is prepared from the lists loaded out of the filled database and the chapters read
// from settings.
BRAZDA_SCREEN(recalcSelect, "chapters-recalc-select")
{
    TestContext t;
    FillParcelCommune(t.ctx);
    TRecalcSelect dialog;
    dialog.prepare(LoadRecalcLists(t.ctx.db),
                   {QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")},
                   ReadRecalcChapters(t.ctx.settings));
    SaveWidget(&dialog, outDir, QStringLiteral("chapters-recalc-select"));
}

// The window is captured twice, before and after filtering, and closed before the export builds
// its own ParcelTable.
BRAZDA_SCREEN(parcelLists, "households-parcel-lists")
{
    TestContext t;
    FillParcelCommune(t.ctx);
    TParcele window(t.ctx);
    window.prepare();
    // Selecting the third row makes the first capture show a highlighted row.
    window.SMDBGrid3->selectRow(2);
    SaveWidget(&window, outDir, QStringLiteral("households-parcel-lists"));
    window.filter(ParcelFilter::Localit)->setCurrentText(QStringLiteral("MORII"));
    window.filter(ParcelFilter::CineL)->setCurrentText(QStringLiteral("NU"));
    // The header click comes after both filters are set, so the second capture shows the filtered
    // rows as that click leaves them.
    window.SMDBGrid3TitleClick(10);
    SaveWidget(&window, outDir, QStringLiteral("households-parcel-lists-filtered"));
    window.afterClose();
    // The list as "&Listeaza" writes it, beside the pictures, for LibreOffice to show.
    TExportXLSModel engine(outDir);
    ParcelTable table(t.ctx.db);
    // The year matches the one written into ANUL by the fill, so the table reads the inserted
    // parcels.
    table.build(2010);
    const auto book =
        WriteParcelList(engine, t.ctx.folders.tempFolder(), table, {}, ParcelListModel::DefaultOrder, false);
    const QString target = QDir(outDir).filePath(QStringLiteral("households-parcel-lists.xlsx"));
    // QFile::rename does not overwrite an existing file, so an older workbook is removed first;
    // when WriteParcelList returns nothing or an empty path, no workbook is left.
    QFile::remove(target);
    if (book && !book->path.isEmpty())
        QFile::rename(book->path, target);
}
