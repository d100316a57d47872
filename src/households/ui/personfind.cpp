/*
 * The person search dialog. The constructor lays out the filter edits, the locality list, two
 * check boxes and a grid over a PersonSearchModel, and wires every filter change to FiltruRapid.
 * FindPerson runs prepare, which reads the year's persons under a progress bar, fills the model
 * and the locality list, then filters once; the modal loop follows and the model is emptied
 * afterwards. Each refilter or sort remembers the selected person's key, selects that person again
 * (or the first row) and updates the total. Choosing fills m_choice and accepts;
 * SearchPersonInRegister then shows that household in the register list.
 */
#include "households/ui/personfind.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/progress.h"
#include "feedback/ui/hints.h"
#include "households/ui/cnpedit.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/registerhost.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/uppercase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The first entry of the locality list. Index 0 means no locality filter, so FiltruRapid passes an
// empty domicile for it rather than this text.
const QString AnyLocality = QStringLiteral(" * indiferent *");

// Enter in the grid chooses.
class EnterChooses : public QObject
{
public:
    EnterChooses(QObject *parent, std::function<void()> choose) : QObject(parent), m_choose(std::move(choose))
    {
    }
    // Return and Enter on the grid are consumed and run the choice, so they never move the current
    // row. Every other event passes on unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_choose();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_choose;
};

} // namespace

