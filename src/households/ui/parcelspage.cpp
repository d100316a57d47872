/*
 * Shows one household's parcels for one year in a grid, with a detail panel for the current row
 * and buttons to add, change, delete and move parcels and to attach, show or print their pictures
 * and data. loadHousehold sets the household id and year, and reload reads the parcels through
 * ParcelStore into the model. Every change goes through runChange, which wraps a ParcelStore call
 * in the host's busy indicator, reloads the grid and selects the code the call returns.
 * PxAfterScroll refills the detail panel from the model and reads the titulars and lessee name
 * from the database. A single TParcelaAdd dialog serves the page for its whole life.
 */
#include "households/ui/parcelspage.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/choosers.h"
#include "feedback/ui/hints.h"
#include "households/members.h"
#include "households/parcels.h"
#include "households/pictures.h"
#include "households/ui/personfind.h"
#include "households/ui/picturepanel.h"
#include "households/ui/registerhost.h"
#include "reports/printouts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Message lines are separated with CR LF.
const QString LineBreak = QStringLiteral("\r\n");

// A framed read-only label for the detail panel; its text can be selected with the mouse for
// copying.
QLabel *valueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(90);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ParcelsPage::ParcelsPage(RegisterHost &window, AppContext &ctx)
    : QWidget(window.pageParent()), m_window(window), m_ctx(ctx)
{
    setObjectName(QStringLiteral("P5"));
    m_model = new HouseholdParcelsModel(this);
    m_dialog = new TParcelaAdd(ctx, this);
    // The dialog's lessee search goes through this page's choosePerson, so a chooser set with
    // setPersonChooser also answers there.
    m_dialog->setPersonChooser([this] { return choosePerson(); });
    m_viewer = new PictureViewer(this);

    TitluL = new QLabel(
        QStringLiteral("Cap. 2 b) - Identificarea pe parcele a terenurilor aflate in proprietate"), this);
    QFont bold = TitluL->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    TitluL->setFont(bold);
    TitluL->setAlignment(Qt::AlignCenter);
    TitluL->setStyleSheet(QStringLiteral("color: #1F3A6E;"));

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Cap2bGrid"));
    Grid->setModel(m_model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setAlternatingRowColors(true);
    // One width per model column; the loop reads widths[c] for every c below ColumnCount, so the
    // array must hold at least that many entries.
    const int widths[] = {205, 60, 75, 75, 85, 75, 90, 175, 70, 150, 60, 75, 90, 90, 90, 90};
    for (int c = 0; c < HouseholdParcelsModel::ColumnCount; ++c)
        Grid->setColumnWidth(c, widths[c]);
    // The detail panel follows the current row.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { PxAfterScroll(); });
    // A double click edits only while the button panel is visible, and applyRights hides that
    // panel for read-only users.
    connect(Grid, &QTableView::doubleClicked, this, [this] {
        if (!ButtonPanel->isHidden())
            ModifyClick();
    });

    ButtonPanel = new QWidget(this);
    auto *buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto button = [this, buttons](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, ButtonPanel);
        if (!hint.isEmpty())
            b->setToolTip(hint);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    RecalcB = button(QStringLiteral("&Recalculeaza Cap.2 a) si Cap.3"),
                     QStringLiteral("Recalculeaza Cap.2 a) si Cap.3 cu datele din Cap.2 b)."));
    // updateButtons enables it once a recalculation is set.
    RecalcB->setEnabled(false);
    buttons->addStretch();
    MutaB =
        button(QStringLiteral("M&uta parcela"), QStringLiteral("Muta parcela selectata la alta pozitie."));
    AddB = button(QStringLiteral("&Adauga parcela"), QStringLiteral("Adauga o parcela noua."));
    ModB = button(QStringLiteral("&Modifica parcela"), QStringLiteral("Modifica datele parcelei selectate."));
    DelB = button(QStringLiteral("&Sterge parcela"), QStringLiteral("Sterge parcela selectata."));
    connect(RecalcB, &QPushButton::clicked, this, [this] {
        if (m_recalculation)
            m_recalculation();
    });
    connect(MutaB, &QPushButton::clicked, this, &ParcelsPage::MoveClick);
    connect(AddB, &QPushButton::clicked, this, &ParcelsPage::AddClick);
    connect(ModB, &QPushButton::clicked, this, &ParcelsPage::ModifyClick);
    connect(DelB, &QPushButton::clicked, this, &ParcelsPage::DeleteClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(TitluL);
    layout->addWidget(Grid, 1);
    layout->addWidget(buildDetails());
    layout->addWidget(ButtonPanel);
    // With no household loaded this disables every parcel button, and PxAfterScroll clears the
    // details.
    updateButtons();
    PxAfterScroll();
}

// Builds five rows: the deed, the titulars and remarks memos, the neighbours, the picture buttons
// with print, and the lessee. Columns 1 and 3 stretch so the two memos share the width.
QWidget *ParcelsPage::buildDetails()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    auto caption = [box](const QString &text) { return new QLabel(text, box); };
    ActL = valueLabel(box);
    NrActL = valueLabel(box);
    DataL = valueLabel(box);
    TitulariM = new QPlainTextEdit(box);
    TitulariM->setReadOnly(true);
    TitulariM->setFixedHeight(64);
    MentiuniM = new QPlainTextEdit(box);
    MentiuniM->setReadOnly(true);
    MentiuniM->setFixedHeight(64);
    NordL = valueLabel(box);
    SudL = valueLabel(box);
    EstL = valueLabel(box);
    VestL = valueLabel(box);
    ArendaL = valueLabel(box);
    ArendaL->setObjectName(QStringLiteral("ArendaL"));

    auto *deed = new QHBoxLayout;
    deed->addWidget(caption(QStringLiteral("Act doveditor")));
    deed->addWidget(ActL, 3);
    deed->addWidget(caption(QStringLiteral("Nr. act")));
    deed->addWidget(NrActL, 1);
    deed->addWidget(caption(QStringLiteral("Din data")));
    deed->addWidget(DataL, 1);
    grid->addLayout(deed, 0, 0, 1, 4);

    grid->addWidget(caption(QStringLiteral("Titulari")), 1, 0, Qt::AlignTop);
    grid->addWidget(TitulariM, 1, 1);
    grid->addWidget(caption(QStringLiteral("Adresa / mentiuni")), 1, 2, Qt::AlignTop);
    grid->addWidget(MentiuniM, 1, 3);

    auto *neighbours = new QHBoxLayout;
    neighbours->addWidget(caption(QStringLiteral("Vecinatati :")));
    const QList<QPair<QString, QLabel *>> sides = {{QStringLiteral("Nord :"), NordL},
                                                   {QStringLiteral("Sud  :"), SudL},
                                                   {QStringLiteral("Est   :"), EstL},
                                                   {QStringLiteral("Vest :"), VestL}};
    for (const auto &[text, label] : sides) {
        neighbours->addWidget(caption(text));
        neighbours->addWidget(label, 1);
    }
    grid->addLayout(neighbours, 2, 0, 1, 4);

    Poza = new PictureButtons(box);
    TiparesteB = new QPushButton(QStringLiteral("Tipareste"), box);
    TiparesteB->setToolTip(QStringLiteral("Exporta in Excel lista de mai sus."));
    TiparesteB->setAutoDefault(false);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(Poza, 1);
    pictureRow->addWidget(TiparesteB);
    grid->addLayout(pictureRow, 3, 0, 1, 4);

    auto *lease = new QHBoxLayout;
    lease->addWidget(caption(QStringLiteral("Dat in arenda lui :")));
    lease->addWidget(ArendaL, 1);
    grid->addLayout(lease, 4, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(Poza->StergePozaB, &QPushButton::clicked, this, &ParcelsPage::StergePozaClick);
    connect(Poza->AlegePozaB, &QPushButton::clicked, this, &ParcelsPage::AlegePozaClick);
    connect(Poza->ArataPozaB, &QPushButton::clicked, this, &ParcelsPage::ArataPozaClick);
    connect(TiparesteB, &QPushButton::clicked, this, &ParcelsPage::PrintClick);
    return box;
}

void ParcelsPage::setRecalculation(std::function<void()> run)
{
    m_recalculation = std::move(run);
    updateButtons();
}

void ParcelsPage::setPersonChooser(TParcelaAdd::PersonChooser chooser)
{
    m_chooser = std::move(chooser);
}

// A chooser set on the page wins. Otherwise one TOmFind is created on first use and reused, with
// its two check boxes ticked again before each search.
std::optional<PersonChoice> ParcelsPage::choosePerson()
{
    if (m_chooser)
        return m_chooser();
    if (!m_find)
        m_find = new TOmFind(m_ctx, this);
    m_find->CapiCB->setChecked(true);
    m_find->DecedatiCB->setChecked(true);
    return m_find->FindPerson();
}

// Hides the button panel and the picture choose and delete buttons, but not the show button. The
// click handlers also check m_readOnly.
void ParcelsPage::applyRights(bool readOnly)
{
    m_readOnly = readOnly;
    ButtonPanel->setVisible(!readOnly);
    Poza->StergePozaB->setVisible(!readOnly);
    Poza->AlegePozaB->setVisible(!readOnly);
}

void ParcelsPage::loadHousehold(qint64 idid, const QString &year)
{
    m_idid = idid;
    m_year = year;
    reload(0);
}

// Forgets the household, empties the grid and details, and disables Add because m_idid is now -1.
void ParcelsPage::closePage()
{
    m_idid = -1;
    m_model->setParcels({});
    PxAfterScroll();
    updateButtons();
}

// If reading fails, the error is reported and the grid is left empty. The code is then reselected;
// 0 selects the first row.
void ParcelsPage::reload(int rand)
{
    QList<Parcel> parcels;
    if (m_idid >= 0) {
        try {
            parcels = ParcelStore(m_ctx, m_idid, m_year).parcels();
        } catch (const SqlError &e) {
            m_window.failed(QStringLiteral("Identificarea pe parcele"), e);
        }
    }
    m_model->setParcels(parcels);
    updateButtons();
    selectRand(rand);
}

void ParcelsPage::updateButtons()
{
    // Changing, deleting and moving need a row; adding needs a loaded household.
    const bool any = m_model->rowCount() > 0;
    ModB->setEnabled(any);
    DelB->setEnabled(any);
    MutaB->setEnabled(any);
    AddB->setEnabled(m_idid >= 0);
    RecalcB->setEnabled(bool(m_recalculation));
}

// 0 means "none"; real codes are at least 1, since the dialog's validate refuses anything lower.
int ParcelsPage::selectedRand() const
{
    const QModelIndex current = Grid->currentIndex();
    if (!current.isValid() || current.row() >= m_model->parcels().size())
        return 0;
    return m_model->parcels().at(current.row()).rand;
}

// If the code is not found, the last row is selected for a positive code and the first row
// otherwise. For example, code 7 after it was deleted from three rows selects row 2. On an empty
// grid nothing is selected, but the details are still refreshed.
void ParcelsPage::selectRand(int rand)
{
    int row = m_model->rowOfRand(rand);
    if (row < 0 && m_model->rowCount() > 0)
        row = rand > 0 ? m_model->rowCount() - 1 : 0;
    if (row >= 0) {
        Grid->setCurrentIndex(m_model->index(row, 0));
        Grid->selectRow(row);
    }
    PxAfterScroll();
}

// Returns the code of the next row, else the previous one, else 0. For example, with codes 1, 2
// and 5, code 2 gives 5 and code 5 gives 2. Callers run it after the store call but before reload,
// so the model still holds the old rows.
int ParcelsPage::neighbourOf(int rand) const
{
    const int row = m_model->rowOfRand(rand);
    if (row < 0)
        return 0;
    if (row + 1 < m_model->rowCount())
        return m_model->parcels().at(row + 1).rand;
    return row > 0 ? m_model->parcels().at(row - 1).rand : 0;
}

void ParcelsPage::PxAfterScroll()
{
    const int row = m_model->rowOfRand(selectedRand());
    // No current parcel: every detail field is emptied.
    if (row < 0) {
        for (QLabel *l : {ActL, NrActL, DataL, NordL, SudL, EstL, VestL, ArendaL})
            l->clear();
        TitulariM->clear();
        MentiuniM->clear();
        Poza->showNothing();
        return;
    }
    const Parcel &p = m_model->parcels().at(row);
    ActL->setText(p.act);
    NrActL->setText(p.nract);
    DataL->setText(DeedDateText(p.dataelib));
    MentiuniM->setPlainText(p.mentiuni);
    NordL->setText(p.vecn);
    SudL->setText(p.vecs);
    EstL->setText(p.vece);
    VestL->setText(p.vecv);
    Poza->showPath(p.fisier);
    // Titulars and lessee need the database. On an error both are cleared and the error is
    // reported, while the fields filled above stay.
    try {
        ParcelStore store(m_ctx, m_idid, m_year);
        TitulariM->setPlainText(store.titulars(p.rand).join(QLatin1Char('\n')));
        ArendaL->setText(p.leased() ? LesseeName(m_ctx.db, p.idcinel) : QString());
    } catch (const SqlError &e) {
        TitulariM->clear();
        ArendaL->clear();
        m_window.failed(QStringLiteral("Identificarea pe parcele"), e);
    }
}

// Shows the busy indicator for the given number of steps and runs change, which returns the code
// to select afterwards. On a database error it reports, reloads with the unchanged code and
// returns false. Otherwise it reloads with the returned code.
bool ParcelsPage::runChange(const QString &title, int steps, int unchanged,
                            const std::function<int()> &change)
{
    m_window.BeginBusy(steps);
    int shown = unchanged;
    try {
        shown = change();
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        reload(unchanged);
        return false;
    }
    reload(shown);
    m_window.EndBusy();
    return true;
}

// If the dialog last served this household, only its numbers are cleared, so the deed, titulars
// and neighbours of the previous parcel are offered again. Otherwise the lists are refilled, every
// box is cleared and the household members' names are filled in as titulars. The stored codes feed
// both the proposed code and the duplicate check.
void ParcelsPage::AddClick()
{
    if (m_idid < 0 || m_readOnly)
        return;
    const QString title = QStringLiteral("Adaugare parcela");
    ParcelStore store(m_ctx, m_idid, m_year);
    QList<int> codes;
    try {
        if (m_dialog->lastOwner() == m_idid) {
            m_dialog->ClearParcelNumbers();
        } else {
            m_window.BeginBusy(3);
            m_dialog->FillParcelLists();
            m_window.StepBusy();
            m_dialog->ClearParcelDialog();
            m_dialog->setTitulars(store.memberNames());
            m_window.EndBusy();
        }
        codes = store.codes();
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        return;
    }
    const std::optional<ParcelInput> in =
        m_dialog->ParcelDialog(true, m_idid, ProposedCode(codes), QString(), codes, NotLeased);
    if (!in)
        return;
    // On success the code returned by AddParcel is selected; on failure the previously selected
    // parcel stays selected.
    runChange(title, 5, selectedRand(), [&] { return store.AddParcel(*in); });
}

void ParcelsPage::ModifyClick()
{
    const int rand = selectedRand();
    if (m_idid < 0 || rand == 0 || m_readOnly)
        return;
    const QString title = QStringLiteral("Modificare parcela");
    // rand came from selectedRand, so rowOfRand finds it in the model.
    const Parcel p = m_model->parcels().at(m_model->rowOfRand(rand));
    ParcelStore store(m_ctx, m_idid, m_year);
    QList<int> codes;
    QString lessee;
    try {
        m_dialog->FillParcelLists();
        lessee = p.leased() ? LesseeName(m_ctx.db, p.idcinel) : QString();
        m_dialog->showParcel(p, store.titulars(rand), lessee);
        codes = store.codes();
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        return;
    }
    // The parcel's own code is taken out of the codes in use, so keeping it does not count as a
    // duplicate.
    codes.removeAll(rand);
    const std::optional<ParcelInput> in =
        m_dialog->ParcelDialog(false, m_idid, rand, lessee, codes, p.idcinel);
    if (!in) {
        selectRand(rand);
        return;
    }
    // Both the original parcel and the new input go to the store.
    runChange(title, 4, rand, [&] { return store.ChangeParcel(p, *in); });
}

void ParcelsPage::DeleteClick()
{
    const int rand = selectedRand();
    if (m_idid < 0 || rand == 0 || m_readOnly)
        return;
    const QString title = QStringLiteral("Stergere Parcela");
    // The parcel is copied before the question, as the grid was when the clerk confirmed.
    const Parcel seen = m_model->parcels().at(m_model->rowOfRand(rand));
    if (Mesaj(title, QStringLiteral("Doriti sa stergeti parcela de la randul %1?").arg(rand),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    // After deleting, a neighbouring parcel is selected; the confirmation appears only when
    // runChange succeeded.
    const bool deleted = runChange(title, 9, rand, [&] {
        ParcelStore(m_ctx, m_idid, m_year).DeleteParcel(seen);
        return neighbourOf(rand);
    });
    if (deleted)
        Mesaj(title, QStringLiteral("Parcela a fost stearsa!"), BtnOk, MsgInformation);
}

// The target household is chosen with the person search. Any problem CheckMove finds is shown and
// stops the move. After a move a neighbour is selected, because the parcel leaves this household.
void ParcelsPage::MoveClick()
{
    const int rand = selectedRand();
    if (m_idid < 0 || rand == 0 || m_readOnly)
        return;
    const QString title = QStringLiteral("Mutare parcela");
    Mesaj(title, QStringLiteral("Alegeti pozitia la care ducem parcela!"), BtnOk, MsgInformation);
    const std::optional<PersonChoice> target = choosePerson();
    if (!target || target->idid < 0)
        return;
    ParcelStore store(m_ctx, m_idid, m_year);
    try {
        const MoveProblem problem = store.CheckMove(rand, target->idid);
        if (problem != MoveProblem::None) {
            Mesaj(title, MoveProblemText(problem), BtnOk, MsgError);
            return;
        }
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        return;
    }
    runChange(title, 5, rand, [&] {
        store.MoveParcel(rand, target->idid);
        return neighbourOf(rand);
    });
}

// Needs at least one parcel, and selects the first one before printing. The parcels and data
// folder are copied before the report callback runs.
void ParcelsPage::PrintClick()
{
    if (m_idid < 0)
        return;
    const QList<Parcel> parcels = m_model->parcels();
    if (parcels.isEmpty()) {
        WarnAt(Grid, QStringLiteral("Nu aveti ce Tipari!"));
        return;
    }
    selectRand(parcels.first().rand);
    const QString title = QStringLiteral("Identificarea pe parcele");
    HouseholdPlace place;
    try {
        place = PlaceOf(m_ctx.db, m_idid);
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        return;
    }
    const QString dataFolder = m_ctx.folders.DataFolder;
    m_window.runReport(title, [&](TExportXLSModel &engine) {
        return WriteParcelsPrintout(engine, dataFolder, place, parcels, true);
    });
}

// The file dialog starts from the current picture path; the parcel stays selected after the path
// is stored.
void ParcelsPage::AlegePozaClick()
{
    const int rand = selectedRand();
    if (m_idid < 0 || rand == 0 || m_readOnly)
        return;
    const Parcel p = m_model->parcels().at(m_model->rowOfRand(rand));
    QString file;
    if (!ChooseOpenFile(QStringLiteral("Alegeti o poza"), p.fisier.trimmed(), QString(), file))
        return;
    runChange(QStringLiteral("Alegere poza"), 3, rand, [&] {
        ParcelStore(m_ctx, m_idid, m_year).SetPicture(rand, file);
        return rand;
    });
}

// Asks first, with No as the default answer.
void ParcelsPage::StergePozaClick()
{
    const int rand = selectedRand();
    if (m_idid < 0 || rand == 0 || m_readOnly)
        return;
    if (Mesaj(QStringLiteral("Stergere poza"), QStringLiteral("Doriti sa stergeti poza atasata?"),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    runChange(QStringLiteral("Stergere poza"), 2, rand, [&] {
        ParcelStore(m_ctx, m_idid, m_year).ClearPicture(rand);
        return rand;
    });
}

// LookUpPicture decides the case. Only a missing folder goes on: the clerk is asked to find the
// file, whose name must match the stored one. Read-only users stop there. Otherwise, answering No
// changes only this parcel's path, while Yes moves every picture from the old folder to the new
// one through RelinkPictures.
void ParcelsPage::ArataPozaClick()
{
    const int rand = selectedRand();
    if (m_idid < 0 || rand == 0)
        return;
    const QString path = m_model->parcels().at(m_model->rowOfRand(rand)).fisier.trimmed();
    const QString folder = PictureFolder(path);
    const QString name = PictureFileName(path);
    switch (LookUpPicture(path)) {
    case PictureLookup::NoPath:
        return;
    case PictureLookup::Show:
        // A file the viewer cannot open is reported the same way as one that is not a picture.
        if (!m_viewer->showPicture(path))
            TellNotAPicture(path);
        return;
    case PictureLookup::NotAPicture:
        TellNotAPicture(path);
        return;
    case PictureLookup::FileMissing:
        Mesaj(QStringLiteral("Afisare Poza"),
              QStringLiteral("Fisierul ") + name + QStringLiteral(" nu exista!"), BtnOk, MsgError);
        return;
    case PictureLookup::FolderMissing:
        break;
    }
    if (Mesaj(QStringLiteral("Arata Poza"),
              QStringLiteral("Nu exista directorul ") + folder + QStringLiteral("!") + LineBreak +
                  QStringLiteral("Mi-l aratati dumneavoastra?"),
              BtnYesNo, MsgError) != ResYes)
        return;
    QString chosen;
    if (!ChooseOpenFile(QStringLiteral("Alegeti o poza"), name, QString(), chosen))
        return;
    // Only the file names are compared, ignoring case, so the same file found in another folder
    // passes.
    if (PictureFileName(chosen).compare(name, Qt::CaseInsensitive) != 0) {
        Mesaj(QStringLiteral("Identificare Poza"),
              QStringLiteral("Mi-ati aratat alta poza!") + LineBreak + QStringLiteral("Ma cam aburiti..."),
              BtnOk, MsgError);
        return;
    }
    if (m_readOnly)
        return;
    if (Mesaj(QStringLiteral("Modificare Director Poza"),
              QStringLiteral("Doriti sa schimbam Directorul ") + folder + QStringLiteral(" peste tot?"),
              BtnYesNo, MsgConfirmation) != ResYes) {
        // No: only this parcel points to the chosen file.
        runChange(QStringLiteral("Modificare Director Poza"), 1, rand, [&] {
            ParcelStore(m_ctx, m_idid, m_year).SetPicture(rand, chosen);
            return rand;
        });
        return;
    }
    RelinkResult result;
    const bool relinked = runChange(QStringLiteral("Schimbare Director"), 2, rand, [&] {
        // result is filled inside the change and read only when the relink succeeded.
        result = RelinkPictures(m_ctx, folder, PictureFolder(chosen));
        return rand;
    });
    if (!relinked)
        return;
    QString text = QStringLiteral("Pozele cu pricina au fost redirectionate.");
    // Pictures whose new path would be longer than PicturePathWidth keep the old folder, and their
    // count is reported.
    if (result.tooLong > 0)
        text += LineBreak +
                QStringLiteral("%1 poze au ramas cu directorul vechi: calea noua ar depasi %2 de caractere.")
                    .arg(result.tooLong)
                    .arg(PicturePathWidth());
    Mesaj(QStringLiteral("Modificare Director"), text, BtnOk, MsgInformation);
}
