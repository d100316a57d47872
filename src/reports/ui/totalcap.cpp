/*
 * Builds the chapter-totals dialog and drives a run from the clerk's choice to the finished
 * report. ShowTotalsDialog reads the distinct localities and lets TTotalCap::choose turn the picks
 * into a TotalsSelection. It then optionally runs the caller's register check and passes the
 * selection, a heading from the admin identity and the selected year to BuildTotals with a
 * TExportXLSModel engine. A wait cursor is held during the build and restored on every way out.
 * Database errors, workbook errors, an unwritten model and a report no program opens each end in
 * their own message.
 */
#include "reports/ui/totalcap.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "db/distinctvalues.h"
#include "documents/workbookerror.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "widgets/ui/enternext.h"

#include <QApplication>
#include <QDir>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Always item 0 of both lists; choose() tests the index, not this text, to decide that a filter is
// unset.
const QString AnyChoice = QStringLiteral("* indiferent *");

TTotalCap::TTotalCap(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTotalCap"));
    setWindowTitle(QStringLiteral("Totaluri pe capitole"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Alegeti gospodariile de totalizat"), this));
    auto *form = new QFormLayout;
    Localit = new QComboBox(this);
    Localit->setObjectName(QStringLiteral("Localit"));
    Localit->setMinimumWidth(220);
    TipRA = new QComboBox(this);
    TipRA->setObjectName(QStringLiteral("TipRA"));
    TipRA->addItems(
        {AnyChoice, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    form->addRow(QStringLiteral("Localitatea"), Localit);
    form->addRow(QStringLiteral("TIP"), TipRA);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    Totalizeaza = new QPushButton(QStringLiteral("&Totalizeaza"), this);
    Renunt = new QPushButton(QStringLiteral("&Renunt"), this);
    // With auto-default off, a focused button does not become the default button that Enter
    // presses, so Enter is left to the chain set up at the end.
    Totalizeaza->setAutoDefault(false);
    Renunt->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Totalizeaza);
    buttons->addWidget(Renunt);
    layout->addLayout(buttons);
    connect(Totalizeaza, &QPushButton::clicked, this, &QDialog::accept);
    connect(Renunt, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesNext({Localit, TipRA, Totalizeaza});
}

std::optional<TotalsSelection> TTotalCap::choose(const QStringList &localities)
{
    // The list is rebuilt on each call, so no earlier call's localities stay in it, and both
    // filters start again at any.
    Localit->clear();
    Localit->addItem(AnyChoice);
    Localit->addItems(localities);
    Localit->setCurrentIndex(0);
    TipRA->setCurrentIndex(0);
    Localit->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    TotalsSelection s;
    // Index 0 leaves the field as TotalsSelection starts it; for example, TIP picked at index 3
    // gives type 3, while a locality left at index 0 stays unset and means all.
    if (Localit->currentIndex() > 0)
        s.locality = Localit->currentText();
    if (TipRA->currentIndex() > 0)
        s.type = TipRA->currentText().toInt();
    return s;
}

void ShowTotalsDialog(AppContext &ctx, QWidget *parent,
                      const std::function<bool(const QString &)> &checkFirst)
{
    const QString title = QStringLiteral("Totaluri pe capitole");
    std::optional<TotalsSelection> selection;
    try {
        TTotalCap dialog(parent);
        // The locality list is read before choose() runs, so an SqlError from it comes before the
        // dialog is shown.
        selection =
            dialog.choose(DistinctValues(ctx.db, QStringLiteral("Volume"), QStringLiteral("LOCALIT")));
    } catch (const SqlError &e) {
        Mesaj(title, QStringLiteral("Localitatile nu au putut fi citite din baza de date.\r") + e.message(),
              BtnOk, MsgError);
        return;
    }
    if (!selection)
        return;
    // The question is asked only when a callback is given; the totals go on when the clerk answers
    // no or when the check returns true.
    if (checkFirst &&
        Mesaj(title, QStringLiteral("Doriti verificarea registrului inainte de totalizare?"),
              BtnYesNoDefaultNo, MsgConfirmation) == ResYes &&
        !checkFirst(selection->locality))
        return;
    const AdminIdentity identity = ReadAdminIdentity(ctx.settings);
    TotalsHeading heading{identity.comuna, CountyNames.value(identity.judet)};
    TExportXLSModel engine(ctx.folders.ProgramFolder);
    // Pending paint and timer events run while user input is left waiting, so the window stays
    // drawn and the clerk cannot start anything during the build.
    engine.setProgressHook([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    std::optional<ReportFile> done;
    // Override cursors stack, so each way out below calls restoreOverrideCursor exactly once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        done = BuildTotals(ctx.db, engine, ctx.folders.DataFolder, heading, *selection,
                           ctx.selectedYear.toInt(), true);
    } catch (const SqlError &e) {
        QApplication::restoreOverrideCursor();
        HideProgress();
        Mesaj(title,
              QStringLiteral("Totalurile nu au putut fi calculate; nu s-a scris nimic.\r") + e.message(),
              BtnOk, MsgError);
        return;
    } catch (const WorkbookError &e) {
        QApplication::restoreOverrideCursor();
        HideProgress();
        Mesaj(title, e.message(), BtnOk, MsgError);
        return;
    }
    QApplication::restoreOverrideCursor();
    // No ReportFile means the totals were computed but the model copy could not be written in the
    // data folder.
    if (!done) {
        Mesaj(title,
              QStringLiteral("Modelul ModelTotal.xlsx nu a putut fi scris in ") +
                  QDir::toNativeSeparators(ctx.folders.DataFolder) +
                  QStringLiteral(".\rTotalurile au fost calculate, dar nu au fost salvate."),
              BtnOk, MsgError);
        return;
    }
    // A report saved but not opened is only a warning; its path is shown so the clerk can find the
    // file.
    if (!done->opened)
        Mesaj(title,
              QStringLiteral("Totalurile au fost salvate in ") + QDir::toNativeSeparators(done->path) +
                  QStringLiteral(", dar nu s-a gasit un program care sa le deschida."),
              BtnOk, MsgWarning);
}
