/*
 * Draws the start-up splash: a fixed 520 by 330 frameless window whose landscape is painted by the
 * Draw helpers into a cached pixmap. A status label and a progress bar sit over the darkened strip
 * at its foot. The start-up code changes them through the accessors, which repaint at once.
 * paintEvent rebuilds the pixmap only when its size differs from the widget's, and resizeEvent
 * drops it. The version caption is painted over the cached picture at every paint.
 */
#include "app/ui/splashwindow.h"

#include "context/appcontext.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRadialGradient>
#include <QScreen>

namespace {

// The constructor fixes the window to this size, so the cached picture is normally drawn only
// once.
constexpr int SplashWidth = 520;
constexpr int SplashHeight = 330;
// Status sits at y = 330 − 58 + 6 = 278, 20 high, and Bar1 at y = 306, 12 high. The darkened
// gradient in picture() begins 16 above the strip, at y = 256, so both widgets sit on the dark
// part.
constexpr int StripHeight = 58; // status label and bar at the foot of the picture

// Fills the sky one pixel past the horizon so no seam shows against the ground, then draws a glow
// and a solid disc for the sun. At 520 by 330 the horizon is 165, so the sun is centred near (416,
// 69) and its glow reaches about 114 pixels.
void DrawSky(QPainter &p, const QRectF &r, double horizon)
{
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(0x2B, 0x5F, 0xA8));
    sky.setColorAt(0.6, QColor(0x7F, 0xB2, 0xE0));
    sky.setColorAt(1.0, QColor(0xE9, 0xF2, 0xF0));
    p.fillRect(QRectF(0, 0, r.width(), horizon + 1), sky);

    const QPointF sun(r.width() * 0.80, horizon * 0.42);
    QRadialGradient glow(sun, r.width() * 0.22);
    glow.setColorAt(0.0, QColor(255, 247, 200, 230));
    glow.setColorAt(0.18, QColor(255, 236, 150, 200));
    glow.setColorAt(1.0, QColor(255, 236, 150, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, r.width() * 0.22, r.width() * 0.22);
    p.setBrush(QColor(0xFF, 0xF4, 0xC2));
    p.drawEllipse(sun, 20, 20);
}

// Both silhouettes close at horizon + 2, overlapping the ground fill; the near hill is drawn
// second so it covers the far one.
void DrawHills(QPainter &p, const QRectF &r, double horizon)
{
    const double w = r.width();
    QPainterPath far;
    far.moveTo(0, horizon);
    far.cubicTo(w * 0.15, horizon - 48, w * 0.35, horizon - 18, w * 0.5, horizon - 30);
    far.cubicTo(w * 0.68, horizon - 44, w * 0.85, horizon - 10, w, horizon - 26);
    far.lineTo(w, horizon + 2);
    far.lineTo(0, horizon + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6F, 0x93, 0x7A));
    p.drawPath(far);

    QPainterPath near;
    near.moveTo(0, horizon - 8);
    near.cubicTo(w * 0.25, horizon - 26, w * 0.45, horizon + 4, w * 0.7, horizon - 14);
    near.cubicTo(w * 0.82, horizon - 22, w * 0.92, horizon - 8, w, horizon - 6);
    near.lineTo(w, horizon + 2);
    near.lineTo(0, horizon + 2);
    p.setBrush(QColor(0x5E, 0x8C, 0x3A));
    p.drawPath(near);
}

// Strips of crops running to one point on the horizon, as a ploughed field seen from its edge.
void DrawField(QPainter &p, const QRectF &r, double horizon)
{
    const double w = r.width();
    const double h = r.height();
    QLinearGradient ground(0, horizon, 0, h);
    ground.setColorAt(0.0, QColor(0x8D, 0xB0, 0x4A));
    ground.setColorAt(1.0, QColor(0x4E, 0x7A, 0x24));
    p.fillRect(QRectF(0, horizon, w, h - horizon), ground);

    const QPointF vanish(w * 0.38, horizon - 6);
    // Eighteen slices of a fan 3.2 widths wide at the bottom edge, all meeting at the vanishing
    // point. Each slice with i % 3 == 1 is skipped, so 12 are painted.
    const int strips = 18;
    const double spread = w * 3.2;
    for (int i = 0; i < strips; ++i) {
        if (i % 3 == 1)
            continue; // leave the green between the golden strips
        // With w = 520 the fan spans 1664 pixels centred on x = 197.6, so slice i runs from −634.4
        // + 92.4·i to the next; outer slices reach far past the window edges and are clipped by
        // the pixmap.
        const double x0 = -spread / 2 + w * 0.38 + spread * i / strips;
        const double x1 = -spread / 2 + w * 0.38 + spread * (i + 1) / strips;
        QPainterPath strip;
        strip.moveTo(vanish);
        strip.lineTo(x0, h);
        strip.lineTo(x1, h);
        strip.closeSubpath();
        QLinearGradient gold(0, horizon, 0, h);
        // Painted slices alternate between the two golds by i % 3. Each one is lightened at the
        // horizon and darkened at the bottom edge.
        const QColor c = i % 3 == 0 ? QColor(0xE4, 0xC1, 0x5B) : QColor(0xC9, 0x9A, 0x3E);
        gold.setColorAt(0.0, c.lighter(112));
        gold.setColorAt(1.0, c.darker(108));
        p.setBrush(gold);
        p.drawPath(strip);
    }
    // Haze over the far end of the field.
    QLinearGradient haze(0, horizon - 4, 0, horizon + 40);
    haze.setColorAt(0.0, QColor(235, 240, 225, 170));
    haze.setColorAt(1.0, QColor(235, 240, 225, 0));
    p.fillRect(QRectF(0, horizon - 4, w, 44), haze);
}

