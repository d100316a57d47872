#pragma once

// Seams for driving the household windows in tests: recorded balloon hints and an action run on
// the next modal dialog once its loop has started.

#include "shell/ui/hints.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

struct RecordedHint
{
    QPointer<QWidget> control;
    QString title;
    QString text;
};

class RecordedHints : public HintSink
{
public:
    RecordedHints() : m_previous(CurrentHintSink()) { SetHintSink(this); }
    ~RecordedHints() override { SetHintSink(m_previous); }
    void show(QWidget *control, const QString &title, const QString &text, HintStyle) override
    {
        shown << RecordedHint{control, title, text};
    }
    QList<RecordedHint> shown;

private:
    HintSink *m_previous;
};

// Runs act on the next modal dialog as soon as it shows; a dialog the action leaves open is
// closed as cancelled afterwards (so that a test never hangs), and wasOpen tells whether it was.
inline void WhenModal(std::function<void(QDialog *)> act, bool *leftOpen = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, leftOpen] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
        const bool open = dialog->isVisible();
        if (leftOpen)
            *leftOpen = open;
        if (open)
            dialog->reject();
    });
    timer->start();
}
