#pragma once

#include "upgrade/updatereply.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class TDownload;
class TViewUp;
class WebRequest;

// One run of the updater: the tray icon, the wait, the query to the update server, the offer,
// the download into the private folder with its signature check, the notice in the corner and
// the end. ended() is emitted once, when the program may quit.
class UpdaterRun : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString programFolder;
        QStringList arguments; // the four of the command line
        QString server;        // the update server, https
        QByteArray publicKey;  // the maker's key: a new version must be signed by it
        int startDelay = 4000; // before the arguments are read
        int checkDelay = 5000; // before the server is asked
        int endDelay = 4000;   // the notice's time on the screen before the end
        int timeout = 30000;   // a silent server is given up after this long
    };

    explicit UpdaterRun(const Options &options, QObject *parent = nullptr);
    ~UpdaterRun() override;

    // Shows the tray icon and starts the wait.
    void start();
    // "Inchide.": cancels the check or stops the download, then ends.
    void StopUpdate();

    // The offer, by default the window TDownload; tests answer it themselves.
    std::function<bool(const QString &installed, const QString &newest, const QStringList &notes)> askOffer;

    int result() const { return m_result; }
    const UpdateOffer &offer() const { return m_offer; }
    TViewUp *notice() const { return m_notice.get(); }
    TDownload *offerWindow() const { return m_offerWindow.get(); }
    QSystemTrayIcon *tray() const { return m_tray; }
    bool downloadFailed() const { return m_downloadFailed; }

Q_SIGNALS:
    void ended();

private:
    void readArguments();
    void check();
    void checkAnswered(int requestResult);
    void showResult();
    void startDownload();
    void downloadFinished(int requestResult);
    // The downloaded file becomes the waiting new version; false (and the clerk told) otherwise.
    bool keepDownload();
    void downloadRefused(const QString &why);
    void endLater();
    void end();

    Options m_options;
    UpdaterArguments m_arguments;
    UpdateOffer m_offer;
    int m_result = UpdateNone;
    bool m_checkStarted = false;
    bool m_downloadFailed = false;
    bool m_ended = false;
    QByteArray m_reply;
    std::unique_ptr<TViewUp> m_notice;
    std::unique_ptr<TDownload> m_offerWindow;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_startTimer = nullptr;
    QTimer *m_checkTimer = nullptr;
    QTimer *m_endTimer = nullptr;
    WebRequest *m_request = nullptr;
    QFile m_partial;
};
