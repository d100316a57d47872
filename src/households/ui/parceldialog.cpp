/*
 * Builds and runs the parcel entry dialog. The constructor lays out the deed fields on the left,
 * location and area on the right, and neighbours and lessee below, then wires the buttons. A
 * caller first fills the boxes (FillParcelLists, ClearParcelNumbers or ClearParcelDialog,
 * showParcel) and then calls ParcelDialog, which runs prepare and the modal loop and returns the
 * cleaned input. The save button hands validate to CheckThenAccept; validate writes the cleaned
 * texts back into the boxes and reports the first problem at its box. The lessee id in m_lessee
 * and the ArendasL text are only changed together, through showLessee.
 */
#include "households/ui/parceldialog.h"

#include "context/appcontext.h"
#include "db/schema.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "text/textutil.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"
#include "widgets/ui/uppercase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Identificarea pe parcele");
const QString NotLeasedText = QStringLiteral("* nearendat *");
// Maximum number of characters kept in the remarks memo; limitMemo enforces it.
constexpr int RemarksWidth = 240;
// The date box's lowest value stands for "no date".
const QDate NoDate(1800, 1, 1);

// Cuts the memo back to width characters whenever it grows past them: a 250-character paste into a
// 240 limit keeps the first 240. The cursor is moved to the end because setPlainText resets it.
// The textChanged that setPlainText emits finds the text within the limit, so the lambda does not
// repeat.
void limitMemo(QPlainTextEdit *memo, int width)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, width] {
        const QString text = memo->toPlainText();
        if (text.size() > width) {
            memo->setPlainText(text.left(width));
            memo->moveCursor(QTextCursor::End);
        }
    });
}

