/*
 * Checks TContor, the progress window. Its owner is the window that is active when ShowProgress
 * runs. That owner stays disabled, under a wait cursor, until HideProgress re-enables and
 * reactivates it. Cases cover a repeated show, no active window, an owner destroyed first, the
 * clamping of the bar and its percentage text through the program's sink, and the event processing
 * done on each step.
 */
#include "feedback/progress.h"
#include "feedback/ui/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// The progress window: its owner is the window active when it appears, disabled meanwhile.
class TestProgressWindow : public QObject
{
    Q_OBJECT

private:
    // A main window that is active, as the register's window is when long work starts.
    struct Owner
    {
        // Shown and activated in the constructor, so ShowProgress can pick it up as the active
        // window.
        QWidget window;
        QLineEdit *edit;
        Owner()
        {
            edit = new QLineEdit(&window);
            auto *l = new QVBoxLayout(&window);
            l->addWidget(edit);
            window.setGeometry(100, 100, 600, 400);
            window.show();
            window.activateWindow();
        }
    };

private Q_SLOTS:
    void ownerIsDisabledUntilHidden()
    {
        Owner owner;
        QVERIFY(QTest::qWaitForWindowActive(&owner.window));
        TContor contor;
        contor.ShowProgress();
        QVERIFY(contor.isVisible());
        QCOMPARE(contor.owner(), &owner.window);
        QVERIFY(!owner.window.isEnabled());
        QCOMPARE(owner.window.cursor().shape(), Qt::WaitCursor);
        QCOMPARE(contor.cursor().shape(), Qt::WaitCursor);
        QVERIFY(contor.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(contor.windowFlags() & Qt::WindowStaysOnTopHint);
        // The progress window is centred on the owner's frame, within two pixels.
        QVERIFY((contor.geometry().center() - owner.window.frameGeometry().center()).manhattanLength() <= 2);

        contor.HideProgress();
        QVERIFY(!contor.isVisible());
        QVERIFY(owner.window.isEnabled());
        QCOMPARE(owner.window.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(contor.owner(), nullptr);
        // Activation is asynchronous, so the test waits for it.
        QTRY_VERIFY(owner.window.isActiveWindow());

        // Hiding again does nothing, even after the owner has been disabled for other reasons.
        owner.window.setEnabled(false);
        // The owner was cleared by the first HideProgress, so a second call must not re-enable a
        // window disabled for other reasons.
        contor.HideProgress();
        QVERIFY(!owner.window.isEnabled());
    }

    void showingAgainOnlyResetsTheBar()
    {
        Owner owner;
        QVERIFY(QTest::qWaitForWindowActive(&owner.window));
        TContor contor;
        contor.ShowProgress();
        for (int i = 0; i < 7; ++i)
            contor.StepProgress();
        QCOMPARE(contor.Bar->value(), 7);
        // A nested show keeps the first owner and resets the bar to 0. One HideProgress is enough
        // to re-enable the owner.
        contor.ShowProgress(); // a second piece of work under the first
        QCOMPARE(contor.Bar->value(), 0);
        QCOMPARE(contor.owner(), &owner.window);
        contor.HideProgress();
        QVERIFY(owner.window.isEnabled());
    }

    void noActiveWindow()
    {
        TContor contor;
        contor.ShowProgress();
        QVERIFY(contor.isVisible());
        QCOMPARE(contor.owner(), nullptr);
        contor.HideProgress();
        QVERIFY(!contor.isVisible());
    }

    void ownerClosedMeanwhile()
    {
        TContor contor;
        {
            Owner owner;
            QVERIFY(QTest::qWaitForWindowActive(&owner.window));
            contor.ShowProgress();
        }
        // The test expects HideProgress to notice the owner's destruction instead of touching the
        // destroyed widget.
        contor.HideProgress(); // the owner is gone: nothing to enable, no crash
        QVERIFY(!contor.isVisible());
    }

    void stepStopsAtTheMaximum_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("below") << 10 << 5 << 5 << "50%";
        QTest::newRow("exactly") << 10 << 10 << 10 << "100%";
        QTest::newRow("beyond") << 3 << 8 << 3 << "100%";
        // -1 means the maximum is never set. The default of 100 then caps 150 steps at 100.
        QTest::newRow("default maximum") << -1 << 150 << 100 << "100%";
        // 100 steps out of 400 show as 25%.
        QTest::newRow("quarter of 400") << 400 << 100 << 100 << "25%";
    }

    void stepStopsAtTheMaximum()
    {
        QFETCH(int, maximum);
        QFETCH(int, steps);
        WindowProgressSink sink;
        // The free progress functions below act on the sink's window until the sink is reset to
        // null.
        SetProgressSink(&sink);
        SetProgressText(QStringLiteral("Recalculare capitole ..."));
        if (maximum >= 0)
            SetProgressMaximum(maximum);
        ShowProgress();
        for (int i = 0; i < steps; ++i)
            StepProgress();
        QTEST(sink.window()->Bar->value(), "value");
        QTEST(sink.window()->Bar->text(), "text");
        QCOMPARE(sink.window()->Descr->text(), QStringLiteral("Recalculare capitole ..."));
        HideProgress();
        QVERIFY(!sink.window()->isVisible());
        SetProgressSink(nullptr);
    }

    // Stepping lets the interface work off what is waiting (paints, timers), so the windows
    // repaint during long work.
    void stepLetsTheInterfaceRepaint()
    {
        TContor contor;
        contor.ShowProgress();
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        // The zero timer only runs if StepProgress processes pending events before it returns.
        contor.StepProgress();
        QVERIFY(ran);
        contor.HideProgress();
    }
};

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
