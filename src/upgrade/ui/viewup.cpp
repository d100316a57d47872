/*
 * Builds the updater's corner notice and animates its arrival. The constructor lays out a bold
 * caption, the Descr label and a thin progress bar without text on a pale yellow tool window.
 * slideIn then places a window one pixel high at the bottom right of the available screen area. It
 * starts a 4 ms timer whose growStep adds a pixel per tick, keeping the bottom edge at m_bottom,
 * until FullHeight is reached.
 */
#include "upgrade/ui/viewup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TViewUp::TViewUp(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TViewUp"));
    setWindowTitle(QStringLiteral("Actualizare BZ 2010"));
    setFixedWidth(260);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    setPalette(p);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    auto *caption = new QLabel(QStringLiteral("Actualizare BZ 2010"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    Descr = new QLabel(this);
    Descr->setObjectName(QStringLiteral("Descr"));
    layout->addWidget(Descr);
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setTextVisible(false);
    Bar->setFixedHeight(10);
    layout->addWidget(Bar);
    // Each tick adds one pixel, so growing from 1 to FullHeight 76 takes 75 ticks, at least 0.3 s
    // at this interval.
    m_grow = new QTimer(this);
    m_grow->setInterval(4);
    connect(m_grow, &QTimer::timeout, this, &TViewUp::growStep);
}

void TViewUp::slideIn()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed 1280 by 800 area is assumed so that the notice still gets
    // a position.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // The available area ends where the taskbar begins.
    m_bottom = area.bottom() - 1;
    // Starts one pixel high with its top at m_bottom; the width is the fixed 260, so the left edge
    // is area.right() - 261.
    setGeometry(area.right() - width() - 1, m_bottom, width(), 1);
    show();
    m_grow->start();
}

void TViewUp::growStep()
{
    const int h = height() + 1;
    // The top moves up as the height grows so the bottom row stays at m_bottom: at h = 10 the top
    // is m_bottom - 9.
    setGeometry(x(), m_bottom - h + 1, width(), h);
    // Calling slideIn again resets the height to one pixel and restarts the growth.
    if (h >= FullHeight)
        m_grow->stop();
}