TOmFind::TOmFind(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Cautare"));
    resize(1240, 640); // within a 1280 x 720 screen
    m_model = new PersonSearchModel(this);

    auto *title = new QLabel(QStringLiteral("Cautare pozitie dupa membri"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    title->setFont(big);

    NumeE = new QLineEdit(this);
    MakeUpperCase(NumeE, 70);
    GospE = new QLineEdit(this);
    MakeUpperCase(GospE, 70);
    StradaE = new QLineEdit(this);
    MakeUpperCase(StradaE, 32);
    NrE = new QLineEdit(this);
    MakeUpperCase(NrE, 32);
    NrE->setMaximumWidth(80);
    LocDomC = new QComboBox(this);
    LocDomC->setMinimumWidth(200);
    CNPE = new TCNPEdit(this);
    TotalL = new QLabel(QStringLiteral("0"), this);
    QFont bold = TotalL->font();
    bold.setBold(true);
    TotalL->setFont(bold);
    CapiCB = new QCheckBox(QStringLiteral("Afiseaza numai capii de gospodarie"), this);
    DecedatiCB = new QCheckBox(QStringLiteral("Afiseaza si persoanele decedate"), this);
    AmAlesB = new QPushButton(QStringLiteral("&Am ales"), this);
    InchideB = new QPushButton(QStringLiteral("&Inchide"), this);
    // Neither button is auto-default, so the dialog keeps no default button that Enter in a filter
    // edit would press. Enter is handled by EnterMovesNext and EnterPresses instead.
    AmAlesB->setAutoDefault(false);
    InchideB->setAutoDefault(false);

    auto *filters = new QGridLayout;
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    filters->addWidget(label(QStringLiteral("Nume si prenume membru")), 0, 0);
    filters->addWidget(label(QStringLiteral("Cap gosp. / Societatea")), 0, 1);
    filters->addWidget(label(QStringLiteral("Strada")), 0, 2);
    filters->addWidget(label(QStringLiteral("Numarul")), 0, 3);
    filters->addWidget(label(QStringLiteral("Localitatea de domiciliu")), 0, 4);
    filters->addWidget(label(QStringLiteral("C.N.P.")), 0, 5);
    filters->addWidget(NumeE, 1, 0);
    filters->addWidget(GospE, 1, 1);
    filters->addWidget(StradaE, 1, 2);
    filters->addWidget(NrE, 1, 3);
    filters->addWidget(LocDomC, 1, 4);
    filters->addWidget(CNPE, 1, 5);
    filters->setColumnStretch(0, 3);
    filters->setColumnStretch(1, 3);
    filters->setColumnStretch(2, 2);

    auto *options = new QHBoxLayout;
    options->addWidget(label(QStringLiteral("Total afisati :")));
    options->addWidget(TotalL);
    options->addSpacing(20);
    options->addWidget(CapiCB);
    options->addWidget(DecedatiCB);
    options->addStretch();
    options->addWidget(AmAlesB);
    options->addWidget(InchideB);

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("FindGrid"));
    Grid->setModel(m_model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(21);
    Grid->setAlternatingRowColors(true);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // The loop reads widths[c] for each c below PersonSearchModel::ColumnCount, so this array
    // needs at least that many entries.
    const int widths[] = {270, 190, 95, 40, 55, 60, 55, 110, 150, 150};
    for (int c = 0; c < PersonSearchModel::ColumnCount; ++c)
        Grid->setColumnWidth(c, widths[c]);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(filters);
    layout->addLayout(options);
    layout->addWidget(Grid, 1);

    // The CNP edit is a QLineEdit too, so all five text filters narrow the list on each keystroke.
    for (QLineEdit *e : {NumeE, GospE, StradaE, NrE, static_cast<QLineEdit *>(CNPE)})
        connect(e, &QLineEdit::textChanged, this, &TOmFind::FiltruRapid);
    connect(LocDomC, &QComboBox::currentIndexChanged, this, &TOmFind::FiltruRapid);
    connect(CapiCB, &QCheckBox::toggled, this, &TOmFind::FiltruRapid);
    connect(DecedatiCB, &QCheckBox::toggled, this, &TOmFind::FiltruRapid);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TOmFind::sortClicked);
    connect(Grid, &QTableView::doubleClicked, this, &TOmFind::chooseClick);
    connect(AmAlesB, &QPushButton::clicked, this, &TOmFind::chooseClick);
    connect(InchideB, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesNext({NumeE, GospE, StradaE, NrE, CNPE, LocDomC});
    EnterPresses(LocDomC, AmAlesB);
    // The filter is parented to the dialog, so it lives as long as the grid it watches.
    Grid->installEventFilter(new EnterChooses(this, [this] { chooseClick(); }));
}

bool TOmFind::prepare()
{
    // Reset first, so a failed reading or a window closed without choosing yields empty rather
    // than the previous search's person.
    m_choice.reset();
    SetProgressText(QStringLiteral("Creez lista..."));
    // Four steps: the reading, the model, the locality list and the first filtering, each followed
    // by StepProgress.
    SetProgressMaximum(4);
    ShowProgress();
    QList<FoundPerson> persons;
    try {
        persons = ReadPersons(m_ctx.db, m_ctx.selectedYear);
    } catch (const SqlError &e) {
        // The progress bar is hidden before the error message, and false tells the caller not to
        // open the window.
        HideProgress();
        Mesaj(QStringLiteral("Cautare om"),
              QStringLiteral("Lista persoanelor nu s-a putut face; nimic nu a fost schimbat.\r\n") +
                  e.message(),
              BtnOk, MsgError);
        return false;
    }
    StepProgress();
    // While m_filling is set, FiltruRapid returns at once. The QSignalBlocker below also silences
    // the list's index changes from clear and addItems, so filtering runs only once, after
    // everything is filled.
    m_filling = true;
    m_model->setPersons(std::move(persons));
    StepProgress();
    {
        const QSignalBlocker block(LocDomC);
        LocDomC->clear();
        LocDomC->addItem(AnyLocality);
        LocDomC->addItems(m_model->domiciles());
        LocDomC->setCurrentIndex(0);
    }
    StepProgress();
    m_filling = false;
    // Filter texts and check boxes kept from the previous search apply to the new list.
    FiltruRapid();
    StepProgress();
    HideProgress();
    NumeE->setFocus();
    return true;
}

std::optional<PersonChoice> TOmFind::FindPerson()
{
    if (!prepare())
        return std::nullopt;
    // The result of exec is not used: m_choice is set only by chooseClick, so Inchide or Esc leave
    // it empty.
    exec();
    // The persons are dropped once the window closes; the next search reads them again.
    m_model->setPersons({});
    HideProgress();
    return m_choice;
}

qint64 TOmFind::selectedKey() const
{
    const QModelIndex current = Grid->currentIndex();
    // A current index at or past the shown rows counts as no selection, giving 0.
    if (!current.isValid() || current.row() >= m_model->shownCount())
        return 0;
    return m_model->person(current.row()).key;
}

void TOmFind::selectKey(qint64 key)
{
    // A key that is not shown gives a negative row and falls back to the first row. For example,
    // key 0 with 5 rows shown selects row 0, while with no rows shown the grid is left as it was.
    int row = m_model->rowOfKey(key);
    if (row < 0 && m_model->shownCount() > 0)
        row = 0;
    if (row >= 0) {
        Grid->setCurrentIndex(m_model->index(row, 0));
        Grid->selectRow(row);
        Grid->scrollTo(m_model->index(row, 0));
    }
}

void TOmFind::keepSelection(qint64 key)
{
    selectKey(key);
    TotalL->setText(QString::number(m_model->shownCount()));
}

void TOmFind::FiltruRapid()
{
    if (m_filling)
        return;
    // The key is taken before setFilter, because the model's rows change under it.
    const qint64 key = selectedKey();
    PersonFilter filter;
    filter.name = NumeE->text();
    filter.household = GospE->text();
    filter.street = StradaE->text();
    filter.number = NrE->text();
    filter.cnp = CNPE->text();
    filter.domicile = LocDomC->currentIndex() > 0 ? LocDomC->currentText() : QString();
    filter.withDeceased = DecedatiCB->isChecked();
    filter.headsOnly = CapiCB->isChecked();
    m_model->setFilter(filter);
    keepSelection(key);
}

void TOmFind::sortClicked(int column)
{
    const qint64 key = selectedKey();
    m_model->sortBy(column);
    keepSelection(key);
}

void TOmFind::chooseClick()
{
    const QModelIndex current = Grid->currentIndex();
    // Both an empty list and a missing current index are refused with a hint at the grid.
    if (m_model->shownCount() == 0 || !current.isValid()) {
        WarnAt(Grid, QStringLiteral("Nu ati ales nimic!"));
        return;
    }
    const FoundPerson &p = m_model->person(current.row());
    // The numeric type, volume and position are turned into text, in the field order of
    // PersonChoice.
    m_choice = PersonChoice{
        p.localit(), QString::number(p.tipra), QString::number(p.volum), QString::number(p.poz), p.idid(),
        p.numep};
    accept();
}

void SearchPersonInRegister(RegisterHost &window, TOmFind &find, QWidget *button)
{
    // The button stays disabled while the search is open, so it cannot start a second one.
    button->setEnabled(false);
    window.listPage()->SMDBGrid3->setFocus();
    const std::optional<PersonChoice> chosen = find.FindPerson();
    // Only on a choice does the list move to the person's volume and then select the household by
    // its key. Without a choice, nothing changes but the focus on the list grid.
    if (chosen) {
        window.listPage()->SelectVolume(chosen->locality, chosen->type, chosen->volume);
        window.selectHousehold(chosen->idid);
    }
    button->setEnabled(true);
}
