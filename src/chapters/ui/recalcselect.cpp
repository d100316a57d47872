/*
 * Provides the dialog that picks households and chapters for recalculating chapters 2a and 3, and
 * RunRecalculation, which drives the whole run. RunRecalculation takes the current household's
 * place from the window, loads the four lists and runs the dialog. It then stores the ticked
 * chapters in the settings and selects the matching households. After a confirmation when more
 * than one matches, it logs the request and recalculates with the window busy. The dialog's state
 * leaves through request, where the first item of a list means no filter.
 */
#include "chapters/ui/recalcselect.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/gradientband.h"
#include "feedback/ui/hints.h"
#include "history/changelog.h"
#include "households/householdlist.h"
#include "households/ui/registerhost.h"
#include "widgets/ui/combos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Recalculare Cap.2a) si Cap.3");

// Creates one selection list with its object name; the minimum contents length of 14 characters
// keeps a short list from shrinking.
QComboBox *list(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumContentsLength(14);
    return box;
}

// Replaces the items, then selects the one matching the current text after trimming, and sizes the
// popup to the items.
void fill(QComboBox *box, const QStringList &items, const QString &current)
{
    box->clear();
    box->addItems(items);
    SelectComboText(box, current.trimmed());
    FitPopupToItems(box);
}

// Index 0 gives nullopt, so request sets no restriction for that list. Any other item is converted
// by NumberOrZero, e.g. an item reading 17 gives 17.
std::optional<int> numberOf(const QComboBox *box)
{
    if (box->currentIndex() == 0)
        return std::nullopt;
    return NumberOrZero(box->currentText());
}

} // namespace

