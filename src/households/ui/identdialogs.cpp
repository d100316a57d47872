/*
 * Builds the two dialogs that edit a household's identification data: TModiIdentif for types 1 and
 * 2 and TModiIdentif2 for types 3 and 4, both on IdentDialogBase. The base creates each address
 * box keyed by a column name in m_boxes, so record() can read every keyed box into the fields of
 * an IdentificationRecord, while the head or representative is read apart through person(). A
 * caller runs RunIdentDialog, which calls prepare to fill the lists, load the locality/code pairs
 * and show the stored values, then exec; Save runs validate, and only an accepted dialog yields a
 * record. A locality box paired with a code box fills that code as its text changes.
 */
#include "households/ui/identdialogs.h"

#include "admin/adminsettings.h"
#include "context/appcontext.h"
#include "db/distinctvalues.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "households/ui/cnpedit.h"
#include "text/textutil.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"
#include "widgets/ui/uppercase.h"

#include "widgets/ui/dialogbuttons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stands for "no date": the birth box cannot go below it, setDate shows it for an invalid or
// earlier date, and person() turns it, or any date not after it, back into a null QDate.
const QDate NoDate(1900, 1, 1);

// Places label and box pairs on one row of a grid, from column 0.
void addRow(QGridLayout *grid, int row, const QList<QPair<QString, QWidget *>> &pairs)
{
    // Each pair takes two grid columns, label then box: two pairs fill columns 0 to 3, and a
    // single pair leaves columns 2 and 3 empty.
    int column = 0;
    for (const auto &pair : pairs) {
        auto *label = new QLabel(pair.first);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, column++);
        grid->addWidget(pair.second, row, column++);
    }
    // The box columns 1 and 3 share extra width 3 to 2 and the labels keep their natural width;
    // each row call sets the same values again.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
}

// A box wide enough for what it may hold (up to about 20 characters; longer texts scroll), so
// that the widest dialog still fits a 1280 x 720 screen.
void sizeFor(QWidget *box, int maxLength)
{
    // Eight pixels a character plus 16: a limit of 32 gives 20 * 8 + 16 = 176, a limit of 8 gives
    // 8 * 8 + 16 = 80.
    box->setMinimumWidth(qMin(maxLength, 20) * 8 + 16);
}

// True only for a key press of Return or the keypad's Enter; key releases and other keys give
// false.
bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---- shared ------------------------------------------------------------------------------------

IdentDialogBase::IdentDialogBase(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Date de identificare"));
    TitluL = new QLabel(QStringLiteral("Modificare Date de identificare"), this);
    QFont big = TitluL->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    TitluL->setFont(big);
    TitluL->setAlignment(Qt::AlignCenter);
}

// With an empty column the edit stays out of m_boxes, so record(), cleanAll and setBoxText never
// reach it and the owner reads it directly, as person() does with the name boxes.
QLineEdit *IdentDialogBase::text(const QString &column, int maxLength, bool upper)
{
    auto *edit = new QLineEdit(this);
    sizeFor(edit, maxLength);
    // Upper-case boxes get their limit through MakeUpperCase; the others set it on the edit
    // itself.
    if (upper)
        MakeUpperCase(edit, maxLength);
    else
        edit->setMaxLength(maxLength);
    if (!column.isEmpty())
        m_boxes.insert(column, edit);
    return edit;
}

// An editable list that does not add typed text as an item (NoInsert), so the drop-down keeps only
// the values fillDistinct loaded.
QComboBox *IdentDialogBase::list(const QString &column, int maxLength)
{
    auto *combo = new QComboBox(this);
    // Three characters wider than the limit: an 8-character floor list asks for 11 * 8 + 16 = 104
    // pixels.
    sizeFor(combo, maxLength + 3);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Street lists keep the case typed; the other lists are upper case.
    if (column.startsWith(QLatin1String("STRADA")))
        combo->lineEdit()->setMaxLength(maxLength);
    else
        MakeUpperCase(combo, maxLength);
    m_boxes.insert(column, combo);
    return combo;
}

// A fixed, non-editable list of county names, so setBoxText selects an item by its text instead of
// typing it.
QComboBox *IdentDialogBase::county(const QString &column)
{
    auto *combo = new QComboBox(this);
    combo->addItems(CountyNames);
    combo->setMaxVisibleItems(16);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    m_boxes.insert(column, combo);
    return combo;
}

