/*
 * Grabs a widget after showing it and saves the image with its window title painted in bold white
 * on a 28-pixel coloured band above. processEvents runs first so the widget is laid out and
 * painted before the grab.
 */
#include "captioned.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

void SaveWithCaption(QWidget *w, const QString &path)
{
    w->show();
    QApplication::processEvents();
    const QPixmap body = w->grab();
    const int bar = 28;
    QPixmap canvas(body.width(), body.height() + bar);
    canvas.fill(QColor(0x2b, 0x4f, 0x81));
    QPainter p(&canvas);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(10, 0, body.width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.drawPixmap(0, bar, body);
    p.end();
    canvas.save(path);
}
