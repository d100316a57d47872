/*
 * Builds the modal dialog that asks how the volume index ("Opis") is ordered, with two radio
 * buttons and a choose/cancel pair of buttons. choose() resets the selection, runs the dialog and
 * turns the checked button into an OpisOrder.
 */
#include "households/ui/opisorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TOpisOrd::TOpisOrd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TOpisOrd"));
    setWindowTitle(QStringLiteral("Opis"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Alegeti modul de ordonare"), this));
    Ord1 = new QRadioButton(QStringLiteral("Ordonare dupa numarul pozitiei"), this);
    Ord2 = new QRadioButton(QStringLiteral("Ordonare dupa numele gospodariei"), this);
    layout->addWidget(Ord1);
    layout->addWidget(Ord2);
    auto *buttons = new QHBoxLayout;
    auto *chosen = new QPushButton(QStringLiteral("&Am ales"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Renunt"), this);
    chosen->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(chosen);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(chosen, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<OpisOrder> TOpisOrd::choose()
{
    // Position order is reset on every call, so a name order picked the last time does not carry
    // over to the next showing.
    Ord1->setChecked(true);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // Only a checked Ord2 gives ByName; any other state gives position order.
    return Ord2->isChecked() ? OpisOrder::ByName : OpisOrder::ByPosition;
}
