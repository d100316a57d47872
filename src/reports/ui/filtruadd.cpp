/*
 * Builds one ListCondition: a chapter taken from ConditionChapters, one of that chapter's rows and
 * value columns, and a minimum and maximum. Choosing a chapter, and every call of AskCondition,
 * refills the rows and columns from that chapter, shows its unit beside both bounds and puts both
 * bounds back to "0". The confirm button runs CheckBounds and accepts only when no refusal text
 * comes back; otherwise it warns at the bound named. AskCondition then turns the 0-based combo
 * positions into 1-based row and column numbers.
 */
#include "reports/ui/filtruadd.h"

#include "feedback/ui/hints.h"
#include "widgets/numericrules.h"
#include "widgets/ui/dialogbuttons.h"
#include "widgets/ui/enternext.h"
#include "widgets/ui/numericedit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Bound editor: the integer and decimal mask values 12 and 4 and the 12-character limit set what
// can be typed, and each editor starts at "0".
TNumericF *boundBox(QWidget *parent, const char *name)
{
    auto *box = new TNumericF(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaskInt(12);
    box->setMaskZec(4);
    box->setMaxLength(12);
    box->setText(QStringLiteral("0"));
    return box;
}

// A read-only list at least 40 characters wide, so long row captions stay readable.
QComboBox *list(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(false);
    box->setMinimumContentsLength(40);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

TFiltruAdd::TFiltruAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFiltruAdd"));
    setWindowTitle(QStringLiteral("Adaugare Conditie"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    Capitol = list(this, "Capitol");
    // Chapters are added in ConditionChapters() order, so chosen() can map the combo index
    // straight back to a chapter.
    for (const ConditionChapter &c : ConditionChapters())
        Capitol->addItem(c.entry);
    Rand = list(this, "Rand");
    Coloana = list(this, "Coloana");
    Minim = boundBox(this, "Minim");
    Maxim = boundBox(this, "Maxim");
    UM1 = new QLabel(this);
    UM1->setObjectName(QStringLiteral("UM1"));
    UM2 = new QLabel(this);
    UM2->setObjectName(QStringLiteral("UM2"));
    grid->addWidget(new QLabel(QStringLiteral("La Capitolul"), this), 0, 0);
    grid->addWidget(Capitol, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Randul"), this), 1, 0);
    grid->addWidget(Rand, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Coloana"), this), 2, 0);
    grid->addWidget(Coloana, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("sa aiba minim"), this), 3, 0);
    grid->addWidget(Minim, 3, 1);
    grid->addWidget(UM1, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("si maxim"), this), 4, 0);
    grid->addWidget(Maxim, 4, 1);
    grid->addWidget(UM2, 4, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    const DialogButtons closing =
        MakeDialogButtons(this, QStringLiteral("&Am ales"), QStringLiteral("&Renunt"));
    MemoBut = closing.save;
    MemoBut->setObjectName(QStringLiteral("MemoBut"));
    CloseBut = closing.close;
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    layout->addLayout(closing.row);
    resize(760, sizeHint().height());

    connect(Capitol, &QComboBox::currentIndexChanged, this, [this] { CapitolChange(); });
    connect(MemoBut, &QPushButton::clicked, this, [this] { MemoButClick(); });
    EnterMovesNext({Capitol, Rand, Coloana, Minim, Maxim, MemoBut});
    CapitolChange();
}

const ConditionChapter *TFiltruAdd::chosen() const
{
    const int i = Capitol->currentIndex();
    // Gives null for an empty box (index -1) or an index past the list, so callers never read
    // outside the chapters.
    return i >= 0 && i < ConditionChapters().size() ? &ConditionChapters().at(i) : nullptr;
}

void TFiltruAdd::CapitolChange()
{
    // Both lists are cleared first, so a chapter with no rows or columns leaves them empty, with
    // current index -1.
    Rand->clear();
    Coloana->clear();
    Minim->setText(QStringLiteral("0"));
    Maxim->setText(QStringLiteral("0"));
    const ConditionChapter *c = chosen();
    if (!c)
        return;
    Rand->addItems(ConditionRowLabels(*c));
    for (const ConditionColumn &column : c->columns)
        Coloana->addItem(column.caption);
    UM1->setText(c->unit);
    UM2->setText(c->unit);
    // The first column and row are selected for each new chapter.
    Coloana->setCurrentIndex(0);
    Rand->setCurrentIndex(0);
}

void TFiltruAdd::MemoButClick()
{
    // Both bounds are checked against the unit shown in UM1. An empty r.text means they pass;
    // otherwise atMaxim picks which editor gets the warning, and the dialog stays open.
    const BoundsRefusal r =
        CheckBounds(UM1->text(), NumericValue(Minim->text()), NumericValue(Maxim->text()));
    if (!r.text.isEmpty()) {
        WarnAt(r.atMaxim ? Maxim : Minim, r.text);
        return;
    }
    accept();
}

std::optional<ListCondition> TFiltruAdd::AskCondition()
{
    // Refreshes rows, columns and bounds for the chapter kept from last time, so values from an
    // earlier condition never carry over.
    CapitolChange();
    Capitol->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const ConditionChapter *c = chosen();
    if (!c)
        return std::nullopt;
    ListCondition condition;
    condition.cap = c->code;
    // Positions are 0-based but the condition stores them 1-based: the first row, index 0, becomes
    // rand 1.
    condition.rand = Rand->currentIndex() + 1;
    condition.coloana = Coloana->currentIndex() + 1;
    // The description is the row caption exactly as the list shows it.
    condition.descriere = Rand->currentText();
    condition.minim = NumericValue(Minim->text());
    condition.maxim = NumericValue(Maxim->text());
    return condition;
}
