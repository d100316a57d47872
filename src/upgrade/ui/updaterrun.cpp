/*
 * Runs the updater as a chain of single-shot timers and web requests. start shows the tray icon
 * and arms the start timer. readArguments then arms the check timer, check queries the server, and
 * checkAnswered either offers the new version or ends after the notice's delay. An accepted offer
 * streams the file into m_partial, and keepDownload turns it into the waiting version only when
 * its signature matches. m_request holds the one request in flight, which lets StopUpdate cancel
 * it. end is the single exit and emits ended().
 */
#include "upgrade/ui/updaterrun.h"

#include "feedback/messages.h"
#include "upgrade/signature.h"
#include "upgrade/ui/download.h"
#include "upgrade/ui/viewup.h"
#include "upgrade/waitingupdate.h"
#include "upgrade/webrequest.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

const QString Title = QStringLiteral("Actualizare program");
// The reply of the update server is a short text; more is not a reply.
constexpr qint64 MaxReplyBytes = 256 * 1024;

// The parent owns the timer, and it fires once per start().
QTimer *oneShot(QObject *parent, int ms)
{
    auto *t = new QTimer(parent);
    t->setSingleShot(true);
    t->setInterval(ms);
    return t;
}

} // namespace

// The notice, the offer window and the menu are widgets with no QObject parent here, so the
// unique_ptr members own them. A tray icon's context menu is not owned by the icon.
UpdaterRun::UpdaterRun(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_notice(std::make_unique<TViewUp>()),
      m_offerWindow(std::make_unique<TDownload>()), m_menu(std::make_unique<QMenu>())
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setIcon(QApplication::windowIcon().isNull()
                        ? QApplication::style()->standardIcon(QStyle::SP_BrowserReload)
                        : QApplication::windowIcon());
    m_tray->setToolTip(QStringLiteral("Actualizare BZ2010"));
    QAction *close = m_menu->addAction(QStringLiteral("Inchide."));
    connect(close, &QAction::triggered, this, &UpdaterRun::StopUpdate);
    m_tray->setContextMenu(m_menu.get());
    // The start timer leads to readArguments and then the check timer to check. The end timer only
    // fires after endLater.
    m_startTimer = oneShot(this, m_options.startDelay);
    m_checkTimer = oneShot(this, m_options.checkDelay);
    m_endTimer = oneShot(this, m_options.endDelay);
    connect(m_startTimer, &QTimer::timeout, this, &UpdaterRun::readArguments);
    connect(m_checkTimer, &QTimer::timeout, this, &UpdaterRun::check);
    connect(m_endTimer, &QTimer::timeout, this, &UpdaterRun::end);
    askOffer = [this](const QString &installed, const QString &newest, const QStringList &notes) {
        return m_offerWindow->Offer(installed, newest, notes);
    };
}

UpdaterRun::~UpdaterRun()
{
    // A download still open when the run is destroyed leaves no partial file behind.
    if (m_partial.isOpen()) {
        m_partial.close();
        m_partial.remove();
    }
}

void UpdaterRun::start()
{
    m_tray->show();
    m_startTimer->start();
}

void UpdaterRun::readArguments()
{
    const auto arguments = ParseUpdaterArguments(m_options.arguments);
    // Arguments that cannot be parsed end the run at once, without asking the server.
    if (!arguments) {
        end();
        return;
    }
    m_arguments = *arguments;
    m_checkTimer->start();
}

void UpdaterRun::check()
{
    m_checkStarted = true;
    // The bar counts three steps: 0 at the start, 1 once the request is sent, and 3 in showResult.
    m_notice->Bar->setValue(0);
    m_notice->Descr->setText(UpdateNoticeText(UpdateNewer));
    m_notice->Bar->setMaximum(3);
    m_reply.clear();
    // The buffer writes the reply into m_reply, up to MaxReplyBytes, and is released once the
    // request finishes.
    auto *buffer = new QBuffer(&m_reply, this);
    buffer->open(QIODevice::WriteOnly);
    m_request = new WebRequest(this);
    m_request->setTimeout(m_options.timeout);
    connect(m_request, &WebRequest::finished, this, [this, buffer](int r) {
        buffer->deleteLater();
        checkAnswered(r);
    });
    m_notice->Bar->setValue(1);
    m_request->start(UpdateQueryUrl(m_options.server, m_arguments), "Actualizare", buffer, MaxReplyBytes);
}

void UpdaterRun::checkAnswered(int requestResult)
{
    // deleteLater is used, not delete, because this runs from the request's own finished signal.
    m_request->deleteLater();
    m_request = nullptr;
    if (requestResult == WebRequest::Stopped)
        return; // "Inchide." ends the program itself
    // Any failure other than a stop counts as UpdateConnection, and a partial reply is not parsed.
    if (requestResult != WebRequest::Done) {
        m_result = UpdateConnection;
    } else {
        m_offer = ParseUpdateReply(m_reply, m_arguments);
        m_result = m_offer.result;
    }
    showResult();
    if (m_result != UpdateNewer) {
        endLater();
        return;
    }
    // Both versions are written with the system's decimal separator, so the offer shows them the
    // way the clerk's locale writes decimals.
    const QChar separator = QLocale::system().decimalPoint().at(0);
    const bool accepted =
        askOffer(FormatVersion(m_arguments.version, separator),
                 FormatVersion(VersionNumber(m_offer.newVersion), separator), m_offer.notes);
    if (accepted)
        startDownload();
    else
        endLater();
}

