/*
 * Implements the register window page that lists the households of one locality, type and volume.
 * Three combo boxes cascade: a locality change refills the types, a type change refills the volume
 * numbers, and any change requeries the household list held by the window. The requery goes
 * through a CountedEntry, so calls that arrive during a refresh collapse into one repeat. The
 * buttons open the volume and position dialogs and pass their answers to VolumeStore,
 * PositionStore or RenumberLocality. Each store call runs between BeginBusy and EndBusy; on
 * SqlError the window reports the error and the list is requeried. m_filterBlocked keeps the
 * page's own combo refills from starting refreshes.
 */
#include "households/ui/householdlistpage.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "households/householdlist.h"
#include "households/positionstore.h"
#include "households/renumbering.h"
#include "households/ui/opisorder.h"
#include "households/ui/personfind.h"
#include "households/ui/positiondialog.h"
#include "households/ui/registerhost.h"
#include "households/ui/volumedialog.h"
#include "households/volumestore.h"
#include "reports/printouts.h"
#include "reports/ui/adeverintaf.h"
#include "widgets/ui/combos.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Line separator inside the messages shown to the clerk.
const QString LineBreak = QStringLiteral("\r\n");

// Selects the first item, or none (-1) when the list is empty. The combo's signals fire unless the
// caller blocks them.
void fillCombo(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

} // namespace

HouseholdListPage::HouseholdListPage(RegisterHost &window, AppContext &ctx)
    : QWidget(window.pageParent()), m_window(window), m_ctx(ctx)
{
    setObjectName(QStringLiteral("P1"));
    m_volAdd = new TVolAdd(ctx, this);
    m_modiRol = new TModiROL(ctx, this);
    m_opisOrd = new TOpisOrd(this);

    auto *title = new QLabel(QStringLiteral("Lista Gospodariilor"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);

    LocalitC = new QComboBox(this);
    // A locality may have 40 characters: the box keeps a sensible width and its list shows them
    // whole.
    LocalitC->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LocalitC->setMinimumContentsLength(24);
    TipRAC = new QComboBox(this);
    TipRAC->setMinimumWidth(60);
    VolumC = new QComboBox(this);
    VolumC->setMinimumWidth(80);
    // Each combo passes itself, so FiltruCombo knows which lower lists to refill.
    for (QComboBox *combo : {LocalitC, TipRAC, VolumC})
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int) { FiltruCombo(combo); });
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Localitatea"), this));
    filters->addWidget(LocalitC);
    filters->addSpacing(10);
    filters->addWidget(new QLabel(QStringLiteral("TIP"), this));
    filters->addWidget(TipRAC);
    filters->addSpacing(10);
    filters->addWidget(new QLabel(QStringLiteral("Volumul"), this));
    filters->addWidget(VolumC);
    filters->addStretch();

    AddVolB = listButton(QStringLiteral("&Adauga Volum"), QStringLiteral("Adauga un volum nou, gol."));
    ModVolB = listButton(QStringLiteral("&Modifica Volum"), QStringLiteral("Modifica volumul ales."));
    DelVolB = listButton(QStringLiteral("&Sterge Volum"), QStringLiteral("Sterge volumul ales."));
    AddPozB = listButton(QStringLiteral("A&dauga pozitie"), QStringLiteral("Adauga o pozitie noua."));
    ModPozB = listButton(QStringLiteral("Modifica &pozitie"), QStringLiteral("Modifica pozitia selectata."));
    DelPozB = listButton(QStringLiteral("Sterge po&zitie"), QStringLiteral("Sterge pozitia selectata."));
    OpisB = listButton(QStringLiteral("&Opis"), QStringLiteral("Listeaza Opisul volumului ales."));
    RenumB = listButton(QStringLiteral("Renumeroteaza"),
                        QStringLiteral("Renumeroteaza toata localitatea pe tipul ales, incepand cu "
                                       "volumul selectat."));
    CautareB = listButton(QStringLiteral("&Cautare om"), QStringLiteral("Cauta o pozitie."));
    AdeverintaB = listButton(QStringLiteral("Ade&verinta"), QStringLiteral("Listeaza adeverinta."));
    // Does nothing without a current row. The certificate dialog is created as a child on first
    // use and found again with findChild afterwards, so one instance is reused.
    connect(AdeverintaB, &QPushButton::clicked, this, [this, &ctx] {
        if (currentRow() < 0)
            return;
        auto *certificates = findChild<TAdeverintaF *>();
        if (!certificates)
            certificates = new TAdeverintaF(ctx, this);
        certificates->ShowFor(m_window.households()->idid(currentRow()), m_window.year());
    });
    auto *find = new TOmFind(ctx, this);
    // The search dialog is created once, here, and shared by every click.
    connect(CautareB, &QPushButton::clicked, this,
            [this, find] { SearchPersonInRegister(m_window, *find, CautareB); });

    connect(AddVolB, &QPushButton::clicked, this, &HouseholdListPage::AddVolumeClick);
    connect(ModVolB, &QPushButton::clicked, this, &HouseholdListPage::ModifyVolumeClick);
    connect(DelVolB, &QPushButton::clicked, this, &HouseholdListPage::DeleteVolumeClick);
    connect(AddPozB, &QPushButton::clicked, this, &HouseholdListPage::AddPositionClick);
    connect(ModPozB, &QPushButton::clicked, this, &HouseholdListPage::ModifyPositionClick);
    connect(DelPozB, &QPushButton::clicked, this, &HouseholdListPage::DeletePositionClick);
    connect(RenumB, &QPushButton::clicked, this, &HouseholdListPage::RenumberClick);
    connect(OpisB, &QPushButton::clicked, this, &HouseholdListPage::OpisClick);

    auto *buttons = new QGridLayout;
    const QList<QPushButton *> top = {AddVolB, ModVolB, DelVolB, RenumB, OpisB};
    const QList<QPushButton *> bottom = {AddPozB, ModPozB, DelPozB, CautareB, AdeverintaB};
    // top[i] sits above bottom[i]; both lists have five buttons.
    for (int i = 0; i < top.size(); ++i) {
        buttons->addWidget(top[i], 0, i);
        buttons->addWidget(bottom[i], 1, i);
    }
    // The buttons keep their own width, also when a read-only clerk sees only one of them.
    buttons->setColumnStretch(int(top.size()), 1);

    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(SMDBGrid3, 1);
}

