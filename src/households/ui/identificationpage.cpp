/*
 * Shows a household's identification read-only and opens the matching editing dialog. The
 * constructor builds four group boxes of read-only line edits, each registered in m_fields under
 * its column name through field(). loadHousehold fills every registered box from the household
 * list row and shows only the panels of the register type read from TIPRA. ModifyClick reads the
 * stored record, runs the person dialog for types up to 2 or the unit dialog above that, saves an
 * accepted result and reloads, so the page ends showing what the list holds after the save.
 */
#include "households/ui/identificationpage.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "households/householdlist.h"
#include "households/identification.h"
#include "households/ui/householdlistpage.h"
#include "households/ui/identdialogs.h"
#include "households/ui/registerhost.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace {

// One label and the column name of the read-only box placed beside it.
struct Place
{
    const char *label;
    const char *column;
};

// Lays the pairs out on one grid row, two grid columns per pair: with two places, the labels land
// in columns 0 and 2 and their boxes in 1 and 3. The box comes from make, so it is registered like
// every other field.
void addFields(QGridLayout *grid, int row, std::initializer_list<Place> places,
               const std::function<QLineEdit *(const QString &)> &make)
{
    int column = 0;
    for (const Place &p : places) {
        auto *label = new QLabel(QString::fromLatin1(p.label));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, column++);
        grid->addWidget(make(QString::fromLatin1(p.column)), row, column++);
    }
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

