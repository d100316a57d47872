/*
 * Builds, sends and checks the suggestion request, and keeps unsent text in the machine folder.
 * SuggestionUrl passes each field through CleanText and QueryValue. SendSuggestion fetches the URL
 * through WebRequest and judges the reply with SuggestionDelivered. The three file functions share
 * the path given by unsentFile.
 */
#include "updates/suggestion.h"

#include "text/textutil.h"
#include "upgrade/updateserver.h"
#include "upgrade/webrequest.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

// Passed to WebRequest::fetch as the size limit for the reply.
constexpr qint64 MaxReplyBytes = 64 * 1024;

QString unsentFile(const QString &machineFolder)
{
    return QDir(machineFolder).filePath(QStringLiteral("Sugestie.txt"));
}

} // namespace

QUrl SuggestionUrl(const QString &server, const Suggestion &s)
{
    QStringList lines;
    for (const QString &line : s.lines)
        lines << CleanText(line);
    QUrl url(server.trimmed());
    // setPath replaces any path in the server address, keeping its scheme, host and port.
    url.setPath(QStringLiteral("/sugestii.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("nume"),
                       QueryValue(QStringLiteral("BZ2010 Complet ") + CleanText(s.name)));
    query.addQueryItem(QStringLiteral("comuna"), QueryValue(CleanText(s.locality)));
    query.addQueryItem(QStringLiteral("telefon_fax"), QueryValue(CleanText(s.phone)));
    query.addQueryItem(QStringLiteral("mail"), QueryValue(CleanText(s.mail)));
    query.addQueryItem(QStringLiteral("produs"), QueryValue(lines.join(QStringLiteral("\r\n"))));
    url.setQuery(query);
    return url;
}

bool SuggestionDelivered(const QByteArray &reply)
{
    QString text;
    // Lines are joined without a separator after CleanText, so a marker broken across a line end
    // is still found.
    for (const QString &line : QString::fromUtf8(reply).split(QLatin1Char('\n')))
        text += CleanText(line);
    return text.contains(QLatin1String("SUCCES"));
}

bool SendSuggestion(const QUrl &url, int timeoutMs, QString *errorText)
{
    QString error;
    const QByteArray reply = WebRequest::fetch(url, "Sugestii", timeoutMs, MaxReplyBytes, &error);
    if (errorText)
        *errorText = error;
    // A non-empty error makes the result false, whatever the reply held.
    return error.isEmpty() && SuggestionDelivered(reply);
}

QString JoinedSuggestionText(const QStringList &lines)
{
    QStringList cleaned;
    for (const QString &line : lines)
        cleaned << CleanText(line);
    return cleaned.join(QStringLiteral("%0D%0A"));
}

bool SuggestionTooShort(const QStringList &lines)
{
    // Lines "abc" and "de" join to "abc%0D%0Ade", 11 characters, against a limit of 6*2+4 = 16, so
    // they are too short.
    return JoinedSuggestionText(lines).size() < 6 * lines.size() + 4;
}

bool KeepUnsentSuggestion(const QString &machineFolder, const QString &text)
{
    // QSaveFile replaces the old file only on commit, so a failed write leaves any earlier kept
    // text as it was.
    QSaveFile f(unsentFile(machineFolder));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

QString UnsentSuggestion(const QString &machineFolder)
{
    QFile f(unsentFile(machineFolder));
    // A missing file, or one over 1 MiB, reads as empty.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return QString();
    return QString::fromUtf8(f.readAll());
}

void ForgetUnsentSuggestion(const QString &machineFolder)
{
    QFile::remove(unsentFile(machineFolder));
}
