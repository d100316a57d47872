#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The layout rules of the message dialog, kept apart from the window so that they can be
// checked without showing anything.

enum class MessageIcon { Warning, Error, Information, Question };

// Caption, picture, band colours and sound of one kind of message.
struct MessageStyle
{
    QString caption;
    MessageIcon icon;
    QColor first;  // drawn at the right edge of the bands
    QColor second; // reached at the left edge
    bool beep;
};

// Kind 0 warning, 2 information, 3 confirmation; 1 and every other value is an error.
MessageStyle MessageStyleFor(int kind);

// One button of the bottom band, in dialog units (see MessageRowWidth).
struct MessageButtonSlot
{
    int bit;         // BtnYes, BtnNo, BtnCancel, BtnOk
    QString caption; // "&Da", "&Nu", "&Renunt", "&OK"
    int result;      // ResYes, ResNo, ResCancel, ResOk
    int left;        // where the button starts in the row
};

constexpr int MessageRowWidth = 342;
constexpr int MessageButtonWidth = 73;
constexpr int MessageGradientSteps = 64;

// The requested buttons in their fixed order Da, Nu, Renunt, OK, spread evenly over the row:
// with c buttons the gap is trunc((342 - 73c) / (c + 1)) and the i-th (from 1) starts at
// i * (gap + 73) - 73. Bits other than the four buttons are ignored.
QList<MessageButtonSlot> MessageButtonLayout(int buttons);

// The message cut at every line break (\r\n, \r or \n); each piece is one centred paragraph.
QStringList MessageParagraphs(const QString &text);

// The rich text shown by the dialog: one centred paragraph per line, the text escaped so that
// it shows exactly as written (markup characters, runs of blanks and empty lines included).
QString MessageHtml(const QString &text);

// The colours of a gradient band from `from` to `to` in `steps` equal steps (first is `from`,
// last is `to`). The dialog lays them from the right edge to the left.
QList<QColor> GradientColours(const QColor &from, const QColor &to, int steps = MessageGradientSteps);