// One entry per line; an empty memo gives a list with a single empty string.
QStringList memoLines(const QPlainTextEdit *memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

TParcelaAdd::TParcelaAdd(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(Title);
    TitluL = new QLabel(this);
    QFont big = TitluL->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    TitluL->setFont(big);
    TitluL->setAlignment(Qt::AlignCenter);

    // Whole numbers only, up to six digits, so parcel codes stay below one million.
    RandE = new TNumericF(this);
    RandE->setMaskInt(6);
    RandE->setMaskZec(0);
    RandE->setMaxLength(6);
    RandE->setMaximumWidth(80);
    ActC = new QComboBox(this);
    // Editable, so a deed type that is not yet stored can be typed; FillParcelLists loads the
    // stored ones as suggestions.
    ActC->setEditable(true);
    MakeUpperCase(ActC, 45);
    NrActE = new QLineEdit(this);
    MakeUpperCase(NrActE, 15);
    DataE = new DateBox(this);
    // The lowest allowed date is NoDate, so the box can show "no date"; setDate and input convert
    // between it and an invalid QDate.
    DataE->setMinimumDate(NoDate);
    TitulariM = new QPlainTextEdit(this);
    TitulariM->setFixedHeight(72);
    MentiuniM = new QPlainTextEdit(this);
    MentiuniM->setFixedHeight(52);
    limitMemo(MentiuniM, RemarksWidth);
    TarlaC = new QComboBox(this);
    TarlaC->setEditable(true);
    MakeUpperCase(TarlaC, 32);
    IncadrareC = new QComboBox(this);
    // Index 0 is INTRAVILAN and index 1 is EXTRAVILAN; showParcel and input rely on this order.
    IncadrareC->addItems({QStringLiteral("INTRAVILAN"), QStringLiteral("EXTRAVILAN")});
    NrTarlaE = new QLineEdit(this);
    NrTarlaE->setMaxLength(16);
    NrParcE = new QLineEdit(this);
    NrParcE->setMaxLength(32);
    NrCadE = new QLineEdit(this);
    NrCadE->setMaxLength(30);
    BlocFE = new QLineEdit(this);
    BlocFE->setMaxLength(20);
    CategC = new QComboBox(this);
    // Makes a right-aligned numeric box with the given integer and decimal digits: hectares get
    // 6.4, ares 4.2, square metres 7.0.
    auto area = [this](int integers, int decimals) {
        auto *box = new TNumericF(this);
        box->setMaskInt(integers);
        box->setMaskZec(decimals);
        box->setMaximumWidth(90);
        box->setAlignment(Qt::AlignRight);
        return box;
    };
    HaE = area(6, 4);
    AriE = area(4, 2);
    MpE = area(7, 0);
    NordE = new QLineEdit(this);
    EstE = new QLineEdit(this);
    SudE = new QLineEdit(this);
    VestE = new QLineEdit(this);
    for (QLineEdit *e : {NordE, EstE, SudE, VestE})
        MakeUpperCase(e, 60);
    // Starts out as "not leased"; from here on only showLessee changes it, together with m_lessee.
    ArendasL = new QLabel(NotLeasedText, this);
    ArendasL->setObjectName(QStringLiteral("ArendasL"));
    ArendasL->setMinimumWidth(220);
    QFont boldFont = ArendasL->font();
    boldFont.setBold(true);
    ArendasL->setFont(boldFont);
    AlegeB = new QPushButton(QStringLiteral("Alege"), this);
    AlegeB->setToolTip(QStringLiteral("Alege Arendasul."));
    StergeB = new QPushButton(QStringLiteral("Sterge"), this);
    StergeB->setToolTip(QStringLiteral("Sterge Arendasul."));
    // Not auto-default, so pressing Enter in a field does not choose or clear the lessee.
    for (QPushButton *b : {AlegeB, StergeB})
        b->setAutoDefault(false);

    // Left: the deed and its owners; right: where the parcel lies and how large it is.
    auto *deed = new QFormLayout;
    deed->addRow(QStringLiteral("Cod rand"), RandE);
    deed->addRow(QStringLiteral("Act doveditor"), ActC);
    deed->addRow(QStringLiteral("Nr. act"), NrActE);
    deed->addRow(QStringLiteral("Din data"), DataE);
    auto *titulars = new QVBoxLayout;
    titulars->setSpacing(0);
    titulars->addWidget(TitulariM);
    auto *note = new QLabel(QStringLiteral("- scrieti titularii pe randuri diferite"), this);
    QFont small = note->font();
    small.setItalic(true);
    note->setFont(small);
    titulars->addWidget(note);
    deed->addRow(QStringLiteral("Titulari"), titulars);
    deed->addRow(QStringLiteral("Adresa / mentiuni"), MentiuniM);

    auto *place = new QFormLayout;
    place->addRow(QStringLiteral("Denumire tarla"), TarlaC);
    place->addRow(QStringLiteral("Incadrare"), IncadrareC);
    place->addRow(QStringLiteral("Numar tarla"), NrTarlaE);
    place->addRow(QStringLiteral("Numar parcela"), NrParcE);
    place->addRow(QStringLiteral("Numar cadastral"), NrCadE);
    place->addRow(QStringLiteral("Numar bloc fizic"), BlocFE);
    place->addRow(QStringLiteral("Categoria de folosinta"), CategC);
    auto *areas = new QHBoxLayout;
    areas->addWidget(HaE);
    areas->addWidget(new QLabel(QStringLiteral("- ha -"), this));
    areas->addWidget(AriE);
    areas->addWidget(new QLabel(QStringLiteral("- ari -"), this));
    areas->addWidget(MpE);
    areas->addWidget(new QLabel(QStringLiteral("- mp -"), this));
    areas->addStretch();
    place->addRow(QStringLiteral("Suprafata"), areas);

    auto *neighbours = new QGroupBox(QStringLiteral("Vecinatati"), this);
    auto *ngrid = new QGridLayout(neighbours);
    ngrid->addWidget(new QLabel(QStringLiteral("Nord"), neighbours), 0, 0);
    ngrid->addWidget(NordE, 0, 1);
    ngrid->addWidget(new QLabel(QStringLiteral("Est"), neighbours), 0, 2);
    ngrid->addWidget(EstE, 0, 3);
    ngrid->addWidget(new QLabel(QStringLiteral("Sud"), neighbours), 1, 0);
    ngrid->addWidget(SudE, 1, 1);
    ngrid->addWidget(new QLabel(QStringLiteral("Vest"), neighbours), 1, 2);
    ngrid->addWidget(VestE, 1, 3);

    auto *lease = new QHBoxLayout;
    lease->addWidget(new QLabel(QStringLiteral("Arendat lui :"), this));
    lease->addWidget(ArendasL, 1);
    lease->addWidget(AlegeB);
    lease->addWidget(StergeB);

    // MakeDialogButtons supplies the save and close buttons and their row; the clear button is put
    // in front of them.
    const DialogButtons closing = MakeDialogButtons(this);
    MemoreazaB = closing.save;
    InchideB = closing.close;
    GolesteB = new QPushButton(QStringLiteral("&Goleste casutele"), this);
    GolesteB->setAutoDefault(false);
    closing.row->insertWidget(0, GolesteB);

    auto *columns = new QHBoxLayout;
    columns->addLayout(deed, 1);
    columns->addSpacing(12);
    columns->addLayout(place, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitluL);
    layout->addLayout(columns);
    layout->addWidget(neighbours);
    layout->addLayout(lease);
    layout->addLayout(closing.row);
    setMinimumWidth(860);

    connect(MemoreazaB, &QPushButton::clicked, this, &TParcelaAdd::memoreazaClick);
    connect(GolesteB, &QPushButton::clicked, this, &TParcelaAdd::ClearParcelDialog);
    connect(AlegeB, &QPushButton::clicked, this, &TParcelaAdd::AlegeArendas);
    connect(StergeB, &QPushButton::clicked, this, &TParcelaAdd::StergeArendas);
    // Enter moves the focus through these boxes in this order. The two memos are left out, so
    // Enter in them still breaks lines, which the titulars need because they are written one per
    // line.
    EnterMovesNext({RandE, ActC, NrActE, DataE, TarlaC, IncadrareC, NrTarlaE, NrParcE, NrCadE, BlocFE, CategC,
                    HaE, AriE, MpE, NordE, EstE, SudE, VestE});
    CategC->addItems(LandCategories);
    // Sets the starting state: code 1, empty numbers, zero areas and no lessee.
    ClearParcelNumbers();
}

// Each combo is cleared before it is filled, so repeated calls start from an empty list. The ACT
// and TARLA values come from the stored Cap2b rows.
void TParcelaAdd::FillParcelLists()
{
    ActC->clear();
    TarlaC->clear();
    FillComboDistinct(ActC, m_ctx.db, QStringLiteral("Cap2b"), QStringLiteral("ACT"));
    FillComboDistinct(TarlaC, m_ctx.db, QStringLiteral("Cap2b"), QStringLiteral("TARLA"));
    FitPopupToItems(ActC);
    FitPopupToItems(TarlaC);
    // Refilled with the first category selected; the category stored is the index plus 1.
    CategC->clear();
    CategC->addItems(LandCategories);
    CategC->setCurrentIndex(0);
}

void TParcelaAdd::ClearParcelNumbers()
{
    RandE->setText(QStringLiteral("1"));
    NrParcE->clear();
    NrCadE->clear();
    BlocFE->clear();
    for (TNumericF *box : {HaE, AriE, MpE})
        box->setText(QStringLiteral("0"));
    // Any earlier lessee is dropped along with the numbers.
    showLessee(NotLeased, QString());
}

// The Incadrare and category combos keep their current selections.
void TParcelaAdd::ClearParcelDialog()
{
    ActC->setEditText(QString());
    NrActE->clear();
    // An invalid date makes setDate show NoDate.
    setDate(QDate());
    TitulariM->clear();
    MentiuniM->clear();
    TarlaC->setEditText(QString());
    NrTarlaE->clear();
    for (QLineEdit *e : {NordE, SudE, EstE, VestE})
        e->clear();
    ClearParcelNumbers();
}

void TParcelaAdd::setTitulars(const QStringList &names)
{
    TitulariM->setPlainText(names.join(QLatin1Char('\n')));
}

void TParcelaAdd::setDate(const QDate &date)
{
    // An invalid date, or one before FirstDeedDate, is shown as NoDate. For example, a stored date
    // earlier than FirstDeedDate appears empty, and input then returns an invalid date for it.
    DataE->setDate(date.isValid() && date >= FirstDeedDate() ? date : NoDate);
}

void TParcelaAdd::showLessee(qint64 idid, const QString &name)
{
    // Any negative id is stored as NotLeased. The label shows the not-leased text whenever the
    // stored id is negative and the given name otherwise.
    m_lessee = idid < 0 ? NotLeased : idid;
    ArendasL->setText(m_lessee < 0 ? NotLeasedText : name);
}

void TParcelaAdd::showParcel(const Parcel &p, const QStringList &titulars, const QString &lesseeName)
{
    RandE->setText(QString::number(p.rand));
    ActC->setEditText(p.act);
    NrActE->setText(p.nract);
    setDate(p.dataelib);
    setTitulars(titulars);
    MentiuniM->setPlainText(p.mentiuni);
    TarlaC->setEditText(p.tarla);
    NrTarlaE->setText(p.nrtarla);
    NrParcE->setText(p.nrparc);
    NrCadE->setText(p.nrcad);
    BlocFE->setText(p.blocf);
    // A supin below 1, such as 0, selects EXTRAVILAN; 1 or more selects INTRAVILAN.
    IncadrareC->setCurrentIndex(p.supin < 1 ? 1 : 0);
    // categ is 1-based. A value out of range, such as 0 or one above the item count, leaves no
    // item selected, and input then returns categ 0.
    CategC->setCurrentIndex(p.categ >= 1 && p.categ <= CategC->count() ? p.categ - 1 : -1);
    // SplitArea breaks the stored area into the three boxes, and AreaFromBoxes in input puts them
    // back together.
    const AreaParts parts = SplitArea(p.area());
    HaE->setText(QString::number(parts.hectares));
    AriE->setText(QString::number(parts.ares));
    MpE->setText(QString::number(parts.squareMetres));
    NordE->setText(p.vecn);
    SudE->setText(p.vecs);
    EstE->setText(p.vece);
    VestE->setText(p.vecv);
    showLessee(p.idcinel, lesseeName);
}

// The owner becomes both the current and the last-served household, even if the clerk then
// cancels. A later add for the same household therefore only clears the numbers. The code box gets
// the proposed or current code and the focus, with its text selected so typing replaces it.
void TParcelaAdd::prepare(bool adding, qint64 owner, int code, const QString &lesseeName,
                          const QList<int> &codesInUse, qint64 lessee)
{
    TitluL->setText(adding ? QStringLiteral("Adaugare parcela") : QStringLiteral("Modificare parcela"));
    m_owner = owner;
    m_lastOwner = owner;
    m_codesInUse = codesInUse;
    // Starts false for each showing before the check runs.
    m_checking = false;
    RandE->setText(QString::number(code));
    showLessee(lessee, lesseeName);
    RandE->setFocus();
    RandE->selectAll();
}

std::optional<ParcelInput> TParcelaAdd::ParcelDialog(bool adding, qint64 owner, int code,
                                                     const QString &lesseeName, const QList<int> &codesInUse,
                                                     qint64 lessee)
{
    prepare(adding, owner, code, lesseeName, codesInUse, lessee);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The caller receives the input cleaned in the same way validate checked it.
    return input().cleaned();
}

ParcelInput TParcelaAdd::input() const
{
    ParcelInput in;
    // The numeric value is cut to an int; the box allows no decimals.
    in.rand = int(RandE->Value());
    in.act = ActC->currentText();
    in.nract = NrActE->text();
    // NoDate, or anything not later than it, is returned as an invalid date, meaning "no date".
    in.dataelib = DataE->date() > NoDate ? DataE->date() : QDate();
    in.titulari = memoLines(TitulariM);
    in.mentiuni = MemoText(memoLines(MentiuniM));
    in.tarla = TarlaC->currentText();
    in.nrtarla = NrTarlaE->text();
    in.nrparc = NrParcE->text();
    in.nrcad = NrCadE->text();
    in.blocf = BlocFE->text();
    // Any selection other than index 1 counts as intravilan, including no selection.
    in.intravilan = IncadrareC->currentIndex() != 1;
    in.categ = CategC->currentIndex() + 1;
    // The square metres are cut to a whole number before the area is put together.
    in.area = AreaFromBoxes(HaE->Value(), AriE->Value(), qint64(MpE->Value()));
    in.vecn = NordE->text();
    in.vecs = SudE->text();
    in.vece = EstE->text();
    in.vecv = VestE->text();
    in.lessee = m_lessee;
    return in;
}

// Does nothing without a chooser, or when the search is cancelled or gives a negative id. The
// owner cannot be the lessee of their own parcel. The name is read from the database.
void TParcelaAdd::AlegeArendas()
{
    if (!m_chooser)
        return;
    const std::optional<PersonChoice> chosen = m_chooser();
    if (!chosen || chosen->idid < 0)
        return;
    if (chosen->idid == m_owner) {
        Mesaj(QStringLiteral("Alegere Arendas"),
              QStringLiteral("Nu puteti alege Arendasul tot persoana care arendeaza!"), BtnOk, MsgError);
        return;
    }
    QString name;
    try {
        name = LesseeName(m_ctx.db, chosen->idid);
    } catch (const SqlError &) {
        name = chosen->numep;
    }
    showLessee(chosen->idid, name);
}

void TParcelaAdd::StergeArendas()
{
    showLessee(NotLeased, QString());
}

void TParcelaAdd::memoreazaClick()
{
    CheckThenAccept(this, m_checking, Title, [this] { return validate(); });
}

// Checks in a fixed order: date, then code, both on the raw input. Next it writes the cleaned
// titulars, deed and block texts back into their boxes, so the clerk sees them as they will be
// stored even if a later check fails. Then comes the area, then the neighbours and code are
// written back, and last the code is checked against the others.
bool TParcelaAdd::validate()
{
    const ParcelInput raw = input();
    // Only a filled-in date is checked; NoDate turns into an invalid date and passes.
    if (raw.dataelib.isValid() && raw.dataelib < FirstDeedDate()) {
        WarnAt(DataE, ParcelProblemText(ParcelProblem::BadDate));
        return false;
    }
    if (raw.rand < 1) {
        WarnAt(RandE, ParcelProblemText(ParcelProblem::NoCode));
        return false;
    }
    // The texts are shown as they will be stored.
    const ParcelInput clean = raw.cleaned();
    setTitulars(clean.titulari);
    ActC->setEditText(clean.act);
    TarlaC->setEditText(clean.tarla);
    NrTarlaE->setText(clean.nrtarla);
    // The area is checked after cleaning and reported at the ares box.
    if (clean.area < 1) {
        WarnAt(AriE, ParcelProblemText(ParcelProblem::NoArea));
        return false;
    }
    NordE->setText(clean.vecn);
    SudE->setText(clean.vecs);
    EstE->setText(clean.vece);
    VestE->setText(clean.vecv);
    RandE->setText(QString::number(clean.rand));
    // The cleaned parcel is checked against the other parcels' codes, and whatever CheckParcel
    // reports is shown at the code box.
    const ParcelProblem problem = CheckParcel(clean, m_codesInUse);
    if (problem != ParcelProblem::None) {
        WarnAt(RandE, ParcelProblemText(problem));
        return false;
    }
    return true;
}