// The shadow is drawn first, shifted down and right by offset, and the face over it, so the shadow
// shows only along the lower-right edges.
void DrawShadowedText(QPainter &p, const QRectF &r, int flags, const QString &text, const QColor &face,
                      const QColor &shadow, int offset)
{
    p.setPen(shadow);
    p.drawText(r.translated(offset, offset), flags, text);
    p.setPen(face);
    p.drawText(r, flags, text);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_version(VersionText())
{
    setObjectName(QStringLiteral("Form1"));
    setCursor(Qt::WaitCursor);
    setFixedSize(SplashWidth, SplashHeight);

    // White bold text so it reads over the darkened foot; the geometry is fixed rather than
    // managed by a layout.
    Status = new QLabel(QStringLiteral("Incarcare date"), this);
    Status->setObjectName(QStringLiteral("Status"));
    QPalette white = Status->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Status->setPalette(white);
    QFont bold = Status->font();
    bold.setBold(true);
    Status->setFont(bold);
    Status->setGeometry(16, SplashHeight - StripHeight + 6, SplashWidth - 32, 20);

    Bar1 = new QProgressBar(this);
    Bar1->setObjectName(QStringLiteral("Bar1"));
    Bar1->setRange(0, 100);
    Bar1->setValue(0);
    Bar1->setTextVisible(false);
    Bar1->setGeometry(16, SplashHeight - 24, SplashWidth - 32, 12);
}

QString TForm1::VersionText()
{
    return QStringLiteral("ver. ") + QString::number(ProgramVersion, 'f', 4);
}

void TForm1::setStatus(const QString &text)
{
    Status->setText(text);
    // The start-up works without returning to the event loop: paint the change at once.
    Status->repaint();
}

QString TForm1::status() const
{
    return Status->text();
}

void TForm1::setProgressMaximum(int maximum)
{
    Bar1->setMaximum(maximum);
}

int TForm1::progressMaximum() const
{
    return Bar1->maximum();
}

void TForm1::setProgress(int position)
{
    // Clamps into the bar's range: with 0 to 100, 130 shows 100 and −5 shows 0. Repainted at once,
    // as the status label is.
    Bar1->setValue(qBound(Bar1->minimum(), position, Bar1->maximum()));
    Bar1->repaint();
}

int TForm1::progress() const
{
    return Bar1->value();
}

void TForm1::step()
{
    if (Bar1->value() < Bar1->maximum())
        setProgress(Bar1->value() + 1);
}

void TForm1::centreOnScreen()
{
    // With no primary screen the window stays where it is. On an available area of 1920 by 1040
    // the window moves to (700, 355).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    centreOnScreen();
}

void TForm1::resizeEvent(QResizeEvent *)
{
    // Only drops the cache; the next paintEvent redraws the picture at the new size.
    m_picture = QPixmap();
}

QPixmap TForm1::picture(const QSize &size) const
{
    // The pixmap is not cleared first; the sky and ground fills between them cover every pixel.
    QPixmap pix(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    const double horizon = r.height() * 0.50;
    DrawSky(p, r, horizon);
    DrawHills(p, r, horizon);
    DrawField(p, r, horizon);

    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(30);
    p.setFont(title);
    // The title takes y 22 to 74 and the subtitle 74 to 106; paintEvent's version caption takes
    // 112 to 134, so the three stack without overlap.
    const QRectF head(0, 22, r.width(), 52);
    DrawShadowedText(p, head, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("B.Z. 2010"), Qt::white,
                     QColor(0x10, 0x24, 0x50, 200), 2);
    QFont sub = font();
    sub.setBold(true);
    sub.setItalic(true);
    sub.setPointSizeF(17);
    p.setFont(sub);
    DrawShadowedText(p, QRectF(0, 74, r.width(), 32), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Registrul Agricol"), QColor(0xFF, 0xF3, 0xC4),
                     QColor(0x10, 0x24, 0x50, 200), 1);

    // The foot of the picture is darkened so that the status text reads on the field.
    QLinearGradient foot(0, r.height() - StripHeight - 16, 0, r.height());
    foot.setColorAt(0.0, QColor(0, 0, 0, 0));
    foot.setColorAt(0.35, QColor(10, 30, 10, 150));
    foot.setColorAt(1.0, QColor(10, 30, 10, 190));
    p.fillRect(QRectF(0, r.height() - StripHeight - 16, r.width(), StripHeight + 16), foot);

    p.setPen(QColor(0x20, 0x30, 0x20));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one so its right and bottom edges fall inside the pixmap.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    return pix;
}

void TForm1::paintEvent(QPaintEvent *)
{
    // A null pixmap has size 0 by 0, so the first paint always builds the picture.
    if (m_picture.size() != size())
        m_picture = picture(size());
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);

    // The version caption: white over navy, one pixel apart.
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(10);
    p.setFont(f);
    const QRectF where(0, 112, width() - 0, 22);
    DrawShadowedText(p, where, Qt::AlignHCenter | Qt::AlignVCenter, m_version, Qt::white,
                     QColor(0x00, 0x00, 0x80), 1);
}
