/*
 * Modal dialog for entering or editing one volume: its locality, type, SIRUTA code, volume number,
 * number of physical positions and first position. FillVolumeLists loads the locality and code
 * lists in parallel, so the same index names a locality and its code in both. VolumeDialog resets
 * the dialog through prepare and runs it modally. showVolume can load an existing volume's values
 * into the fields. Saving goes through validate, which cleans the text, has VolumeStore check the
 * values and accepts only when no problem is left. After acceptance, choice returns the values
 * together with the renumber flag.
 */
#include "households/ui/volumedialog.h"

#include "context/appcontext.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "text/textutil.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"
#include "widgets/ui/uppercase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Integer-only field: at most six digits, no decimals, and it starts at "0" rather than empty.
TNumericF *numberBox(QWidget *parent)
{
    auto *box = new TNumericF(parent);
    box->setMaskInt(6);
    box->setMaskZec(0);
    box->setMaxLength(6);
    box->setText(QStringLiteral("0"));
    return box;
}

// Converts the box's Value() to int, dropping any fractional part.
int number(const TNumericF *box)
{
    return int(box->Value());
}

} // namespace

TVolAdd::TVolAdd(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Volume"));
    TitluL = new QLabel(this);
    QFont big = TitluL->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    TitluL->setFont(big);
    TitluL->setAlignment(Qt::AlignCenter);

    LocalitC = new QComboBox(this);
    MakeUpperCase(LocalitC, 40);
    TipRAC = new QComboBox(this);
    // Only types 1 to 4 exist, so in showVolume a stored type outside them finds no item and
    // leaves the type unselected.
    TipRAC->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    SirutaC = new QComboBox(this);
    MakeUpperCase(SirutaC, 8);
    VolumE = numberBox(this);
    NrFileE = numberBox(this);
    PozStartE = numberBox(this);
    RenumC = new QCheckBox(QStringLiteral("Renumeroteaza Volumul"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Localitatea"), LocalitC);
    form->addRow(QStringLiteral("TIP"), TipRAC);
    form->addRow(QStringLiteral("Cod SIRUTA"), SirutaC);
    form->addRow(QStringLiteral("Volumul"), VolumE);
    form->addRow(QStringLiteral("Numar pozitii fizice"), NrFileE);
    form->addRow(QStringLiteral("Numarul primei pozitii"), PozStartE);
    form->addRow(QString(), RenumC);

    const DialogButtons closing = MakeDialogButtons(this);
    MemoreazaB = closing.save;
    InchideB = closing.close;
    QHBoxLayout *buttons = closing.row;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitluL);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // Choosing a locality brings its code, which stands at the same place in the code list.
    connect(LocalitC, &QComboBox::activated, this, [this](int index) {
        // The lists are filled pairwise, but the bound check keeps an index past the end of the
        // code list from being applied.
        if (index >= 0 && index < SirutaC->count())
            SirutaC->setCurrentIndex(index);
    });
    // A locality typed by hand that no volume has yet starts without a code: keeping the code
    // shown would give the new locality another one's SIRUTA.
    connect(LocalitC->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // The match is exact and case-sensitive, so "arad" typed for an existing "ARAD" counts as
        // a new locality and clears the code.
        const int index = LocalitC->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0 && index < SirutaC->count()) {
            SirutaC->setCurrentIndex(index);
        } else {
            SirutaC->setCurrentIndex(-1);
            SirutaC->setEditText(QString());
        }
    });
    connect(MemoreazaB, &QPushButton::clicked, this, &TVolAdd::memoreazaClick);
    // Enter in the last field shown saves the volume.
    EnterMovesNextThenPresses({LocalitC, TipRAC, SirutaC, VolumE, NrFileE, PozStartE, RenumC}, MemoreazaB);
}

void TVolAdd::FillVolumeLists(const QList<QPair<QString, QString>> &localityCodes)
{
    LocalitC->clear();
    SirutaC->clear();
    for (const auto &pair : localityCodes) {
        LocalitC->addItem(pair.first);
        SirutaC->addItem(pair.second);
    }
    // Selects the first pair when the lists are not empty, and nothing when they are.
    LocalitC->setCurrentIndex(LocalitC->count() > 0 ? 0 : -1);
    SirutaC->setCurrentIndex(SirutaC->count() > 0 ? 0 : -1);
}

