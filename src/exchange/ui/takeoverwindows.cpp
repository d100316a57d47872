/*
 * Builds the two modal dialogs of a take-over and adapts them to the TakeOverClerk interface.
 * TPreluareMod asks for the ordering criterion; TVolSet asks for the number of positions of the
 * volume about to begin, with a box that stops further questions. Both dialogs end with accept or
 * reject and report through the result of exec. TakeOverWindows owns one of each for its whole
 * life, so the criterion, the position count and the tick left by one question are still there at
 * the next, unless the caller sets them again with setOrder, setPositions and setDontAsk.
 */
#include "exchange/ui/takeoverwindows.h"

#include "feedback/ui/choosers.h"
#include "feedback/ui/gradientband.h"
#include "feedback/ui/hints.h"
#include "widgets/ui/numericedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The heading strip of both dialogs is a GradientBand that holds the title in bold white, one
// point larger than the label's default font.
QWidget *band(QWidget *parent, const QString &text)
{
    auto *b = new GradientBand(parent);
    b->setColours(QColor(0xB9, 0xCC, 0xE8), QColor(0x1F, 0x3A, 0x6E));
    auto *layout = new QHBoxLayout(b);
    auto *title = new QLabel(text, b);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 1);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(title);
    return b;
}

QPushButton *button(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A QPushButton in a dialog is auto-default unless told otherwise. With that turned off, Enter
    // does not click these buttons by itself, which leaves Enter in the position box to TVolSet's
    // returnPressed connection.
    b->setAutoDefault(false);
    return b;
}

QLabel *boldValue(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Fixed size, as laid out; centred on the parent (or the screen) by QDialog when shown.
void fixSize(QDialog *dialog)
{
    dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace

TPreluareMod::TPreluareMod(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPreluareMod"));
    setWindowTitle(QStringLiteral("Preluare date din BZ2009"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(band(this, QStringLiteral("Alegeti modul de ordonare la preluare al gospodariilor")));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Criteriul de ordonare"), this));
    Criteriu = new QComboBox(this);
    Criteriu->setObjectName(QStringLiteral("Criteriu"));
    // The criterion is the combo index that askOrder reads back; the first item stays chosen until
    // the caller or the clerk picks another.
    Criteriu->addItems(TakeOverCriterionTexts());
    Criteriu->setCurrentIndex(0);
    row->addWidget(Criteriu, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    PreiaBut = button(this, QStringLiteral("&Preia"), "PreiaBut");
    CloseBut = button(this, QStringLiteral("&Inchide"), "CloseBut");
    buttons->addStretch();
    buttons->addWidget(PreiaBut);
    buttons->addWidget(CloseBut);
    layout->addLayout(buttons);
    fixSize(this);
    connect(PreiaBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
}

bool TPreluareMod::AskTakeOverOrder()
{
    Criteriu->setFocus();
    return exec() == QDialog::Accepted;
}

TVolSet::TVolSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TVolSet"));
    setWindowTitle(QStringLiteral("Preluare Date din 2009"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(band(this, QStringLiteral("Definire volum 2010-2014")));
    auto *form = new QFormLayout;
    LocalitL = boldValue(this, "LocalitL");
    TipL = boldValue(this, "TipL");
    VolL = boldValue(this, "VolL");
    form->addRow(QStringLiteral("Localitatea"), LocalitL);
    form->addRow(QStringLiteral("TIP"), TipL);
    form->addRow(QStringLiteral("Volumul"), VolL);
    NrPozF = new TNumericF(this);
    NrPozF->setObjectName(QStringLiteral("NrPozF"));
    NrPozF->setMaskInt(3);
    NrPozF->setMaskZec(0);
    NrPozF->setMaxLength(3);
    // The box starts at 0, which is below the minimum of 25 that ContinuaClick asks for, so a
    // count has to be typed or set by the caller before Continua is accepted.
    NrPozF->setText(QStringLiteral("0"));
    form->addRow(QStringLiteral("Numar de pozitii"), NrPozF);
    layout->addLayout(form);
    NuIntreba = new QCheckBox(QStringLiteral("Nu ma mai intreba !"), this);
    NuIntreba->setObjectName(QStringLiteral("NuIntreba"));
    layout->addWidget(NuIntreba);
    auto *buttons = new QHBoxLayout;
    ContinuaBut = button(this, QStringLiteral("&Continua"), "ContinuaBut");
    OpresteBut = button(this, QStringLiteral("&Opreste"), "OpresteBut");
    buttons->addStretch();
    buttons->addWidget(ContinuaBut);
    buttons->addWidget(OpresteBut);
    layout->addLayout(buttons);
    fixSize(this);
    connect(ContinuaBut, &QPushButton::clicked, this, &TVolSet::ContinuaClick);
    connect(OpresteBut, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the number box continues, as the clerk expects after typing the number.
    connect(NrPozF, &QLineEdit::returnPressed, this, &TVolSet::ContinuaClick);
}

void TVolSet::showVolume(const QString &locality, const QString &type, int volume)
{
    LocalitL->setText(locality);
    TipL->setText(type);
    VolL->setText(QString::number(volume));
}

void TVolSet::ContinuaClick()
{
    // The check runs for both the button and Enter. Fewer than 25 positions leaves the dialog open
    // with a warning at the box: 24 is refused and 25 is accepted.
    if (NrPozF->Value() < 25) {
        WarnAt(NrPozF, QStringLiteral("Sunt prea putine pozitii intr-un registru!"));
        return;
    }
    accept();
}

bool TVolSet::AskVolumeSize()
{
    NrPozF->setFocus();
    // With the text selected, the first key typed replaces the number shown, whether that is the
    // starting 0 or the count left from the previous volume.
    NrPozF->selectAll();
    return exec() == QDialog::Accepted;
}

// Both dialogs are members built with the same parent and live as long as this object, which is
// what keeps their contents from one question to the next.
TakeOverWindows::TakeOverWindows(QWidget *parent) : order(parent), volume(parent)
{
}

QString TakeOverWindows::chooseFolder(const QString &start)
{
    // ChooseFolder starts from the given folder; when it returns false, the empty result tells the
    // caller that the clerk cancelled.
    QString folder = start;
    if (!ChooseFolder(QStringLiteral("Alegeti dosarul in care este instalat BZ 2009"), folder))
        return {};
    return folder;
}

bool TakeOverWindows::askOrder(int *criterion)
{
    // The index is read whether or not the clerk accepted, so *criterion always receives the
    // combo's current value; the pointer must not be null.
    const bool accepted = order.AskTakeOverOrder();
    *criterion = order.Criteriu->currentIndex();
    return accepted;
}

void TakeOverWindows::setOrder(int criterion)
{
    order.Criteriu->setCurrentIndex(criterion);
}

void TakeOverWindows::showVolume(const QString &locality, const QString &type, int number)
{
    volume.showVolume(locality, type, number);
}

void TakeOverWindows::setPositions(int positions)
{
    // The count goes in as text, as if typed, so the 25 minimum is checked only when the dialog is
    // next closed through ContinuaClick.
    volume.NrPozF->setText(QString::number(positions));
}

void TakeOverWindows::setDontAsk(bool dontAsk)
{
    volume.NuIntreba->setChecked(dontAsk);
}

bool TakeOverWindows::askVolumeSize()
{
    return volume.AskVolumeSize();
}

int TakeOverWindows::positions() const
{
    // The value of the box is converted to int by truncation.
    return int(volume.NrPozF->Value());
}

bool TakeOverWindows::dontAsk() const
{
    return volume.NuIntreba->isChecked();
}
