/*
 * Supplies the default server address and percent-encodes query values with
 * QUrl::toPercentEncoding.
 */
#include "upgrade/updateserver.h"

#include <QUrl>

QString DefaultUpdateServer()
{
    return QStringLiteral("https://www.brazda2010.ro");
}

QString QueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
