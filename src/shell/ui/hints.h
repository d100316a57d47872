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
