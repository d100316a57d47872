#include "feedback/ui/hints.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

HintSink *g_sink = nullptr;

constexpr int ArrowHeight = 12;
constexpr int ArrowWidth = 16;
constexpr int Radius = 7;
constexpr int IconSize = 16;

// A rounded balloon with a pointer whose tip touches the control.
class Balloon : public QWidget
{
public:
    Balloon(const QString &title, const QString &text, HintStyle style)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_style(style)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Translucent corners need a compositor, which Wayland always has and an X server may
        // lack (they would show black there): elsewhere the window is cut to its shape.
        m_masked = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        if (m_masked) {
            QPalette back = palette();
            back.setColor(QPalette::Window, background());
            setPalette(back);
            setAutoFillBackground(true);
        } else {
            setAttribute(Qt::WA_TranslucentBackground);
        }
        setObjectName(QStringLiteral("Balloon"));

        auto *icon = new QLabel(this);
        const auto pixmap =
            style == HintStyle::Problem ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning;
        icon->setPixmap(this->style()->standardIcon(pixmap).pixmap(IconSize, IconSize));
        m_title = new QLabel(title, this);
        m_title->setObjectName(QStringLiteral("BalloonTitle"));
        QFont bold = m_title->font();
        bold.setBold(true);
        m_title->setFont(bold);
        m_text = new QLabel(text, this);
        m_text->setObjectName(QStringLiteral("BalloonText"));
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        m_text->setMaximumWidth(300);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
        m_text->setPalette(pal);
        pal.setColor(QPalette::WindowText, accent());
        m_title->setPalette(pal);

        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(icon);
        head->addWidget(m_title, 1);
        m_layout = new QVBoxLayout(this);
        m_layout->setSpacing(4);
        m_layout->addLayout(head);
        m_layout->addWidget(m_text);
    }

    // Places the balloon below the control with the pointer at its lower edge, or above it when
    // there is no room below, inside the control's window (and the screen); a control that fills
    // its window gets the balloon over its upper part.
    void pointAt(QWidget *control)
    {
        QPoint tip;
        QRect around;
        if (control) {
            const QRect r(control->mapToGlobal(QPoint(0, 0)), control->size());
            around = r;
            tip = QPoint(r.left() + qMin(r.width() / 2, 24), r.bottom() - 2);
        } else {
            tip = QCursor::pos();
            around = QRect(tip, QSize(1, 1));
        }
        QScreen *screen = QGuiApplication::screenAt(tip);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        QRect bounds = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
        if (control) {
            const QWidget *window = control->window();
            const QRect inside = bounds.intersected(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
            if (inside.width() > 40 && inside.height() > 40)
                bounds = inside;
        }

        place(true);
        if (tip.y() + height() - 1 > bounds.bottom() && control) {
            place(false);
            const QPoint above(tip.x(), around.top() + 2);
            if (above.y() - height() >= bounds.top()) {
                tip = above;
            } else {
                // No room outside the control: the pointer goes just inside its upper edge.
                place(true);
                tip = QPoint(tip.x(), qMax(around.top(), bounds.top()) + qMin(around.height() / 2, 28));
            }
        }
        int x = tip.x() - Radius - ArrowWidth / 2 - 4;
        x = qBound(bounds.left(), x, qMax(bounds.left(), bounds.right() + 1 - width()));
        m_arrowX = qBound(Radius + 2, tip.x() - x, width() - Radius - ArrowWidth - 2);
        int y = m_below ? tip.y() : tip.y() - height();
        y = qBound(bounds.top(), y, qMax(bounds.top(), bounds.bottom() + 1 - height()));
        move(x, y);
        if (m_masked) {
            // Half a pixel more all round, so that the outline drawn on the edge stays whole.
            QPainterPathStroker edge;
            edge.setWidth(2);
            const QPainterPath outline = shape().united(edge.createStroke(shape()));
            setMask(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(accent().darker(115), 1));
        p.setBrush(background());
        p.drawPath(shape());
    }

    void mousePressEvent(QMouseEvent *) override { close(); }

private:
    QColor background() const
    {
        // The balloon of a problem is the classic hint yellow; a caution is pale blue.
        return m_style == HintStyle::Problem ? QColor(0xFF, 0xFF, 0xE1) : QColor(0xE8, 0xF1, 0xFC);
    }
    QColor accent() const
    {
        return m_style == HintStyle::Problem ? QColor(0xB0, 0x10, 0x10) : QColor(0x1F, 0x4E, 0x9A);
    }
    // The rounded body with its pointer, in the balloon's own coordinates.
    QPainterPath shape() const
    {
        const QRectF body = m_below ? QRectF(rect()).adjusted(0.5, ArrowHeight + 0.5, -0.5, -0.5)
                                    : QRectF(rect()).adjusted(0.5, 0.5, -0.5, -ArrowHeight - 0.5);
        QPainterPath path;
        path.addRoundedRect(body, Radius, Radius);
        QPainterPath arrow;
        const double x = m_arrowX;
        if (m_below) {
            arrow.moveTo(x, body.top() + 1);
            arrow.lineTo(x, 0.5);
            arrow.lineTo(x + ArrowWidth, body.top() + 1);
        } else {
            arrow.moveTo(x, body.bottom() - 1);
            arrow.lineTo(x, height() - 0.5);
            arrow.lineTo(x + ArrowWidth, body.bottom() - 1);
        }
        arrow.closeSubpath();
        return path.united(arrow);
    }
    void place(bool below)
    {
        m_below = below;
        setMargins();
        adjustSize();
    }
    void setMargins()
    {
        m_layout->setContentsMargins(10, 8 + (m_below ? ArrowHeight : 0), 10,
                                     8 + (m_below ? 0 : ArrowHeight));
    }

    HintStyle m_style;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QVBoxLayout *m_layout = nullptr;
    bool m_below = true;
    bool m_masked = true;
    int m_arrowX = Radius + 2;
};

QPointer<QWidget> g_balloon;

void Hint(QWidget *control, const QString &title, const QString &text, HintStyle style)
{
    if (g_sink)
        g_sink->show(control, title, text, style);
    else
        ShowBalloon(control, title, text, style);
}

} // namespace

void SetHintSink(HintSink *sink)
{
    g_sink = sink;
}

HintSink *CurrentHintSink()
{
    return g_sink;
}

void WarnAt(QWidget *control, const QString &text)
{
    Hint(control, QStringLiteral("Problema !"), text, HintStyle::Problem);
}

void CautionAt(QWidget *control, const QString &text)
{
    Hint(control, QStringLiteral("Atentie!"), text, HintStyle::Caution);
}

namespace {

// Closes the balloon when the window of its control is hidden, closed or destroyed: a balloon
// never outlives the dialog it speaks about.
class CloseWithWindow : public QObject
{
public:
    CloseWithWindow(QWidget *balloon, QWidget *window) : QObject(balloon), m_balloon(balloon)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, balloon, &QWidget::close);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            m_balloon->close();
        return false;
    }

private:
    QWidget *m_balloon;
};

} // namespace

QWidget *ShowBalloon(QWidget *control, const QString &title, const QString &text, HintStyle style)
{
    if (g_balloon)
        g_balloon->close();
    auto *balloon = new Balloon(title, text, style);
    if (control)
        new CloseWithWindow(balloon, control->window());
    balloon->pointAt(control);
    balloon->show();
    QTimer::singleShot(BalloonMilliseconds, balloon, &QWidget::close);
    g_balloon = balloon;
    return balloon;
}

QWidget *CurrentBalloon()
{
    return g_balloon && g_balloon->isVisible() ? g_balloon.data() : nullptr;
}