HouseholdListPage::~HouseholdListPage() = default;

QPushButton *HouseholdListPage::listButton(const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, this);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

void HouseholdListPage::buildGrid()
{
    SMDBGrid3 = new QTableView(this);
    SMDBGrid3->setObjectName(QStringLiteral("SMDBGrid3"));
    SMDBGrid3->setModel(m_window.households());
    SMDBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGrid3->verticalHeader()->hide();
    SMDBGrid3->verticalHeader()->setDefaultSectionSize(22);
    SMDBGrid3->setAlternatingRowColors(true);
    // The name and the address share the width; the narrow columns keep what their contents
    // need, so the scroll bar never cuts "Pagina" and no horizontal bar appears.
    QHeaderView *header = SMDBGrid3->horizontalHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    for (int c = 0; c < HouseholdList::ColumnCount; ++c)
        header->setSectionResizeMode(c, (c == HouseholdList::Denumire || c == HouseholdList::Domiciliul)
                                            ? QHeaderView::Stretch
                                            : QHeaderView::ResizeToContents);
    SMDBGrid3->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SMDBGrid3->setTextElideMode(Qt::ElideRight);
    SMDBGrid3->setWordWrap(false); // a long name ends in "...", not at its last whole word
    // The filter lets the page catch the Delete key on the grid.
    SMDBGrid3->installEventFilter(this);
    // Each change of the current row lets the window follow the household shown.
    connect(SMDBGrid3->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { m_window.OxAfterScroll(); });
    // A double click edits only while the modify button is visible, that is, not for a read-only
    // clerk.
    connect(SMDBGrid3, &QTableView::doubleClicked, this, [this] {
        if (!ModPozB->isHidden())
            ModifyPositionClick();
    });
}