void TVolAdd::prepare(const QString &title, qint64 idvol)
{
    m_idvol = idvol;
    // Clears m_checking so each new opening accepts a save press.
    m_checking = false;
    TitluL->setText(title);
    // The renumber option applies only to an existing volume; an idvol of -1 marks a new one.
    RenumC->setVisible(idvol != -1);
    LocalitC->setFocus();
}

std::optional<VolumeChoice> TVolAdd::VolumeDialog(const QString &title, qint64 idvol)
{
    prepare(title, idvol);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return choice();
}

VolumeChoice TVolAdd::choice() const
{
    // A hidden checkbox counts as unchecked, even if it was left checked from an earlier opening.
    return {values(), !RenumC->isHidden() && RenumC->isChecked()};
}

VolumeValues TVolAdd::values() const
{
    VolumeValues v;
    v.locality = LocalitC->currentText();
    v.type = TipRAC->currentText().toInt();
    v.siruta = SirutaC->currentText();
    v.volume = number(VolumE);
    v.capacity = number(NrFileE);
    v.firstPosition = number(PozStartE);
    return v;
}

void TVolAdd::showVolume(const VolumeValues &v)
{
    int at = -1;
    // Prefers the row where both name and code match, since the same name may stand in several
    // rows with different codes. Failing that, it takes the first row with that name.
    for (int i = 0; i < LocalitC->count() && at < 0; ++i)
        if (LocalitC->itemText(i) == v.locality && SirutaC->itemText(i) == v.siruta)
            at = i;
    if (at < 0)
        at = LocalitC->findText(v.locality, Qt::MatchExactly | Qt::MatchCaseSensitive);
    LocalitC->setCurrentIndex(at);
    SirutaC->setCurrentIndex(at);
    // With no row found, both combos are deselected and the stored texts are written in by hand.
    if (at < 0) {
        LocalitC->setEditText(v.locality);
        SirutaC->setEditText(v.siruta);
    }
    TipRAC->setCurrentIndex(TipRAC->findText(QString::number(v.type)));
    VolumE->setText(QString::number(v.volume));
    NrFileE->setText(QString::number(v.capacity));
    PozStartE->setText(QString::number(v.firstPosition));
}

void TVolAdd::memoreazaClick()
{
    // The uniqueness query lets the interface breathe; a second press meanwhile is ignored.
    if (m_checking)
        return;
    // The flag is cleared after validate returns or after a caught SqlError, so a failed save does
    // not lock the button.
    m_checking = true;
    try {
        validate();
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Memorare Volum"), e.message(), BtnOk, MsgError);
    }
    m_checking = false;
}

void TVolAdd::validate()
{
    // The cleaned text is written back into the editors so that values() and the user see the same
    // text.
    LocalitC->setEditText(CleanText(LocalitC->currentText()));
    SirutaC->setEditText(CleanText(SirutaC->currentText()));
    VolumeStore store(m_ctx);
    const VolumeValues v = values();
    // The first check runs with false. A first position other than 1 only raises a question, and
    // on Yes the check is repeated with true.
    VolumeProblem problem = store.check(v, m_idvol, false);
    if (problem == VolumeProblem::FirstPositionNotOne) {
        const int answer = Mesaj(QStringLiteral("Memorare Volum"),
                                 QStringLiteral("Dupa lege, volumul se numeroteaza incepand cu "
                                                "pozitia 001.\r\nContinuam asa cum ati ales?"),
                                 BtnYesNo, MsgWarning);
        if (answer != ResYes)
            return;
        problem = store.check(v, m_idvol, true);
    }
    // Any remaining problem keeps the dialog open and warns at the field it concerns.
    if (problem != VolumeProblem::None) {
        WarnAt(fieldOf(problem), VolumeProblemText(problem));
        return;
    }
    accept();
}

QWidget *TVolAdd::fieldOf(VolumeProblem problem) const
{
    // NoVolume, Duplicate and None all fall through to the volume number field.
    switch (problem) {
    case VolumeProblem::NoCapacity:
        return NrFileE;
    case VolumeProblem::NoFirstPosition:
    case VolumeProblem::FirstPositionNotOne:
        return PozStartE;
    case VolumeProblem::ShortLocality:
        return LocalitC;
    case VolumeProblem::NoVolume:
    case VolumeProblem::Duplicate:
    case VolumeProblem::None:
        break;
    }
    return VolumE;
}
