/*
 * Renders the household register screens. They cover the register window on a small sample
 * commune, on long names at two widths and in read-only mode, plus the volume and position
 * dialogs, the locality drop-down, a balloon hint and Qt's folder chooser. Two fill functions
 * build volumes through VolumeStore and CreateHouseholds and then overwrite the identification
 * rows with direct SQL, so names, addresses, ROL values and pages are fixed. Each screen creates a
 * fresh TestContext and fills it before constructing the window, so the window reads the filled
 * database when it is prepared.
 */
#include "screenregistry.h"

#include "households/householdrows.h"
#include "households/positionstore.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/positiondialog.h"
#include "households/ui/volumedialog.h"
#include "households/volumestore.h"
#include "register/ui/registerwindow.h"
#include "support/testfolders.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/numericedit.h"

#include "feedback/ui/hints.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <cstdio>

namespace {

// Text for one household's identification row, converted from Latin-1 and written to NUME1,
// STRADA1, NR1 and ROL.
struct Sample
{
    const char *name;
    const char *street;
    const char *number;
    const char *rol;
};

// Eight entries. FillSampleCommune takes one per household in order, while FillLongCommune cycles
// through them with i % 8.
const Sample Households[] = {
    {"POPESCU ION", "Morii", "12", "1021"},          {"IONESCU MARIA", "Morii", "14", "1022"},
    {"GEORGESCU VASILE", "Principala", "3", "1040"}, {"MUNTEANU ELENA", "Principala", "5A", "0"},
    {"STAN GHEORGHE", "Garii", "1", "1101"},         {"DUMITRU ANA", "Garii", "7", "1102"},
    {"CONSTANTIN PETRE", "Viilor", "22", "1160"},    {"RADU FLOAREA", "Viilor", "24", "0"},
};

// A small commune: two localities, the first volume of MORII with eight households.
void FillSampleCommune(AppContext &ctx)
{
    NoBusySteps none;
    VolumeStore volumes(ctx);
    VolumeValues v{QStringLiteral("MORII"), 1, QStringLiteral("54321"), 1, 100, 1};
    qint64 first = -1;
    // first receives the id of the household created together with the volume, which is why the id
    // list starts with it.
    const qint64 idvol = volumes.AddVolumeWithFirstPosition(v, none, &first);
    QList<qint64> ids{first};
    // Positions 2 to 8 add seven ids to the first, eight in all, one per sample. The loop indexes
    // Households[i] directly, so this list must not grow past eight.
    ids << CreateHouseholds(ctx, idvol, {2, 3, 4, 5, 6, 7, 8}, 1, QStringLiteral("0"));
    for (int i = 0; i < ids.size(); ++i) {
        const Sample &s = Households[i];
        // PAG is 1 + i / 4 in integer division: households 0 to 3 go on page 1 and 4 to 7 on page
        // 2.
        ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = ?, STRADA1 = ?, NR1 = ?, ROL = ?, "
                                   "PAG = ? WHERE IDID = ?"),
                    {QString::fromLatin1(s.name), QString::fromLatin1(s.street),
                     QString::fromLatin1(s.number), QString::fromLatin1(s.rol), 1 + i / 4, ids[i]});
    }
    // The first household's Cap1 row is renamed, and rows with RAND 2 and 3 for year 2010 are
    // added after it, giving it three Cap1 rows.
    ctx.db.exec(
        QStringLiteral("UPDATE Cap1 SET NUME = 'POPESCU', INIT = 'I', PRENUME = 'Ion' WHERE IDID = ?"),
        {first});
    ctx.db.exec(QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME, PRENUME, COD, DENUM) VALUES "
                               "(?, 2010, 2, 'POPESCU', 'Maria', '2', 'sot/sotie'), "
                               "(?, 2010, 3, 'POPESCU', 'Andrei', '3', 'fiu/fiica')"),
                {first, first});
    // Marks the seventh household, ids[6], with ANULAT = 'DA'.
    ctx.db.exec(QStringLiteral("UPDATE Identificare SET ANULAT = 'DA' WHERE IDID = ?"), {ids[6]});
    // A second locality with only its first position; its ids are not kept. balloonHint selects
    // this volume.
    volumes.AddVolumeWithFirstPosition({QStringLiteral("DEALU MARE"), 1, QStringLiteral("54330"), 1, 100, 1},
                                       none);
}

} // namespace

