/*
 * Builds the update server's query address, reads its line-based reply into an UpdateOffer, and
 * maps a result code to the notice's text. ParseUpdateReply trims every line, rejects an HTML
 * error page, finds the "[product]" section and scans its keys until it meets a version no newer
 * than the installed one or the next section. The result becomes UpdateNewer at the first newer
 * VER= and falls back to UpdateNone when no FILE= with a version above it was read.
 */
#include "upgrade/updatereply.h"

#include "upgrade/waitingupdate.h"

#include <QUrlQuery>

QString UpdateNoticeText(int result)
{
    switch (result) {
    case UpdateNewer:
        return QStringLiteral("Actualizare program...");
    case UpdateNone:
        return QStringLiteral("Aveti deja ultima versiune a programului.");
    case UpdateWrite:
        return QStringLiteral("Eroare scriere fisier.");
    case UpdateStopped:
        return QStringLiteral("Oprire fortata.");
    default:
        // UpdateConnection and any unknown code share this text.
        return QStringLiteral("Eroare de conectare.");
    }
}

QUrl UpdateQueryUrl(const QString &server, const UpdaterArguments &arguments)
{
    QUrl url(server.trimmed());
    // Any path and query that the configured server address carries are replaced; its scheme, host
    // and port are kept.
    url.setPath(QStringLiteral("/demo/UpList.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pr"), QueryValue(arguments.product));
    query.addQueryItem(QStringLiteral("nj"), QueryValue(arguments.county));
    query.addQueryItem(QStringLiteral("lc"), QueryValue(arguments.townHall));
    url.setQuery(query);
    return url;
}

namespace {

bool startsWithKey(const QString &line, const QString &key)
{
    return line.startsWith(key, Qt::CaseInsensitive);
}

} // namespace

UpdateOffer ParseUpdateReply(const QByteArray &reply, const UpdaterArguments &arguments)
{
    UpdateOffer offer;
    QStringList lines = QString::fromUtf8(reply).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("<!"))) {
        offer.result = UpdateConnection;
        return offer;
    }
    const QString section = QLatin1Char('[') + arguments.product + QLatin1Char(']');
    int i = 0;
    // Headers match without regard to case and by prefix; with no match, i ends at lines.size()
    // and the scan below reads nothing.
    while (i < lines.size() && !startsWithKey(lines.at(i), section))
        ++i;
    QString currentVersion;
    // The scan starts on the line after the header.
    for (++i; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (startsWithKey(line, QStringLiteral("VER="))) {
            currentVersion = line.mid(4).trimmed();
            if (offer.newVersion.isEmpty())
                offer.newVersion = currentVersion;
            // The first version not above the installed one ends the scan: installed 10138,
            // "VER=1.0140" goes on, "VER=1.0138" stops there.
            if (VersionNumber(currentVersion) <= arguments.version)
                break;
            offer.result = UpdateNewer;
        } else if (line.startsWith(QLatin1String("//"))) {
            offer.notes << line.mid(2).trimmed();
        } else if (startsWithKey(line, QStringLiteral("FILE="))) {
            offer.fileUrl = line.mid(5).trimmed();
            // Pairs the address with the latest VER= above it; a FILE= before any VER= leaves
            // fileVersion empty.
            offer.fileVersion = currentVersion;
        } else if (startsWithKey(line, QStringLiteral("SIZE="))) {
            bool ok = false;
            const int size = line.mid(5).trimmed().toInt(&ok);
            // A missing, unreadable or non-positive size falls back to 10000.
            offer.sizeKb = ok && size > 0 ? size : 10000;
        } else if (startsWithKey(line, QStringLiteral("SIG="))) {
            offer.signature = QByteArray::fromBase64(line.mid(4).trimmed().toLatin1());
        } else if (line.startsWith(QLatin1Char('['))) {
            break;
        }
    }
    // This also overrides an UpdateNewer already set, so a newer version with no file of its own
    // offers nothing.
    if (offer.fileUrl.isEmpty() || offer.fileVersion.isEmpty())
        offer.result = UpdateNone;
    return offer;
}