IdentificationPage::IdentificationPage(RegisterHost &window, AppContext &ctx)
    : QWidget(window.pageParent()), m_window(window), m_ctx(ctx)
{
    setObjectName(QStringLiteral("P2"));
    m_personDialog = new TModiIdentif(ctx, this);
    m_unitDialog = new TModiIdentif2(ctx, this);

    GospodariaG = new QGroupBox(this);
    auto *g = new QGridLayout(GospodariaG);
    // make returns a box factory bound to one group box, so each panel's boxes get that panel as
    // parent while still being recorded in m_fields by column.
    auto make = [this](QWidget *parent) {
        return [this, parent](const QString &column) { return field(column, parent); };
    };
    const auto inHousehold = make(GospodariaG);
    g->addWidget(heading(QStringLiteral("Cap de gospodarie")), 0, 0);
    g->addWidget(inHousehold(QStringLiteral("NUME1")), 0, 1, 1, 3);
    addFields(g, 1, {{"Cod unic de identificare. (CNP-CUI-CF)", "CNP1"}, {"COD SIRUTA", "SIRUTA"}},
              inHousehold);
    // The identification number is shown after its "RO".
    auto *nui = new QWidget(GospodariaG);
    // The RO label and the NUI1 box share one margin-free row widget so that together they fill
    // grid cell (2, 1); stretch factor 1 gives the spare width to the box.
    auto *nuiRow = new QHBoxLayout(nui);
    nuiRow->setContentsMargins(0, 0, 0, 0);
    nuiRow->addWidget(new QLabel(QStringLiteral("RO"), nui));
    nuiRow->addWidget(inHousehold(QStringLiteral("NUI1")), 1);
    auto *nuiLabel = new QLabel(QStringLiteral("Nr.unic de identificare ID:"), GospodariaG);
    nuiLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(nuiLabel, 2, 0);
    g->addWidget(nui, 2, 1);
    auto *farmLabel = new QLabel(QStringLiteral("Codul exploatatiei"), GospodariaG);
    farmLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(farmLabel, 2, 2);
    g->addWidget(inHousehold(QStringLiteral("CODEXPL1")), 2, 3);
    addFields(g, 3, {{"Str.", "STRADA1"}, {"Nr.", "NR1"}}, inHousehold);
    addFields(g, 4, {{"Bloc", "BLOC1"}, {"Scara", "SCARA1"}}, inHousehold);
    addFields(g, 5, {{"Etaj", "ETAJ1"}, {"Apart.", "APART1"}}, inHousehold);

    DomiciliuG = new QGroupBox(QStringLiteral("Domiciliul stabil:"), this);
    auto *d = new QGridLayout(DomiciliuG);
    const auto inDomicile = make(DomiciliuG);
    addFields(d, 0, {{"Judetul", "JUD2"}, {"Localitatea", "LOC2"}}, inDomicile);
    addFields(d, 1, {{"Str.", "STRADA2"}, {"Nr.", "NR2"}}, inDomicile);
    addFields(d, 2, {{"Bloc", "BLOC2"}, {"Scara", "SCARA2"}}, inDomicile);
    addFields(d, 3, {{"Etaj", "ETAJ2"}, {"Apart.", "APART2"}}, inDomicile);
    addFields(d, 4, {{"COD SIRUTA", "SIRUTA2"}}, inDomicile);

    UnitateG = new QGroupBox(QStringLiteral("UNITATI CU PERSONALITATE JURIDICA"), this);
    auto *u = new QGridLayout(UnitateG);
    const auto inUnit = make(UnitateG);
    addFields(u, 0, {{"Denumirea unitatii", "NUME3"}, {"Judetul", "JUD3"}}, inUnit);
    addFields(u, 1, {{"Localitatea", "LOC3"}, {"Cod SIRUTA", "SIRUTA3"}}, inUnit);
    addFields(u, 2, {{"Strada", "STRADA3"}, {"Nr.", "NR3"}}, inUnit);
    addFields(u, 3, {{"Bloc", "BLOC3"}, {"Scara", "SCARA3"}}, inUnit);
    addFields(u, 4, {{"Etaj", "ETAJ3"}, {"Apart.", "APART3"}}, inUnit);
    addFields(u, 5,
              {{"Cod unic de identificare. (CNP-CUI-CF)", "CUIR"}, {"Nr.unic de identificare ID:", "NUIR"}},
              inUnit);
    u->addWidget(heading(QStringLiteral("Reprezentantul legal al unitatii cu pers.juridica care are teren in "
                                        "proprietate")),
                 6, 0, 1, 4);
    addFields(u, 7, {{"Nume si prenume", "NUMER"}, {"Localitatea", "LOCR"}}, inUnit);
    addFields(u, 8, {{"Str.", "STRADAR"}, {"Nr.", "NRR"}}, inUnit);
    addFields(u, 9, {{"Bloc", "BLOCR"}, {"Scara", "SCARAR"}}, inUnit);
    addFields(u, 10, {{"Etaj", "ETAJR"}, {"Apart.", "APARTR"}}, inUnit);
    addFields(u, 11, {{"Cod SIRUTA", "SIRUTAR"}}, inUnit);

    SubunitateG = new QGroupBox(QStringLiteral("Subunitatea"), this);
    auto *s = new QGridLayout(SubunitateG);
    const auto inSubunit = make(SubunitateG);
    addFields(s, 0, {{"Denumirea subunitatii", "NUME4"}, {"Codul exploatatiei", "CODEXPL4"}}, inSubunit);
    addFields(s, 1, {{"Sediul/Localitatea", "LOC4"}, {"Judetul", "JUD4"}}, inSubunit);
    addFields(s, 2, {{"Str.", "STRADA4"}, {"Nr.", "NR4"}}, inSubunit);
    addFields(s, 3, {{"Bloc", "BLOC4"}, {"Scara", "SCARA4"}}, inSubunit);
    addFields(s, 4, {{"Etaj", "ETAJ4"}, {"Apart.", "APART4"}}, inSubunit);

    ButtonPanel = new QWidget(this);
    auto *buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    ModificaB = new QPushButton(QStringLiteral("M&odifica Datele"), ButtonPanel);
    ModificaB->setToolTip(QStringLiteral("Modifica Datele de identificare."));
    ModificaB->setAutoDefault(false);
    buttons->addWidget(ModificaB);
    buttons->addStretch();
    connect(ModificaB, &QPushButton::clicked, this, &IdentificationPage::ModifyClick);

    auto *title = heading(QStringLiteral("Date de identificare"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 2);
    title->setFont(big);
    // The panels scroll, so that the tallest (a legal person's) never stretches the window.
    auto *panels = new QWidget;
    auto *panelLayout = new QVBoxLayout(panels);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The groups were created with the page as parent; setParent moves them into the scrolled
    // widget, and the final stretch keeps them packed at the top when fewer panels are visible.
    for (QGroupBox *group : {GospodariaG, DomiciliuG, UnitateG, SubunitateG}) {
        group->setParent(panels);
        panelLayout->addWidget(group);
    }
    panelLayout->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(panels);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(ButtonPanel);
    layout->addWidget(scroll, 1);
}

// Every box is read-only and named after its column; keying it by column lets loadHousehold fill
// each one by asking the list for the text under the same key.
QLineEdit *IdentificationPage::field(const QString &column, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setObjectName(column);
    m_fields.insert(column, edit);
    return edit;
}

QString IdentificationPage::shown(const QString &column) const
{
    const QLineEdit *edit = m_fields.value(column);
    // An unknown column gives an empty string rather than failing.
    return edit ? edit->text() : QString();
}

void IdentificationPage::applyRights(bool readOnly)
{
    // Read-only rights hide the whole button row, so ModifyClick cannot be reached from the page.
    ButtonPanel->setVisible(!readOnly);
}

void IdentificationPage::loadHousehold(qint64 idid, const QString &year)
{
    m_idid = idid;
    m_year = year;
    const HouseholdList *list = m_window.households();
    const int row = list->rowOf(idid);
    // A household missing from the list gets type 0, and every box is emptied in the loop below.
    m_type = row >= 0 ? list->value(row, QStringLiteral("TIPRA")).toInt() : 0;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        it.value()->setText(row >= 0 ? list->text(row, it.key()) : QString());
    // One list holds one volume, so all its rows share a register type.
    GospodariaG->setVisible(m_type == 1 || m_type == 2);
    DomiciliuG->setVisible(m_type == 1 || m_type == 2);
    UnitateG->setVisible(m_type == 3 || m_type == 4);
    SubunitateG->setVisible(m_type == 4);
}

void IdentificationPage::ModifyClick()
{
    // With no household loaded (id -1) there is nothing to edit.
    if (m_idid < 0)
        return;
    const QString title = QStringLiteral("Date de identificare");
    IdentificationRecord current;
    try {
        // The dialog starts from the stored record read anew, not from the shown boxes, which hold
        // the list's text.
        current = ReadIdentification(m_ctx.db, m_idid, m_year);
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        return;
    }
    std::optional<IdentificationRecord> changed;
    try {
        // Types 1 and 2, and also 0, go to the person dialog; 3 and 4 go to the unit dialog. Each
        // of the three steps is guarded on its own, so a database error is reported once and
        // nothing after it runs.
        changed = m_type <= 2 ? m_personDialog->RunIdentDialog(current, m_idid, m_type, m_year)
                              : m_unitDialog->RunIdentDialog(current, m_idid, m_type, m_year);
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        return;
    }
    // An empty result means the clerk gave up: nothing is saved or reloaded.
    if (!changed)
        return;
    // The id is copied before the save and the window calls, so the household reselected and
    // reloaded is the one that was saved even if those calls change this page's state.
    const qint64 idid = m_idid;
    try {
        SaveIdentification(m_ctx, idid, m_year, m_type, *changed);
    } catch (const SqlError &e) {
        m_window.failed(title, e);
        return;
    }
    // The list is queried again so its text matches the saved record; reloading the page from it
    // then shows the stored values.
    m_window.listPage()->RequeryHouseholds();
    m_window.selectHousehold(idid);
    loadHousehold(idid, m_year);
}