// A numeric box of at most 8 characters, keyed by its column; pairLocality writes the looked-up
// code into it.
TNumeric *IdentDialogBase::code(const QString &column)
{
    auto *box = new TNumeric(this);
    box->setMask(0);
    box->setMaxLength(8);
    box->setMaximumWidth(110);
    m_boxes.insert(column, box);
    return box;
}

// With an empty column the code box belongs only to the person and is read by person(); with a
// column it is also one of the record's fields.
TCNPEdit *IdentDialogBase::cnp(const QString &column)
{
    auto *box = new TCNPEdit(this);
    box->setMinimumWidth(150);
    if (!column.isEmpty())
        m_boxes.insert(column, box);
    return box;
}

void IdentDialogBase::buildPerson()
{
    // The initial holds one character; the first name keeps its typed case here, and cleanAll
    // later capitalizes it word by word.
    NumeE = text(QString(), 32);
    InitE = text(QString(), 1);
    InitE->setMaximumWidth(40);
    PrenumeE = text(QString(), 32, false);
    SexC = new QComboBox(this);
    SexC->addItems({QStringLiteral("M"), QStringLiteral("F")});
    DataNE = new DateBox(this);
    DataNE->setMinimumDate(NoDate);
    DecedatC = new QComboBox(this);
    DecedatC->addItems({QStringLiteral("NU"), QStringLiteral("DA")});
    for (QWidget *small : {static_cast<QWidget *>(SexC), static_cast<QWidget *>(DecedatC)})
        small->setMaximumWidth(80);
    // Save and Close come from the shared helper; buttonRow() hands their row to the subclass
    // layout.
    const DialogButtons closing = MakeDialogButtons(this);
    MemoreazaB = closing.save;
    InchideB = closing.close;
    m_buttonRow = closing.row;
}

QHBoxLayout *IdentDialogBase::buttonRow()
{
    return m_buttonRow;
}

// A line edit gives its text and a list its current, possibly typed, text; a column with no box,
// or a box of another kind, gives an empty string.
QString IdentDialogBase::boxText(const QString &column) const
{
    QWidget *w = m_boxes.value(column);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return {};
}

// Editable lists take the value as typed even when no item matches; fixed lists select the
// matching item through SelectComboText; an unknown column is ignored.
void IdentDialogBase::setBoxText(const QString &column, const QString &value)
{
    QWidget *w = m_boxes.value(column);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            combo->setEditText(value);
        else
            SelectComboText(combo, value);
    }
}

// Refills a list with the distinct values stored in Identificare for that column; the last step
// blanks the edit line, since adding items to an empty list makes its first item current.
void IdentDialogBase::fillDistinct(const QString &column)
{
    auto *combo = qobject_cast<QComboBox *>(m_boxes.value(column));
    if (!combo)
        return;
    combo->clear();
    combo->addItems(DistinctValues(m_ctx.db, QStringLiteral("Identificare"), column));
    combo->setEditText(QString());
}

void IdentDialogBase::setDate(const QDate &date)
{
    // Example: an invalid date, or 1900-01-01 itself, shows as NoDate; 1975-03-02 shows as it is.
    DataNE->setDate(date.isValid() && date > NoDate ? date : NoDate);
}

// With codeFirst the code is set before the rest: its textChanged runs codeChanged, which derives
// sex and birth date from the code, and the stored sex and date set next overwrite them.
void IdentDialogBase::showPerson(const PersonParts &p, bool codeFirst)
{
    if (codeFirst)
        m_personCode->setText(p.cnp);
    NumeE->setText(p.nume);
    InitE->setText(p.init);
    PrenumeE->setText(p.prenume);
    // Only "F" selects F; any other stored value, empty included, shows M. Likewise only "DA"
    // shows DA, anything else NU.
    SexC->setCurrentIndex(p.sex == QLatin1String("F") ? 1 : 0);
    setDate(p.datan);
    SelectComboText(DecedatC, p.decedat == QLatin1String("DA") ? QStringLiteral("DA") : QStringLiteral("NU"));
}

PersonParts IdentDialogBase::person() const
{
    PersonParts p;
    p.nume = NumeE->text();
    p.init = InitE->text();
    p.prenume = PrenumeE->text();
    p.cnp = m_personCode->text();
    p.sex = SexC->currentText();
    p.datan = DataNE->date() > NoDate ? DataNE->date() : QDate();
    p.decedat = DecedatC->currentText();
    return p;
}

