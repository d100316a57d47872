/*
 * Shows a household's members in a read-only grid, with the selected member's remarks below, and
 * adds, changes, deletes and prints them. reload reads all members through MemberStore into
 * MemberListModel; rows are tracked by their row number (rand), with 0 standing for no selection.
 * Each change runs the shared TOmAdd dialog, writes through a fresh MemberStore and ends in
 * afterChange, which refreshes the household list when the head may have changed and then reloads
 * the grid at the member touched.
 */
#include "households/ui/memberspage.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "households/members.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/memberdialog.h"
#include "households/ui/registerhost.h"
#include "reports/printouts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

MembersPage::MembersPage(RegisterHost &window, AppContext &ctx)
    : QWidget(window.pageParent()), m_window(window), m_ctx(ctx)
{
    setObjectName(QStringLiteral("P3"));
    m_model = new MemberListModel(this);
    m_dialog = new TOmAdd(this);

    TitluL = new QLabel(
        QStringLiteral("Cap.1 - Componenta gospodariei/exploatatiei agricole fara pesonalitate juridica"),
        this);
    QFont bold = TitluL->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    TitluL->setFont(bold);
    TitluL->setWordWrap(true);

    ButtonPanel = new QWidget(this);
    auto *buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto button = [this, buttons](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, ButtonPanel);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    AddB = button(QStringLiteral("Adau&ga persoana"), QStringLiteral("Adauga o persoana noua in tabel."));
    ModB = button(QStringLiteral("Modi&fica persoana"),
                  QStringLiteral("Modifica datele persoanei selectate din tabel."));
    DelB = button(QStringLiteral("St&erge persoana"), QStringLiteral("Sterge persoana selectata din tabel."));
    RapC1 = button(QStringLiteral("Tipareste"), QStringLiteral("Adauga o persoana noua in tabel."));
    buttons->addStretch();
    connect(AddB, &QPushButton::clicked, this, &MembersPage::AddClick);
    connect(ModB, &QPushButton::clicked, this, &MembersPage::ModifyClick);
    connect(DelB, &QPushButton::clicked, this, &MembersPage::DeleteClick);
    connect(RapC1, &QPushButton::clicked, this, &MembersPage::PrintClick);

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Cap1Grid"));
    Grid->setModel(m_model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setAlternatingRowColors(true);
    // Widths are in model column order; the last column also stretches.
    const int widths[] = {40, 190, 115, 55, 120, 40, 90, 60};
    for (int c = 0; c < MemberListModel::ColumnCount; ++c)
        Grid->setColumnWidth(c, widths[c]);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Moving the current row refreshes the remarks box.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showRemarks(); });
    connect(Grid, &QTableView::doubleClicked, this, [this] {
        // Double-click edits only while the buttons are shown, so read-only rights block it as
        // well.
        if (!ButtonPanel->isHidden())
            ModifyClick();
    });

    MentiuniM = new QPlainTextEdit(this);
    MentiuniM->setReadOnly(true);
    MentiuniM->setFixedHeight(60);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitluL);
    layout->addWidget(ButtonPanel);
    layout->addWidget(Grid, 1);
    layout->addWidget(new QLabel(QStringLiteral("Mentiuni"), this));
    layout->addWidget(MentiuniM);
}

void MembersPage::applyRights(bool readOnly)
{
    ButtonPanel->setVisible(!readOnly);
}

void MembersPage::loadHousehold(qint64 idid, const QString &year)
{
    m_idid = idid;
    m_year = year;
    reload(1);
}

void MembersPage::closePage()
{
    // Dropping the household makes the m_idid checks of the buttons stop them.
    m_idid = -1;
    m_model->setMembers({});
    MentiuniM->clear();
}

void MembersPage::reload(int rand)
{
    QList<Member> members;
    // With no household the grid is emptied; on a read failure the error is reported and the grid
    // is emptied too, rather than left with the previous members.
    if (m_idid >= 0) {
        try {
            members = MemberStore(m_ctx, m_idid, m_year).members();
        } catch (const SqlError &e) {
            m_window.failed(QStringLiteral("Componenta gospodariei"), e);
        }
    }
    m_model->setMembers(members);
    selectRand(rand);
}

int MembersPage::selectedRand() const
{
    const QModelIndex current = Grid->currentIndex();
    // Returns 0 when nothing is current; callers treat 0 as no member selected.
    if (!current.isValid() || current.row() >= m_model->members().size())
        return 0;
    return m_model->members().at(current.row()).rand;
}

void MembersPage::selectRand(int rand)
{
    int row = m_model->rowOfRand(rand);
    // When the row number is gone, position rand - 1 is used, held inside the grid: asking for 5
    // with 3 rows selects row index 2, asking for 0 selects row 0. An empty grid selects nothing.
    if (row < 0 && m_model->rowCount() > 0)
        row = qBound(0, rand - 1, m_model->rowCount() - 1);
    if (row >= 0) {
        Grid->setCurrentIndex(m_model->index(row, 0));
        Grid->selectRow(row);
    }
    showRemarks();
}

void MembersPage::showRemarks()
{
    const int rand = selectedRand();
    const int row = m_model->rowOfRand(rand);
    // The remarks come from the model row found again by row number, so an empty selection clears
    // the box.
    MentiuniM->setPlainText(row >= 0 ? m_model->members().at(row).mentiuni : QString());
}

