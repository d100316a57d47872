/*
 * Browses the parcels and property deeds of the selected year: filter boxes, one per Specs entry,
 * above a table view on a ParcelListModel backed by a ParcelTable. prepare builds the table and
 * fills the boxes while m_blocked keeps their signals from filtering, then runs Filtru once;
 * afterClose detaches the model before dropping the table. Any filter change calls Filtru, which
 * turns the boxes not at "any" into ParcelConditions, requeries the model, selects the first row
 * and updates the row count and area. Some boxes are filled only through eventFilter, when they
 * first get focus, a click or a wheel event. Header clicks re-sort and keep the selected parcel;
 * Listeaza writes what is shown to a workbook.
 */
#include "reports/ui/parcellistwindow.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "documents/exportxlsmodel.h"
#include "documents/workbookerror.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/uppercase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Describes one filter box: its filter, widget name and caption, and for typed boxes the length
// passed to MakeUpperCase.
struct FilterSpec
{
    ParcelFilter filter;
    const char *name;
    const char *label;
    int maxLength; // typing lists: the column's width
};

// Entry i goes with m_filters[i] and m_filled[i]; filterStates and fillFilter rely on
// Specs[i].filter describing box i.
const FilterSpec Specs[ParcelFilterCount] = {
    {ParcelFilter::Localit, "Localit", "Localitatea", 0},
    {ParcelFilter::TipRA, "TipRA", "TIP", 0},
    {ParcelFilter::Nume1, "Nume1", "Cap de gospodarie", 0},
    {ParcelFilter::ActData, "ActData", "Act doveditor", 0},
    {ParcelFilter::ActNr, "ActNr", "Numar act", 15},
    {ParcelFilter::Categ, "Categ", "Categoria", 0},
    {ParcelFilter::Incadrare, "Incadrare", "Incadrarea", 0},
    {ParcelFilter::Tarla, "Tarla", "Tarlaua   - Denumire", 0},
    {ParcelFilter::NrTarla, "NrTarla", "- Numar", 16},
    {ParcelFilter::Parc, "Parc", "Parcela    - Numar", 32},
    {ParcelFilter::NrCad, "NrCad", "Numar cadastral", 30},
    {ParcelFilter::BlocF, "BlocF", "Bloc fizic", 20},
    {ParcelFilter::Arendas, "Arendas", "Luat in arenda de catre", 0},
    {ParcelFilter::CineL, "CineL", "Dat in Arenda", 0},
};

const QString Title = QStringLiteral("Liste Parcele / Acte de proprietate");

} // namespace