// Every keyed box goes into fields under its column, as its shown text; the head or representative
// is added whole from person().
IdentificationRecord IdentDialogBase::record() const
{
    IdentificationRecord r;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        r.fields.insert(it.key(), boxText(it.key()));
    r.person = person();
    return r;
}

// Code boxes (TCNPEdit) keep their text as typed and every other keyed box gets CleanText; surname
// and initial are cleaned the same way, the first name is capitalized by word.
void IdentDialogBase::cleanAll()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (!qobject_cast<TCNPEdit *>(it.value()))
            setBoxText(it.key(), CleanText(boxText(it.key())));
    NumeE->setText(CleanText(NumeE->text()));
    InitE->setText(CleanText(InitE->text()));
    PrenumeE->setText(CapitalizeWords(PrenumeE->text()));
}

// Must run after the locality box is in m_boxes, since the signal is connected only to a box found
// there; the code box is looked up by its column at each change.
void IdentDialogBase::pairLocality(const QString &localityColumn, const QString &codeColumn, bool writeBack)
{
    m_localityBoxes << qMakePair(localityColumn, codeColumn);
    auto lookUp = [this, localityColumn, codeColumn, writeBack] {
        // The guard stops a nested run: writing the cleaned text back fires the same signal again.
        if (m_lookingUp)
            return;
        m_lookingUp = true;
        const QString cleaned = CleanText(boxText(localityColumn));
        // Writes back only when writeBack is set and cleaning changed the text.
        if (writeBack && cleaned != boxText(localityColumn))
            setBoxText(localityColumn, cleaned);
        // Looks the cleaned name up in the pairs loaded for this locality column; before loadPairs
        // has run, m_pairs has no entry and the lookup gets a default-constructed value.
        setBoxText(codeColumn, LocalityCodeOf(m_pairs.value(localityColumn), cleaned));
        m_lookingUp = false;
    };
    QWidget *w = m_boxes.value(localityColumn);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        connect(combo, &QComboBox::editTextChanged, this, lookUp);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        connect(edit, &QLineEdit::textChanged, this, lookUp);
}

// Reloads, for each paired locality column, its locality/code pairs from the database; prepare
// calls it before showing the stored values, so their text changes already find codes.
void IdentDialogBase::loadPairs()
{
    m_pairs.clear();
    for (const auto &pair : m_localityBoxes)
        m_pairs.insert(pair.first, LocalityCodePairs(m_ctx.db, pair.first, pair.second));
}

// Runs on each change of the person's code: "feminin" from the code selects F and anything else M,
// and the birth date derived from the code goes through setDate, so an invalid one shows NoDate.
void IdentDialogBase::codeChanged()
{
    SexC->setCurrentIndex(m_personCode->Sex() == QLatin1String("feminin") ? 1 : 0);
    setDate(m_personCode->NascutLa());
}

// ---- types 1 and 2 -------------------------------------------------------------------------------

