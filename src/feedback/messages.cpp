/*
 * Routes each message to the installed MessageSink; with no sink, or none of the four button bits,
 * Mesaj answers ResCancel unseen.
 */
#include "feedback/messages.h"

namespace {
MessageSink *g_sink = nullptr;
}

void SetMessageSink(MessageSink *sink)
{
    g_sink = sink;
}

MessageSink *CurrentMessageSink()
{
    return g_sink;
}

int Mesaj(const QString &title, const QString &text, int buttons, int kind)
{
    if ((buttons & (BtnYes | BtnNo | BtnOk | BtnCancel)) == 0 || !g_sink)
        return ResCancel;
    return g_sink->show(title, text, buttons, kind);
}
