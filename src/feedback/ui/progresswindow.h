#pragma once

#include "feedback/progress.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

// The progress window shown during long work: borderless, always on top, centred on the window
// that was active when it appeared (its owner), which stays disabled until it is hidden.
class TContor : public QWidget
{
    Q_OBJECT
public:
    explicit TContor(QWidget *parent = nullptr);

    QLabel *Descr = nullptr;     // what is being done
    QProgressBar *Bar = nullptr; // position as a percentage of its maximum (100 by default)

    // Bar to 0; when hidden, takes the active window as owner, disables it, gives it the wait
    // cursor and shows itself. Shown already: only the bar is reset.
    void ShowProgress();
    // One step unless the bar is at its maximum; lets the interface repaint.
    void StepProgress();
    // When shown: hides, enables the owner again with its normal cursor and, when it is
    // visible, gives it the focus; then forgets it.
    void HideProgress();

    QWidget *owner() const { return m_owner; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void centreOnOwner();

    QPointer<QWidget> m_owner;
};

// The program's progress sink: ShowProgress and the others drive one TContor for the run.
class WindowProgressSink : public ProgressSink
{
public:
    WindowProgressSink();
    ~WindowProgressSink() override;
    void setDescription(const QString &text) override;
    void setMaximum(int maximum) override;
    void show() override;
    void step() override;
    void hide() override;
    TContor *window();

private:
    TContor *m_window = nullptr;
};