TModiIdentif::TModiIdentif(AppContext &ctx, QWidget *parent) : IdentDialogBase(ctx, parent)
{
    // buildPerson must come first: the rows below place its name, sex, date and death boxes.
    buildPerson();
    // Here the head's code is also column CNP1, so it is both a record field and the person's
    // code.
    m_personCode = cnp(QStringLiteral("CNP1"));
    connect(m_personCode, &QLineEdit::textChanged, this, &TModiIdentif::codeChanged);

    auto *household = new QGroupBox(this);
    auto *hg = new QGridLayout(household);
    addRow(hg, 0,
           {{QStringLiteral("Str."), list(QStringLiteral("STRADA1"), 32)},
            {QStringLiteral("Nr."), text(QStringLiteral("NR1"), 32)}});
    addRow(hg, 1,
           {{QStringLiteral("Bloc"), text(QStringLiteral("BLOC1"), 16)},
            {QStringLiteral("Scara"), text(QStringLiteral("SCARA1"), 10)}});
    addRow(hg, 2,
           {{QStringLiteral("Etaj"), list(QStringLiteral("ETAJ1"), 8)},
            {QStringLiteral("Apart."), text(QStringLiteral("APART1"), 8)}});
    addRow(hg, 3, {{QStringLiteral("Codul exploatatiei"), text(QStringLiteral("CODEXPL1"), 6)}});
    addRow(hg, 4, {{QStringLiteral("Nr.unic de identificare ID:"), text(QStringLiteral("NUI1"), 12)}});
    addRow(hg, 5, {{QStringLiteral("CNP-CUI-CF"), m_personCode}});

    auto *head = new QGroupBox(QStringLiteral("Cap gospodarie:"), this);
    auto *pg = new QGridLayout(head);
    addRow(pg, 0, {{QStringLiteral("Nume"), NumeE}, {QStringLiteral("Initiala"), InitE}});
    addRow(pg, 1, {{QStringLiteral("Prenume"), PrenumeE}, {QStringLiteral("Sex"), SexC}});
    addRow(pg, 2, {{QStringLiteral("Data nasterii"), DataNE}, {QStringLiteral("Decedat"), DecedatC}});

    DomiciliuG = new QGroupBox(QStringLiteral("Domiciliul stabil:"), this);
    auto *dg = new QGridLayout(DomiciliuG);
    NumeDomL = new QLabel(DomiciliuG);
    QFont bold = NumeDomL->font();
    bold.setBold(true);
    NumeDomL->setFont(bold);
    dg->addWidget(NumeDomL, 0, 0, 1, 4);
    addRow(dg, 1,
           {{QStringLiteral("Judetul"), county(QStringLiteral("JUD2"))},
            {QStringLiteral("Localitatea"), list(QStringLiteral("LOC2"), 40)}});
    addRow(dg, 2,
           {{QStringLiteral("Str."), list(QStringLiteral("STRADA2"), 32)},
            {QStringLiteral("Nr."), text(QStringLiteral("NR2"), 32)}});
    addRow(dg, 3,
           {{QStringLiteral("Bloc"), text(QStringLiteral("BLOC2"), 16)},
            {QStringLiteral("Scara"), text(QStringLiteral("SCARA2"), 10)}});
    addRow(dg, 4,
           {{QStringLiteral("Etaj"), list(QStringLiteral("ETAJ2"), 8)},
            {QStringLiteral("Apart."), text(QStringLiteral("APART2"), 8)}});
    addRow(dg, 5, {{QStringLiteral("COD SIRUTA"), code(QStringLiteral("SIRUTA2"))}});
    // Each change of the LOC2 list fills SIRUTA2 with its code, without rewriting the typed name.
    pairLocality(QStringLiteral("LOC2"), QStringLiteral("SIRUTA2"), false);

    // Any change of surname, initial or first name rewrites the bold heading of the domicile
    // group.
    for (QLineEdit *e : {NumeE, InitE, PrenumeE})
        connect(e, &QLineEdit::textChanged, this, &TModiIdentif::liveName);

    auto *left = new QVBoxLayout;
    left->addWidget(household);
    left->addWidget(head);
    left->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(DomiciliuG, 1, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitluL);
    layout->addLayout(columns);
    layout->addLayout(buttonRow());
    setMinimumWidth(1000);

    connect(MemoreazaB, &QPushButton::clicked, this, &TModiIdentif::memoreazaClick);
    EnterMovesNext({box("STRADA1"), box("NR1"),      box("BLOC1"),   box("SCARA1"), box("ETAJ1"),
                    box("APART1"),  box("CODEXPL1"), box("NUI1"),    box("CNP1"),   NumeE,
                    InitE,          PrenumeE,        SexC,           DataNE,        DecedatC,
                    box("JUD2"),    box("LOC2"),     box("STRADA2"), box("NR2"),    box("BLOC2"),
                    box("SCARA2"),  box("ETAJ2"),    box("APART2"),  box("SIRUTA2")});
    // Only these two boxes are watched by eventFilter; which one saves depends on m_type.
    DataNE->installEventFilter(this);
    box(QStringLiteral("SIRUTA2"))->installEventFilter(this);
}

bool TModiIdentif::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the birth date saves a type-1 household, in the code of the domicile a type-2 one.
    if (isEnter(event) &&
        ((watched == DataNE && m_type == 1) || (watched == box(QStringLiteral("SIRUTA2")) && m_type == 2))) {
        // Returning true stops the key here, so no later handler of this box gets the Enter.
        MemoreazaB->click();
        return true;
    }
    return IdentDialogBase::eventFilter(watched, event);
}

