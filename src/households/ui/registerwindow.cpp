/*
 * Runs the household register window. At the top is a summary band with the household's name,
 * place, a record navigator and a member list. On the left is a column of chapter buttons with a
 * busy bar, and on the right a stack of pages in which only the household list is filled. The
 * locality, type and volume combos cascade through FiltruCombo into a requery of the list, and
 * every change of the current row goes through OxAfterScroll to refresh the summary and members.
 * The volume and position buttons call the stores with the window as progress reporter, then
 * reselect the affected volume or household. m_filterBlocked and the guards m_requery,
 * m_pageSwitch and m_scroll keep the cascades from re-entering themselves.
 */
#include "households/ui/registerwindow.h"

#include "db/sqlerror.h"
#include "households/householdlist.h"
#include "households/positionstore.h"
#include "households/renumbering.h"
#include "households/ui/positiondialog.h"
#include "households/ui/volumedialog.h"
#include "households/volumestore.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/ui/combos.h"
#include "shell/ui/gradientband.h"
#include "shell/ui/hints.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lines in the clerk's messages are separated by CR LF.
const QString LineBreak = QStringLiteral("\r\n");

// Indexed by page number minus one. Button k shows PageCaptions[k - 1], and the stack shows page k
// at index k - 1.
const char *const PageCaptions[TEvidente::PageCount] = {
    "Gospodarii",
    "Date de identificare",
    "Cap.1 - Componenta gospodariei ",
    "Cap.2a - Terenuri in proprietate",
    "Cap.2b - Identificarea pe parcele",
    "Cap.2c - Identificarea padurilor",
    "Cap.3 - Modul de utilizare a suprafetelor",
    "Cap.4a - Suprafata arabila pe raza loc.",
    "Cap.4b - Supraf.cultivata in sere si solarii",
    "Cap.4c - Supraf.cultivata cu legume",
    "Cap.5a - Numarul pomilor razleti",
    "Cap.5b - Supraf.plantatiilor pomicole",
    "Cap.5c - Alte plantatii pomicole",
    "Cap.5d - Vii, pepiniere viticole si hameisti",
    "Cap.6 - Suprafete efectiv irigate in camp",
    "Cap.7 - Animale domestice si/sau salbatice",
    "Cap.8 - Evolutia efectivelor de animale",
    "Cap.9 - Utilaje, instal.pt.agric.si silvicultura",
    "Cap.10a - Aplicarea ingrasamintelor",
    "Cap.10b - Utilizarea ingrasamintelor chim.",
    "Cap.11 - Constructii existente",
    "Cap.12 - Modificari sit.jur. a terenului",
    "Cap.13 - Mentiuni speciale",
};

// The pages this version fills: the household list only. The others (identification, members,
// parcels, chapter grids) stay disabled until their content exists.
bool PageBuilt(int page)
{
    // Because only page 1 counts as built, LoadChapterPage falls back to it and afterListOpen
    // keeps buttons 2 to PageCount disabled.
    return page == 1;
}

