#pragma once

// What a long household operation reports while it works: the register window shows it on its
// own bar (BeginBusy/StepBusy/EndBusy), tests count it, and callers that show nothing pass
// NoBusySteps.
class BusySteps
{
public:
    virtual ~BusySteps() = default;
    // The number of steps now expected (some operations know it only once they have read).
    virtual void setMaximum(int maximum) = 0;
    // One step done; lets the interface repaint.
    virtual void step() = 0;
};

class NoBusySteps final : public BusySteps
{
public:
    void setMaximum(int) override {}
    void step() override {}
};
