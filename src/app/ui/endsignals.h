#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
class QTimer;
class TForm3;

// The session's end (SIGTERM, SIGHUP: logout, shutdown) turned into an event of the program, so
// that the run ends through its normal closing steps instead of dying where it stands. The
// signal handler only writes a byte into a pipe; the notifier reads it in the event loop.
// One instance at a time; it installs the handlers (not for a signal the program was started to
// ignore) and restores the previous ones when it goes.
class EndSignals : public QObject
{
    Q_OBJECT
public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;
    // True once a signal came (also before the main window showed).
    bool received() const { return m_received; }

Q_SIGNALS:
    void endRequested();

private:
    void readSignal();
    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};

// Closes the windows shown over the main window as their own close would (a question open there
// gets the answer of closing it), then the main window without the automatic-backup question.
void EndWithoutQuestions(TForm3 &main);
// Before the main window shows: every modal window (a notice of the start-up) is closed as it
// comes, as long as the returned timer lives, so that the start-up runs to its end.
std::unique_ptr<QTimer> CloseWindowsAsTheyCome();