BRAZDA_SCREEN(registerWindow, "households-register")
{
    TestContext t;
    FillSampleCommune(t.ctx);
    TEvidente window{CurrentTestContext()};
    window.prepareRegister();
    window.listPage()->SelectVolume(QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("1"));
    // Selecting row 0 and focusing the grid makes the capture show a highlighted, focused row.
    window.selectRow(0);
    window.listPage()->SMDBGrid3->setFocus();
    SaveWidget(&window, outDir, QStringLiteral("households-register"));
}

BRAZDA_SCREEN(volumeDialog, "households-volume")
{
    TestContext t;
    FillSampleCommune(t.ctx);
    TVolAdd dialog(t.ctx);
    // The locality lists are filled from the stored codes before the volume's values are shown,
    // and prepare sets the title last.
    dialog.FillVolumeLists(VolumeStore(t.ctx).LocalityCodes());
    dialog.showVolume({QStringLiteral("MORII"), 1, QStringLiteral("54321"), 1, 100, 1});
    dialog.prepare(QStringLiteral("Modificare Volum"), 1);
    SaveWidget(&dialog, outDir, QStringLiteral("households-volume"));
}

BRAZDA_SCREEN(positionDialog, "households-position")
{
    TestContext t;
    FillSampleCommune(t.ctx);
    TModiROL dialog(t.ctx);
    dialog.ResetPositionDialog({QStringLiteral("DEALU MARE"), QStringLiteral("MORII")},
                               {QStringLiteral("1")});
    dialog.showPlace(QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("1"),
                     QStringLiteral("POPESCU ION"));
    dialog.showPosition(1, QStringLiteral("1021"), 1, QStringLiteral("NU"));
    dialog.prepare(QStringLiteral("Modificare pozitie"), 1, false, 1);
    SaveWidget(&dialog, outDir, QStringLiteral("households-position"));
}

namespace {

// A commune with a 40-character locality and a full volume of long names and addresses.
void FillLongCommune(AppContext &ctx)
{
    NoBusySteps none;
    VolumeStore volumes(ctx);
    // Exactly 40 characters long.
    const QString locality = QStringLiteral("VALEA LUNGA-CRICOVULUI DIN DEALU MARE SU");
    qint64 first = -1;
    const qint64 idvol =
        volumes.AddVolumeWithFirstPosition({locality, 1, QStringLiteral("54321"), 1, 120, 1}, none, &first);
    QList<int> positions;
    // Positions 2 to 120 plus the first give 120 households.
    for (int p = 2; p <= 120; ++p)
        positions << p;
    QList<qint64> ids{first};
    ids << CreateHouseholds(ctx, idvol, positions, 1, QStringLiteral("0"));
    for (int i = 0; i < ids.size(); ++i) {
        // Samples repeat every eight rows. BLOC1 cycles B0 to B8 through i % 9, APART1 is i + 1,
        // and ROL is 2000 + i, so each row has its own ROL (row 0 gives 2000, row 119 gives 2119).
        // PAG runs from 1 to 30.
        const Sample &s = Households[i % 8];
        ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = ?, STRADA1 = ?, NR1 = ?, BLOC1 = ?, "
                                   "APART1 = ?, ROL = ?, PAG = ? WHERE IDID = ?"),
                    {QString::fromLatin1(s.name) + QStringLiteral(" CONSTANTINESCU-GHEORGHIU"),
                     QStringLiteral("Eroilor Revolutiei din Decembrie ") + QString::fromLatin1(s.street),
                     QString::fromLatin1(s.number), QStringLiteral("B%1").arg(i % 9), QString::number(i + 1),
                     QString::number(2000 + i), 1 + i / 4, ids[i]});
    }
    // A short locality next to the long one, so the lists hold both.
    volumes.AddVolumeWithFirstPosition({QStringLiteral("MORII"), 1, QStringLiteral("54330"), 1, 100, 1},
                                       none);
}

} // namespace

