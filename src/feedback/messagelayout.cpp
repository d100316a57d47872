/*
 * Turns a message's kind, button bits and text into what the message window draws: the title, icon
 * and colours for each kind, the buttons with their left edges in the row, the text as centred
 * HTML paragraphs, and the colours of a gradient. Each function works only on its own arguments.
 */
#include "feedback/messagelayout.h"

#include "feedback/messages.h"

#include <QRegularExpression>

MessageStyle MessageStyleFor(int kind)
{
    switch (kind) {
    case MsgWarning:
        return {QStringLiteral("Atentie !"), MessageIcon::Warning, QColor(0xB7, 0xB1, 0x8A),
                QColor(0x38, 0x36, 0x23), false};
    case MsgInformation:
        return {QStringLiteral("Informatie"), MessageIcon::Information, QColor(0xE1, 0xDE, 0xFA),
                QColor(0x00, 0x00, 0xBB), false};
    case MsgConfirmation:
        return {QStringLiteral("Confirmare"), MessageIcon::Question, QColor(0x81, 0xA2, 0xD3),
                QColor(0x36, 0x5F, 0x9C), false};
    // Any kind not listed above falls back to the error style, the only one with the last flag
    // set.
    default:
        return {QStringLiteral("Eroare"), MessageIcon::Error, QColor(0xFF, 0xD5, 0xD5),
                QColor(0xFF, 0x00, 0x00), true};
    }
}

QList<MessageButtonSlot> MessageButtonLayout(int buttons)
{
    // The buttons always appear in this order, whatever the order of the bits.
    static const MessageButtonSlot order[] = {
        {BtnYes, QStringLiteral("&Da"), ResYes, 0},
        {BtnNo, QStringLiteral("&Nu"), ResNo, 0},
        {BtnCancel, QStringLiteral("&Renunt"), ResCancel, 0},
        {BtnOk, QStringLiteral("&OK"), ResOk, 0},
    };
    QList<MessageButtonSlot> shown;
    for (const MessageButtonSlot &slot : order)
        if (buttons & slot.bit)
            shown << slot;
    const int count = int(shown.size());
    if (count == 0)
        return shown;
    // Integer division truncates, as the rule asks (the numerator is never negative here).
    const int gap = (MessageRowWidth - MessageButtonWidth * count) / (count + 1);
    // The left edge works out to i * gap + (i - 1) * button width, so equal gaps come before,
    // between and after the buttons, and whatever truncation drops is left at the right end. If
    // the row were 400 wide and a button 80, two buttons would give a gap of 80 and lefts of 80
    // and 240.
    for (int i = 1; i <= count; ++i)
        shown[i - 1].left = i * (gap + MessageButtonWidth) - MessageButtonWidth;
    return shown;
}

QStringList MessageParagraphs(const QString &text)
{
    // \r\n is tried first so that a Windows line end counts as one break, not two. An empty text
    // still gives one empty paragraph.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

QString MessageHtml(const QString &text)
{
    QString html;
    for (const QString &line : MessageParagraphs(text)) {
        // An empty paragraph would collapse to nothing; a non-breaking space keeps the line.
        const QString body = line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped();
        html += QStringLiteral("<p align=\"center\" style=\"margin:0; white-space:pre-wrap\">") + body +
                QStringLiteral("</p>");
    }
    return html;
}

QList<QColor> GradientColours(const QColor &from, const QColor &to, int steps)
{
    QList<QColor> colours;
    if (steps <= 0)
        return colours;
    // With one step, steps - 1 below would be zero in the division, so the start colour alone is
    // returned.
    if (steps == 1)
        return {from};
    for (int k = 0; k < steps; ++k) {
        // The mix is integer interpolation: k = 0 gives from, and k = steps - 1 gives to exactly.
        // Red going from 0 to 255 over 3 steps gives 0, 127 and 255.
        auto mix = [&](int a, int b) { return a + (b - a) * k / (steps - 1); };
        colours << QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                          mix(from.blue(), to.blue()));
    }
    return colours;
}
