/*
 * Builds and runs the modal message dialog: a top gradient band with icon and title, a scrolling
 * maroon text area, and a bottom band holding the buttons. buildBands creates every widget once in
 * scaled dialog units; each Mesaj call refills them through prepare and placeButtons, beeps when
 * the style asks, centres the window and returns the pressed button's result from exec.
 * DialogMessageSink keeps one lazily made dialog and uses a temporary one while that one is
 * already showing.
 */
#include "feedback/ui/messagedialog.h"

#include "feedback/ui/gradientband.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The dialog is laid out in the units of the register's own dialog (pixels of an 8-point
// system font). One unit grows with the font in use so that the captions keep their room.
double UnitScale(const QWidget *widget)
{
    // Scale is the font's line height over 13 pixels, never below 1: a 19.5-pixel line gives 1.5,
    // so the 342-unit row becomes 513 pixels, and a smaller font keeps 1.
    return qMax(1.0, QFontMetricsF(widget->font()).height() / 13.0);
}

// Heights of the three stacked areas and of the buttons, in dialog units; the dialog is 44 + 112 +
// 41 = 197 units high.
constexpr int TopBandHeight = 44;
constexpr int TextAreaHeight = 112;
constexpr int BottomBandHeight = 41;
constexpr int ButtonTop = 8;
constexpr int ButtonHeight = 25;
constexpr int IconSize = 32;

// Error, and any value outside the enum, gets the critical picture.
QStyle::StandardPixmap PixmapFor(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageIcon::Information:
        return QStyle::SP_MessageBoxInformation;
    case MessageIcon::Question:
        return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::Error:
        break;
    }
    return QStyle::SP_MessageBoxCritical;
}

const QColor DialogBackground(0xEF, 0xEF, 0xEF);
const QColor MessageColour(0x80, 0x00, 0x00); // maroon

} // namespace

