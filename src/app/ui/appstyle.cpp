#include "app/ui/appstyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

void ApplyAppStyle(QApplication &app)
{
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (fusion)
        QApplication::setStyle(fusion);
    // A light palette of its own, so that the windows look the same whatever desktop theme
    // the workstation uses.
    QPalette pal = QApplication::style()->standardPalette();
    pal.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    pal.setColor(QPalette::Button, QColor(0xE8, 0xE8, 0xE8));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xF4, 0xF6, 0xFA));
    pal.setColor(QPalette::Highlight, QColor(0x36, 0x5F, 0x9C));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, Qt::white);
    pal.setColor(QPalette::ToolTipText, Qt::black);
    app.setPalette(pal);
    QToolTip::setPalette(pal);
}
