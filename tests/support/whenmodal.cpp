/*
 * Polls every 10 ms, from the event loop that a modal exec() keeps running, for a visible modal
 * widget. It acts on that widget once, or stops after 500 empty polls, about five seconds.
 */
#include "support/whenmodal.h"

#include <QApplication>
#include <QWidget>

std::unique_ptr<QTimer> WhenModal(std::function<void(QWidget *)> act)
{
    auto timer = std::make_unique<QTimer>();
    QTimer *t = timer.get();
    auto tries = std::make_shared<int>(0);
    QObject::connect(t, &QTimer::timeout, t, [t, tries, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            t->stop();
            act(w);
        } else if (++*tries > 500) {
            t->stop();
        }
    });
    t->start(10);
    return timer;
}
