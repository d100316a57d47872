/*
 * Asks for a range of birth dates and, through ShowListaPers, runs the person list for it. choose
 * runs the dialog modally; ListeazaClick accepts only a range whose end is not before its start,
 * so choose gives back either that range or nothing. ShowListaPers passes the range, the temporary
 * folder and the selected year to WriteListaPers inside RunListReport.
 */
#include "reports/ui/datansel.h"

#include "context/appcontext.h"
#include "feedback/ui/hints.h"
#include "reports/personlists.h"
#include "reports/ui/reportrun.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The earliest birth date a list may ask for.
const QDate Earliest(1800, 1, 1);

} // namespace

TDataNSel::TDataNSel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDataNSel"));
    setWindowTitle(QStringLiteral("Lista nr.persoane dupa varsta"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Alegeti data nasterii persoanelor"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    const QDate today = QDate::currentDate();
    // Starts on 1 January of the year eighteen years before today (in year Y, 1 January of Y-18)
    // and ends today.
    Data0 = NewDateBox(this, QStringLiteral("Data0"), Earliest, QDate(today.year() - 18, 1, 1));
    Data1 = NewDateBox(this, QStringLiteral("Data1"), Earliest, today);
    form->addRow(QStringLiteral("incepand cu data"), Data0);
    form->addRow(QStringLiteral("pana la data"), Data1);
    layout->addLayout(form);
    const DialogButtons closing =
        MakeDialogButtons(this, QStringLiteral("&Listeaza"), QStringLiteral("&Inchide"));
    ListeazaBut = closing.save;
    InchideBut = closing.close;
    layout->addLayout(closing.row);
    connect(ListeazaBut, &QPushButton::clicked, this, [this] { ListeazaClick(); });
    // Enter moves from the start date to the end date and then to "&Listeaza".
    EnterMovesNext({Data0, Data1, ListeazaBut});
}

void TDataNSel::ListeazaClick()
{
    // Equal dates pass; only an end strictly before the start is refused, and the dialog stays
    // open.
    if (Data1->date() < Data0->date()) {
        WarnAt(Data1, QStringLiteral("Data de sfarsit este inaintea datei de inceput!"));
        return;
    }
    accept();
}

std::optional<TDataNSel::Period> TDataNSel::choose()
{
    Data0->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Period{Data0->date(), Data1->date()};
}

void ShowListaPers(AppContext &ctx, TDataNSel &dialog)
{
    const std::optional<TDataNSel::Period> period = dialog.choose();
    if (!period)
        return;
    RunListReport(ctx, QStringLiteral("Evidenta populatiei"), [&](TExportXLSModel &engine) {
        // The selected year is stored as text; toInt gives 0 for text that is not a number.
        return WriteListaPers(ctx.db, engine, ctx.folders.tempFolder(), period->from, period->to,
                              ctx.selectedYear.toInt(), true);
    });
}
