/*
 * A frameless, always-on-top progress window: a bold description above a percentage bar, driven
 * through one TContor that WindowProgressSink creates on first use. ShowProgress takes the window
 * active at that moment as owner, disables it and centres itself on it. StepProgress advances the
 * bar and repaints without handling user input. HideProgress gives the owner back its input,
 * cursor and focus. Show and hide must be paired, because only a hide re-enables the owner.
 */
#include "feedback/ui/progresswindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TContor::TContor(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Contor"));
    setCursor(Qt::WaitCursor);
    Descr = new QLabel(this);
    Descr->setObjectName(QStringLiteral("Descr"));
    Descr->setAlignment(Qt::AlignCenter);
    QFont bold = Descr->font();
    bold.setBold(true);
    Descr->setFont(bold);
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setRange(0, 100);
    Bar->setValue(0);
    Bar->setFormat(QStringLiteral("%p%"));
    Bar->setTextVisible(true);
    Bar->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(Descr);
    layout->addWidget(Bar);
    setFixedSize(380, 76);
}

void TContor::paintEvent(QPaintEvent *)
{
    // Without a frame of its own the window needs an edge to stand out from what lies below.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Dark));
    // A dark outer outline and a light inner outline give the raised edge; a one-pixel drawRect
    // covers width plus one pixels, hence the -1 adjustments.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void TContor::ShowProgress()
{
    Bar->setValue(0);
    // A second ShowProgress while the window is shown only restarts the bar, so the owner taken
    // the first time stays the one HideProgress re-enables.
    if (isVisible())
        return;
    m_owner = QApplication::activeWindow();
    if (m_owner == this)
        m_owner = nullptr;
    if (m_owner) {
        m_owner->setEnabled(false);
        m_owner->setCursor(Qt::WaitCursor);
    }
    centreOnOwner();
    show();
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TContor::StepProgress()
{
    // With maximum 100 and the bar at 100, further steps leave it there.
    if (Bar->value() < Bar->maximum())
        Bar->setValue(Bar->value() + 1);
    // Repaint only: input queued meanwhile waits, so the long work is never re-entered.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TContor::HideProgress()
{
    if (!isVisible())
        return;
    hide();
    if (m_owner) {
        m_owner->setEnabled(true);
        m_owner->unsetCursor();
        if (m_owner->isVisible()) {
            m_owner->activateWindow();
            m_owner->setFocus(Qt::OtherFocusReason);
        }
    }
    m_owner = nullptr;
}

void TContor::centreOnOwner()
{
    QRect area;
    if (m_owner)
        area = m_owner->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no owner and no screen the area stays invalid and the window keeps its place. Example:
    // an owner frame at (0,0) sized 1000x800 has centre (499,399), so the 380x76 window moves to
    // (309,361).
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

WindowProgressSink::WindowProgressSink() = default;

WindowProgressSink::~WindowProgressSink()
{
    delete m_window;
}

TContor *WindowProgressSink::window()
{
    // Created on first use with no parent, so the destructor deletes it.
    if (!m_window)
        m_window = new TContor;
    return m_window;
}

void WindowProgressSink::setDescription(const QString &text)
{
    window()->Descr->setText(text);
}

void WindowProgressSink::setMaximum(int maximum)
{
    window()->Bar->setMaximum(maximum);
}

void WindowProgressSink::show()
{
    window()->ShowProgress();
}

void WindowProgressSink::step()
{
    window()->StepProgress();
}

void WindowProgressSink::hide()
{
    window()->HideProgress();
}
