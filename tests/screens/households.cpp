#include "screenregistry.h"

#include "households/householdrows.h"
#include "households/positionstore.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/positiondialog.h"
#include "households/ui/registerwindow.h"
#include "households/ui/volumedialog.h"
#include "households/volumestore.h"
#include "support/testfolders.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/numericedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

struct Sample
{
    const char *name;
    const char *street;
    const char *number;
    const char *rol;
};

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
    const qint64 idvol = volumes.AddVolumeWithFirstPosition(v, none, &first);
    QList<qint64> ids{first};
    ids << CreateHouseholds(ctx, idvol, {2, 3, 4, 5, 6, 7, 8}, 1, QStringLiteral("0"));
    for (int i = 0; i < ids.size(); ++i) {
        const Sample &s = Households[i];
        ctx.db.exec(QStringLiteral("UPDATE Identificare SET NUME1 = ?, STRADA1 = ?, NR1 = ?, ROL = ?, "
                                   "PAG = ? WHERE IDID = ?"),
                    {QString::fromLatin1(s.name), QString::fromLatin1(s.street),
                     QString::fromLatin1(s.number), QString::fromLatin1(s.rol), 1 + i / 4, ids[i]});
    }
    ctx.db.exec(
        QStringLiteral("UPDATE Cap1 SET NUME = 'POPESCU', INIT = 'I', PRENUME = 'Ion' WHERE IDID = ?"),
        {first});
    ctx.db.exec(QStringLiteral("INSERT INTO Cap1 (IDID, ANUL, RAND, NUME, PRENUME, COD, DENUM) VALUES "
                               "(?, 2010, 2, 'POPESCU', 'Maria', '2', 'sot/sotie'), "
                               "(?, 2010, 3, 'POPESCU', 'Andrei', '3', 'fiu/fiica')"),
                {first, first});
    ctx.db.exec(QStringLiteral("UPDATE Identificare SET ANULAT = 'DA' WHERE IDID = ?"), {ids[6]});
    volumes.AddVolumeWithFirstPosition({QStringLiteral("DEALU MARE"), 1, QStringLiteral("54330"), 1, 100, 1},
                                       none);
}

} // namespace

BRAZDA_SCREEN(registerWindow, "households-register")
{
    TestContext t;
    FillSampleCommune(t.ctx);
    TEvidente window{AppContext::current()};
    window.prepareRegister();
    window.listPage()->SelectVolume(QStringLiteral("MORII"), QStringLiteral("1"), QStringLiteral("1"));
    window.selectRow(0);
    window.listPage()->SMDBGrid3->setFocus();
    SaveWidget(&window, outDir, QStringLiteral("households-register"));
}

BRAZDA_SCREEN(volumeDialog, "households-volume")
{
    TestContext t;
    FillSampleCommune(t.ctx);
    TVolAdd dialog(t.ctx);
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