TParcele::TParcele(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TParcele"));
    setWindowTitle(Title);
    resize(1180, 680); // with its title bar within a 1280 x 720 screen
    auto *layout = new QVBoxLayout(this);

    auto *search = new QGroupBox(QStringLiteral("Cautari dupa diverse criterii"), this);
    auto *grid = new QGridLayout(search);
    // Seven boxes per line, each line taking a caption row and a box row: box 9 is at grid row
    // (9/7)*2+1 = 3, column 9%7 = 2.
    constexpr int PerRow = 7;
    for (int i = 0; i < ParcelFilterCount; ++i) {
        const FilterSpec &s = Specs[i];
        auto *box = new QComboBox(search);
        box->setObjectName(QString::fromLatin1(s.name));
        box->setMinimumContentsLength(10);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // A typed box is editable but never adds what is typed, and filters on each text change.
        // The line edit is watched so focus on the text part also fills the list. Other boxes
        // filter on an index change.
        if (FilterAllowsTyping(s.filter)) {
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setMaxVisibleItems(12);
            MakeUpperCase(box, s.maxLength);
            box->lineEdit()->installEventFilter(this);
            connect(box, &QComboBox::editTextChanged, this, [this] { Filtru(); });
        } else {
            connect(box, &QComboBox::currentIndexChanged, this, [this] { Filtru(); });
        }
        // On-demand boxes are watched on the combo itself too, for clicks and wheel events.
        if (FilterFilledOnDemand(s.filter))
            box->installEventFilter(this);
        m_filters[i] = box;
        const int row = (i / PerRow) * 2;
        const int column = i % PerRow;
        grid->addWidget(new QLabel(QString::fromLatin1(s.label), search), row, column);
        grid->addWidget(box, row + 1, column);
    }
    layout->addWidget(search);

    auto *totals = new QHBoxLayout;
    TotalSup = new QLabel(QStringLiteral("0"), this);
    TotalSup->setObjectName(QStringLiteral("TotalSup"));
    LiniiAfis = new QLabel(QStringLiteral("0"), this);
    LiniiAfis->setObjectName(QStringLiteral("LiniiAfis"));
    QFont bold = TotalSup->font();
    bold.setBold(true);
    TotalSup->setFont(bold);
    LiniiAfis->setFont(bold);
    totals->addWidget(new QLabel(QStringLiteral("Total suprafata afisata (ha) :"), this));
    totals->addWidget(TotalSup);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(QStringLiteral("Linii afisate"), this));
    totals->addWidget(LiniiAfis);
    totals->addStretch();
    layout->addLayout(totals);

    auto *caption = new QLabel(QStringLiteral("  * Rezultatele cautarii *"), this);
    caption->setFont(bold);
    layout->addWidget(caption);

    m_model = new ParcelListModel(this);
    SMDBGrid3 = new QTableView(this);
    SMDBGrid3->setObjectName(QStringLiteral("SMDBGrid3"));
    SMDBGrid3->setModel(m_model);
    SMDBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    SMDBGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    SMDBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SMDBGrid3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows are one text line plus 6 pixels high.
    SMDBGrid3->verticalHeader()->setDefaultSectionSize(SMDBGrid3->fontMetrics().height() + 6);
    SMDBGrid3->verticalHeader()->hide();
    SMDBGrid3->horizontalHeader()->setSectionsClickable(true);
    SMDBGrid3->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Only the first 21 columns get a width from this list.
    const QList<int> widths = {110, 40,  55,  60, 60, 180, 110, 60,  70,  140, 80,
                               80,  160, 180, 80, 90, 80,  110, 110, 110, 110};
    // A column is never narrower than its two-line heading, whatever the font.
    for (int c = 0; c < widths.size(); ++c)
        SMDBGrid3->setColumnWidth(c, qMax(widths.at(c), SMDBGrid3->horizontalHeader()->sectionSizeHint(c)));
    connect(SMDBGrid3->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TParcele::SMDBGrid3TitleClick);
    layout->addWidget(SMDBGrid3, 1);

    auto *buttons = new QHBoxLayout;
    ListBut = new QPushButton(QStringLiteral("&Listeaza"), this);
    ListBut->setObjectName(QStringLiteral("ListBut"));
    InchideBut = new QPushButton(QStringLiteral("&Inchide"), this);
    InchideBut->setObjectName(QStringLiteral("InchideBut"));
    buttons->addStretch();
    buttons->addWidget(ListBut);
    buttons->addWidget(InchideBut);
    layout->addLayout(buttons);
    connect(ListBut, &QPushButton::clicked, this, &TParcele::ListButClick);
    connect(InchideBut, &QPushButton::clicked, this, &QDialog::reject);
}

TParcele::~TParcele() = default;

void TParcele::ShowParcelLists()
{
    if (prepare())
        exec();
    afterClose();
}

bool TParcele::prepare()
{
    // m_blocked is set before the boxes are touched, so Filtru ignores the signals from clearing
    // them. The model is detached before the new ParcelTable replaces and destroys the old one it
    // points to.
    m_blocked = true;
    m_model->setTable(nullptr);
    m_table = std::make_unique<ParcelTable>(m_ctx.db);
    try {
        m_table->build(m_ctx.selectedYear.toInt());
        m_model->setTable(m_table.get());
        fillFilters();
    } catch (const SqlError &e) {
        // On failure the half-built table is dropped and filtering unblocked; ShowParcelLists
        // skips exec but still calls afterClose.
        m_blocked = false;
        m_table.reset();
        Mesaj(Title, QStringLiteral("Lista parcelelor nu s-a putut pregati.\r\n") + e.message(), BtnOk,
              MsgError);
        return false;
    }
    m_blocked = false;
    // One pass with every box at "any" fills the grid.
    Filtru();
    return true;
}