void TModiIdentif::liveName()
{
    NumeDomL->setText(NumeE->text() + QLatin1Char(' ') + InitE->text() + QStringLiteral(". ") +
                      PrenumeE->text());
}

// The household address lists are filled for both types; the domicile lists only for type 2, and
// for type 1 they are emptied. Each domicile list ends with a blank edit line.
void TModiIdentif::FillAddressLists(int type)
{
    fillDistinct(QStringLiteral("STRADA1"));
    fillDistinct(QStringLiteral("ETAJ1"));
    for (const char *column : {"LOC2", "STRADA2", "ETAJ2"}) {
        auto *combo = qobject_cast<QComboBox *>(box(QString::fromLatin1(column)));
        if (type == 2)
            fillDistinct(QString::fromLatin1(column));
        else
            combo->clear();
        combo->setEditText(QString());
    }
}

// Any type but 1 or 2 returns false before anything is changed, and RunIdentDialog then returns no
// record.
bool TModiIdentif::prepare(const IdentificationRecord &shown, qint64 idid, int type, const QString &year)
{
    if (type != 1 && type != 2)
        return false;
    m_type = type;
    m_idid = idid;
    m_year = year;
    // Reset at each opening, so Save starts unblocked.
    m_checking = false;
    // Lists are filled before values are shown, since fillDistinct blanks the edit line; pairs are
    // loaded before LOC2 is set, so its lookup finds a code.
    FillAddressLists(type);
    loadPairs();
    // LOC2 precedes SIRUTA2 in this order: the lookup proposes a code, then the stored SIRUTA2
    // overwrites it.
    for (const char *column :
         {"STRADA1", "NR1", "BLOC1", "SCARA1", "ETAJ1", "APART1", "CODEXPL1", "NUI1", "CNP1", "JUD2", "LOC2",
          "STRADA2", "NR2", "BLOC2", "SCARA2", "ETAJ2", "APART2", "SIRUTA2"})
        setBoxText(QString::fromLatin1(column), shown.field(QString::fromLatin1(column)));
    // false: CNP1 was set in the loop above, which already ran codeChanged; the stored sex and
    // date now replace the derived ones.
    showPerson(shown.person, false);
    liveName();
    resize(sizeHint());
    box(QStringLiteral("STRADA1"))->setFocus();
    return true;
}

// Returns the edited record only when the dialog is accepted; a wrong type or Close gives nullopt.
// The record is read after validate's cleaning.
std::optional<IdentificationRecord> TModiIdentif::RunIdentDialog(const IdentificationRecord &shown,
                                                                 qint64 idid, int type, const QString &year)
{
    if (!prepare(shown, idid, type, year))
        return std::nullopt;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return record();
}

void TModiIdentif::memoreazaClick()
{
    // Hands the flag that prepare resets, and validate as the check, to CheckThenAccept.
    CheckThenAccept(this, m_checking, QStringLiteral("Date de identificare"), [this] { return validate(); });
}

bool TModiIdentif::validate()
{
    // Cleaning comes first, so the checks and the record returned after accept see the same texts.
    cleanAll();
    const IdentificationRecord r = record();
    const IdentProblem problem = CheckPersonIdentification(r, m_type);
    // A bad code is reported before the duplicate question and the other problems only after it,
    // so the clerk is asked about a duplicate code even when a name is missing.
    if (problem == IdentProblem::BadCode) {
        WarnAt(m_personCode, IdentProblemText(problem));
        return false;
    }
    // Asks about CNP1 within the same year, passing this household's idid; an empty question means
    // nothing to ask, and any answer but Yes refuses the save.
    const QString question = DuplicateCodeQuestion(m_ctx.db, r.field(QStringLiteral("CNP1")), m_year, m_idid);
    if (!question.isEmpty() &&
        Mesaj(QStringLiteral("Verificare CNP/CUI"), question, BtnYesNo, MsgWarning) != ResYes)
        return false;
    switch (problem) {
    case IdentProblem::NoSurname:
        WarnAt(NumeE, IdentProblemText(problem));
        return false;
    case IdentProblem::NoFirstName:
        WarnAt(PrenumeE, IdentProblemText(problem));
        return false;
    case IdentProblem::NoDomicile:
        WarnAt(box(QStringLiteral("LOC2")), IdentProblemText(problem));
        return false;
    // Any other result, no problem included, accepts.
    default:
        return true;
    }
}

