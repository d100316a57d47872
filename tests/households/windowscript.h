#pragma once

// Seams for driving the household windows in tests: recorded balloon hints and an action run on
// the next modal dialog once its loop has started.

#include "feedback/ui/hints.h"
#include "support/whenmodal.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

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

// Runs act on the next modal dialog once it shows (through the shared WhenModal); a dialog the
// action leaves open is closed as cancelled afterwards, so that a test never hangs, and leftOpen
// tells whether it was. Keep the returned guard until the dialog has been used.
inline std::unique_ptr<QTimer> ActOnDialog(std::function<void(QDialog *)> act, bool *leftOpen = nullptr)
{
    return WhenModal([act, leftOpen](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog)
            return;
        act(dialog);
        const bool open = dialog->isVisible();
        if (leftOpen)
            *leftOpen = open;
        if (open)
            dialog->reject();
    });
}
