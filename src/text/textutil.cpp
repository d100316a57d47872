/*
 * Text clean-up helpers built around CleanText. CapitalizeWords and FormatPersonName both start
 * from its output in lower case. FormatPersonName splits off the first word, and possibly an
 * initial after it, with TakeFirstWord and IsInitial, then hands the rest to CapitalizeWords.
 */
#include "text/textutil.h"

namespace {

bool IsWordCharacter(QChar ch)
{
    return ch.isLetterOrNumber();
}

// The first word of the text (up to the first blank, or all of it) and whether a blank ends it.
struct FirstWord
{
    QString word;
    bool followedByMore = false;
};

FirstWord TakeFirstWord(const QString &text)
{
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {text, false};
    return {text.left(blank), true};
}

// A word is an initial when it has at most two characters and more text follows, or when a '.'
// appears in its first three characters. "i." passes both tests, "dr." passes by its stop, and
// "ion" at the end passes neither.
bool IsInitial(const FirstWord &next)
{
    if (next.word.isEmpty())
        return false;
    const bool shortWord = next.followedByMore && next.word.size() <= 2;
    const bool hasStop = next.word.left(3).contains(QLatin1Char('.'));
    return shortWord || hasStop;
}

} // namespace

QString CapitalizeFirst(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    return trimmed.left(1).toUpper() + trimmed.mid(1).toLower();
}

QString CapitalizeWords(const QString &text)
{
    QString result = CleanText(text).toLower();
    bool wordStart = true;
    // wordStart stays set across blanks, so the next non-blank character is raised. Any character
    // that is not a letter or digit, a blank included, starts a new word: "o'neil" becomes
    // "O'Neil".
    for (QChar &ch : result) {
        if (wordStart) {
            if (ch != QLatin1Char(' ')) {
                ch = ch.toUpper();
                wordStart = false;
            }
        } else if (!IsWordCharacter(ch)) {
            wordStart = true;
        }
    }
    return result;
}

QString FormatPersonName(const QString &text)
{
    QString rest = CleanText(text).toLower();
    QString surname;
    const FirstWord first = TakeFirstWord(rest);
    // With no blank left after CleanText there is only one word, and it comes back all in
    // capitals.
    if (!first.followedByMore)
        return rest.toUpper();

    surname = first.word.toUpper();
    rest = rest.mid(first.word.size()).trimmed();
    const FirstWord next = TakeFirstWord(rest);
    if (IsInitial(next)) {
        surname += QLatin1Char(' ') + next.word.toUpper();
        rest = rest.mid(next.word.size()).trimmed();
    }
    // "popescu ion": "ion" is last and has no stop, so it is not an initial, giving "POPESCU Ion".
    // "popescu io" likewise gives "POPESCU Io", because a two-letter word counts only when more
    // text follows it.
    return (surname + QLatin1Char(' ') + CapitalizeWords(rest)).trimmed();
}

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldText, newText);
}

QString CleanText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const QString trimmed = text.trimmed();
    for (const QChar ch : trimmed) {
        // Each blank is checked against the last kept character, so a run of blanks keeps only its
        // first. Tabs and other whitespace inside the text are not collapsed.
        if (ch == QLatin1Char(' ') && result.endsWith(QLatin1Char(' ')))
            continue;
        result += ch == QLatin1Char('"') ? QLatin1Char('\'') : ch;
    }
    return result;
}

QString MemoText(const QStringList &lines)
{
    return lines.join(QString()).trimmed();
}

QString JoinConditions(const QString &text)
{
    return ReplaceAll(text.trimmed(), QStringLiteral(")("), QStringLiteral(") AND ("));
}
