#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// One GET of the maker's web server, as both programs make it: HTTPS only, with the system's
// certificate checks, never from a cache, redirects only to HTTPS, at most a given number of
// bytes, and given up when the server stays silent longer than the timeout.
class WebRequest : public QObject
{
    Q_OBJECT
public:
    enum Result { Done = 0, Failed = 2, Stopped = 4 };

    explicit WebRequest(QObject *parent = nullptr);
    ~WebRequest() override;

    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    int timeout() const { return m_timeout; }

    // Starts the request; the body goes to target as it arrives. finished() follows, also for
    // an address refused before anything is sent.
    void start(const QUrl &url, const QByteArray &agent, QIODevice *target, qint64 maxBytes);
    // The stop request: the transfer ends after the block being written; finished(Stopped).
    void stop();
    bool running() const { return m_reply != nullptr; }

    int result() const { return m_result; }
    // Why the request failed, in Romanian, followed by the network's own text when there is one.
    QString errorText() const { return m_error; }
    qint64 received() const { return m_received; }

    // The whole body of a small answer, waiting for it with a local event loop (the interface
    // keeps repainting). Empty and errorText set on failure.
    static QByteArray fetch(const QUrl &url, const QByteArray &agent, int timeoutMs, qint64 maxBytes,
                            QString *errorText);

    // Milliseconds a silent server is waited for by default.
    static constexpr int DefaultTimeout = 30000;

Q_SIGNALS:
    void progress(qint64 bytes);
    void finished(int result);

private:
    void readAvailable();
    void complete();
    void fail(const QString &text);

    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr; // the transfer under way
    QIODevice *m_target = nullptr;
    qint64 m_max = 0;
    qint64 m_received = 0;
    int m_timeout = DefaultTimeout;
    int m_result = Failed;
    bool m_stopRequested = false;
    QString m_error;
};
