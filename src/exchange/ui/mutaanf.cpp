/*
 * Builds the year-transfer dialog and the two free entry points that use it. ShowYearTransfer
 * loads the selection lists from the database and passes them, with the years, to ChooseYears.
 * ChooseYears fills every combo, runs the dialog and turns the choices into a TransferRequest. A
 * final Yes/No warns that the target year's data are lost before RunYearTransfer runs.
 * ShowVineCopy only asks for confirmation and hands the selected year to RunVineCopy.
 */
#include "exchange/ui/mutaanf.h"

#include "context/appcontext.h"
#include "db/sqlerror.h"
#include "feedback/messages.h"
#include "feedback/ui/gradientband.h"
#include "feedback/ui/hints.h"
#include "widgets/ui/combos.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QComboBox *list(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumContentsLength(12);
    return box;
}

void fill(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
    // An empty list leaves no current item (index -1); otherwise the first item is selected, which
    // request reads as "no filter" for the selection combos.
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    FitPopupToItems(box);
}

std::optional<int> numberOf(const QComboBox *box)
{
    // Index 0 and an empty combo both give no filter; e.g. index 2 showing "7" gives 7.
    if (box->currentIndex() <= 0)
        return std::nullopt;
    return box->currentText().toInt();
}

QWidget *band(QWidget *parent)
{
    auto *b = new GradientBand(parent);
    b->setColours(QColor(0xB9, 0xCC, 0xE8), QColor(0x1F, 0x3A, 0x6E));
    auto *layout = new QHBoxLayout(b);
    auto *title = new QLabel(QStringLiteral("Muta datele de pe un An pe altul"), b);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(title);
    return b;
}

} // namespace