void TParcele::afterClose()
{
    m_model->setTable(nullptr);
    m_table.reset();
}

void TParcele::fillFilters()
{
    SetProgressText(QStringLiteral("Afisez rezultatul..."));
    SetProgressMaximum(12);
    ShowProgress();
    // The destructor hides the progress on every way out, including an SqlError from fillFilter
    // that prepare catches.
    struct Hide
    {
        ~Hide() { HideProgress(); }
    } hide;
    for (int i = 0; i < ParcelFilterCount; ++i) {
        QComboBox *box = m_filters[i];
        box->clear();
        box->addItem(ParcelAny);
        box->setCurrentIndex(0);
        // Clearing m_filled makes on-demand boxes read their items again from the new table.
        m_filled[i] = false;
        // The lists of a value per parcel or per household (tens of thousands in a large
        // commune) are filled when the clerk turns to them, before any key or click reaches
        // them, not at every opening.
        if (!FilterFilledOnDemand(Specs[i].filter))
            fillFilter(i);
        StepProgress();
    }
}

void TParcele::fillFilter(int index)
{
    // Returns at once when the box is already filled or no built table exists, so repeated focus
    // and click events cost nothing.
    if (m_filled[index] || !m_table || !m_table->built())
        return;
    QComboBox *box = m_filters[index];
    const QStringList items = m_table->filterItems(Specs[index].filter);
    // The old m_blocked is restored rather than cleared, so a fill during prepare keeps filtering
    // blocked. The box's own signals are also silenced while items are added.
    const bool blocked = m_blocked;
    m_blocked = true; // the items change nothing the clerk asked for
    {
        const QSignalBlocker quiet(box);
        box->addItems(items);
    }
    m_blocked = blocked;
    FitPopupToItems(box);
    m_filled[index] = true;
}

bool TParcele::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only focus, press and wheel events trigger a fill, for the box they reach or for its line
    // edit. The event then goes on to the base filter, so the combo still handles it.
    if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress || type == QEvent::Wheel)
        for (int i = 0; i < ParcelFilterCount; ++i) {
            QComboBox *box = m_filters[i];
            if (m_filled[i] || (watched != box && watched != box->lineEdit()))
                continue;
            try {
                fillFilter(i);
            } catch (const SqlError &e) {
                // Marked filled so the error is shown only once; the box keeps just the "any"
                // item.
                m_filled[i] = true; // told once; the box still takes typing
                Mesaj(Title, QStringLiteral("Lista nu s-a putut citi.\r\n") + e.message(), BtnOk, MsgError);
            }
        }
    return QDialog::eventFilter(watched, event);
}

QList<FilterState> TParcele::filterStates() const
{
    QList<FilterState> states;
    for (int i = 0; i < ParcelFilterCount; ++i) {
        const QComboBox *box = m_filters[i];
        const QString text = box->currentText();
        // A typed box counts whenever its text differs from ParcelAny, even if no item matches; a
        // list box counts only past index 0.
        if (box->isEditable() ? text == ParcelAny : box->currentIndex() <= 0)
            continue;
        states << FilterState{Specs[i].filter, text};
    }
    return states;
}

int TParcele::currentNrcrt() const
{
    return m_model->nrcrt(SMDBGrid3->currentIndex().row());
}

void TParcele::selectNrcrt(int nrcrt)
{
    // A negative row from rowOfNrcrt becomes row 0. An empty model returns before any index is
    // set.
    const int row = qMax(0, m_model->rowOfNrcrt(nrcrt));
    if (m_model->rowCount() == 0)
        return;
    SMDBGrid3->setCurrentIndex(m_model->index(row, 0));
    SMDBGrid3->scrollTo(m_model->index(row, 0));
}

