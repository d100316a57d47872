/*
 * Builds the modal window that chooses who goes on the population list (a locality, a sex and a
 * range of birth dates) and runs the list from that choice. ShowEviPop reads the distinct
 * localities of volumes with TIPRA 1 and hands them to choose. choose refills the locality box,
 * keeps the earlier pick if it is still offered, and turns an accepted window into an
 * EviPopRequest for WriteEviPop under RunListReport. The widgets are built once, so the sex and
 * the dates keep their values between showings. If the localities cannot be read, the clerk is
 * told and no window opens.
 */
#include "reports/ui/evipop.h"

#include "context/appcontext.h"
#include "db/distinctvalues.h"
#include "feedback/messages.h"
#include "reports/ui/reportrun.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// First item of the locality and sex boxes, so it always sits at index 0; choose reads index 0 of
// the locality box as "no locality filter".
const QString Any = QStringLiteral("* indiferent *");

// The earliest birth date a list may ask for.
const QDate Earliest(1800, 1, 1);

} // namespace

TEviPop::TEviPop(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEviPop"));
    setWindowTitle(QStringLiteral("Evidenta Populatiei"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Criterii de alegere a persoanelor"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    Localit = new QComboBox(this);
    Localit->setObjectName(QStringLiteral("Localit"));
    Localit->setMinimumWidth(240);
    Sex = new QComboBox(this);
    Sex->setObjectName(QStringLiteral("Sex"));
    Sex->addItems({Any, QStringLiteral("masculin"), QStringLiteral("feminin")});
    // Neither date can go before Earliest. The start begins at EviPopFirstDate() and the end at
    // the day the window is built; later showings keep whatever the clerk left.
    Data0 = NewDateBox(this, QStringLiteral("Data0"), Earliest, EviPopFirstDate());
    Data1 = NewDateBox(this, QStringLiteral("Data1"), Earliest, QDate::currentDate());
    form->addRow(QStringLiteral("Localitatea"), Localit);
    form->addRow(QStringLiteral("Sexul"), Sex);
    form->addRow(QStringLiteral("incepand cu data de"), Data0);
    form->addRow(QStringLiteral("terminand cu data de"), Data1);
    layout->addLayout(form);
    const DialogButtons closing =
        MakeDialogButtons(this, QStringLiteral("&Arata Lista"), QStringLiteral("&Renunt"));
    ArataBut = closing.save;
    RenuntBut = closing.close;
    layout->addLayout(closing.row);
    // Accepting ends exec() with QDialog::Accepted, the only result choose turns into a request.
    connect(ArataBut, &QPushButton::clicked, this, &QDialog::accept);
    EnterMovesNext({Localit, Sex, Data0, Data1, ArataBut});
}

std::optional<EviPopRequest> TEviPop::choose(const QStringList &localities)
{
    // The old text is saved before clearing so the pick survives the refill. If the locality is no
    // longer offered, findText gives -1 and std::max turns it into 0, the "any" item.
    const QString kept = Localit->currentText();
    Localit->clear();
    Localit->addItem(Any);
    Localit->addItems(localities);
    Localit->setCurrentIndex(std::max(0, Localit->findText(kept)));
    Localit->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    EviPopRequest r;
    // Index 0 is the "any" item, so locality stays unset and the list is not narrowed by place;
    // the caption is still copied into localityText below.
    if (Localit->currentIndex() > 0)
        r.locality = Localit->currentText();
    // Sex is passed as its raw index in the order added in the constructor: 0 for any, 1 for
    // masculin, 2 for feminin.
    r.sex = Sex->currentIndex();
    r.from = Data0->date();
    r.to = Data1->date();
    r.localityText = Localit->currentText();
    r.sexText = Sex->currentText();
    return r;
}

void ShowEviPop(AppContext &ctx, TEviPop &window)
{
    const QString title = QStringLiteral("Evidenta populatiei");
    std::optional<EviPopRequest> request;
    try {
        // Only localities of volumes with TIPRA = 1 are offered. An SqlError here stops the entry
        // before any window shows.
        request = window.choose(DistinctValues(ctx.db, QStringLiteral("Volume"), QStringLiteral("LOCALIT"),
                                               QStringLiteral("TIPRA = ?"), {1}));
    } catch (const SqlError &e) {
        Mesaj(title, QStringLiteral("Localitatile nu au putut fi citite din baza de date.\r") + e.message(),
              BtnOk, MsgError);
        return;
    }
    if (!request)
        return;
    // The list goes to the data folder rather than the temporary folder, and is written for the
    // selected year converted to an int.
    RunListReport(ctx, title, [&](TExportXLSModel &engine) {
        return WriteEviPop(ctx.db, engine, ctx.folders.DataFolder, *request, ctx.selectedYear.toInt(), true);
    });
}