bool HouseholdListPage::eventFilter(QObject *watched, QEvent *event)
{
    // Delete is always consumed, even for a read-only clerk, so the grid never handles it itself.
    if (watched == SMDBGrid3 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (!DelPozB->isHidden())
            DeletePositionClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HouseholdListPage::applyRights(bool readOnly)
{
    // Every button except CautareB; searching stays available to a read-only clerk.
    for (QPushButton *b : {AddVolB, ModVolB, DelVolB, AddPozB, ModPozB, DelPozB, RenumB, AdeverintaB, OpisB})
        b->setVisible(!readOnly);
}

void HouseholdListPage::prepare()
{
    // Blocked while the localities are loaded. A loading error is reported, and the cascade below
    // still runs.
    m_filterBlocked = true;
    try {
        fillLocalities();
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Evidenta gospodarii"), e);
    }
    m_filterBlocked = false;
    // Clears any count left over, so running() does not make FiltruCombo skip the refresh.
    m_requery.reset();
    FiltruCombo(LocalitC);
}

void HouseholdListPage::loadHousehold(qint64 idid, const QString &)
{
    // The list is refreshed before selecting; a negative idid leaves the selection made by
    // refreshList.
    RequeryHouseholds();
    if (idid >= 0)
        m_window.selectHousehold(idid);
}

void HouseholdListPage::fillLocalities()
{
    // Signals are blocked, so the refill does not start FiltruCombo; the caller decides when the
    // cascade runs.
    const QSignalBlocker block(LocalitC);
    fillCombo(LocalitC, VolumeLocalities(m_ctx.db));
    FitPopupToItems(LocalitC);
}

// The localities exactly as the box lists them, handed to the position dialog.
QStringList HouseholdListPage::shownLocalities() const
{
    QStringList localities;
    for (int i = 0; i < LocalitC->count(); ++i)
        localities << LocalitC->itemText(i);
    return localities;
}

// ---- filter lists and the list ------------------------------------------------------------

void HouseholdListPage::FiltruCombo(QComboBox *changed)
{
    // Its own changes of the lists arrive here too: they must not refresh a second time.
    if (m_filterBlocked || m_requery.running())
        return;
    // Set so that the currentIndexChanged signals raised by fillCombo below return at once.
    // Example: a locality change refills the types, then, with changed set to TipRAC, the volumes.
    // A type change refills only the volumes. A volume change refills nothing and goes straight to
    // the requery. The busy display has two steps in every case.
    m_filterBlocked = true;
    m_window.BeginBusy(2);
    try {
        if (changed == LocalitC) {
            fillCombo(TipRAC, VolumeTypes(m_ctx.db, LocalitC->currentText()));
            changed = TipRAC;
        }
        m_window.StepBusy();
        if (changed == TipRAC)
            fillCombo(VolumC, VolumeNumbers(m_ctx.db, LocalitC->currentText(), TipRAC->currentText()));
        m_window.StepBusy();
    } catch (const SqlError &e) {
        // Cleared before reporting, so later changes still work. A failed refill does not requery.
        m_filterBlocked = false;
        m_window.failed(QStringLiteral("Evidenta gospodarii"), e);
        return;
    }
    m_window.EndBusy();
    m_filterBlocked = false;
    // Called only after unblocking, because RequeryHouseholds itself does not look at
    // m_filterBlocked.
    RequeryHouseholds();
}

void HouseholdListPage::RequeryHouseholds()
{
    try {
        // A call made while refreshList runs is only counted, and refreshList runs once more
        // afterwards. CountedEntry clears its count when the work throws.
        m_requery.run([this] { refreshList(); });
    } catch (const SqlError &e) {
        // On failure the list is emptied, the window is told, no row is current, and the error is
        // shown.
        m_window.households()->clear();
        m_window.afterListOpen();
        selectRow(-1);
        Mesaj(QStringLiteral("Evidenta gospodarii"), e.message(), BtnOk, MsgError);
    }
}

void HouseholdListPage::refreshList()
{
    // Repainting and selection signals are held back during the requery, so the window does not
    // follow intermediate rows. selectRow(0) then notifies it once.
    SMDBGrid3->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(SMDBGrid3->selectionModel());
        m_window.households()->requery(m_ctx.db, LocalitC->currentText(), TipRAC->currentText(),
                                       VolumC->currentText());
    }
    SMDBGrid3->setUpdatesEnabled(true);
    m_window.afterListOpen();
    selectRow(0);
}

// Puts the three boxes on the given texts, each one filled with its signals blocked, so the whole
// change ends in a single requery. Used after volume and position edits so the list shows the
// volume affected.
void HouseholdListPage::SelectVolume(const QString &locality, const QString &type, const QString &volume)
{
    m_filterBlocked = true;
    m_window.BeginBusy(3);
    try {
        Database &db = m_ctx.db;
        {
            const QSignalBlocker block(LocalitC);
            fillCombo(LocalitC, VolumeLocalities(db));
            SelectComboText(LocalitC, locality);
        }
        m_window.StepBusy();
        {
            const QSignalBlocker block(TipRAC);
            fillCombo(TipRAC, VolumeTypes(db, locality));
            SelectComboText(TipRAC, type);
        }
        m_window.StepBusy();
        {
            const QSignalBlocker block(VolumC);
            fillCombo(VolumC, VolumeNumbers(db, locality, type));
            SelectComboText(VolumC, volume);
        }
        m_window.StepBusy();
    } catch (const SqlError &e) {
        m_filterBlocked = false;
        m_window.failed(QStringLiteral("Evidenta gospodarii"), e);
        return;
    }
    m_window.EndBusy();
    m_filterBlocked = false;
    RequeryHouseholds();
}

// -1 when the grid has no valid current index, or when its row is past the list's count.
int HouseholdListPage::currentRow() const
{
    const QModelIndex current = SMDBGrid3->currentIndex();
    return current.isValid() && current.row() < m_window.households()->count() ? current.row() : -1;
}

void HouseholdListPage::selectRow(int row)
{
    HouseholdList *list = m_window.households();
    {
        // Blocked so the window is notified exactly once, by the OxAfterScroll call below, whether
        // a row is selected or the selection is cleared.
        const QSignalBlocker block(SMDBGrid3->selectionModel());
        if (row >= 0 && row < list->count()) {
            SMDBGrid3->setCurrentIndex(list->index(row, 0));
            SMDBGrid3->selectRow(row);
            SMDBGrid3->scrollTo(list->index(row, 0));
        } else {
            SMDBGrid3->setCurrentIndex(QModelIndex());
            SMDBGrid3->clearSelection();
        }
    }
    m_window.OxAfterScroll();
}

// ---- volumes --------------------------------------------------------------------------------

void HouseholdListPage::AddVolumeClick()
{
    VolumeStore store(m_ctx);
    try {
        m_volAdd->FillVolumeLists(store.LocalityCodes());
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Adaugare volum"), e);
        return;
    }
    // An empty answer means the clerk cancelled.
    const std::optional<VolumeChoice> choice = m_volAdd->VolumeDialog(QStringLiteral("Adaugare volum nou"));
    if (!choice)
        return;
    const VolumeValues &v = choice->values;
    m_window.BeginBusy(2);
    try {
        // The store reports its progress through the window's busy steps.
        store.AddVolumeWithFirstPosition(v, m_window.busySteps());
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Adaugare volum"), e);
        RequeryHouseholds();
        return;
    }
    m_window.EndBusy();
    // The boxes are moved to the new volume, given by its numbers as text, and the list shows it.
    SelectVolume(v.locality, QString::number(v.type), QString::number(v.volume));
    Mesaj(QStringLiteral("Adaugare volum"), QStringLiteral("Volumul a fost adaugat cu succes!"), BtnOk,
          MsgInformation);
}

void HouseholdListPage::ModifyVolumeClick()
{
    HouseholdList *list = m_window.households();
    if (list->count() == 0) {
        WarnAt(SMDBGrid3, QStringLiteral("Nu aveti ce modifica!"));
        return;
    }
    VolumeStore store(m_ctx);
    // The volume is taken from row 0's IDVOL.
    const qint64 idvol = list->value(0, QStringLiteral("IDVOL")).toLongLong();
    try {
        const std::optional<VolumeRecord> shown = store.byId(idvol);
        // The volume is gone; only the list is refreshed.
        if (!shown) {
            RequeryHouseholds();
            return;
        }
        m_volAdd->FillVolumeLists(store.LocalityCodes());
        m_volAdd->showVolume(shown->values);
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Modificare Volum"), e);
        return;
    }
    const std::optional<VolumeChoice> choice =
        m_volAdd->VolumeDialog(QStringLiteral("Modificare Volum"), idvol);
    if (!choice)
        return;
    const VolumeValues &v = choice->values;
    m_window.BeginBusy(1);
    try {
        // renumber comes from the dialog's answer and is passed on to the store.
        store.ChangeVolume(idvol, v, choice->renumber, m_window.busySteps());
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Modificare Volum"), e);
        RequeryHouseholds();
        return;
    }
    m_window.EndBusy();
    // The boxes follow the volume's values as changed, which may name another locality, type or
    // number.
    SelectVolume(v.locality, QString::number(v.type), QString::number(v.volume));
}

void HouseholdListPage::DeleteVolumeClick()
{
    if (m_window.households()->count() == 0) {
        WarnAt(SMDBGrid3, QStringLiteral("Nu aveti ce sterge!"));
        return;
    }
    const QString title = QStringLiteral("Stergere volum");
    // Two confirmations; the first defaults to No.
    if (Mesaj(title,
              QStringLiteral("Doriti sa stergeti Volumul ") + VolumC->currentText() +
                  QStringLiteral(" din ") + LocalitC->currentText() + QStringLiteral(" ??"),
              BtnYesNoDefaultNo, MsgWarning) != ResYes)
        return;
    if (Mesaj(title,
              QStringLiteral("ATENTIE !") + LineBreak + QStringLiteral("Il stergem de tot de tot !!") +
                  LineBreak + QStringLiteral("Sigur continuam ?"),
              BtnYesNo, MsgWarning) != ResYes)
        return;
    const qint64 idvol = m_window.households()->value(0, QStringLiteral("IDVOL")).toLongLong();
    m_window.BeginBusy(25);
    try {
        VolumeStore(m_ctx).DeleteVolume(idvol, m_window.busySteps());
        // The localities are reloaded because the deleted volume may have been its locality's
        // last. The cascade from LocalitC below then refills the lower boxes and the list.
        fillLocalities();
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        RequeryHouseholds();
        return;
    }
    m_window.EndBusy();
    FiltruCombo(LocalitC);
}

void HouseholdListPage::RenumberClick()
{
    const QString title = QStringLiteral("Renumerotare");
    const QString locality = LocalitC->currentText();
    const QString type = TipRAC->currentText();
    const QString volume = VolumC->currentText();
    // The confirmation comes before the emptiness check. The type and volume texts are turned into
    // numbers with NumberOrZero.
    if (Mesaj(title,
              QStringLiteral("Doriti sa renumerotati localitatea ") + locality + QStringLiteral(" TIP ") +
                  type + LineBreak + QStringLiteral("incepand cu volumul ") + volume + QStringLiteral("?"),
              BtnYesNo, MsgWarning) != ResYes)
        return;
    if (m_window.households()->count() == 0) {
        Mesaj(title, QStringLiteral("Nu aveti ce renumerota!"), BtnOk, MsgError);
        return;
    }
    m_window.BeginBusy(1);
    RenumberResult result;
    try {
        result =
            RenumberLocality(m_ctx, locality, NumberOrZero(type), NumberOrZero(volume), m_window.busySteps());
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        RequeryHouseholds();
        return;
    }
    m_window.EndBusy();
    RequeryHouseholds();
    // The last row is selected after the requery; with an empty list, selectRow clears the
    // selection.
    selectRow(m_window.households()->count() - 1);
    const QString done = QStringLiteral("Renumerotarea s-a facut cu bine!");
    if (result.overfull.isEmpty()) {
        Mesaj(title, done, BtnOk, MsgInformation);
        return;
    }
    // The households past a volume's capacity have no physical page in it: the clerk must add
    // a volume or enlarge this one.
    Mesaj(title,
          done + LineBreak + OverfullText(result.overfull) + LineBreak +
              QStringLiteral("Adaugati un volum nou sau mariti numarul de pozitii al volumului."),
          BtnOk, MsgWarning);
}

// ---- positions ------------------------------------------------------------------------------

void HouseholdListPage::AddPositionClick()
{
    // Adding a position needs a volume; the hint points at the add-volume button.
    if (VolumC->currentText().trimmed().isEmpty()) {
        WarnAt(AddVolB, QStringLiteral("Adaugati mai intai un volum!"));
        return;
    }
    qint64 idvol = -1;
    try {
        // The volume is looked up from the texts shown. If it is gone, only the list is refreshed.
        const std::optional<VolumeRecord> vol =
            VolumeStore(m_ctx).find(LocalitC->currentText(), NumberOrZero(TipRAC->currentText()),
                                    NumberOrZero(VolumC->currentText()));
        if (!vol) {
            RequeryHouseholds();
            return;
        }
        idvol = vol->idvol;
        m_modiRol->ResetPositionDialog(shownLocalities(), AllVolumeNumbers(m_ctx.db));
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Adaugare pozitie"), e);
        return;
    }
    // A new position has no household name to show yet.
    m_modiRol->showPlace(LocalitC->currentText(), TipRAC->currentText(), VolumC->currentText(), QString());
    const std::optional<PositionChoice> choice =
        m_modiRol->PositionDialog(QStringLiteral("Adaugare pozitie"), -1, true, idvol);
    if (!choice)
        return;
    const PositionInput &in = choice->input;
    m_window.BeginBusy(2);
    // Starts from the requested position, so the comparison below can tell whether another one was
    // given.
    AddedPosition added{-1, in.position};
    try {
        PositionStore store(m_ctx);
        // A proposed position left unchanged and without making room may be replaced by the
        // volume's next free one. Example: 57 is proposed, another workstation takes it, and the
        // largest position is 60, so 61 is given and reported below. Otherwise AddPosition either
        // makes room or refuses a taken position. choice->idvol is the volume chosen in the
        // dialog.
        if (choice->proposed && !choice->makeRoom)
            added = store.AddProposedPosition(choice->idvol, in.position, in.page, in.rol, in.cancelled);
        else
            added.idid = store.AddPosition(choice->idvol, in.position, in.page, in.rol, choice->makeRoom,
                                           in.cancelled);
        m_window.StepBusy();
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Adaugare pozitie"), e);
        RequeryHouseholds();
        return;
    }
    // The suggestion for the next new position follows only a position that was stored.
    RememberPosition(m_ctx.settings, added.position, choice->idvol);
    m_window.EndBusy();
    RequeryHouseholds();
    m_window.selectHousehold(added.idid);
    if (added.position != in.position)
        Mesaj(QStringLiteral("Adaugare pozitie"),
              QStringLiteral("Pozitia %1 a fost ocupata intre timp de alt calculator.").arg(in.position) +
                  LineBreak + QStringLiteral("Gospodaria a fost adaugata la pozitia %1.").arg(added.position),
              BtnOk, MsgInformation);
}

void HouseholdListPage::ModifyPositionClick()
{
    // Acts only while the window shows page 1, where this list is.
    if (m_window.page() != 1)
        return;
    HouseholdList *list = m_window.households();
    const int row = currentRow();
    if (list->count() == 0 || row < 0) {
        WarnAt(SMDBGrid3, QStringLiteral("Alegeti mai intai o pozitie!"));
        return;
    }
    // Read before the dialog opens, so the household can be selected again after the move.
    const qint64 idid = list->idid(row);
    const qint64 idvol = list->value(row, QStringLiteral("IDVOL")).toLongLong();
    try {
        m_modiRol->ResetPositionDialog(shownLocalities(), AllVolumeNumbers(m_ctx.db));
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Modificare pozitie"), e);
        return;
    }
    m_modiRol->showPlace(list->text(row, QStringLiteral("LOCALIT")), list->text(row, QStringLiteral("TIPRA")),
                         list->text(row, QStringLiteral("VOLUM")), list->text(row, QStringLiteral("NUMEAF")));
    // The dialog starts from the row's current position, ROL, page and cancel mark.
    m_modiRol->showPosition(
        list->value(row, QStringLiteral("POZ")).toInt(), list->text(row, QStringLiteral("ROL")),
        list->value(row, QStringLiteral("PAG")).toInt(), list->text(row, QStringLiteral("ANULAT")));
    const std::optional<PositionChoice> choice =
        m_modiRol->PositionDialog(QStringLiteral("Modificare pozitie"), idid, false, idvol);
    if (!choice)
        return;
    const PositionInput &in = choice->input;
    m_window.BeginBusy(2);
    try {
        PositionStore(m_ctx).ChangePosition(in, choice->idvol, choice->makeRoom);
        m_window.StepBusy();
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Modificare pozitie"), e);
        RequeryHouseholds();
        return;
    }
    m_window.EndBusy();
    // The boxes follow the destination the dialog named, so the household is found in its new
    // volume.
    SelectVolume(in.locality, in.type, in.volume);
    m_window.selectHousehold(idid);
}

void HouseholdListPage::DeletePositionClick()
{
    HouseholdList *list = m_window.households();
    // Deleting the only household goes through the volume deletion and its confirmations; an empty
    // list gets that method's warning.
    if (list->count() <= 1) {
        DeleteVolumeClick();
        return;
    }
    // With no current row, row 0 is the one deleted.
    const int row = qMax(0, currentRow());
    const QString title = QStringLiteral("Stergere pozitie");
    if (Mesaj(title,
              QStringLiteral("Doriti sa stergeti Pozitia ") + list->text(row, QStringLiteral("POZ")) +
                  QStringLiteral(" din Volumul ") + list->text(row, QStringLiteral("VOLUM")) +
                  QStringLiteral(" loc.") + list->text(row, QStringLiteral("LOCALIT")) +
                  QStringLiteral(" ??"),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    const bool renumber = Mesaj(title, QStringLiteral("Dupa stergere, renumerotam pozitiile urmatoare?"),
                                BtnYesNo, MsgConfirmation) == ResYes;
    // 24 steps: the store's 23 plus the renumbering step.
    m_window.BeginBusy(24);
    const qint64 idid = list->idid(row);
    // The next row, or the row itself when it is the last one. That household is then gone,
    // selectHousehold fails, and row 0 is selected. Example: deleting row 9 of 10 ends on row 0.
    const qint64 neighbour = list->idid(row + 1 < list->count() ? row + 1 : row);
    try {
        PositionStore(m_ctx).DeletePosition(idid, renumber, m_window.busySteps());
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        RequeryHouseholds();
        return;
    }
    m_window.EndBusy();
    RequeryHouseholds();
    if (!m_window.selectHousehold(neighbour))
        selectRow(0);
}

void HouseholdListPage::OpisClick()
{
    const HouseholdList *list = m_window.households();
    if (list->count() == 0) {
        WarnAt(SMDBGrid3, QStringLiteral("Nu aveti ce exporta!"));
        return;
    }
    // An empty answer means the clerk cancelled the order choice.
    const std::optional<OpisOrder> order = m_opisOrd->choose();
    if (!order)
        return;
    QList<OpisLine> lines;
    lines.reserve(list->count());
    // One index line per row of the list, with its position, name, ROL and address.
    for (int row = 0; row < list->count(); ++row)
        lines.append({list->value(row, QStringLiteral("POZ")).toLongLong(),
                      list->text(row, QStringLiteral("NUMEAF")), list->text(row, QStringLiteral("ROL")),
                      list->text(row, QStringLiteral("ADRESAAF"))});
    // The volume heading comes from the three boxes.
    const VolumeHeading volume{LocalitC->currentText(), TipRAC->currentText(), VolumC->currentText()};
    const QString dataFolder = m_ctx.folders.DataFolder;
    m_window.runReport(QStringLiteral("Opis"), [&](TExportXLSModel &engine) {
        return WriteVolumeIndex(engine, dataFolder, volume, lines, *order, true);
    });
}