void TParcele::Filtru()
{
    // Signals fired while the boxes are rebuilt or refilled are ignored here.
    if (m_blocked)
        return;
    try {
        m_filtering.run([this] {
            // Without a built table, only the totals go back to "0".
            if (!m_table || !m_table->built()) {
                TotalSup->setText(QStringLiteral("0"));
                LiniiAfis->setText(QStringLiteral("0"));
                return;
            }
            // Repaints stay off during the requery; if it throws, the catch turns them back on.
            SMDBGrid3->setUpdatesEnabled(false);
            m_model->requery(ParcelConditions(filterStates()));
            SMDBGrid3->setUpdatesEnabled(true);
            // After each filter the first row becomes current, so a stale selection from before
            // never stays.
            if (m_model->rowCount() > 0)
                selectNrcrt(m_model->nrcrt(0));
            LiniiAfis->setText(QString::number(m_model->totals().rows));
            TotalSup->setText(TotalAreaText(m_model->totals().area));
        });
    } catch (const SqlError &e) {
        SMDBGrid3->setUpdatesEnabled(true);
        Mesaj(Title, QStringLiteral("Lista nu s-a putut filtra.\r\n") + e.message(), BtnOk, MsgError);
    }
}

void TParcele::SMDBGrid3TitleClick(int column)
{
    // Nothing is sorted for an empty grid or a column outside ParcelListColumns. Sorting moves
    // rows, so the parcel is found again by its nrcrt afterwards.
    if (m_model->rowCount() == 0 || column < 0 || column >= ParcelListColumns().size())
        return;
    const int remembered = currentNrcrt();
    try {
        m_model->sortBy(ParcelListColumns().at(column).field);
    } catch (const SqlError &e) {
        Mesaj(Title, e.message(), BtnOk, MsgError);
        return;
    }
    selectNrcrt(remembered);
}

void TParcele::ListButClick()
{
    if (m_model->rowCount() == 0) {
        Mesaj(QStringLiteral("Listare Tabel"), QStringLiteral("Nu aveti ce lista!"), BtnOk, MsgError);
        return;
    }
    // The export engine is made on the first listing and reused. Its progress hook lets the window
    // repaint but keeps clicks and keys out while it writes.
    if (!m_reports) {
        m_reports = std::make_unique<TExportXLSModel>();
        m_reports->setProgressHook([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    }
    // The folder and town hall are set at every listing, so changes since the last one apply.
    m_reports->setProgramFolder(m_ctx.folders.ProgramFolder);
    m_reports->setTownHall(ReadAdminIdentity(m_ctx.settings).comuna);
    const int remembered = currentNrcrt();
    // The window is disabled under a wait cursor while writing. Both errors are caught into
    // failure, so the cursor and the window are always restored before any message.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<ReportFile> done;
    QString failure;
    try {
        // Writes the model's current condition and order, the rows and sort the grid shows.
        done = WriteParcelList(*m_reports, m_ctx.folders.tempFolder(), *m_table, m_model->condition(),
                               m_model->order(), true);
    } catch (const WorkbookError &e) {
        failure = e.message();
    } catch (const SqlError &e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    selectNrcrt(remembered);
    // A failure is reported first. Otherwise a saved file that no program opened gets a warning
    // with its native path; an opened file needs no message.
    if (!failure.isEmpty())
        Mesaj(QStringLiteral("Listare Tabel"), failure, BtnOk, MsgError);
    else if (done && !done->path.isEmpty() && !done->opened)
        Mesaj(QStringLiteral("Listare Tabel"),
              QStringLiteral("Lista a fost salvata in ") + QDir::toNativeSeparators(done->path) +
                  QStringLiteral(", dar nu s-a gasit un program care sa o deschida."),
              BtnOk, MsgWarning);
}
