/*
 * A QLabel that paints its own text on one line, cut with a trailing ellipsis to its present
 * contents width, and asks its layout only for a few characters' width.
 */
#include "widgets/ui/elidedlabel.h"

#include <QPainter>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    // paintEvent draws the raw text, so markup would show as literal characters; plain text keeps
    // the label consistent with that.
    setTextFormat(Qt::PlainText);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for a few characters and the ellipsis.
    return {fontMetrics().averageCharWidth() * 8, QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    // TextSingleLine draws line breaks as spaces, so the text stays on one line.
    p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}
