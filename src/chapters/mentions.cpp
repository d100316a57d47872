/*
 * Converts between the lines of the free text in chapters 12 and 13 and the single stored text,
 * and cuts a text into fixed-width pieces.
 */
#include "chapters/mentions.h"

QString JoinMentionLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('~');
    // Trailing empty lines are lost: the lines a, empty and empty give a~~~, which is cut back to
    // a.
    while (text.endsWith(QLatin1Char('~')))
        text.chop(1);
    return text;
}

QStringList SplitMentionText(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('~'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList MentionPieces(const QString &text)
{
    QStringList pieces;
    for (qsizetype at = 0; at < text.size(); at += MentionPieceWidth)
        pieces << text.mid(at, MentionPieceWidth);
    return pieces;
}
