/*
 * Edits one household position in a modal form: ROL, locality, type, volume, position number, page
 * and cancel mark. A caller first calls ResetPositionDialog to fill the lists and defaults, then
 * optionally showPlace or showPosition to load a household, then PositionDialog, which runs
 * prepare and the modal loop. The save button runs validate through memoreazaClick, and the dialog
 * is accepted only when the check passes or the clerk agrees to make room. choice then returns the
 * checked values, the volume key the check settled on, the make-room flag and whether a proposed
 * number was kept.
 */
#include "households/ui/positiondialog.h"

#include "context/appcontext.h"
#include "feedback/messages.h"
#include "feedback/ui/hints.h"
#include "text/romanian.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"
#include "widgets/ui/uppercase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Position and page both use this box, so both accept whole numbers of at most six characters with
// no decimals.
TNumericF *numberBox(QWidget *parent)
{
    auto *box = new TNumericF(parent);
    box->setMaskInt(6);
    box->setMaskZec(0);
    box->setMaxLength(6);
    return box;
}

} // namespace

TModiROL::TModiROL(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Detalii Pozitie"));
    TitluL = new QLabel(this);
    QFont big = TitluL->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    TitluL->setFont(big);
    TitluL->setAlignment(Qt::AlignCenter);

    ROLE = new QLineEdit(this);
    MakeUpperCase(ROLE, 9);
    NumeL = new QLabel(QStringLiteral("Numele omului"), this);
    QFont bold = NumeL->font();
    bold.setBold(true);
    NumeL->setFont(bold);
    LocalitC = new QComboBox(this);
    TipRAC = new QComboBox(this);
    // The type list is fixed at 1 to 4 here and never refilled, while the locality and volume
    // lists are refilled on every reset.
    TipRAC->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    VolumC = new QComboBox(this);
    PozitiaE = numberBox(this);
    PagE = numberBox(this);
    Anulat = new QComboBox(this);
    // "NU" is placed first, so index 0 means the position is not cancelled.
    Anulat->addItems({QStringLiteral("NU"), QStringLiteral("DA")});

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Numar ROL"), ROLE);
    form->addRow(QString(), NumeL);
    form->addRow(QStringLiteral("Localitatea"), LocalitC);
    form->addRow(QStringLiteral("TIP"), TipRAC);
    form->addRow(QStringLiteral("Volumul"), VolumC);
    form->addRow(QStringLiteral("Pozitia"), PozitiaE);
    form->addRow(QStringLiteral("Pagina"), PagE);
    form->addRow(QStringLiteral("Pozitie anulata"), Anulat);

    const DialogButtons closing = MakeDialogButtons(this);
    MemoreazaB = closing.save;
    InchideB = closing.close;
    QHBoxLayout *buttons = closing.row;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitluL);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // Only the save button is connected here; acceptance happens only in validate, never directly
    // from a click.
    connect(MemoreazaB, &QPushButton::clicked, this, &TModiROL::memoreazaClick);
    // Enter walks the boxes in this order, which is the same top-to-bottom order as the form rows.
    EnterMovesNext({ROLE, LocalitC, TipRAC, VolumC, PozitiaE, PagE, Anulat});
}

void TModiROL::ResetPositionDialog(const QStringList &localities, const QStringList &volumeNumbers)
{
    LocalitC->clear();
    // The caller's list is sorted on a copy with Romanian ordering, while the volume numbers keep
    // the order they were given in.
    QStringList sorted = localities;
    SortRomanian(sorted);
    LocalitC->addItems(sorted);
    // An empty list gets index -1, so no selection is left over from the previous use.
    LocalitC->setCurrentIndex(LocalitC->count() > 0 ? 0 : -1);
    VolumC->clear();
    VolumC->addItems(volumeNumbers);
    VolumC->setCurrentIndex(VolumC->count() > 0 ? 0 : -1);
    SelectComboText(TipRAC, QStringLiteral("1"));
    PozitiaE->setText(QStringLiteral("0"));
    ROLE->setText(QStringLiteral("0"));
    PagE->setText(QStringLiteral("0"));
    SelectComboText(Anulat, QStringLiteral("NU"));
    NumeL->setText(QStringLiteral("Numele omului"));
    // Clears the make-room answer, so an "Occupied" confirmation from the last use does not carry
    // over.
    m_makeRoom = false;
}

void TModiROL::showPlace(const QString &locality, const QString &type, const QString &volume,
                         const QString &name)
{
    SelectComboText(LocalitC, locality);
    SelectComboText(TipRAC, type);
    SelectComboText(VolumC, volume);
    NumeL->setText(name);
}

