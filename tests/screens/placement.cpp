#include "screenregistry.h"

#include "feedback/ui/progresswindow.h"
#include "reports/ui/evipop.h"
#include "widgets/ui/dialogplacement.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

// A window the size of the main window with the population list's window opened on it: the
// dialog stands in the middle, below the toolbar; then the register printout's progress.
BRAZDA_SCREEN(centredDialog, "shell-centred-dialog")
{
    CentreDialogsOnTheirParents();
    QWidget main;
    main.setWindowTitle(QStringLiteral("B.Z.2010 Complet  ver.1.0138"));
    main.setGeometry(0, 0, 1280, 760);
    main.show();
    QApplication::processEvents();
    TEviPop dialog(&main);
    dialog.Localit->addItems({QStringLiteral("* indiferent *"), QStringLiteral("ARINI"),
                              QStringLiteral("\u0218TEF\u0102NE\u0218TI"), QStringLiteral("VALEA MARE")});
    dialog.show();
    QApplication::processEvents();
    SaveWidget(&dialog, outDir, QStringLiteral("shell-centred-dialog"));
    dialog.hide();

    TContor contor;
    contor.Descr->setText(QStringLiteral("Cap.5a)..."));
    contor.Bar->setMaximum(21);
    contor.ShowProgress();
    for (int i = 0; i < 9; ++i)
        contor.StepProgress();
    SaveWidget(&contor, outDir, QStringLiteral("shell-progress-chapter"));
    contor.HideProgress();
}
