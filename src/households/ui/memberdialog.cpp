/*
 * Gathers and checks one household member's data in a modal dialog. prepare, or MemberDialog which
 * wraps it around exec, must run before each showing: it sets the title, the row number and
 * whether it may change, and the store used for checks against other members. Typing a CNP
 * proposes birth date and sex through cnpChanged. Saving goes through validate, which cleans the
 * names, points a warning at the box of the problem CheckMember reports, then asks the store about
 * duplicate CNPs and a second living spouse; input() builds the result from the boxes.
 */
#include "households/ui/memberdialog.h"

#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "households/ui/cnpedit.h"
#include "text/textutil.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/datebox.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"
#include "widgets/ui/uppercase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Longest remarks text, in characters, that the remarks box keeps.
constexpr int RemarksWidth = 240;
// The date box's lowest value stands for "no date".
const QDate NoDate(1900, 1, 1);

} // namespace

TOmAdd::TOmAdd(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Componenta gospodariei"));
    TitluL = new QLabel(this);
    QFont big = TitluL->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    TitluL->setFont(big);
    TitluL->setAlignment(Qt::AlignCenter);

    RandE = new TNumericF(this);
    RandE->setMaskInt(2);
    RandE->setMaskZec(0);
    RandE->setMaxLength(2);
    RandE->setMaximumWidth(60);
    NumeE = new QLineEdit(this);
    MakeUpperCase(NumeE, 32);
    InitE = new QLineEdit(this);
    MakeUpperCase(InitE, 1);
    InitE->setMaximumWidth(40);
    PrenumeE = new QLineEdit(this);
    PrenumeE->setMaxLength(32);
    CNPE = new TCNPEdit(this);
    CNPE->setMinimumWidth(150);
    SexC = new QComboBox(this);
    SexC->addItems({QStringLiteral("M"), QStringLiteral("F")});
    DataNE = new DateBox(this);
    // With 1900-01-01 as the minimum, the box can always show the "no date" value.
    DataNE->setMinimumDate(NoDate);
    RudenieC = new QComboBox(this);
    RudenieC->addItems(RelationTexts());
    RudenieC->setMaxVisibleItems(12);
    DecedatC = new QComboBox(this);
    DecedatC->addItems({QStringLiteral("NU"), QStringLiteral("DA")});
    for (QWidget *small : {static_cast<QWidget *>(SexC), static_cast<QWidget *>(DecedatC)})
        small->setMaximumWidth(80);
    MentiuniM = new QPlainTextEdit(this);
    MentiuniM->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MentiuniM->setFixedHeight(70);
    // Text past 240 characters is cut back and the cursor put at the end; setting the text fires
    // this handler again, but the text is then within the limit, so it stops.
    connect(MentiuniM, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = MentiuniM->toPlainText();
        if (text.size() > RemarksWidth) {
            MentiuniM->setPlainText(text.left(RemarksWidth));
            MentiuniM->moveCursor(QTextCursor::End);
        }
    });
    // Each change of the CNP text overwrites the date and sex boxes.
    connect(CNPE, &QLineEdit::textChanged, this, &TOmAdd::cnpChanged);

    auto *names = new QHBoxLayout;
    names->addWidget(NumeE, 1);
    names->addWidget(new QLabel(QStringLiteral("Initiala"), this));
    names->addWidget(InitE);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Numar Rand"), RandE);
    form->addRow(QStringLiteral("Nume"), names);
    form->addRow(QStringLiteral("Prenume"), PrenumeE);
    form->addRow(QStringLiteral("CNP"), CNPE);
    form->addRow(QStringLiteral("Sex"), SexC);
    form->addRow(QStringLiteral("Data nasterii"), DataNE);
    form->addRow(QStringLiteral("Grad de rudenie"), RudenieC);
    form->addRow(QStringLiteral("Decedat"), DecedatC);
    form->addRow(QStringLiteral("Mentiuni"), MentiuniM);

    const DialogButtons closing = MakeDialogButtons(this);
    MemoreazaB = closing.save;
    InchideB = closing.close;
    QHBoxLayout *buttons = closing.row;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitluL);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(MemoreazaB, &QPushButton::clicked, this, &TOmAdd::memoreazaClick);
    EnterMovesNext({RandE, NumeE, InitE, PrenumeE, CNPE, SexC, DataNE, RudenieC, DecedatC});
}

void TOmAdd::setDate(const QDate &date)
{
    // Any invalid date, or one not after 1900-01-01, is shown as NoDate; input() turns NoDate back
    // into a null date, so a null date in gives a null date out.
    DataNE->setDate(date.isValid() && date > NoDate ? date : NoDate);
}

void TOmAdd::ResetMemberDialog()
{
    NumeE->clear();
    InitE->clear();
    PrenumeE->clear();
    CNPE->clear();
    SelectComboText(RudenieC, QStringLiteral("sot/sotie"));
    SelectComboText(DecedatC, QStringLiteral("NU"));
    MentiuniM->clear();
    setDate(QDate());
}

void TOmAdd::proposeSurname(const QString &surname)
{
    NumeE->setText(surname);
}