void TModiROL::showPosition(int position, const QString &rol, int page, const QString &cancelled)
{
    PozitiaE->setText(QString::number(position));
    ROLE->setText(rol);
    PagE->setText(QString::number(page));
    // Any value other than exactly "DA" shows as "NU". For example, "", "da" or "X" all select
    // "NU".
    SelectComboText(Anulat, cancelled == QLatin1String("DA") ? cancelled : QStringLiteral("NU"));
}

void TModiROL::prepare(const QString &title, qint64 idid, bool fixedVolume, qint64 idvol)
{
    TitluL->setText(title);
    m_idid = idid;
    m_idvol = idvol;
    // Resets the per-use flags, because the same dialog object is reused for every add and change.
    m_makeRoom = false;
    m_checking = false;
    m_proposed = 0;
    for (QWidget *list :
         {static_cast<QWidget *>(LocalitC), static_cast<QWidget *>(TipRAC), static_cast<QWidget *>(VolumC)})
        list->setEnabled(!fixedVolume);
    // Only a new position (idid -1) gets a suggested number. It is written into the box and
    // remembered in m_proposed, so choice can tell whether the clerk kept it.
    if (idid == -1) {
        m_proposed = SuggestedPosition(m_ctx, idvol);
        PozitiaE->setText(QString::number(m_proposed));
    }
    if (fixedVolume)
        PozitiaE->setFocus();
    else
        LocalitC->setFocus();
}

std::optional<PositionChoice> TModiROL::PositionDialog(const QString &title, qint64 idid, bool fixedVolume,
                                                       qint64 idvol)
{
    prepare(title, idid, fixedVolume, idvol);
    // Returns empty on rejection. Acceptance comes only from validate, so an accepted result has
    // always passed the check.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return choice();
}

PositionChoice TModiROL::choice() const
{
    const PositionInput in = input();
    // proposed is true only for a new position whose number is unchanged. For example, proposed 15
    // and left at 15 gives true; proposed 15 and typed 12 gives false; a change (m_proposed 0)
    // always gives false.
    return {in, m_idvol, m_makeRoom, m_proposed > 0 && in.position == m_proposed};
}

PositionInput TModiROL::input() const
{
    PositionInput in;
    in.idid = m_idid;
    in.idvol = m_idvol;
    in.rol = ROLE->text();
    in.locality = LocalitC->currentText();
    in.type = TipRAC->currentText();
    in.volume = VolumC->currentText();
    in.position = int(PozitiaE->Value());
    in.page = int(PagE->Value());
    in.cancelled = Anulat->currentText();
    return in;
}

void TModiROL::memoreazaClick()
{
    // Ignores a second save click while a check is still running, for example while one of its
    // message boxes is open.
    if (m_checking)
        return;
    m_checking = true;
    try {
        // A database error during the check is shown as a message and the dialog stays open.
        // m_checking is cleared either way.
        validate();
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Verificare Pozitie"), e.message(), BtnOk, MsgError);
    }
    m_checking = false;
}

void TModiROL::validate()
{
    // The boxes are normalised first, so the check and the values returned later see the same
    // text. Page and position are rewritten as plain integers.
    ROLE->setText(NormalizeRol(ROLE->text()));
    PagE->setText(QString::number(int(PagE->Value())));
    PozitiaE->setText(QString::number(int(PozitiaE->Value())));
    const PositionCheck check = CheckPosition(m_ctx, input());
    // Every problem except Occupied and None returns here and leaves the dialog open. Missing
    // locality or volume is shown in a message box; the other problems are shown as a warning at
    // the field concerned.
    switch (check.problem) {
    case PositionProblem::NoLocality:
    case PositionProblem::NoVolume:
        Mesaj(QStringLiteral("Verificare Pozitie"), check.text, BtnOk, MsgError);
        return;
    case PositionProblem::NoPosition:
        WarnAt(PozitiaE, check.text);
        return;
    case PositionProblem::RolExists:
        WarnAt(ROLE, check.text);
        return;
    case PositionProblem::VolumeMissing:
        WarnAt(VolumC, check.text);
        return;
    case PositionProblem::Occupied:
        // Answering No leaves the dialog open. Answering Yes marks that the positions from this
        // number on must move up.
        if (Mesaj(QStringLiteral("Verificare pozitie"), check.text, BtnYesNo, MsgWarning) != ResYes)
            return;
        m_makeRoom = true;
        break;
    case PositionProblem::None:
        break;
    }
    // The key found by the check replaces the one given to prepare, since the clerk may have
    // picked another volume when the lists were enabled.
    m_idvol = check.idvol;
    accept();
}