// ---- types 3 and 4 -------------------------------------------------------------------------------

TModiIdentif2::TModiIdentif2(AppContext &ctx, QWidget *parent) : IdentDialogBase(ctx, parent)
{
    buildPerson();
    // The representative's code has no column: it reaches the record only through person(), while
    // the unit's code is the keyed box CUIR.
    m_personCode = cnp(QString());
    connect(m_personCode, &QLineEdit::textChanged, this, &TModiIdentif2::codeChanged);

    auto *unit = new QGroupBox(QStringLiteral("Unitatea"), this);
    auto *ug = new QGridLayout(unit);
    addRow(ug, 0,
           {{QStringLiteral("Denumirea unitatii"), text(QStringLiteral("NUME3"), 32)},
            {QStringLiteral("Judetul"), county(QStringLiteral("JUD3"))}});
    addRow(ug, 1,
           {{QStringLiteral("Localitatea"), list(QStringLiteral("LOC3"), 40)},
            {QStringLiteral("Cod SIRUTA"), code(QStringLiteral("SIRUTA3"))}});
    addRow(ug, 2,
           {{QStringLiteral("Strada"), list(QStringLiteral("STRADA3"), 32)},
            {QStringLiteral("Nr."), text(QStringLiteral("NR3"), 32)}});
    addRow(ug, 3,
           {{QStringLiteral("Bloc"), text(QStringLiteral("BLOC3"), 16)},
            {QStringLiteral("Scara"), text(QStringLiteral("SCARA3"), 10)}});
    addRow(ug, 4,
           {{QStringLiteral("Etaj"), list(QStringLiteral("ETAJ3"), 8)},
            {QStringLiteral("Apart."), text(QStringLiteral("APART3"), 8)}});
    addRow(ug, 5, {{QStringLiteral("Cod unic de identificare.\n(CNP-CUI-CF)"), cnp(QStringLiteral("CUIR"))}});
    addRow(ug, 6, {{QStringLiteral("Nr.unic de identificare ID:"), text(QStringLiteral("NUIR"), 12)}});
    // writeBack: the unit's locality is rewritten in its cleaned form as it is typed, and SIRUTA3
    // follows it.
    pairLocality(QStringLiteral("LOC3"), QStringLiteral("SIRUTA3"), true);

    auto *rep = new QGroupBox(QStringLiteral("Reprezentantul legal"), this);
    auto *rg = new QGridLayout(rep);
    addRow(rg, 0, {{QStringLiteral("Nume"), NumeE}, {QStringLiteral("Initiala"), InitE}});
    addRow(rg, 1, {{QStringLiteral("Prenume"), PrenumeE}, {QStringLiteral("Sex"), SexC}});
    addRow(rg, 2, {{QStringLiteral("Data n."), DataNE}, {QStringLiteral("Decedat"), DecedatC}});
    addRow(rg, 3, {{QStringLiteral("CNP"), m_personCode}});
    auto *domicile = new QLabel(QStringLiteral("Domiciliul stabil:"), rep);
    QFont bold = domicile->font();
    bold.setBold(true);
    domicile->setFont(bold);
    rg->addWidget(domicile, 4, 0, 1, 4);
    addRow(rg, 5,
           {{QStringLiteral("Localitatea"), text(QStringLiteral("LOCR"), 40)},
            {QStringLiteral("Cod SIRUTA"), code(QStringLiteral("SIRUTAR"))}});
    addRow(rg, 6,
           {{QStringLiteral("Str."), text(QStringLiteral("STRADAR"), 32, false)},
            {QStringLiteral("Nr."), text(QStringLiteral("NRR"), 32)}});
    addRow(rg, 7,
           {{QStringLiteral("Bloc"), text(QStringLiteral("BLOCR"), 16)},
            {QStringLiteral("Scara"), text(QStringLiteral("SCARAR"), 10)}});
    addRow(rg, 8,
           {{QStringLiteral("Etaj"), list(QStringLiteral("ETAJR"), 8)},
            {QStringLiteral("Apart."), text(QStringLiteral("APARTR"), 8)}});
    // The representative's locality is a plain line edit; it fills SIRUTAR and keeps its text as
    // typed.
    pairLocality(QStringLiteral("LOCR"), QStringLiteral("SIRUTAR"), false);

    SubunitateG = new QGroupBox(QStringLiteral("Subunitatea"), this);
    auto *sg = new QGridLayout(SubunitateG);
    addRow(sg, 0,
           {{QStringLiteral("Denumirea subunitatii"), text(QStringLiteral("NUME4"), 32)},
            {QStringLiteral("Judetul"), county(QStringLiteral("JUD4"))}});
    addRow(sg, 1,
           {{QStringLiteral("Sediul/Localitatea"), text(QStringLiteral("LOC4"), 40)},
            {QStringLiteral("Str."), text(QStringLiteral("STRADA4"), 32, false)}});
    addRow(sg, 2,
           {{QStringLiteral("Nr."), text(QStringLiteral("NR4"), 32)},
            {QStringLiteral("Bloc"), text(QStringLiteral("BLOC4"), 16)}});
    addRow(sg, 3,
           {{QStringLiteral("Scara"), text(QStringLiteral("SCARA4"), 10)},
            {QStringLiteral("Etaj"), list(QStringLiteral("ETAJ4"), 8)}});
    addRow(sg, 4,
           {{QStringLiteral("Apart."), text(QStringLiteral("APART4"), 8)},
            {QStringLiteral("Codul exploatatiei"), text(QStringLiteral("CODEXPL4"), 6)}});

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(unit);
    left->addWidget(SubunitateG);
    left->addStretch();
    columns->addLayout(left, 1);
    columns->addWidget(rep, 1, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitluL);
    layout->addLayout(columns);
    layout->addLayout(buttonRow());
    setMinimumWidth(1100);

    connect(MemoreazaB, &QPushButton::clicked, this, &TModiIdentif2::memoreazaClick);
    // CUIR comes before the representative's boxes in this order, so with type 3 an Enter in CUIR
    // saves without passing through them.
    EnterMovesNext({box("NUME3"),   box("JUD3"),    box("LOC3"),   box("SIRUTA3"), box("STRADA3"),
                    box("NR3"),     box("BLOC3"),   box("SCARA3"), box("ETAJ3"),   box("APART3"),
                    box("CUIR"),    box("NUIR"),    NumeE,         InitE,          SexC,
                    PrenumeE,       DataNE,         DecedatC,      m_personCode,   box("LOCR"),
                    box("SIRUTAR"), box("STRADAR"), box("NRR"),    box("BLOCR"),   box("SCARAR"),
                    box("ETAJR"),   box("APARTR"),  box("NUME4"),  box("LOC4"),    box("JUD4"),
                    box("STRADA4"), box("NR4"),     box("BLOC4"),  box("SCARA4"),  box("ETAJ4"),
                    box("APART4"),  box("CODEXPL4")});
    box(QStringLiteral("CUIR"))->installEventFilter(this);
    box(QStringLiteral("CODEXPL4"))->installEventFilter(this);
}

