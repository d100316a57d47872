/*
 * Runs one bounded HTTPS GET through QNetworkAccessManager and streams the body into a device
 * given by the caller. start checks the address and sends the request. readAvailable copies
 * incoming blocks while counting them against the limit. complete turns the reply's state into
 * Done, Failed or Stopped with a Romanian message and emits finished. fail and stop only record
 * why and abort, and the abort reaches complete through the reply's finished signal; fetch wraps
 * all this in a memory buffer and a local event loop.
 */
#include "upgrade/webrequest.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

WebRequest::WebRequest(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // A setting for the whole process, applied again by each new WebRequest.
    QNetworkProxyFactory::setUseSystemConfiguration(true); // the system's proxy, as browsers use it
}

WebRequest::~WebRequest()
{
    if (m_reply) {
        // Disconnecting first keeps the abort's finished signal from reaching complete on an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void WebRequest::start(const QUrl &url, const QByteArray &agent, QIODevice *target, qint64 maxBytes)
{
    // Each start resets the counters, the stop flag, the result and the message left by an earlier
    // request.
    m_target = target;
    m_max = maxBytes;
    m_received = 0;
    m_stopRequested = false;
    m_result = Failed;
    m_error.clear();
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty()) {
        // Only a secure address is ever opened; told as any other failure, after the caller has
        // connected to finished().
        m_error = QStringLiteral("Adresa nu este o adresa sigura (https): ") + url.toString();
        // Posted rather than emitted, so that finished arrives after start returns; m_result is
        // still Failed.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(m_result); });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt aborts the transfer when no data moves for m_timeout ms, which complete reports with the
    // message about seconds.
    request.setTransferTimeout(m_timeout);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &WebRequest::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &WebRequest::complete);
}

void WebRequest::stop()
{
    m_stopRequested = true;
    if (m_reply)
        m_reply->abort();
}

void WebRequest::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
    if (m_reply)
        m_reply->abort();
}

void WebRequest::readAvailable()
{
    // After a stop nothing more is written to the target, even when data is still buffered.
    if (!m_reply || m_stopRequested)
        return;
    while (m_reply->bytesAvailable() > 0) {
        // Reading in blocks of 1024 bytes checks the limit before each write: with maxBytes 3000,
        // the third block would make 3072 and fails, leaving 2048 bytes written.
        const QByteArray block = m_reply->read(1024);
        if (block.isEmpty())
            break;
        if (m_received + block.size() > m_max) {
            fail(QStringLiteral("Raspunsul serverului este mai mare decat cel asteptat."));
            return;
        }
        // A short write counts as a failure as well.
        if (m_target->write(block) != block.size()) {
            fail(QStringLiteral("Fisierul nu poate fi scris: ") + m_target->errorString());
            return;
        }
        m_received += block.size();
        Q_EMIT progress(m_received);
    }
}

void WebRequest::complete()
{
    // m_reply is cleared before finished is emitted, so running() reads false in a handler of
    // finished.
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Drains data that arrived together with the end of the transfer and was not yet read.
    if (!m_stopRequested && m_error.isEmpty())
        readAvailable();
    m_reply = nullptr;
    // deleteLater keeps the reply valid for the attribute and error reads below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A stop wins over every other outcome, then an error recorded by fail (whose abort left a
    // cancel error on the reply), then the network's error, then the HTTP status.
    if (m_stopRequested) {
        m_result = Stopped;
    } else if (!m_error.isEmpty()) {
        m_result = Failed;
    } else if (reply->error() != QNetworkReply::NoError) {
        // Stop and fail are handled above, so a cancel error here comes from the transfer timeout;
        // a connection closed after some bytes reads as an interrupted transfer.
        m_error = reply->error() == QNetworkReply::OperationCanceledError ||
                          reply->error() == QNetworkReply::TimeoutError
                      ? QStringLiteral("Serverul nu a raspuns in %1 secunde.").arg(m_timeout / 1000)
                  : reply->error() == QNetworkReply::RemoteHostClosedError && m_received > 0
                      ? QStringLiteral("Transferul s-a intrerupt inainte de sfarsit: ") + reply->errorString()
                      : QStringLiteral("Serverul nu poate fi contactat: ") + reply->errorString();
        m_result = Failed;
    } else if (status != 200) {
        m_error = QStringLiteral("Serverul a raspuns cu codul %1.").arg(status);
        m_result = Failed;
    } else {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A Content-Length different from the bytes written means the body was cut short; without
        // the header the count is taken as it is.
        if (length.isValid() && length.toLongLong() != m_received) {
            m_error = QStringLiteral("Transferul s-a intrerupt inainte de sfarsit.");
            m_result = Failed;
        } else {
            m_result = Done;
        }
    }
    Q_EMIT finished(m_result);
}

QByteArray WebRequest::fetch(const QUrl &url, const QByteArray &agent, int timeoutMs, qint64 maxBytes,
                             QString *errorText)
{
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    WebRequest request;
    // Set before start, which copies the timeout into the request.
    request.setTimeout(timeoutMs);
    QEventLoop loop;
    connect(&request, &WebRequest::finished, &loop, &QEventLoop::quit);
    request.start(url, agent, &buffer, maxBytes);
    // Waits while still handling events until finished quits the loop; the finished of a refused
    // address is queued, so it arrives only after exec has begun.
    loop.exec();
    if (request.result() != Done) {
        if (errorText)
            *errorText = request.errorText();
        // On failure any partial body is dropped.
        return QByteArray();
    }
    return body;
}