TMutaAnF::TMutaAnF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TMutaAnF"));
    setWindowTitle(QStringLiteral("Muta datele de pe un An pe altul"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(band(this));

    auto *years = new QHBoxLayout;
    DinAnul = list(this, "DinAnul");
    InAnul = list(this, "InAnul");
    years->addWidget(new QLabel(QStringLiteral("Copie datele din anul"), this));
    years->addWidget(DinAnul);
    years->addWidget(new QLabel(QStringLiteral("in anul"), this));
    years->addWidget(InAnul);
    years->addStretch();
    layout->addLayout(years);

    auto *which = new QGroupBox(QStringLiteral("Gospodariile"), this);
    auto *form = new QFormLayout(which);
    TipRA = list(which, "TipRA");
    Localit = list(which, "Localit");
    Volum = list(which, "Volum");
    Poz = list(which, "Poz");
    form->addRow(QStringLiteral("TIP"), TipRA);
    form->addRow(QStringLiteral("Localitatea"), Localit);
    form->addRow(QStringLiteral("Volumul"), Volum);
    form->addRow(QStringLiteral("Pozitia"), Poz);
    layout->addWidget(which);

    auto *chapters = new QGroupBox(QStringLiteral("Capitolele"), this);
    auto *grid = new QGridLayout(chapters);
    // One checkbox per chapter, all checked by default. The grid fills columns of ten, so i = 12
    // lands at row 2, column 1.
    const QList<TransferChapter> &boxes = TransferChapters();
    for (int i = 0; i < boxes.size(); ++i) {
        auto *check = new QCheckBox(boxes.at(i).caption, chapters);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        check->setChecked(true);
        grid->addWidget(check, i % 10, i / 10);
        CheckBoxes << check;
    }
    layout->addWidget(chapters);

    const DialogButtons closing =
        MakeDialogButtons(this, QStringLiteral("&Copie"), QStringLiteral("&Renunt"));
    MemoBut = closing.save;
    MemoBut->setObjectName(QStringLiteral("MemoBut"));
    CloseBut = closing.close;
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    layout->addLayout(closing.row);

    EnterMovesNext({DinAnul, InAnul, TipRA});
    connect(MemoBut, &QPushButton::clicked, this, &TMutaAnF::MemoButClick);
}

void TMutaAnF::prepare(const QStringList &years, const TransferLists &lists)
{
    fill(DinAnul, years);
    fill(InAnul, years);
    fill(TipRA, lists.types);
    fill(Localit, lists.localities);
    fill(Volum, lists.volumes);
    fill(Poz, lists.positions);
}

TransferRequest TMutaAnF::request() const
{
    TransferRequest r;
    // Years are read from the combo text; an empty combo gives 0.
    r.source = DinAnul->currentText().toInt();
    r.target = InAnul->currentText().toInt();
    r.selection.type = numberOf(TipRA);
    // Locality is kept as text, unlike the numeric filters, and only when an item past the first
    // is chosen.
    if (Localit->currentIndex() > 0)
        r.selection.locality = Localit->currentText();
    r.selection.volume = numberOf(Volum);
    r.selection.position = numberOf(Poz);
    // Index i of CheckBoxes matches index i of TransferChapters, so r.chapters follows the chapter
    // order.
    for (int i = 0; i < CheckBoxes.size(); ++i)
        r.chapters[i] = CheckBoxes.at(i)->isChecked();
    return r;
}

void TMutaAnF::MemoButClick()
{
    // Both combos hold the same list, so equal indexes mean the same year; the warning keeps the
    // dialog open.
    if (DinAnul->currentIndex() == InAnul->currentIndex()) {
        WarnAt(InAnul, QStringLiteral("Combinatia asta de ani este incorecta!"));
        return;
    }
    // Copying towards an earlier position in the year list needs an extra Yes, while a later
    // position goes straight through.
    if (InAnul->currentIndex() < DinAnul->currentIndex() &&
        Mesaj(QStringLiteral("Copiere date"),
              QStringLiteral("Sigur copiem datele din anul ") + DinAnul->currentText() +
                  QStringLiteral(" in anul ") + InAnul->currentText() + QStringLiteral("?"),
              BtnYesNo, MsgWarning) != ResYes)
        return;
    accept();
}

std::optional<TransferRequest> TMutaAnF::ChooseYears(const QStringList &years, const TransferLists &lists)
{
    prepare(years, lists);
    DinAnul->setFocus();
    // Anything other than accept, which only MemoButClick calls here, yields no request.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return request();
}

void ShowYearTransfer(AppContext &ctx, TMutaAnF &window, const QStringList &years)
{
    TransferLists lists;
    try {
        // On a read error the message is shown and the dialog is never opened.
        lists = LoadTransferLists(ctx.db);
    } catch (const SqlError &e) {
        Mesaj(QStringLiteral("Copiere An"), e.message(), BtnOk, MsgError);
        return;
    }
    const std::optional<TransferRequest> request = window.ChooseYears(years, lists);
    if (!request)
        return;
    const QString source = QString::number(request->source);
    const QString target = QString::number(request->target);
    // A second confirmation names the target year whose data are lost; only Yes runs the transfer.
    if (Mesaj(QStringLiteral("Copiere An"),
              QStringLiteral("Atentie!! Datele din Anul ") + target + QStringLiteral(" se pierd!\r") +
                  QStringLiteral("Doriti sa copiati datele din anul ") + source +
                  QStringLiteral(" in anul ") + target + QStringLiteral("?"),
              BtnYesNo, MsgWarning) != ResYes)
        return;
    RunYearTransfer(ctx, *request);
}

void ShowVineCopy(AppContext &ctx)
{
    if (Mesaj(QStringLiteral("Copie Cap.2a) Rand 04 pe 05"),
              QStringLiteral("Doriti sa treceti toata via pe rod pe anul ") + ctx.selectedYear +
                  QStringLiteral(" ?"),
              BtnYesNo, MsgConfirmation) != ResYes)
        return;
    // selectedYear is held as text and converted with toInt for RunVineCopy.
    RunVineCopy(ctx, ctx.selectedYear.toInt());
}