bool TModiIdentif2::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the unit's code saves a type-3 unit, in the subunit's farm code a type-4 one.
    if (isEnter(event) && ((watched == box(QStringLiteral("CUIR")) && m_type == 3) ||
                           (watched == box(QStringLiteral("CODEXPL4")) && m_type == 4))) {
        MemoreazaB->click();
        return true;
    }
    return IdentDialogBase::eventFilter(watched, event);
}

// The unit and representative lists are refilled at each opening; the subunit's floor list only
// for type 4, and it is emptied for type 3.
void TModiIdentif2::FillAddressLists(int type)
{
    for (const char *column : {"LOC3", "STRADA3", "ETAJ3", "ETAJR"})
        fillDistinct(QString::fromLatin1(column));
    auto *floor4 = qobject_cast<QComboBox *>(box(QStringLiteral("ETAJ4")));
    if (type == 4)
        fillDistinct(QStringLiteral("ETAJ4"));
    else
        floor4->clear();
    floor4->setEditText(QString());
    // Resets the birth box to NoDate; showPerson in prepare then shows the stored date.
    setDate(QDate());
}

bool TModiIdentif2::prepare(const IdentificationRecord &shown, qint64 idid, int type, const QString &year)
{
    if (type != 3 && type != 4)
        return false;
    m_type = type;
    m_idid = idid;
    m_year = year;
    m_checking = false;
    // Same order as for types 1 and 2: lists, then pairs, then values.
    FillAddressLists(type);
    loadPairs();
    // Localities first: their look-up proposes a code, the stored code then has the last word.
    for (const char *column :
         {"LOC3", "LOCR", "NUME3", "SIRUTA3", "JUD3", "STRADA3", "NR3", "BLOC3", "SCARA3", "ETAJ3", "APART3"})
        setBoxText(QString::fromLatin1(column), shown.field(QString::fromLatin1(column)));
    // true: the representative's code has no column, so it is shown here, before the sex and date
    // that then replace the ones derived from it.
    showPerson(shown.person, true);
    // SIRUTAR comes after LOCR, set in the loop above, so the stored code wins over the looked-up
    // one.
    for (const char *column :
         {"SIRUTAR", "STRADAR", "NRR", "BLOCR", "SCARAR", "ETAJR", "APARTR", "NUIR", "CUIR", "NUME4", "JUD4",
          "LOC4", "STRADA4", "NR4", "BLOC4", "SCARA4", "ETAJ4", "APART4", "CODEXPL4"})
        setBoxText(QString::fromLatin1(column), shown.field(QString::fromLatin1(column)));
    // The county name is taken from CountyNames at the index held in the administration settings;
    // an index outside the list gives an empty string.
    const QString townCounty = CountyNames.value(ReadAdminIdentity(m_ctx.settings).judet);
    if (type == 3) {
        // Type 3 always takes the town's county. Setting LOC3 runs its lookup, so SIRUTA3 falls
        // back to SIRUTA only when both the stored value and that lookup left it blank.
        setBoxText(QStringLiteral("JUD3"), townCounty);
        if (boxText(QStringLiteral("LOC3")).trimmed().isEmpty())
            setBoxText(QStringLiteral("LOC3"), shown.field(QStringLiteral("LOCALIT")));
        if (boxText(QStringLiteral("SIRUTA3")).trimmed().isEmpty())
            setBoxText(QStringLiteral("SIRUTA3"), shown.field(QStringLiteral("SIRUTA")));
    } else {
        // Type 4 does the same for the subunit's county and seat; LOC4 has no paired code box.
        setBoxText(QStringLiteral("JUD4"), townCounty);
        if (boxText(QStringLiteral("LOC4")).trimmed().isEmpty())
            setBoxText(QStringLiteral("LOC4"), shown.field(QStringLiteral("LOCALIT")));
    }
    // The subunit group shows only for type 4; hidden, its boxes stay in m_boxes.
    SubunitateG->setVisible(type == 4);
    resize(sizeHint()); // the whole dialog, however small the screen's share would be
    box(QStringLiteral("NUME3"))->setFocus();
    return true;
}