void TOmAdd::showMember(const Member &m)
{
    NumeE->setText(m.nume);
    InitE->setText(m.init);
    PrenumeE->setText(m.prenume);
    CNPE->setText(m.cnp);
    // Stored sex code "2" selects F; any other code selects M.
    SexC->setCurrentIndex(m.codsex == QLatin1String("2") ? 1 : 0);
    setDate(m.datan);
    SelectComboText(RudenieC, m.denum);
    // A relationship text absent from the list leaves no selection; for the head, the head
    // relation is then chosen instead.
    if (RudenieC->currentIndex() < 0 && m.isHead())
        SelectComboText(RudenieC, HeadRelation);
    SelectComboText(DecedatC, m.deceased() ? QStringLiteral("DA") : QStringLiteral("NU"));
    // Blank remarks leave the box as ResetMemberDialog cleared it.
    if (!m.mentiuni.trimmed().isEmpty())
        MentiuniM->setPlainText(m.mentiuni);
}

void TOmAdd::cnpChanged()
{
    setDate(CNPE->NascutLa());
    // Any sex text from TCNPEdit containing "fem" selects F, anything else M.
    SexC->setCurrentIndex(CNPE->Sex().contains(QLatin1String("fem")) ? 1 : 0);
}

void TOmAdd::prepare(const QString &title, MemberStore *store, const MemberCheckContext &context,
                     int exceptRand, const QString &rowNumber)
{
    TitluL->setText(title);
    m_store = store;
    m_context = context;
    // Row 1 is fixed: its box is disabled and focus starts at the surname. The editable flag is
    // set here from the row number, whatever the caller's context held.
    m_context.rowEditable = rowNumber != QLatin1String("1");
    m_exceptRand = exceptRand;
    // The flag CheckThenAccept receives by reference is cleared for each new use.
    m_checking = false;
    RandE->setText(rowNumber);
    RandE->setEnabled(m_context.rowEditable);
    if (m_context.rowEditable)
        RandE->setFocus();
    else
        NumeE->setFocus();
}

std::optional<MemberInput> TOmAdd::MemberDialog(const QString &title, MemberStore &store,
                                                const MemberCheckContext &context, int exceptRand,
                                                const QString &rowNumber)
{
    prepare(title, &store, context, exceptRand, rowNumber);
    const int result = exec();
    // store refers to the caller's object, which may be a local, so the pointer is dropped once
    // the modal loop ends; input() reads only the boxes.
    m_store = nullptr;
    if (result != QDialog::Accepted)
        return std::nullopt;
    return input();
}

MemberInput TOmAdd::input() const
{
    MemberInput in;
    in.rand = int(RandE->Value());
    in.nume = NumeE->text();
    in.init = InitE->text();
    in.prenume = PrenumeE->text();
    in.cnp = CNPE->text();
    in.sex = SexC->currentText();
    in.datan = DataNE->date() > NoDate ? DataNE->date() : QDate();
    in.relation = RudenieC->currentText();
    in.decedat = DecedatC->currentText();
    in.mentiuni = MemoText(MentiuniM->toPlainText().split(QLatin1Char('\n')));
    return in;
}

void TOmAdd::memoreazaClick()
{
    CheckThenAccept(this, m_checking, QStringLiteral("Componenta gospodariei"),
                    [this] { return validate(); });
}

bool TOmAdd::validate()
{
    // Names are cleaned and written back before checking, so both CheckMember and the caller's
    // later input() see the cleaned text.
    NumeE->setText(CleanText(NumeE->text()));
    InitE->setText(CleanText(InitE->text()));
    PrenumeE->setText(CapitalizeWords(PrenumeE->text()));
    const MemberInput in = input();
    const MemberProblem problem = CheckMember(in, m_context);
    QWidget *at = nullptr;
    // Each problem is tied to the box the warning points at; HeadLeaves also puts the head
    // relation back before warning.
    switch (problem) {
    case MemberProblem::None:
        break;
    case MemberProblem::BadRow:
    case MemberProblem::RowOne:
        at = RandE;
        break;
    case MemberProblem::BadSurname:
        at = NumeE;
        break;
    case MemberProblem::BadFirstName:
        at = PrenumeE;
        break;
    case MemberProblem::BadCnp:
        at = CNPE;
        break;
    case MemberProblem::FutureBirthDate:
        at = DataNE;
        break;
    case MemberProblem::LivingHead:
        at = RudenieC;
        break;
    case MemberProblem::HeadLeaves:
        SelectComboText(RudenieC, HeadRelation);
        at = RudenieC;
        break;
    }
    if (at) {
        WarnAt(at, MemberProblemText(problem));
        return false;
    }
    // Without a store (prepare given nullptr) only the checks above run.
    if (!m_store)
        return true;
    // The duplicate question is asked only for a correct CNP of a non-head member; an empty
    // question means no duplicate was found, and answering No keeps the dialog open.
    if (CNPE->Corect() && in.relation != HeadRelation) {
        const QString question = m_store->DuplicateCnpQuestion(in.cnp);
        if (!question.isEmpty() &&
            Mesaj(QStringLiteral("Adaugare membru"), question, BtnYesNo, MsgWarning) != ResYes)
            return false;
    }
    // A living spouse while another living spouse exists, not counting the member being changed
    // (m_exceptRand), is accepted only if the clerk confirms.
    if (in.relation == QLatin1String("sot/sotie") && in.decedat == QLatin1String("NU") &&
        m_store->LivingSpouseExists(m_exceptRand)) {
        return Mesaj(QStringLiteral("Verificare persoana"),
                     QStringLiteral(
                         "Legile Romaniei nu permit mai multe sotii vii!!\r\nSunteti sigur ca e bine "
                         "asa?"),
                     BtnYesNo, MsgWarning) == ResYes;
    }
    return true;
}
