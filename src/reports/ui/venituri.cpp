/*
 * Builds the yearly-income rates dialog and moves IncomeRates in and out of it. The constructor
 * lays out the act line HCL, five land rows of intravilan and extravilan rate boxes (TI, TE) and
 * six animal boxes (A), and chains them for Enter in that order. prepare fills the boxes from an
 * IncomeRates and rates reads them back. RatesDialog calls prepare, runs the modal loop, then
 * calls rates, and gives nothing on cancel.
 */
#include "reports/ui/venituri.h"

#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The mask takes whole integer digits and decimals decimal digits, and the length makes room for
// the separator only when there are decimals: 6 and 4 allow 11 characters, 7 and 0 allow 7.
TNumericF *rateBox(QWidget *parent, int whole, int decimals)
{
    auto *box = new TNumericF(parent);
    box->setMaskInt(whole);
    box->setMaskZec(decimals);
    box->setMaxLength(whole + (decimals > 0 ? decimals + 1 : 0));
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(120);
    return box;
}

QString numberText(double v)
{
    // Zero shows as an empty box rather than "0", and 12 significant digits keep a rate such as
    // 1234.5678 unrounded; rates() reads an empty box back as 0, so zero survives the round trip.
    return v == 0 ? QString() : QString::number(v, 'g', 12);
}

} // namespace

TVenituriF::TVenituriF(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nivelul Veniturilor Anuale"));
    HCL = new QLineEdit(this);
    HCL->setMaxLength(100);

    auto *land = new QGroupBox(QStringLiteral("Terenuri (lei / ha)"), this);
    auto *landGrid = new QGridLayout(land);
    landGrid->addWidget(new QLabel(QStringLiteral("intravilan"), land), 0, 1, Qt::AlignCenter);
    landGrid->addWidget(new QLabel(QStringLiteral("extravilan"), land), 0, 2, Qt::AlignCenter);
    const QStringList lands = {QStringLiteral("Teren arabil"), QStringLiteral("Fanete"),
                               QStringLiteral("Vii pe rod"), QStringLiteral("Livezi pe rod"),
                               QStringLiteral("Terenuri cu vegetatie forestiera")};
    QList<QWidget *> chain{HCL};
    // Grid row i+1 holds land kind i because row 0 holds the column titles; the chain gets TI then
    // TE of each row in turn.
    for (int i = 0; i < 5; ++i) {
        TI[i] = rateBox(land, 6, 4);
        TI[i]->setObjectName(QStringLiteral("TI%1").arg(i + 1));
        TE[i] = rateBox(land, 6, 4);
        TE[i]->setObjectName(QStringLiteral("TE%1").arg(i + 1));
        landGrid->addWidget(new QLabel(lands[i], land), i + 1, 0);
        landGrid->addWidget(TI[i], i + 1, 1);
        landGrid->addWidget(TE[i], i + 1, 2);
        chain << TI[i] << TE[i];
    }

    auto *animals = new QGroupBox(QStringLiteral("Animale (lei / cap, albine: lei / familie)"), this);
    auto *animalGrid = new QGridLayout(animals);
    const QStringList kinds = {QStringLiteral("Bovine"), QStringLiteral("Cabaline"),
                               QStringLiteral("Ovine"),  QStringLiteral("Porcine"),
                               QStringLiteral("Pasari"), QStringLiteral("Albine (familii)")};
    for (int i = 0; i < 6; ++i) {
        A[i] = rateBox(animals, 7, 0);
        A[i]->setObjectName(QStringLiteral("A%1").arg(i + 1));
        // Animals fill two column pairs of three rows: i % 3 picks the row and i / 3 the pair, so
        // Bovine sit at row 0, columns 0-1, and Porcine (i = 3) at row 0, columns 2-3.
        animalGrid->addWidget(new QLabel(kinds[i], animals), i % 3, (i / 3) * 2);
        animalGrid->addWidget(A[i], i % 3, (i / 3) * 2 + 1);
        chain << A[i];
    }

    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Memoreaza"), QStringLiteral("&Renunt"));
    MemoBut = buttons.save;
    CloseBut = buttons.close;
    // Memoreaza accepts the dialog, which is the result RatesDialog tests before reading the
    // rates.
    connect(MemoBut, &QPushButton::clicked, this, &QDialog::accept);
    // Enter walks HCL, then the land pairs row by row, then the six animal boxes; the buttons are
    // not in the chain.
    EnterMovesNext(chain);

    auto *layout = new QVBoxLayout(this);
    auto *hclRow = new QHBoxLayout;
    hclRow->addWidget(new QLabel(QStringLiteral("Valorile sunt legiferate prin"), this));
    hclRow->addWidget(HCL, 1);
    layout->addLayout(hclRow);
    layout->addWidget(land);
    layout->addWidget(animals);
    layout->addLayout(buttons.row);
}

void TVenituriF::prepare(const IncomeRates &current)
{
    HCL->setText(current.hcl);
    for (int i = 0; i < 5; ++i) {
        TI[i]->setText(numberText(current.ti[i]));
        TE[i]->setText(numberText(current.te[i]));
    }
    for (int i = 0; i < 6; ++i)
        A[i]->setText(numberText(current.a[i]));
    HCL->setFocus();
}

IncomeRates TVenituriF::rates() const
{
    IncomeRates r;
    r.hcl = HCL->text().trimmed();
    for (int i = 0; i < 5; ++i) {
        r.ti[i] = TI[i]->text().toDouble();
        r.te[i] = TE[i]->text().toDouble();
    }
    for (int i = 0; i < 6; ++i)
        r.a[i] = A[i]->text().toDouble();
    return r;
}

std::optional<IncomeRates> TVenituriF::RatesDialog(const IncomeRates &current)
{
    prepare(current);
    // Cancel or Escape gives no rates, so there is nothing for the caller to store.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return rates();
}