BRAZDA_SCREEN(registerLongNames, "households-register-long")
{
    TestContext t;
    FillLongCommune(t.ctx);
    TEvidente window{CurrentTestContext()};
    window.prepareRegister();
    window.listPage()->SelectVolume(QStringLiteral("VALEA LUNGA-CRICOVULUI DIN DEALU MARE SU"),
                                    QStringLiteral("1"), QStringLiteral("1"));
    window.resize(1000, 640);
    window.selectRow(0);
    SaveWidget(&window, outDir, QStringLiteral("households-register-long"));
    // The same window wider: the name and the address take the space.
    window.resize(1260, 640);
    SaveWidget(&window, outDir, QStringLiteral("households-register-long-wide"));
}

BRAZDA_SCREEN(registerReadOnly, "households-register-readonly")
{
    TestContext t;
    FillSampleCommune(t.ctx);
    // ReadOnly is set before the window is built, so prepareRegister already sees it.
    t.ctx.ReadOnly = true;
    TEvidente window{CurrentTestContext()};
    window.prepareRegister();
    window.resize(1000, 500);
    SaveWidget(&window, outDir, QStringLiteral("households-register-readonly"));
}

// The list's drop-down with a 40-character locality, drawn open beside the window.
BRAZDA_SCREEN(registerLocalities, "households-localities")
{
    TestContext t;
    FillLongCommune(t.ctx);
    TEvidente window{CurrentTestContext()};
    window.prepareRegister();
    window.resize(1000, 640);
    window.show();
    QComboBox *combo = window.listPage()->LocalitC;
    // The popup is opened and events processed so the list is laid out. The view's top-level
    // window is the popup frame, which is grabbed on its own and then closed.
    combo->showPopup();
    QApplication::processEvents();
    QWidget *popup = combo->view()->window();
    SaveWidget(popup, outDir, QStringLiteral("households-localities"));
    combo->hidePopup();
}

// A balloon hint over the register window: "Modifica &pozitie" on an empty volume.
BRAZDA_SCREEN(balloonHint, "feedback-balloon")
{
    TestContext t;
    FillSampleCommune(t.ctx);
    TEvidente window{CurrentTestContext()};
    window.prepareRegister();
    window.listPage()->SelectVolume(QStringLiteral("DEALU MARE"), QStringLiteral("1"), QStringLiteral("1"));
    window.resize(1000, 500);
    window.move(40, 40);
    window.show();
    QApplication::processEvents();
    // The balloon is fetched right after WarnAt, and events are processed so it is painted before
    // the grab.
    WarnAt(window.listPage()->SMDBGrid3, QStringLiteral("Nu aveti ce modifica!"));
    QWidget *balloon = CurrentBalloon();
    QApplication::processEvents();
    // The window with the balloon drawn where it shows, cut to its shape.
    QPixmap shot = window.grab();
    if (balloon) {
        QPainter p(&shot);
        const QPoint at = balloon->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
        if (!balloon->mask().isEmpty())
            p.setClipRegion(balloon->mask().translated(at));
        p.drawPixmap(at, balloon->grab());
    }
    const QString path = QDir(outDir).filePath(QStringLiteral("feedback-balloon.png"));
    shot.save(path);
    // Prints the path as SaveWidget does for its pictures.
    std::printf("%s\n", qPrintable(path));
    HoldOnScreen();
    // Closes the balloon only if CurrentBalloon returned one.
    if (balloon)
        balloon->close();
}

// Qt's own folder chooser, in Romanian, as it shows where the desktop offers none of its own.
BRAZDA_SCREEN(folderChooser, "feedback-folderchooser")
{
    TestContext t;
    QFileDialog chooser(nullptr, QStringLiteral("Indicati calea salvarilor automate"), t.folders.root());
    // DontUseNativeDialog gives the widget-based dialog, which SaveWidget can grab. Directory with
    // ShowDirsOnly lists only folders. The Romanian texts come from InstallRomanianQtTexts in
    // main.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.resize(700, 420);
    SaveWidget(&chooser, outDir, QStringLiteral("feedback-folderchooser"));
}