// Lays out the coloured title band, the four lists in a form, the two chapter boxes and the
// buttons. Recalculeaza goes through RecalcClick, and Inchide rejects.
TRecalcSelect::TRecalcSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRecalcSelect"));
    setWindowTitle(QStringLiteral("Recalculare"));
    auto *layout = new QVBoxLayout(this);

    auto *band = new GradientBand(this);
    band->setColours(QColor(0xB9, 0xCC, 0xE8), QColor(0x1F, 0x3A, 0x6E));
    auto *bandLayout = new QHBoxLayout(band);
    auto *title = new QLabel(QStringLiteral("Recalculare Cap.2 a) si Cap.3 dupa Cap.2 b)"), band);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: white;"));
    bandLayout->addWidget(title);
    layout->addWidget(band);

    auto *which = new QGroupBox(QStringLiteral("Alegeti gospodariile la care recalculam"), this);
    auto *form = new QFormLayout(which);
    Localit = list(which, "Localit");
    Tip = list(which, "Tip");
    Volum = list(which, "Volum");
    Poz = list(which, "Poz");
    form->addRow(QStringLiteral("Localitatea"), Localit);
    form->addRow(QStringLiteral("TIP"), Tip);
    form->addRow(QStringLiteral("Volumul"), Volum);
    form->addRow(QStringLiteral("Pozitia"), Poz);
    layout->addWidget(which);

    auto *what = new QGroupBox(QStringLiteral("Alegeti ce capitole sa recalculam"), this);
    auto *checks = new QHBoxLayout(what);
    Cap2aR = new QCheckBox(QStringLiteral("Capitolul 2 a)"), what);
    Cap2aR->setObjectName(QStringLiteral("Cap2aR"));
    Cap3R = new QCheckBox(QStringLiteral("Capitolul 3"), what);
    Cap3R->setObjectName(QStringLiteral("Cap3R"));
    checks->addWidget(Cap2aR);
    checks->addWidget(Cap3R);
    checks->addStretch();
    layout->addWidget(what);

    auto *buttons = new QHBoxLayout;
    auto *recalc = new QPushButton(QStringLiteral("&Recalculeaza"), this);
    recalc->setObjectName(QStringLiteral("RecalcBut"));
    auto *close = new QPushButton(QStringLiteral("&Inchide"), this);
    close->setObjectName(QStringLiteral("InchideBut"));
    buttons->addStretch();
    buttons->addWidget(recalc);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(recalc, &QPushButton::clicked, this, &TRecalcSelect::RecalcClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// With neither box ticked, the dialog warns at the first box and stays open. Otherwise it accepts,
// so a request from RunRecalcSelect has at least one chapter.
void TRecalcSelect::RecalcClick()
{
    if (!Cap2aR->isChecked() && !Cap3R->isChecked()) {
        WarnAt(Cap2aR, QStringLiteral("Trebuie sa alegeti macar un capitol de recalculat!"));
        return;
    }
    accept();
}

// The locality is set only when an item other than the first is chosen, and the three numbers
// follow the same rule through numberOf. The shown texts, including the first item's text, are
// copied for the log entry.
RecalcRequest TRecalcSelect::request() const
{
    RecalcRequest r;
    if (Localit->currentIndex() != 0)
        r.selection.locality = Localit->currentText();
    r.selection.type = numberOf(Tip);
    r.selection.volume = numberOf(Volum);
    r.selection.position = numberOf(Poz);
    r.chapters = {Cap2aR->isChecked(), Cap3R->isChecked()};
    r.localityText = Localit->currentText();
    r.typeText = Tip->currentText();
    r.volumeText = Volum->currentText();
    r.positionText = Poz->currentText();
    return r;
}

void TRecalcSelect::prepare(const RecalcLists &lists, const RecalcPlace &current,
                            const RecalcChapters &ticked)
{
    fill(Localit, lists.localities, current.locality);
    fill(Tip, lists.types, current.type);
    fill(Volum, lists.volumes, current.volume);
    fill(Poz, lists.positions, current.position);
    Cap2aR->setChecked(ticked.cap2a);
    Cap3R->setChecked(ticked.cap3);
}

std::optional<RecalcRequest> TRecalcSelect::RunRecalcSelect(const RecalcLists &lists,
                                                            const RecalcPlace &current,
                                                            const RecalcChapters &ticked)
{
    prepare(lists, current, ticked);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return request();
}

// The current place stays empty when the window has no list or no current row, so the lists then
// start unselected by it.
void RunRecalculation(AppContext &ctx, RegisterHost &window)
{
    RecalcPlace current;
    if (HouseholdList *households = window.households(); households && window.currentRow() >= 0) {
        const int row = window.currentRow();
        current = {
            households->text(row, QStringLiteral("LOCALIT")), households->text(row, QStringLiteral("TIPRA")),
            households->text(row, QStringLiteral("VOLUM")), households->text(row, QStringLiteral("POZ"))};
    }
    std::optional<RecalcRequest> request;
    QList<RecalcHousehold> chosen;
    // Loading the lists, the dialog, the settings write and the selection share one SqlError
    // handler, which reports through the window and ends the run. A failed settings write only
    // warns, and the run goes on.
    try {
        const RecalcLists lists = LoadRecalcLists(ctx.db);
        TRecalcSelect dialog(window.pageParent());
        request = dialog.RunRecalcSelect(lists, current, ReadRecalcChapters(ctx.settings));
        if (!request)
            return;
        if (!WriteRecalcChapters(ctx.settings, request->chapters))
            Mesaj(Title, ctx.settings.lastDataError(), BtnOk, MsgWarning);
        chosen = SelectRecalcHouseholds(ctx.db, request->selection);
    } catch (const SqlError &e) {
        window.failed(Title, e);
        return;
    }
    // No match ends the run with an error message after the dialog has closed.
    if (chosen.isEmpty()) {
        Mesaj(QStringLiteral("Recalculare Cap.2a) si 3"),
              QStringLiteral("Nu exista nicio gospodarie cu aceste conditii!"), BtnOk, MsgError);
        return;
    }
    const QString label = RecalcChapterLabel(request->chapters);
    // A single household is recalculated without asking. For more, any answer but Yes cancels,
    // e.g. 12 matches ask about 12 households.
    if (chosen.size() > 1 &&
        Mesaj(
            QStringLiteral("Recalculare ") + label,
            QStringLiteral("Exista %1 gospodarii cu aceste conditii.\r\nLe recalculam ?").arg(chosen.size()),
            BtnYesNo, MsgConfirmation) != ResYes)
        return;

    const int year = window.year().toInt();
    // The bar gets one step per household, and busySteps is passed so that the recalculation can
    // advance it.
    window.BeginBusy(int(chosen.size()));
    try {
        // The log entry is written before the recalculation, so it remains even when the
        // recalculation fails.
        WriteLog(ctx, RecalcLogText(request->chapters, request->localityText, request->typeText,
                                    request->volumeText, request->positionText));
        RecalculateHouseholds(ctx.db, chosen, year, request->chapters, window.busySteps());
    } catch (const SqlError &e) {
        window.failed(Title, e);
        return;
    } catch (const RecalcFailure &f) {
        window.EndBusy();
        Mesaj(Title, f.text(), BtnOk, MsgError);
        return;
    }
    window.EndBusy();
    Mesaj(Title, QStringLiteral("Recalcularea s-a incheiat cu succes!"), BtnOk, MsgInformation);
}
