/*
 * Forwards each progress call to the one installed ProgressSink held in a file-level pointer; with
 * no sink installed every call silently does nothing.
 */
#include "feedback/progress.h"

namespace {
ProgressSink *g_sink = nullptr;
}

void SetProgressSink(ProgressSink *sink)
{
    g_sink = sink;
}

ProgressSink *CurrentProgressSink()
{
    return g_sink;
}

void SetProgressText(const QString &text)
{
    if (g_sink)
        g_sink->setDescription(text);
}

void SetProgressMaximum(int maximum)
{
    if (g_sink)
        g_sink->setMaximum(maximum);
}

void ShowProgress()
{
    if (g_sink)
        g_sink->show();
}

void StepProgress()
{
    if (g_sink)
        g_sink->step();
}

void HideProgress()
{
    if (g_sink)
        g_sink->hide();
}