void MembersPage::afterChange(bool headChanged, int rand)
{
    // The id is copied and written back around the window calls, so the reload works on the
    // household just changed whatever those calls do to this page.
    const qint64 idid = m_idid;
    if (headChanged) {
        // The household's name follows its head: the list is read again.
        m_window.listPage()->RequeryHouseholds();
        m_window.selectHousehold(idid);
    } else {
        m_window.OxAfterScroll();
    }
    m_idid = idid;
    reload(rand);
}

namespace {

struct HeadState
{
    bool alive = false;
    QString surname;
};

// The first member marked head decides; with no head, alive is false and the surname empty.
HeadState headState(const QList<Member> &members)
{
    for (const Member &m : members)
        if (m.isHead())
            return {!m.deceased(), m.nume};
    return {};
}

} // namespace

void MembersPage::AddClick()
{
    if (m_idid < 0)
        return;
    const QList<Member> members = m_model->members();
    m_dialog->ResetMemberDialog();
    const int selected = m_model->rowOfRand(selectedRand());
    if (selected >= 0)
        m_dialog->proposeSurname(members.at(selected).nume);
    MemberStore store(m_ctx, m_idid, m_year);
    MemberCheckContext context;
    context.headAlive = headState(members).alive;
    context.editingHead = false;
    const std::optional<MemberInput> in = m_dialog->MemberDialog(
        QStringLiteral("Adaugare persoana"), store, context, 0, QString::number(members.size() + 1));
    if (!in)
        return;
    int rand = 0;
    try {
        rand = store.AddMember(*in);
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Adaugare persoana"), e);
        reload(selectedRand());
        return;
    }
    // Adding a head changes the household's name, so the list is requeried.
    afterChange(in->relation == HeadRelation, rand);
}

void MembersPage::ModifyClick()
{
    const int rand = selectedRand();
    if (m_idid < 0 || rand == 0) {
        WarnAt(Grid, QStringLiteral("Nu aveti ce modifica!"));
        return;
    }
    const QList<Member> members = m_model->members();
    const Member &m = members.at(m_model->rowOfRand(rand));
    m_dialog->ResetMemberDialog();
    m_dialog->showMember(m);
    MemberStore store(m_ctx, m_idid, m_year);
    MemberCheckContext context;
    context.headAlive = headState(members).alive;
    context.editingHead = m.isHead();
    const std::optional<MemberInput> in = m_dialog->MemberDialog(QStringLiteral("Modificare date"), store,
                                                                 context, rand, QString::number(rand));
    if (!in) {
        // After a cancel the selection goes back to the edited member.
        selectRand(rand);
        return;
    }
    int newRand = rand;
    try {
        // The row number may be changed in the dialog, so the grid is reloaded at the number the
        // store returns.
        newRand = store.ChangeMember(m, *in);
    } catch (const SqlError &e) {
        m_window.failed(QStringLiteral("Modificare persoana"), e);
        reload(rand);
        return;
    }
    // The list is refreshed when the member becomes head or was the head, since either can change
    // the household's name.
    afterChange(in->relation == HeadRelation || m.isHead(), newRand);
}

void MembersPage::DeleteClick()
{
    const int rand = selectedRand();
    if (m_idid < 0 || rand == 0) {
        WarnAt(Grid, QStringLiteral("Nu aveti ce sterge!"));
        return;
    }
    // The member is copied, not referenced, since the model is replaced by the reload that
    // follows.
    const Member m = m_model->members().at(m_model->rowOfRand(rand));
    const QString title = QStringLiteral("Stergere persoana");
    // The head is never deleted here; the confirmation below defaults to No.
    if (m.isHead()) {
        Mesaj(title, QStringLiteral("Nu puteti sterge Capul de gospodarie!"), BtnOk, MsgError);
        return;
    }
    if (Mesaj(title, QStringLiteral("Doriti sa stergeti pe ") + MemberName(m) + QStringLiteral("?"),
              BtnYesNoDefaultNo, MsgConfirmation) != ResYes)
        return;
    try {
        MemberStore(m_ctx, m_idid, m_year).DeleteMember(m);
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        reload(rand);
        return;
    }
    // After a delete the previous row number is selected; selectRand handles a number that no
    // longer exists.
    afterChange(false, rand - 1);
}

void MembersPage::PrintClick()
{
    if (m_idid < 0)
        return;
    const QList<Member> members = m_model->members();
    // The first member is selected before printing; the printout uses the grid's members as copied
    // above.
    if (!members.isEmpty())
        selectRand(members.first().rand);
    const QString title = QStringLiteral("Componenta gospodariei");
    HouseholdPlace place;
    QString head;
    try {
        // Place and head name are read before the report; with no head the name stays empty, and a
        // read failure stops the print.
        place = PlaceOf(m_ctx.db, m_idid);
        if (const std::optional<Member> h = HeadOfHousehold(m_ctx.db, m_idid, m_year))
            head = MemberName(*h);
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        return;
    }
    const QString dataFolder = m_ctx.folders.DataFolder;
    m_window.runReport(title, [&](TExportXLSModel &engine) {
        return WriteMembersPrintout(engine, dataFolder, place, head, members, true);
    });
}
