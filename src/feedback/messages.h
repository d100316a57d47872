#pragma once

#include <QString>

// Kinds and buttons of the message dialog.
enum MessageKind { MsgWarning = 0, MsgError = 1, MsgInformation = 2, MsgConfirmation = 3 };

enum MessageButton { BtnYes = 1, BtnNo = 2, BtnOk = 4, BtnCancel = 8 };
constexpr int BtnYesNo = BtnYes | BtnNo;
// Not a button: "&Nu" is the default, so that Enter never confirms a question that deletes or
// replaces data.
constexpr int BtnDefaultNo = 16;
constexpr int BtnYesNoDefaultNo = BtnYes | BtnNo | BtnDefaultNo;

enum MessageResult { ResOk = 1, ResCancel = 2, ResYes = 6, ResNo = 7 };

// Where messages go: the dialog in the program, a script in tests.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual int show(const QString &title, const QString &text, int buttons, int kind) = 0;
};

// Installs the sink (nullptr restores none: every message then answers 2 unseen).
void SetMessageSink(MessageSink *sink);
MessageSink *CurrentMessageSink();

// Shows the message dialog and returns the result of the pressed button (ResYes, ResNo, ResOk,
// ResCancel). With none of the four button bits nothing is shown and the result is ResCancel.
int Mesaj(const QString &title, const QString &text, int buttons, int kind);
