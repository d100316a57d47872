#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

class QSslServer;
class QSslSocket;

// A small HTTPS server on the loopback address for the tests of the updater and the suggestions.
// It makes a self-signed certificate of its own (openssl) and adds it to the trusted
// certificates of the test process, so the programs' certificate checks stay on.
class TestHttpsServer : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Normal,    // the whole body
        Truncated, // announces the whole body, sends half of it and closes
        Silent,    // accepts the request and never answers
    };
    struct Route
    {
        QByteArray body;
        int status = 200;
        Mode mode = Mode::Normal;
    };

    TestHttpsServer();
    ~TestHttpsServer() override;

    // False, with the reason in error, when no certificate could be made or no port opened.
    bool start(QString *error);
    QString address() const; // "https://127.0.0.1:<port>"

    void setRoute(const QString &path, const Route &route);
    // Query strings received, in order, for a path (as sent, still encoded).
    QList<QByteArray> queries(const QString &path) const { return m_queries.value(path); }
    // A query decoded the way web servers (PHP) read it: "+" is a blank, then %XX.
    static QMap<QString, QString> decodeForm(const QByteArray &query);

private:
    void serve(QSslSocket *socket);
    void answer(QSslSocket *socket, const QByteArray &target);

    QTemporaryDir m_dir;
    QSslServer *m_server = nullptr;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QString, Route> m_routes;
    QHash<QString, QList<QByteArray>> m_queries;
    QHash<QSslSocket *, QByteArray> m_pending;
};
