#pragma once

#include <QString>

// The progress window seen by the logic: long work sets a description and a maximum, shows,
// steps and hides. The program installs the window; tests install a recorder.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void setDescription(const QString &text) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void show() = 0; // bar to 0; shows the window when hidden
    virtual void step() = 0; // one step unless at the maximum; lets the interface repaint
    virtual void hide() = 0;
};

void SetProgressSink(ProgressSink *sink);
ProgressSink *CurrentProgressSink();

void SetProgressText(const QString &text);
void SetProgressMaximum(int maximum);
void ShowProgress();
void StepProgress();
void HideProgress();
