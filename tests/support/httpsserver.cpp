/*
 * Serves set answers over HTTPS on the loopback address for tests. start makes a self-signed
 * certificate with the openssl tool, adds it to this process's default trusted certificates and
 * listens on a port the system picks. Each accepted connection is buffered per socket until its
 * request headers end. The target in the request line is then split into path and query, the query
 * is recorded, and the route set for that path decides the reply. start must succeed before
 * address gives a real port or any connection is served.
 */
#include "support/httpsserver.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>

TestHttpsServer::TestHttpsServer() = default;

TestHttpsServer::~TestHttpsServer()
{
    if (m_server)
        m_server->close();
}

bool TestHttpsServer::start(QString *error)
{
    const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    // Waits up to 30 seconds; a timeout or a nonzero exit reports openssl's error output.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    QFile c(cert), k(key);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no certificate written");
        return false;
    }
    m_certificate = QSslCertificate(c.readAll(), QSsl::Pem);
    m_key = QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem);
    if (m_certificate.isNull() || m_key.isNull()) {
        *error = QStringLiteral("certificate or key unreadable");
        return false;
    }
    // Trusted by this test process only.
    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    client.addCaCertificate(m_certificate);
    // Changes the process-wide default, so sockets configured afterwards from the default accept
    // this certificate as an authority.
    QSslConfiguration::setDefaultConfiguration(client);

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(m_certificate);
    config.setPrivateKey(m_key);
    // The server asks clients for no certificate of their own.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server = new QSslServer(this);
    m_server->setSslConfiguration(config);
    connect(m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (m_server->hasPendingConnections())
            serve(qobject_cast<QSslSocket *>(m_server->nextPendingConnection()));
    });
    // Port 0 lets the system choose a free port, which address() reads back.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        *error = m_server->errorString();
        return false;
    }
    return true;
}

QString TestHttpsServer::address() const
{
    // Before a successful start this gives port 0.
    return QStringLiteral("https://127.0.0.1:%1").arg(m_server ? m_server->serverPort() : 0);
}

void TestHttpsServer::setRoute(const QString &path, const Route &route)
{
    m_routes.insert(path, route);
}

QMap<QString, QString> TestHttpsServer::decodeForm(const QByteArray &query)
{
    QMap<QString, QString> values;
    for (QByteArray pair : query.split('&')) {
        // Plus signs are turned into blanks before percent decoding, so a literal plus survives:
        // "a=1+2&b=%2B" gives a = "1 2" and b = "+". A pair without "=" gives an empty value.
        pair.replace('+', ' ');
        const int eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        values.insert(QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value));
    }
    return values;
}

void TestHttpsServer::serve(QSslSocket *socket)
{
    if (!socket)
        return;
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Drops the socket's buffer so m_pending keeps no entry for a deleted socket.
    connect(socket, &QSslSocket::destroyed, this, [this, socket] { m_pending.remove(socket); });
    connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        QByteArray &buffer = m_pending[socket];
        buffer += socket->readAll();
        // Only the request line is used; once the blank line arrives, headers and any bytes after
        // them are discarded.
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.clear();
        answer(socket, requestLine.value(1));
    });
}

void TestHttpsServer::answer(QSslSocket *socket, const QByteArray &target)
{
    const int q = target.indexOf('?');
    const QString path = QString::fromLatin1(q < 0 ? target : target.left(q));
    // Queries are recorded even for paths with no route.
    m_queries[path] << (q < 0 ? QByteArray() : target.mid(q + 1));
    if (!m_routes.contains(path)) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const Route &route = m_routes.value(path);
    // The connection stays open with no reply, so the client's own timeout is what ends it.
    if (route.mode == Mode::Silent)
        return;
    const QByteArray body =
        route.mode == Mode::Truncated ? route.body.left(route.body.size() / 2) : route.body;
    // Content-Length always announces the whole body, so in Truncated mode the client receives
    // fewer bytes than promised.
    socket->write("HTTP/1.1 " + QByteArray::number(route.status) +
                  " X\r\nContent-Length: " + QByteArray::number(route.body.size()) +
                  "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
    socket->write(body);
    socket->disconnectFromHost();
}
