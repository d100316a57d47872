/*
 * Turns SIGTERM and SIGHUP into a Qt signal through a self-pipe. The constructor makes a
 * nonblocking socket pair, publishes its write end in g_writeFd for the handler, and watches the
 * read end with a notifier. readSignal drains it in the event loop and emits endRequested.
 * EndWithoutQuestions closes modal windows above the main window one per timer tick, then ends the
 * program.
 */
#include "app/ui/endsignals.h"

#include "app/ui/mainwindow.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// -1 means there is no pipe, and the handler then writes nothing.
int g_writeFd = -1;
constexpr int EndingSignals[] = {SIGTERM, SIGHUP};
// A window that refuses to close is asked again this many times before the main window closes.
constexpr int CloseAttempts = 50;

// Only async-signal-safe calls are made here. errno is saved and restored so that the interrupted
// code sees its own value.
void OnEndingSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    if (g_writeFd >= 0) {
        [[maybe_unused]] const auto written = ::write(g_writeFd, &byte, 1);
    }
    errno = saved;
}

// Indexed like EndingSignals; g_installed marks which saved actions RestoreHandlers puts back.
struct sigaction g_previous[std::size(EndingSignals)];
bool g_installed[std::size(EndingSignals)] = {};

// Installs the handler for each ending signal, except one the program was started to ignore
// (nohup), and remembers what was there.
void InstallHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
        g_installed[i] = false;
        if (sigaction(EndingSignals[i], nullptr, &g_previous[i]) != 0 || g_previous[i].sa_handler == SIG_IGN)
            continue;
        g_installed[i] = sigaction(EndingSignals[i], &action, nullptr) == 0;
    }
}

void RestoreHandlers()
{
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
        if (g_installed[i])
            sigaction(EndingSignals[i], &g_previous[i], nullptr);
}

void CloseOver(QPointer<TForm3> main, int attempts)
{
    if (!main)
        return;
    QWidget *top = QApplication::activeModalWidget();
    // attempts bounds the loop: after 50 windows closed or reopened, the main window ends anyway.
    if (top && top != main && attempts > 0) {
        top->close();
        // The closed window's loop returns first; what runs under it may show another one.
        QTimer::singleShot(10, main, [main, attempts] { CloseOver(main, attempts - 1); });
        return;
    }
    main->endProgram();
}

} // namespace

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
    // On failure m_fds stay -1, so no handlers are installed, received() stays false and the
    // destructor returns at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
        return;
    for (const int fd : m_fds)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(m_fds[1], F_SETFL, O_NONBLOCK);
    g_writeFd = m_fds[1];
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignal);
    InstallHandlers();
}

EndSignals::~EndSignals()
{
    if (m_fds[0] < 0)
        return;
    // Handlers are restored before the sockets close, so no handler of this instance writes to a
    // closed descriptor.
    RestoreHandlers();
    g_writeFd = -1;
    delete m_notifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void EndSignals::readSignal()
{
    char bytes[16];
    // Reads until read returns 0 or -1 (empty), so several signals that arrive together give a
    // single endRequested.
    while (::read(m_fds[0], bytes, sizeof bytes) > 0) {
    }
    m_received = true;
    Q_EMIT endRequested();
}

void EndWithoutQuestions(TForm3 &main)
{
    CloseOver(QPointer<TForm3>(&main), CloseAttempts);
}

std::unique_ptr<QTimer> CloseWindowsAsTheyCome()
{
    auto closer = std::make_unique<QTimer>();
    closer->setInterval(10);
    QObject::connect(closer.get(), &QTimer::timeout, closer.get(), [] {
        if (QWidget *top = QApplication::activeModalWidget())
            top->close();
    });
    closer->start();
    return closer;
}
