#pragma once

#include <QString>
#include <QStringList>

// Chapters 12 and 13 keep free text as rows of at most 120 characters; a "~" ends each line.
constexpr int MentionPieceWidth = 120;

// The stored text of lines: each line followed by "~", every "~" at the end removed.
QString JoinMentionLines(const QStringList &lines);
// The lines of a stored text: every part before a "~" is a line, and what follows the last
// "~" when it is not empty.
QStringList SplitMentionText(const QString &text);
// The text cut into pieces of MentionPieceWidth characters, in order.
QStringList MentionPieces(const QString &text);
