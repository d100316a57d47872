#pragma once

#include <QString>

class QWidget;

// Balloon hints pointing at a control. The program shows a balloon for 5 seconds; tests install
// a recorder through SetHintSink.
enum class HintStyle { Problem, Caution };

class HintSink
{
public:
    virtual ~HintSink() = default;
    virtual void show(QWidget *control, const QString &title, const QString &text, HintStyle style) = 0;
};

void SetHintSink(HintSink *sink); // nullptr: the balloon window
HintSink *CurrentHintSink();

// Title "Problema !".
void WarnAt(QWidget *control, const QString &text);
// Title "Atentie!", the other balloon style.
void CautionAt(QWidget *control, const QString &text);

constexpr int BalloonMilliseconds = 5000;

// The balloon window itself, used when no sink is installed: one balloon at a time (a new one
// replaces the one showing), closed after BalloonMilliseconds or by a click. Returns the
// balloon, owned by itself (it deletes itself when it closes).
QWidget *ShowBalloon(QWidget *control, const QString &title, const QString &text, HintStyle style);
// The balloon showing now, or nullptr.
QWidget *CurrentBalloon();