// Clearing and refilling emits index changes. Callers either block the combo's signals or rely on
// m_filterBlocked, so FiltruCombo ignores these changes.
void fillCombo(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void repaintNow()
{
    // Lets the bar, cursor and disabled state repaint during long work on this thread, while the
    // clerk's clicks and keys wait in the queue.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QLabel *valueLabel(QWidget *parent)
{
    // Values in the summary band are bold and pale yellow, so they stand out from the white
    // captions on the dark gradient.
    auto *label = new QLabel(parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: #FFFF80;"));
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

} // namespace

TEvidente::TEvidente(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Evidenta gospodarii"));
    resize(1100, 720);
    m_list = new HouseholdList(this);
    m_volAdd = new TVolAdd(this);
    m_modiRol = new TModiROL(this);

    auto *middle = new QHBoxLayout;
    middle->addWidget(buildPageButtons());
    auto *right = new QVBoxLayout;
    Pages = new QStackedWidget(this);
    Pages->addWidget(buildListPage());
    // Pages 2 to PageCount are empty placeholders named P2 onwards, so that stack index page - 1
    // holds for every page.
    for (int k = 2; k <= PageCount; ++k) {
        auto *page = new QWidget(Pages);
        page->setObjectName(QStringLiteral("P%1").arg(k));
        Pages->addWidget(page);
    }
    right->addWidget(Pages, 1);
    EroPanel = new QLabel(this);
    EroPanel->setObjectName(QStringLiteral("EroPanel"));
    EroPanel->setMinimumHeight(22);
    EroPanel->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    right->addWidget(EroPanel);
    middle->addLayout(right, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildSummary());
    layout->addLayout(middle, 1);
}

TEvidente::~TEvidente() = default;

QWidget *TEvidente::buildSummary()
{
    auto *band = new GradientBand(this);
    band->setColours(QColor(0xB9, 0xCC, 0xE8), QColor(0x1F, 0x3A, 0x6E));
    band->setMinimumHeight(108);

    NumeAfL = new QLabel(band);
    QFont big = NumeAfL->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    NumeAfL->setFont(big);
    NumeAfL->setStyleSheet(QStringLiteral("color: white;"));
    LocalitL = valueLabel(band);
    TipL = valueLabel(band);
    VolumL = valueLabel(band);
    PozL = valueLabel(band);
    PozAfis = valueLabel(band);

    auto *facts = new QHBoxLayout;
    facts->addWidget(captionLabel(QStringLiteral("Localitatea"), band));
    facts->addWidget(LocalitL);
    facts->addSpacing(12);
    facts->addWidget(captionLabel(QStringLiteral("TIP"), band));
    facts->addWidget(TipL);
    facts->addSpacing(12);
    facts->addWidget(captionLabel(QStringLiteral("Volumul"), band));
    facts->addWidget(VolumL);
    facts->addSpacing(12);
    facts->addWidget(captionLabel(QStringLiteral("Pozitia"), band));
    facts->addWidget(PozL);
    facts->addStretch();

    const struct
    {
        QStyle::StandardPixmap icon;
        const char *hint;
    } moves[] = {{QStyle::SP_MediaSkipBackward, "Prima pozitie"},
                 {QStyle::SP_MediaSeekBackward, "Pozitia anterioara"},
                 {QStyle::SP_MediaSeekForward, "Pozitia urmatoare"},
                 {QStyle::SP_MediaSkipForward, "Ultima pozitie"}};
    auto *navigator = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(band);
        b->setIcon(style()->standardIcon(moves[i].icon));
        b->setToolTip(QString::fromLatin1(moves[i].hint));
        b->setAutoRaise(false);
        // i is captured by value, so each button passes its own index to navigate.
        connect(b, &QToolButton::clicked, this, [this, i] { navigate(i); });
        Navigator << b;
        navigator->addWidget(b);
    }
    navigator->addSpacing(16);
    navigator->addWidget(captionLabel(QStringLiteral("Pozitii afisate:"), band));
    navigator->addWidget(PozAfis);
    navigator->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(NumeAfL);
    left->addLayout(facts);
    left->addLayout(navigator);

    // Filled by OxAfterScroll with the current household's members for the year, one per line.
    ListaMembriM = new QPlainTextEdit(band);
    ListaMembriM->setObjectName(QStringLiteral("ListaMembriM"));
    ListaMembriM->setReadOnly(true);
    ListaMembriM->setFixedSize(330, 92);
    ListaMembriM->setLineWrapMode(QPlainTextEdit::NoWrap);

    InchideB = new QPushButton(QStringLiteral("&Inchide"), band);
    InchideB->setToolTip(QStringLiteral("Inchide fereastra."));
    InchideB->setAutoDefault(false);
    InchideB->setMinimumHeight(40);
    // Rejecting ends the exec in openRegister, which then runs afterClose.
    connect(InchideB, &QPushButton::clicked, this, &QDialog::reject);

    auto *row = new QHBoxLayout(band);
    row->addLayout(left, 1);
    row->addWidget(ListaMembriM);
    row->addWidget(InchideB);
    return band;
}

QWidget *TEvidente::buildPageButtons()
{
    auto *column = new QFrame(this);
    column->setFrameShape(QFrame::StyledPanel);
    column->setFixedWidth(300);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(1);
    auto *title = new QLabel(QStringLiteral("Alegeti capitolul de afisat"), column);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    m_pageButtons = new QButtonGroup(this);
    // The button ids are the page numbers 1 to PageCount. Only button 1 starts enabled, and
    // afterListOpen decides the others.
    m_pageButtons->setExclusive(true);
    for (int k = 1; k <= PageCount; ++k) {
        auto *b = new QPushButton(column);
        b->setObjectName(QStringLiteral("But%1").arg(k));
        b->setText(QString::fromLatin1(PageCaptions[k - 1]));
        b->setCheckable(true);
        b->setAutoDefault(false);
        // Clicking a chapter button does not take focus away from the household grid.
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 3px 6px; }"
                                        "QPushButton:checked { background: #365F9C; color: white;"
                                        " font-weight: bold; }"));
        b->setEnabled(k == 1);
        m_pageButtons->addButton(b, k);
        But << b;
        layout->addWidget(b);
    }
    // The id is ignored here; But1Click reads the checked button from the group itself.
    connect(m_pageButtons, &QButtonGroup::idClicked, this, [this](int) { But1Click(); });
    layout->addStretch();

    // Holds the busy bar. It is hidden until BeginBusy and hidden again by EndBusy.
    Panel9 = new QFrame(column);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    auto *barLayout = new QVBoxLayout(Panel9);
    barLayout->setContentsMargins(0, 0, 0, 0);
    Bar = new QProgressBar(Panel9);
    barLayout->addWidget(Bar);
    Panel9->hide();
    layout->addWidget(Panel9);
    return column;
}