void UpdaterRun::showResult()
{
    m_notice->Bar->setValue(3);
    m_notice->Descr->setText(UpdateNoticeText(m_result));
    m_notice->slideIn();
}

void UpdaterRun::startDownload()
{
    const QString folder = m_options.programFolder;
    if (!MakeUpdateFolder(folder)) {
        downloadRefused(QStringLiteral("Dosarul ") + UpdateFolder(folder) +
                        QStringLiteral(" nu poate fi creat."));
        return;
    }
    // Whatever a reply names, the new version is saved under one fixed name in the private
    // folder, readable by the user alone.
    m_partial.setFileName(PartialUpdateFile(folder));
    if (!m_partial.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        downloadRefused(QStringLiteral("Fisierul ") + m_partial.fileName() +
                        QStringLiteral(" nu poate fi scris."));
        return;
    }
    m_partial.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    m_notice->Bar->setValue(0);
    // The bar's maximum is the size in KB the offer announced. If the offer says 2000 and 2100 KB
    // arrive, the bar stays at 2000 while the tooltip shows 2100Kb.
    m_notice->Bar->setMaximum(m_offer.sizeKb);
    m_request = new WebRequest(this);
    m_request->setTimeout(m_options.timeout);
    connect(m_request, &WebRequest::progress, this, [this](qint64 bytes) {
        const int kb = int(bytes / 1024);
        m_notice->Bar->setValue(qMin(kb, m_notice->Bar->maximum()));
        m_tray->setToolTip(QStringLiteral("Am preluat %1Kb...").arg(kb));
    });
    connect(m_request, &WebRequest::finished, this, &UpdaterRun::downloadFinished);
    // The cap is the same MaxUpdateBytes that VerifyUpdateSignature enforces, so a file the check
    // would refuse is not downloaded in full.
    m_request->start(QUrl(m_offer.fileUrl), "Actualizare", &m_partial, MaxUpdateBytes);
}

void UpdaterRun::downloadFinished(int requestResult)
{
    // The error text is read before m_request is released.
    const QString error = m_request->errorText();
    m_request->deleteLater();
    m_request = nullptr;
    // The file is closed here so that keepDownload can reopen it for reading and then rename it.
    m_partial.close();
    m_tray->setToolTip(QStringLiteral("Finalizare actualizare..."));
    if (requestResult == WebRequest::Stopped) {
        m_partial.remove();
        m_result = UpdateStopped;
        // No end timer is started, because StopUpdate calls end itself.
        return;
    }
    if (requestResult != WebRequest::Done) {
        m_partial.remove();
        downloadRefused(error);
        return;
    }
    if (!keepDownload())
        return;
    Mesaj(Title, QStringLiteral("Redeschideti programul pentru a fi actualizat!"), BtnOk, MsgWarning);
    endLater();
}

bool UpdaterRun::keepDownload()
{
    const QString folder = m_options.programFolder;
    const QString partial = m_partial.fileName();
    QByteArray head;
    if (m_partial.open(QIODevice::ReadOnly)) {
        head = m_partial.read(2);
        m_partial.close();
    }
    // Only the first two bytes are read. A reply starting with "<!" is an HTML page, not a
    // program.
    if (head.startsWith("<!")) {
        QFile::remove(partial);
        downloadRefused(QStringLiteral("Serverul a trimis o pagina de eroare in locul programului."));
        return false;
    }
    if (!VerifyUpdateSignature(partial, m_offer.signature, m_options.publicKey)) {
        QFile::remove(partial);
        downloadRefused(QStringLiteral("Fisierul descarcat nu poarta semnatura producatorului programului "
                                       "si a fost sters."));
        return false;
    }
    // A version that waited from an earlier download gives way to this one.
    QFile::remove(WaitingRecordFile(folder));
    QFile::remove(WaitingUpdateFile(folder));
    // The record is written last, after the rename and the permissions. A waiting file without its
    // record is never started at program start.
    const bool kept = QFile::rename(partial, WaitingUpdateFile(folder)) &&
                      QFile::setPermissions(WaitingUpdateFile(folder),
                                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
                      RecordWaitingUpdate(folder, {m_offer.fileVersion, m_offer.signature});
    if (!kept) {
        // On any failure the file and its record are cleared together, so no half-kept version
        // remains.
        ForgetWaitingUpdate(folder);
        downloadRefused(QStringLiteral("Versiunea noua nu poate fi pastrata in ") + UpdateFolder(folder) +
                        QStringLiteral("."));
        return false;
    }
    return true;
}

void UpdaterRun::downloadRefused(const QString &why)
{
    m_downloadFailed = true;
    Mesaj(Title, QStringLiteral("Eroare la actualizare!\r") + why, BtnOk, MsgError);
    // The program stays in the tray until "Inchide." is chosen.
    m_notice->hide();
}

void UpdaterRun::endLater()
{
    m_endTimer->start();
}

void UpdaterRun::StopUpdate()
{
    // Both pending timers are stopped, so neither readArguments nor check fires after the end. A
    // running request is asked to stop.
    m_startTimer->stop();
    m_checkTimer->stop();
    if (m_request)
        m_request->stop();
    m_tray->setToolTip(QStringLiteral("Inchidere Actualizare."));
    end();
}

void UpdaterRun::end()
{
    // The m_ended guard means ended() is emitted once, even when the end timer and StopUpdate both
    // reach this point.
    if (m_ended)
        return;
    m_ended = true;
    m_endTimer->stop();
    m_notice->hide();
    m_tray->hide();
    Q_EMIT ended();
}