// Starts with the error style until prepare sets the kind's style; m_beep wraps the system beep
// and is called only when non-empty.
TErori::TErori(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_style(MessageStyleFor(MsgError)), m_beep([] { QApplication::beep(); })
{
    setObjectName(QStringLiteral("Erori"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DialogBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    buildBands();
}

void TErori::buildBands()
{
    const double u = UnitScale(this);
    // Rounds to the nearest pixel: 8 units at scale 1.5 give 12.
    auto px = [u](int units) { return int(units * u + 0.5); };
    const int width = px(MessageRowWidth);

    m_top = new GradientBand(this);
    m_top->setGeometry(0, 0, width, px(TopBandHeight));
    m_icon = new QLabel(m_top);
    // The icon keeps 32 pixels at any scale, centred in the band: at scale 1.5 the band is 66
    // high, so it sits at y 17.
    m_icon->setGeometry(px(8), (px(TopBandHeight) - IconSize) / 2, IconSize, IconSize);
    m_title = new QLabel(m_top);
    m_title->setObjectName(QStringLiteral("Titlu"));
    m_title->setGeometry(px(8) + IconSize + px(8), 0, width - IconSize - px(24), px(TopBandHeight));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    m_title->setFont(bold);
    QPalette white = m_title->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(white);

    // Created without a parent; setWidget below hands it to the scroll area.
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("Text"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setContentsMargins(px(8), px(4), px(8), px(4));
    QPalette maroon = m_text->palette();
    maroon.setColor(QPalette::WindowText, MessageColour);
    maroon.setColor(QPalette::Window, DialogBackground);
    m_text->setPalette(maroon);
    // A long message scrolls instead of being cut: the dialog keeps its size.
    m_textArea = new QScrollArea(this);
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setWidgetResizable(true);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea->setPalette(maroon);
    m_textArea->viewport()->setAutoFillBackground(false);
    m_textArea->setWidget(m_text);
    m_textArea->setGeometry(0, px(TopBandHeight), width, px(TextAreaHeight));

    m_bottom = new GradientBand(this);
    m_bottom->setGeometry(0, px(TopBandHeight + TextAreaHeight), width, px(BottomBandHeight));
    // All four buttons are made once, in the layout's fixed order, and hidden; m_buttons[i]
    // matches the i-th slot of the full layout, which placeButtons and button() rely on.
    for (const MessageButtonSlot &slot : MessageButtonLayout(BtnYes | BtnNo | BtnCancel | BtnOk)) {
        auto *b = new QPushButton(slot.caption, m_bottom);
        const int result = slot.result;
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        b->hide();
        m_buttons << b;
    }
    setFixedSize(width, px(TopBandHeight + TextAreaHeight + BottomBandHeight));
}

void TErori::prepare(const QString &title, const QString &text, int buttons, int kind)
{
    // Every call refills the whole dialog, since one instance is reused for successive messages.
    m_style = MessageStyleFor(kind);
    setWindowTitle(m_style.caption);
    const QIcon icon = style()->standardIcon(PixmapFor(m_style.icon), nullptr, this);
    setWindowIcon(icon);
    m_icon->setPixmap(icon.pixmap(IconSize, IconSize));
    m_top->setColours(m_style.first, m_style.second);
    m_bottom->setColours(m_style.first, m_style.second);
    m_title->setText(title);
    m_text->setText(MessageHtml(text));
    placeButtons(buttons);
}

void TErori::placeButtons(int buttons)
{
    const double u = UnitScale(this);
    auto px = [u](int units) { return int(units * u + 0.5); };
    const QList<MessageButtonSlot> all = MessageButtonLayout(BtnYes | BtnNo | BtnCancel | BtnOk);
    // Two buttons give a gap of trunc((342 - 146) / 3) = 65, so Da starts at 65 and Nu at 203
    // units.
    const QList<MessageButtonSlot> shown = MessageButtonLayout(buttons);
    QPushButton *first = nullptr;
    QPushButton *no = nullptr;
    for (int i = 0; i < all.size(); ++i) {
        QPushButton *b = m_buttons[i];
        // Clears the default and visibility left by the previous message.
        b->setDefault(false);
        b->hide();
        for (const MessageButtonSlot &slot : shown) {
            if (slot.bit != all[i].bit)
                continue;
            b->setGeometry(px(slot.left), px(ButtonTop), px(MessageButtonWidth), px(ButtonHeight));
            b->show();
            if (!first)
                first = b;
            if (slot.bit == BtnNo)
                no = b;
        }
    }
    // With BtnYesNoDefaultNo, Nu rather than Da becomes the default, so Enter answers ResNo.
    if (no && (buttons & BtnDefaultNo))
        first = no;
    if (first) {
        first->setDefault(true);
        first->setFocus(Qt::OtherFocusReason);
    }
}

int TErori::Mesaj(const QString &title, const QString &text, int buttons, int kind)
{
    if ((buttons & (BtnYes | BtnNo | BtnOk | BtnCancel)) == 0)
        return ResCancel;
    prepare(title, text, buttons, kind);
    if (m_style.beep && m_beep)
        m_beep();
    // Centred here on the size known so far, then again in showEvent once the frame is known.
    centreOnScreen();
    const int result = exec();
    // No button result is 0, so a 0 from exec is reported as ResCancel.
    return result == 0 ? ResCancel : result;
}

void TErori::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(); // again, now that the window frame is known
}

// Escape and the close button thus answer ResCancel rather than 0.
void TErori::reject()
{
    done(ResCancel);
}

void TErori::centreOnScreen()
{
    // Uses the active window's screen, else the primary one; with no screen at all the position is
    // left as it is.
    QScreen *screen = nullptr;
    if (QWidget *active = QApplication::activeWindow())
        screen = active->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize outer = frameGeometry().size(); // the frame is known once shown
    move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

QString TErori::titleText() const
{
    return m_title->text();
}

QString TErori::messageHtml() const
{
    return m_text->text();
}

QPushButton *TErori::button(int bit) const
{
    const QList<MessageButtonSlot> all = MessageButtonLayout(BtnYes | BtnNo | BtnCancel | BtnOk);
    for (int i = 0; i < all.size(); ++i)
        if (all[i].bit == bit)
            return m_buttons[i];
    return nullptr;
}

QList<QPushButton *> TErori::visibleButtons() const
{
    QList<QPushButton *> list;
    // isHidden reflects the explicit hide in placeButtons, so the list is right even before the
    // dialog is shown.
    for (QPushButton *b : m_buttons)
        if (!b->isHidden())
            list << b;
    return list;
}

DialogMessageSink::DialogMessageSink() = default;

DialogMessageSink::~DialogMessageSink()
{
    delete m_dialog;
}

TErori *DialogMessageSink::dialog()
{
    // Made on first use and owned by the sink, which deletes it.
    if (!m_dialog)
        m_dialog = new TErori;
    return m_dialog;
}

int DialogMessageSink::show(const QString &title, const QString &text, int buttons, int kind)
{
    // A message raised while another one waits for its answer (a timer firing under the modal
    // loop) gets a dialog of its own: the one in use cannot be refilled or run twice.
    if (dialog()->isVisible()) {
        // A temporary dialog on the stack, destroyed once its answer is returned.
        TErori second;
        return second.Mesaj(title, text, buttons, kind);
    }
    return m_dialog->Mesaj(title, text, buttons, kind);
}