QPushButton *TEvidente::listButton(const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, this);
    b->setToolTip(hint);
    // Enter inside the window does not press these buttons.
    b->setAutoDefault(false);
    return b;
}

QWidget *TEvidente::buildListPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("P1"));
    auto *title = new QLabel(QStringLiteral("Lista Gospodariilor"), page);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);

    LocalitC = new QComboBox(page);
    LocalitC->setMinimumWidth(220);
    TipRAC = new QComboBox(page);
    TipRAC->setMinimumWidth(60);
    VolumC = new QComboBox(page);
    VolumC->setMinimumWidth(80);
    for (QComboBox *combo : {LocalitC, TipRAC, VolumC})
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int) { FiltruCombo(combo); });
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Localitatea"), page));
    filters->addWidget(LocalitC);
    filters->addSpacing(10);
    filters->addWidget(new QLabel(QStringLiteral("TIP"), page));
    filters->addWidget(TipRAC);
    filters->addSpacing(10);
    filters->addWidget(new QLabel(QStringLiteral("Volumul"), page));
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
    // The volume listing, the person search and the certificates come with their own windows.
    for (QPushButton *later : {OpisB, CautareB, AdeverintaB})
        later->setEnabled(false);

    connect(AddVolB, &QPushButton::clicked, this, &TEvidente::AddVolumeClick);
    connect(ModVolB, &QPushButton::clicked, this, &TEvidente::ModifyVolumeClick);
    connect(DelVolB, &QPushButton::clicked, this, &TEvidente::DeleteVolumeClick);
    connect(AddPozB, &QPushButton::clicked, this, &TEvidente::AddPositionClick);
    connect(ModPozB, &QPushButton::clicked, this, &TEvidente::ModifyPositionClick);
    connect(DelPozB, &QPushButton::clicked, this, &TEvidente::DeletePositionClick);
    connect(RenumB, &QPushButton::clicked, this, &TEvidente::RenumberClick);

    // Two rows of five buttons: volume operations on top, position operations below.
    auto *buttons = new QGridLayout;
    const QList<QPushButton *> top = {AddVolB, ModVolB, DelVolB, RenumB, OpisB};
    const QList<QPushButton *> bottom = {AddPozB, ModPozB, DelPozB, CautareB, AdeverintaB};
    for (int i = 0; i < top.size(); ++i) {
        buttons->addWidget(top[i], 0, i);
        buttons->addWidget(bottom[i], 1, i);
    }

    SMDBGrid3 = new QTableView(page);
    SMDBGrid3->setObjectName(QStringLiteral("SMDBGrid3"));
    SMDBGrid3->setModel(m_list);
    SMDBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGrid3->verticalHeader()->hide();
    SMDBGrid3->verticalHeader()->setDefaultSectionSize(22);
    SMDBGrid3->setAlternatingRowColors(true);
    // Widths in column order; the last column stretches to fill the view.
    const int widths[] = {60, 250, 80, 260, 55, 55};
    for (int c = 0; c < HouseholdList::ColumnCount; ++c)
        SMDBGrid3->setColumnWidth(c, widths[c]);
    SMDBGrid3->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter catch the Delete key on the grid.
    SMDBGrid3->installEventFilter(this);
    // Every change of the current row updates the summary and member list, unless the selection
    // model's signals are blocked.
    connect(SMDBGrid3->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { OxAfterScroll(); });
    connect(SMDBGrid3, &QTableView::doubleClicked, this, [this] {
        // ModPozB is hidden for read-only clerks, so a double-click edits only when editing is
        // allowed.
        if (!ModPozB->isHidden())
            ModifyPositionClick();
    });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(SMDBGrid3, 1);
    return page;
}

