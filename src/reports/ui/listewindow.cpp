/*
 * Window that builds a list of conditions on chapter values and writes the households that meet
 * them. ShowListe calls prepare, which reads the localities, creates a ConditionTable on the
 * database and counters, and resets the filters and the all/any choice; exec runs the window, and
 * afterClose drops the table and empties the grid. Adding and deleting go through m_table and then
 * reload. reload copies the table's conditions into m_shown and redraws the grid, so row r of the
 * grid is always m_shown[r]. ArataLista sends a copy of m_shown, with locality, type, year and the
 * all/any choice, to WriteConditionList.
 */
#include "reports/ui/listewindow.h"

#include "context/appcontext.h"
#include "db/distinctvalues.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "reports/ui/filtruadd.h"
#include "reports/ui/reportrun.h"
#include "widgets/ui/dialogbuttons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Liste Diverse");
const QString Any = QStringLiteral("* indiferent *");

// A bound in its shortest decimal form: 0.5, 12, 1.25.
QString boundText(double v)
{
    // Four decimals, then trailing zeros and a bare point are cut: 1.25 gives "1.2500" then
    // "1.25"; 12 gives "12.0000", "12." then "12"; 0 gives "0".
    QString s = QString::number(v, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QPushButton *button(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so Enter in the window does not press Adauga or Sterge.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TListe::TListe(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TListe"));
    setWindowTitle(Title);
    resize(900, 520);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Alegeti criteriile de selectare"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    Localit = new QComboBox(this);
    Localit->setObjectName(QStringLiteral("Localit"));
    Localit->setMinimumWidth(240);
    TipRA = new QComboBox(this);
    TipRA->setObjectName(QStringLiteral("TipRA"));
    TipRA->addItems(
        {Any, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    form->addRow(QStringLiteral("Localitatea"), Localit);
    form->addRow(QStringLiteral("TIP"), TipRA);
    layout->addLayout(form);

    // Six columns, one for each cell reload writes per condition.
    Grid = new QTableWidget(0, 6, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Capitol"), QStringLiteral("Cod rand"),
                                     QStringLiteral("Coloana"), QStringLiteral("Descriere rand"),
                                     QStringLiteral("Minim"), QStringLiteral("Maxim")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);

    auto *conditionButtons = new QHBoxLayout;
    AdaugaBut = button(this, QStringLiteral("A&dauga Conditie"), "AdaugaBut");
    StergeBut = button(this, QStringLiteral("&Sterge Conditie"), "StergeBut");
    conditionButtons->addWidget(AdaugaBut);
    conditionButtons->addWidget(StergeBut);
    conditionButtons->addStretch();
    layout->addLayout(conditionButtons);
    Toate = new QRadioButton(QStringLiteral("Toate conditiile trebuie sa fie indeplinite"), this);
    Toate->setObjectName(QStringLiteral("Toate"));
    Macar = new QRadioButton(QStringLiteral("Macar o conditie sa fie indeplinita"), this);
    Macar->setObjectName(QStringLiteral("Macar"));
    Toate->setChecked(true);
    layout->addWidget(Toate);
    layout->addWidget(Macar);
    const DialogButtons closing =
        MakeDialogButtons(this, QStringLiteral("&Arata Lista"), QStringLiteral("&Inchide"));
    ArataBut = closing.save;
    ArataBut->setObjectName(QStringLiteral("ArataBut"));
    InchideBut = closing.close;
    InchideBut->setObjectName(QStringLiteral("InchideBut"));
    layout->addLayout(closing.row);

    // A single TFiltruAdd child lives as long as this window, so the chapter chosen last stays
    // chosen for the next condition.
    m_dialog = new TFiltruAdd(this);
    connect(AdaugaBut, &QPushButton::clicked, this, [this] { AddCondition(); });
    connect(StergeBut, &QPushButton::clicked, this, [this] { DeleteCondition(); });
    connect(ArataBut, &QPushButton::clicked, this, [this] { ArataLista(); });
}

TListe::~TListe() = default;

bool TListe::prepare()
{
    try {
        const QStringList localities =
            DistinctValues(m_ctx.db, QStringLiteral("Volume"), QStringLiteral("LOCALIT"));
        Localit->clear();
        Localit->addItem(Any);
        Localit->addItems(localities);
        // The table is created only after the localities were read. On any SqlError, prepare
        // returns false and ShowListe skips the modal loop.
        m_table = std::make_unique<ConditionTable>(m_ctx.db, m_ctx.counters);
    } catch (const SqlError &e) {
        Mesaj(Title, QStringLiteral("Lista conditiilor nu a putut fi pregatita.\r") + e.message(), BtnOk,
              MsgError);
        return false;
    }
    // Each opening starts from "any" locality, "any" type and "all conditions".
    Localit->setCurrentIndex(0);
    TipRA->setCurrentIndex(0);
    Toate->setChecked(true);
    reload();
    return true;
}

void TListe::afterClose()
{
    m_table.reset();
    m_shown.clear();
    Grid->setRowCount(0);
}

void TListe::ShowListe()
{
    if (!prepare())
        return;
    exec();
    afterClose();
}

void TListe::reload()
{
    // Without a table the grid is emptied.
    m_shown = m_table ? m_table->conditions() : QList<ListCondition>();
    // Repaints are held off while every cell is replaced.
    Grid->setUpdatesEnabled(false);
    Grid->setRowCount(int(m_shown.size()));
    for (int r = 0; r < m_shown.size(); ++r) {
        const ListCondition &c = m_shown.at(r);
        const QStringList cells{c.cap,       QString::number(c.rand), QString::number(c.coloana),
                                c.descriere, boundText(c.minim),      boundText(c.maxim)};
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells.at(col));
            if (col == 0) {
                item->setTextAlignment(Qt::AlignCenter);
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            Grid->setItem(r, col, item);
        }
    }
    Grid->setUpdatesEnabled(true);
    // The last row is selected; DeleteCondition also falls back to it when there is no current
    // row.
    if (!m_shown.isEmpty())
        Grid->selectRow(int(m_shown.size()) - 1);
}

void TListe::AddCondition()
{
    if (!m_table)
        return;
    try {
        // The limit is checked before the dialog opens, so the clerk never fills in a condition
        // that could not be stored.
        if (m_table->count() >= ConditionTable::MaxConditions) {
            WarnAt(Grid, QStringLiteral("Nu puteti adauga mai mult de 1000 conditii!"));
            return;
        }
        const std::optional<ListCondition> c = m_dialog->AskCondition();
        if (!c)
            return;
        m_table->add(*c);
    } catch (const SqlError &e) {
        Mesaj(Title, QStringLiteral("Conditia nu a putut fi adaugata.\r") + e.message(), BtnOk, MsgError);
    }
    // The grid is reloaded even after a failure, so it shows what the table actually holds.
    reload();
}

void TListe::DeleteCondition()
{
    if (!m_table)
        return;
    if (m_shown.isEmpty()) {
        WarnAt(Grid, QStringLiteral("Nu aveti ce sterge!"));
        return;
    }
    // With no current row, the last shown row is the one removed, by its idfil key.
    const int row = Grid->currentRow() >= 0 ? Grid->currentRow() : int(m_shown.size()) - 1;
    try {
        m_table->remove(m_shown.at(row).idfil);
    } catch (const SqlError &e) {
        Mesaj(Title, QStringLiteral("Conditia nu a putut fi stearsa.\r") + e.message(), BtnOk, MsgError);
    }
    reload();
}

void TListe::ArataLista()
{
    if (!m_table)
        return;
    if (m_shown.isEmpty()) {
        WarnAt(ArataBut, QStringLiteral("Nu ati pus nicio conditie!"));
        return;
    }
    ConditionListRequest request;
    // Index 0 of each box is "any" and leaves that field unset; the type is read from its caption,
    // "1" to "4".
    if (Localit->currentIndex() > 0)
        request.locality = Localit->currentText();
    if (TipRA->currentIndex() > 0)
        request.type = TipRA->currentText().toInt();
    request.year = m_ctx.selectedYear.toInt();
    // Toate checked means every condition must hold; otherwise Macar, the only other choice, means
    // one is enough.
    request.allMustHold = Toate->isChecked();
    // The lambda works on this copy of the shown conditions.
    const QList<ListCondition> conditions = m_shown;
    RunListReport(m_ctx, Title, [&](TExportXLSModel &engine) {
        return WriteConditionList(m_ctx.db, engine, m_ctx.folders.tempFolder(), conditions, request, true);
    });
}
