#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

// The updater's notice in the corner of the screen ("Actualizare BZ 2010"): borderless, always
// on top, a label and a progress bar; it slides in above the taskbar at the right edge.
class TViewUp : public QWidget
{
    Q_OBJECT
public:
    explicit TViewUp(QWidget *parent = nullptr);

    QLabel *Descr = nullptr;
    QProgressBar *Bar = nullptr;

    static constexpr int FullHeight = 76;
    // Places the notice at the right edge, one pixel above the taskbar, and grows it from one
    // pixel to its full height.
    void slideIn();

private:
    void growStep();

    QTimer *m_grow = nullptr;
    int m_bottom = 0;
};