bool TEvidente::eventFilter(QObject *watched, QEvent *event)
{
    // Delete in the grid removes a position only when the delete button is visible. The key is
    // consumed either way, so the grid never handles it.
    if (watched == SMDBGrid3 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (!DelPozB->isHidden())
            DeletePositionClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- opening and closing -------------------------------------------------------------------

void TEvidente::openRegister()
{
    // Order matters: prepareRegister sets rights, year and lists before the modal loop, and
    // afterClose drops the household data once the window is closed.
    prepareRegister();
    exec();
    afterClose();
}

void TEvidente::prepareRegister()
{
    AppContext &ctx = AppContext::current();
    m_readOnly = ctx.ReadOnly;
    // Editing buttons follow the rights read from the current context at every opening.
    applyRights();
    m_year = SelectedYear();
    EroPanel->clear();
    // Refilling the localities must not start the cascade; the single cascade runs afterwards
    // through FiltruCombo(LocalitC).
    m_filterBlocked = true;
    try {
        fillLocalities();
    } catch (const SqlError &e) {
        failed(QStringLiteral("Evidenta gospodarii"), e);
    }
    m_filterBlocked = false;
    // m_page is 0 during the first cascade, so OxAfterScroll does not try to close or reload a
    // chapter page. It becomes 1 once the list page is shown.
    m_page = 0;
    // The three guards are reset before the first cascade runs through them.
    m_requery.reset();
    m_pageSwitch.reset();
    m_scroll.reset();
    FiltruCombo(LocalitC);
    But[0]->setChecked(true);
    Pages->setCurrentIndex(0);
    m_page = 1;
}

void TEvidente::afterClose()
{
    ClosePage();
    m_list->clear();
    ListaMembriM->clear();
}

void TEvidente::applyRights()
{
    // Read-only hides every editing button. The double-click and Delete handlers then do nothing,
    // because they check these buttons' visibility.
    for (QPushButton *b : {AddVolB, ModVolB, DelVolB, AddPozB, ModPozB, DelPozB, RenumB, AdeverintaB, OpisB})
        b->setVisible(!m_readOnly);
}

void TEvidente::fillLocalities()
{
    // Without the blocker, refilling would call FiltruCombo for each index change.
    const QSignalBlocker block(LocalitC);
    fillCombo(LocalitC, VolumeLocalities(AppContext::current().db));
}

// ---- filter lists and the list ------------------------------------------------------------

void TEvidente::FiltruCombo(QComboBox *changed)
{
    // Its own changes of the lists arrive here too: they must not refresh a second time.
    if (m_filterBlocked || m_requery.running())
        return;
    // Walks down the cascade. A locality change refills the types, then falls through as a type
    // change, which refills the volumes. A volume change only requeries. For example, picking a
    // new locality fills types, then volumes for the first type, then reruns the list once at the
    // end.
    m_filterBlocked = true;
    BeginBusy(2);
    try {
        Database &db = AppContext::current().db;
        if (changed == LocalitC) {
            fillCombo(TipRAC, VolumeTypes(db, LocalitC->currentText()));
            changed = TipRAC;
        }
        StepBusy();
        if (changed == TipRAC)
            fillCombo(VolumC, VolumeNumbers(db, LocalitC->currentText(), TipRAC->currentText()));
        StepBusy();
    } catch (const SqlError &e) {
        // failed ends the busy state; the list is left as it was and not requeried.
        m_filterBlocked = false;
        failed(QStringLiteral("Evidenta gospodarii"), e);
        return;
    }
    EndBusy();
    m_filterBlocked = false;
    RequeryHouseholds();
}

void TEvidente::RequeryHouseholds()
{
    try {
        // The list is reloaded inside the m_requery guard, so index changes caused by the reload
        // do not start another one.
        m_requery.run([this] { refreshList(); });
    } catch (const SqlError &e) {
        // On failure the list is emptied, chapter buttons are disabled and the summary is cleared
        // before the message is shown.
        m_list->clear();
        afterListOpen();
        selectRow(-1);
        Mesaj(QStringLiteral("Evidenta gospodarii"), e.message(), BtnOk, MsgError);
    }
}

void TEvidente::refreshList()
{
    // Repaints and selection signals are held while the model reloads, so OxAfterScroll does not
    // run for rows that exist only during the reload. selectRow(0) then runs it once.
    SMDBGrid3->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(SMDBGrid3->selectionModel());
        m_list->requery(AppContext::current().db, LocalitC->currentText(), TipRAC->currentText(),
                        VolumC->currentText());
    }
    SMDBGrid3->setUpdatesEnabled(true);
    afterListOpen();
    selectRow(0);
}

void TEvidente::afterListOpen()
{
    // Chapter buttons 2 onward are enabled only when the list has rows and the page is built.
    // PozAfis shows the row count.
    const bool rows = m_list->count() > 0;
    for (int k = 2; k <= PageCount; ++k)
        But[k - 1]->setEnabled(rows && PageBuilt(k));
    PozAfis->setText(QString::number(m_list->count()));
}

// Shows a given volume after an add or change. All three lists are refilled with signals blocked
// and set to the given texts, then the list is reloaded once. The three refills are the three bar
// steps.
void TEvidente::SelectVolume(const QString &locality, const QString &type, const QString &volume)
{
    m_filterBlocked = true;
    BeginBusy(3);
    try {
        Database &db = AppContext::current().db;
        {
            const QSignalBlocker block(LocalitC);
            fillCombo(LocalitC, VolumeLocalities(db));
            SelectComboText(LocalitC, locality);
        }
        StepBusy();
        {
            const QSignalBlocker block(TipRAC);
            fillCombo(TipRAC, VolumeTypes(db, locality));
            SelectComboText(TipRAC, type);
        }
        StepBusy();
        {
            const QSignalBlocker block(VolumC);
            fillCombo(VolumC, VolumeNumbers(db, locality, type));
            SelectComboText(VolumC, volume);
        }
        StepBusy();
    } catch (const SqlError &e) {
        m_filterBlocked = false;
        failed(QStringLiteral("Evidenta gospodarii"), e);
        return;
    }
    EndBusy();
    m_filterBlocked = false;
    RequeryHouseholds();
}

int TEvidente::currentRow() const
{
    const QModelIndex current = SMDBGrid3->currentIndex();
    // Returns -1 when there is no current index, or when the index lies past the list's end, for
    // example after the list shrank.
    return current.isValid() && current.row() < m_list->count() ? current.row() : -1;
}

void TEvidente::selectRow(int row)
{
    {
        // Selection signals are blocked while the row moves, so OxAfterScroll runs exactly once,
        // explicitly below, also when the row is out of range and the selection is cleared.
        const QSignalBlocker block(SMDBGrid3->selectionModel());
        if (row >= 0 && row < m_list->count()) {
            SMDBGrid3->setCurrentIndex(m_list->index(row, 0));
            SMDBGrid3->selectRow(row);
            SMDBGrid3->scrollTo(m_list->index(row, 0));
        } else {
            SMDBGrid3->setCurrentIndex(QModelIndex());
            SMDBGrid3->clearSelection();
        }
    }
    OxAfterScroll();
}

bool TEvidente::selectHousehold(qint64 idid)
{
    // When the key is not in the list, the selection is left unchanged and false is returned.
    const int row = m_list->rowOf(idid);
    if (row < 0)
        return false;
    selectRow(row);
    return true;
}

void TEvidente::navigate(int which)
{
    const int last = m_list->count() - 1;
    // An empty list has nothing to move to.
    if (last < 0)
        return;
    const int row = currentRow();
    switch (which) {
    case 0:
        selectRow(0);
        break;
    case 1:
        // With no current row (-1), "previous" gives qMax(0, -2) = 0 and "next" gives qMin(last,
        // 0) = 0, so both land on the first row.
        selectRow(qMax(0, row - 1));
        break;
    case 2:
        selectRow(qMin(last, row + 1));
        break;
    default:
        selectRow(last);
        break;
    }
}

void TEvidente::OxAfterScroll()
{
    // Runs inside the m_scroll guard. The member list and summary follow the current row, and an
    // empty list (row -1) clears both.
    m_scroll.run([this] {
        ListaMembriM->clear();
        const int row = currentRow();
        if (row >= 0)
            ListaMembriM->setPlainText(
                MemberLines(AppContext::current().db, m_list->idid(row), m_year).join(QLatin1Char('\n')));
        ListaMembriM->moveCursor(QTextCursor::Start);
        // Both the cursor and the scroll bar go back to the start, so the first member is in view.
        ListaMembriM->verticalScrollBar()->setValue(0);
        showSummary(row);
        // A chapter page other than the list is closed, then reopened through But1Click, which
        // reloads only when the checked page differs from m_page after ClosePage.
        if (m_page > 1) {
            ClosePage();
            But1Click();
        }
    });
}

void TEvidente::showSummary(int row)
{
    if (row < 0) {
        for (QLabel *l : {NumeAfL, LocalitL, TipL, VolumL, PozL})
            l->clear();
        return;
    }
    NumeAfL->setText(m_list->text(row, QStringLiteral("NUMEAF")));
    LocalitL->setText(m_list->text(row, QStringLiteral("LOCALIT")));
    TipL->setText(m_list->text(row, QStringLiteral("TIPRA")));
    VolumL->setText(m_list->text(row, QStringLiteral("VOLUM")));
    // The position is shown with the NRFILE count. For example, POZ "12" and NRFILE "3" show as
    // "12 (3 pozitii )".
    PozL->setText(m_list->text(row, QStringLiteral("POZ")) + QStringLiteral(" (") +
                  m_list->text(row, QStringLiteral("NRFILE")) + QStringLiteral(" pozitii )"));
}

// ---- pages ----------------------------------------------------------------------------------

void TEvidente::But1Click()
{
    m_pageSwitch.run([this] {
        const int down = m_pageButtons->checkedId();
        // With no button checked, checkedId is -1, which is treated as page 0 and then falls back
        // to page 1 in LoadChapterPage.
        const int k = down < 1 ? 0 : down;
        if (k != m_page) {
            ClosePage();
            LoadChapterPage(k);
        }
    });
}

void TEvidente::LoadChapterPage(int page)
{
    // Any page below 1 or not built falls back to page 1, and its button is checked to match.
    if (page < 1 || !PageBuilt(page))
        page = 1;
    But[page - 1]->setChecked(true);
    Pages->setCurrentIndex(page - 1);
    m_page = page;
    if (page == 1) {
        // The current household's key is taken before the reload, because the reload selects row
        // 0. The household is reselected afterwards if it is still in the list.
        const int row = currentRow();
        const qint64 idid = row >= 0 ? m_list->idid(row) : -1;
        RequeryHouseholds();
        if (idid >= 0)
            selectHousehold(idid);
    }
}

// Setting m_page to 0 makes the next But1Click see a change and reload the page.
void TEvidente::ClosePage()
{
    // Pages 3 and 5 close their members and parcels, which come with those pages.
    if (m_page >= 3)
        m_page = 0;
}

void TEvidente::DeleteVolumeRow(qint64 idvol)
{
    // Passes the deletion of the volume row to the store under the current context.
    VolumeStore(AppContext::current()).DeleteVolumeRow(idvol);
}

// ---- busy state -----------------------------------------------------------------------------

void TEvidente::BeginBusy(int maximum)
{
    // The whole window is disabled. The wait cursor is pushed only when not already busy, so
    // nested BeginBusy calls push one cursor and EndBusy restores one.
    setEnabled(false);
    if (!m_busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = true;
    // A maximum of 0 or less still gives the range 0 to 1, so the bar can show progress.
    Bar->setRange(0, qMax(1, maximum));
    Bar->setValue(0);
    Panel9->show();
    repaintNow();
}

void TEvidente::StepBusy()
{
    // Steps past the maximum leave the bar full instead of overflowing its range.
    if (Bar->value() < Bar->maximum())
        Bar->setValue(Bar->value() + 1);
    repaintNow();
}

void TEvidente::EndBusy()
{
    // Restores the cursor only if BeginBusy pushed one, which keeps push and restore paired.
    if (m_busy)
        QApplication::restoreOverrideCursor();
    m_busy = false;
    Panel9->hide();
    setEnabled(true);
    repaintNow();
}

// setMaximum and step let the store calls that receive *this resize and advance the same bar.
void TEvidente::setMaximum(int maximum)
{
    Bar->setRange(0, qMax(1, maximum));
}

void TEvidente::step()
{
    StepBusy();
}

void TEvidente::failed(const QString &title, const SqlError &error)
{
    // Busy is ended first, so the message does not appear over a disabled window with a wait
    // cursor.
    if (m_busy)
        EndBusy();
    Mesaj(title,
          QStringLiteral("Operatia nu s-a facut, datele au ramas cum erau.") + LineBreak + error.message(),
          BtnOk, MsgError);
}

// ---- volumes --------------------------------------------------------------------------------

void TEvidente::AddVolumeClick()
{
    AppContext &ctx = AppContext::current();
    VolumeStore store(ctx);
    try {
        // The locality codes are read before the dialog. A failure here aborts before the clerk
        // types anything.
        m_volAdd->FillVolumeLists(store.LocalityCodes());
    } catch (const SqlError &e) {
        failed(QStringLiteral("Adaugare volum"), e);
        return;
    }
    if (!m_volAdd->VolumeDialog(QStringLiteral("Adaugare volum nou")))
        return;
    const VolumeValues v = m_volAdd->values();
    BeginBusy(2);
    try {
        store.AddVolumeWithFirstPosition(v, *this);
    } catch (const SqlError &e) {
        failed(QStringLiteral("Adaugare volum"), e);
        // After a failed store call, the list is reread so that it shows what the database holds.
        RequeryHouseholds();
        return;
    }
    EndBusy();
    // Switches the filters to the new volume, so its first position is shown.
    SelectVolume(v.locality, QString::number(v.type), QString::number(v.volume));
    Mesaj(QStringLiteral("Adaugare volum"), QStringLiteral("Volumul a fost adaugat cu succes!"), BtnOk,
          MsgInformation);
}

void TEvidente::ModifyVolumeClick()
{
    if (m_list->count() == 0) {
        WarnAt(SMDBGrid3, QStringLiteral("Nu aveti ce modifica!"));
        return;
    }
    AppContext &ctx = AppContext::current();
    VolumeStore store(ctx);
    // The list is filtered to the chosen volume, so the IDVOL of row 0 is taken as the key of the
    // volume being edited.
    const qint64 idvol = m_list->value(0, QStringLiteral("IDVOL")).toLongLong();
    try {
        const std::optional<VolumeRecord> shown = store.byId(idvol);
        // When the volume is no longer found, the list is reread silently instead of opening the
        // dialog.
        if (!shown) {
            RequeryHouseholds();
            return;
        }
        m_volAdd->FillVolumeLists(store.LocalityCodes());
        m_volAdd->showVolume(shown->values);
    } catch (const SqlError &e) {
        failed(QStringLiteral("Modificare Volum"), e);
        return;
    }
    if (!m_volAdd->VolumeDialog(QStringLiteral("Modificare Volum"), idvol))
        return;
    const VolumeValues v = m_volAdd->values();
    BeginBusy(1);
    try {
        store.ChangeVolume(idvol, v, m_volAdd->renumber(), *this);
    } catch (const SqlError &e) {
        failed(QStringLiteral("Modificare Volum"), e);
        RequeryHouseholds();
        return;
    }
    EndBusy();
    // Reselects by the new values, since the locality, type or number may have changed.
    SelectVolume(v.locality, QString::number(v.type), QString::number(v.volume));
}

void TEvidente::DeleteVolumeClick()
{
    if (m_list->count() == 0) {
        WarnAt(SMDBGrid3, QStringLiteral("Nu aveti ce sterge!"));
        return;
    }
    const QString title = QStringLiteral("Stergere volum");
    // Two separate confirmations are asked before a volume is deleted.
    if (Mesaj(title,
              QStringLiteral("Doriti sa stergeti Volumul ") + VolumC->currentText() +
                  QStringLiteral(" din ") + LocalitC->currentText() + QStringLiteral(" ??"),
              BtnYesNo, MsgWarning) != ResYes)
        return;
    if (Mesaj(title,
              QStringLiteral("ATENTIE !") + LineBreak + QStringLiteral("Il stergem de tot de tot !!") +
                  LineBreak + QStringLiteral("Sigur continuam ?"),
              BtnYesNo, MsgWarning) != ResYes)
        return;
    const qint64 idvol = m_list->value(0, QStringLiteral("IDVOL")).toLongLong();
    // The bar is sized for the store's deletion steps reported through *this.
    BeginBusy(25);
    try {
        VolumeStore(AppContext::current()).DeleteVolume(idvol, *this);
        // Localities are refilled inside the same try, since the deleted volume may have been its
        // locality's last. FiltruCombo then cascades from the refilled localities.
        fillLocalities();
    } catch (const SqlError &e) {
        failed(title, e);
        RequeryHouseholds();
        return;
    }
    EndBusy();
    FiltruCombo(LocalitC);
}

void TEvidente::RenumberClick()
{
    const QString title = QStringLiteral("Renumerotare");
    const QString locality = LocalitC->currentText();
    const QString type = TipRAC->currentText();
    const QString volume = VolumC->currentText();
    if (Mesaj(title,
              QStringLiteral("Doriti sa renumerotati localitatea ") + locality + QStringLiteral(" TIP ") +
                  type + LineBreak + QStringLiteral("incepand cu volumul ") + volume + QStringLiteral("?"),
              BtnYesNo, MsgWarning) != ResYes)
        return;
    // The emptiness check comes after the confirmation, so an empty list still asks first.
    if (m_list->count() == 0) {
        Mesaj(title, QStringLiteral("Nu aveti ce renumerota!"), BtnOk, MsgError);
        return;
    }
    BeginBusy(1);
    try {
        RenumberLocality(AppContext::current(), locality, NumberOrZero(type), NumberOrZero(volume), *this);
    } catch (const SqlError &e) {
        failed(title, e);
        RequeryHouseholds();
        return;
    }
    EndBusy();
    RequeryHouseholds();
    // After renumbering, the last row of the reloaded list is selected.
    selectRow(m_list->count() - 1);
    Mesaj(title, QStringLiteral("Renumerotarea s-a facut cu bine!"), BtnOk, MsgInformation);
}

// ---- positions ------------------------------------------------------------------------------

void TEvidente::AddPositionClick()
{
    // A position needs a volume. With no volume chosen, the clerk is pointed to the add-volume
    // button.
    if (VolumC->currentText().trimmed().isEmpty()) {
        WarnAt(AddVolB, QStringLiteral("Adaugati mai intai un volum!"));
        return;
    }
    AppContext &ctx = AppContext::current();
    qint64 idvol = -1;
    try {
        const std::optional<VolumeRecord> vol =
            VolumeStore(ctx).find(LocalitC->currentText(), NumberOrZero(TipRAC->currentText()),
                                  NumberOrZero(VolumC->currentText()));
        // If the volume chosen in the filters has vanished, the list is reread and no dialog
        // opens.
        if (!vol) {
            RequeryHouseholds();
            return;
        }
        idvol = vol->idvol;
        QStringList localities;
        for (int i = 0; i < LocalitC->count(); ++i)
            localities << LocalitC->itemText(i);
        m_modiRol->ResetPositionDialog(localities, AllVolumeNumbers(ctx.db));
    } catch (const SqlError &e) {
        failed(QStringLiteral("Adaugare pozitie"), e);
        return;
    }
    // The filter selections are copied after the reset, so the dialog opens on the current volume,
    // which stays fixed.
    SelectComboText(m_modiRol->LocalitC, LocalitC->currentText());
    SelectComboText(m_modiRol->TipRAC, TipRAC->currentText());
    SelectComboText(m_modiRol->VolumC, VolumC->currentText());
    m_modiRol->NumeL->clear();
    if (!m_modiRol->PositionDialog(QStringLiteral("Adaugare pozitie"), -1, true, idvol))
        return;
    const PositionInput in = m_modiRol->input();
    BeginBusy(2);
    qint64 idid = -1;
    try {
        // The volume key and make-room answer come from the dialog's check, not from the filters.
        idid = PositionStore(ctx).AddPosition(m_modiRol->chosenIdvol(), in.position, in.page, in.rol,
                                              m_modiRol->makeRoom());
        StepBusy();
    } catch (const SqlError &e) {
        failed(QStringLiteral("Adaugare pozitie"), e);
        RequeryHouseholds();
        return;
    }
    EndBusy();
    RequeryHouseholds();
    // The new household is selected by the key the store returned.
    selectHousehold(idid);
}

void TEvidente::ModifyPositionClick()
{
    // Positions are edited only from the list page, and a double-click elsewhere does nothing.
    if (m_page != 1)
        return;
    const int row = currentRow();
    if (m_list->count() == 0 || row < 0) {
        WarnAt(SMDBGrid3, QStringLiteral("Alegeti mai intai o pozitie!"));
        return;
    }
    AppContext &ctx = AppContext::current();
    const qint64 idid = m_list->idid(row);
    const qint64 idvol = m_list->value(row, QStringLiteral("IDVOL")).toLongLong();
    try {
        QStringList localities;
        for (int i = 0; i < LocalitC->count(); ++i)
            localities << LocalitC->itemText(i);
        m_modiRol->ResetPositionDialog(localities, AllVolumeNumbers(ctx.db));
    } catch (const SqlError &e) {
        failed(QStringLiteral("Modificare pozitie"), e);
        return;
    }
    m_modiRol->NumeL->setText(m_list->text(row, QStringLiteral("NUMEAF")));
    m_modiRol->showPosition(
        m_list->text(row, QStringLiteral("LOCALIT")), m_list->text(row, QStringLiteral("TIPRA")),
        m_list->text(row, QStringLiteral("VOLUM")), m_list->value(row, QStringLiteral("POZ")).toInt(),
        m_list->text(row, QStringLiteral("ROL")), m_list->value(row, QStringLiteral("PAG")).toInt(),
        m_list->text(row, QStringLiteral("ANULAT")));
    if (!m_modiRol->PositionDialog(QStringLiteral("Modificare pozitie"), idid, false, idvol))
        return;
    const PositionInput in = m_modiRol->input();
    BeginBusy(2);
    try {
        PositionStore(ctx).ChangePosition(in, m_modiRol->chosenIdvol(), m_modiRol->makeRoom());
        StepBusy();
    } catch (const SqlError &e) {
        failed(QStringLiteral("Modificare pozitie"), e);
        RequeryHouseholds();
        return;
    }
    EndBusy();
    // Position changes may move a household to another volume, so the filters follow the dialog's
    // values before the household is reselected.
    SelectVolume(in.locality, in.type, in.volume);
    selectHousehold(idid);
}

void TEvidente::DeletePositionClick()
{
    // With one position or none left, deleting means deleting the whole volume, with that path's
    // confirmations.
    if (m_list->count() <= 1) {
        DeleteVolumeClick();
        return;
    }
    // With no current row, row 0 is the one offered for deletion.
    const int row = qMax(0, currentRow());
    const QString title = QStringLiteral("Stergere pozitie");
    if (Mesaj(title,
              QStringLiteral("Doriti sa stergeti Pozitia ") + m_list->text(row, QStringLiteral("POZ")) +
                  QStringLiteral(" din Volumul ") + m_list->text(row, QStringLiteral("VOLUM")) +
                  QStringLiteral(" loc.") + m_list->text(row, QStringLiteral("LOCALIT")) +
                  QStringLiteral(" ??"),
              BtnYesNo, MsgConfirmation) != ResYes)
        return;
    const bool renumber = Mesaj(title, QStringLiteral("Dupa stergere, renumerotam pozitiile urmatoare?"),
                                BtnYesNo, MsgConfirmation) == ResYes;
    BeginBusy(24);
    const qint64 idid = m_list->idid(row);
    // The next row's household is selected after deletion. On the last row the neighbour is the
    // deleted one itself, so selectHousehold fails and row 0 is chosen. For example, deleting row
    // 4 of 5 ends on row 0.
    const qint64 neighbour = m_list->idid(row + 1 < m_list->count() ? row + 1 : row);
    try {
        PositionStore(AppContext::current()).DeletePosition(idid, renumber, *this);
    } catch (const SqlError &e) {
        failed(title, e);
        RequeryHouseholds();
        return;
    }
    EndBusy();
    RequeryHouseholds();
    if (!selectHousehold(neighbour))
        selectRow(0);
}
