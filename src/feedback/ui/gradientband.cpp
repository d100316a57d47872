#include "feedback/ui/gradientband.h"

#include "feedback/messagelayout.h"

#include <QPainter>

GradientBand::GradientBand(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientBand::setColours(const QColor &first, const QColor &second)
{
    m_first = first;
    m_second = second;
    update();
}

void GradientBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QList<QColor> colours = GradientColours(m_first, m_second);
    const int steps = int(colours.size());
    const int w = width();
    // Step k covers the k-th slice counted from the right edge; slice edges are rounded so that
    // the slices tile the band exactly whatever its width.
    for (int k = 0; k < steps; ++k) {
        const int right = w - w * k / steps;
        const int left = w - w * (k + 1) / steps;
        painter.fillRect(QRect(left, 0, right - left, height()), colours[k]);
    }
}
