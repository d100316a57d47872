/*
 * Renders two report selection dialogs with their lists filled by hand: the totals dialog, whose
 * locality list starts with AnyChoice, and the register printout dialog, which alone needs a
 * TestContext, with localities, volumes and two number fields set.
 */
#include "screenregistry.h"

#include "reports/ui/selral.h"
#include "reports/ui/totalcap.h"
#include "support/testfolders.h"
#include "widgets/ui/numericedit.h"

#include <QCheckBox>
#include <QComboBox>

BRAZDA_SCREEN(totalsDialog, "reports-totals")
{
    TTotalCap dialog;
    dialog.Localit->addItems({AnyChoice, QStringLiteral("DEALU MARE"), QStringLiteral("MORII")});
    dialog.show();
    SaveWidget(&dialog, outDir, QStringLiteral("reports-totals"));
}

BRAZDA_SCREEN(registerPrintoutDialog, "reports-register-printout")
{
    TestContext t;
    TSelRAL dialog(t.ctx);
    dialog.LocalitC->addItems({QStringLiteral("DEALU MARE"), QStringLiteral("MORII")});
    dialog.VolumC->addItems({QStringLiteral("1"), QStringLiteral("2")});
    dialog.Pozitia0->setText(QStringLiteral("12"));
    dialog.Alonja1->setText(QStringLiteral("15"));
    dialog.show();
    SaveWidget(&dialog, outDir, QStringLiteral("reports-register-printout"));
}