std::optional<IdentificationRecord> TModiIdentif2::RunIdentDialog(const IdentificationRecord &shown,
                                                                  qint64 idid, int type, const QString &year)
{
    if (!prepare(shown, idid, type, year))
        return std::nullopt;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    IdentificationRecord r = record();
    // For a type other than 4, removes each column that IdentificationColumns(4) lists past the
    // length of IdentificationColumns(3): with n and m names, the last m - n names of the type-4
    // list.
    if (type != 4)
        for (const QString &column : IdentificationColumns(4).mid(IdentificationColumns(3).size()))
            r.fields.remove(column);
    return r;
}

void TModiIdentif2::memoreazaClick()
{
    // A Save arriving while validate still runs returns at once; the flag is cleared whatever the
    // result.
    if (m_checking)
        return;
    m_checking = true;
    if (validate())
        accept();
    m_checking = false;
}

bool TModiIdentif2::validate()
{
    // Cleaned first, so the check and the saved record agree.
    cleanAll();
    IdentificationRecord r = record();
    const IdentProblem problem = CheckUnitIdentification(r, m_type);
    switch (problem) {
    case IdentProblem::BadCode:
        WarnAt(box(QStringLiteral("CUIR")), IdentProblemText(problem));
        return false;
    case IdentProblem::NoUnitName:
        WarnAt(box(QStringLiteral("NUME3")), IdentProblemText(problem));
        return false;
    // Refuses the save after writing the record's NUME4, JUD4 and LOC4 back into their boxes; no
    // warning is shown here.
    case IdentProblem::SubunitFilledIn:
        for (const char *column : {"NUME4", "JUD4", "LOC4"})
            setBoxText(QString::fromLatin1(column), r.field(QString::fromLatin1(column)));
        return false;
    // Any other result accepts.
    default:
        return true;
    }
}
