// Dialogs open centred on the window they belong to, inside the screen, and a balloon hint
// never outlives the dialog it points into.
#include "feedback/ui/hints.h"
#include "widgets/ui/dialogplacement.h"

#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

namespace {

// Flushes deferred deletions first, so a balloon removed with deleteLater() no longer counts, then
// looks for any visible top-level widget named "Balloon".
bool balloonLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Balloon") && w->isVisible())
            return true;
    return false;
}

} // namespace

class TestDialogPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Calls CentreDialogsOnTheirParents() once, before any test function runs; every placement
    // check below depends on it.
    void initTestCase() { CentreDialogsOnTheirParents(); }
    void dialogOpensCentredOnItsWindow_data();
    void dialogOpensCentredOnItsWindow();
    void balloonEndsWithItsDialog_data();
    void balloonEndsWithItsDialog();
};

void TestDialogPlacement::dialogOpensCentredOnItsWindow_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<bool>("parented");
    QTest::addColumn<bool>("centred"); // else at the screen's corner
    QTest::newRow("child of the window") << QRect(50, 40, 600, 400) << QSize(300, 200) << true << true;
    QTest::newRow("window off-centre") << QRect(300, 200, 400, 300) << QSize(200, 100) << true << true;
    // With no parent, the dialog is expected to centre on the active window, which is why main is
    // made active first.
    QTest::newRow("no parent: the active window")
        << QRect(50, 40, 600, 400) << QSize(300, 200) << false << true;
    // Larger than its window near the screen's corner: kept inside the screen.
    QTest::newRow("kept on the screen") << QRect(0, 0, 200, 150) << QSize(400, 300) << true << false;
}

void TestDialogPlacement::dialogOpensCentredOnItsWindow()
{
    QFETCH(QRect, window);
    QFETCH(QSize, dialog);
    QFETCH(bool, parented);
    QFETCH(bool, centred);
    QWidget main;
    main.setGeometry(window);
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QDialog d(parented ? &main : nullptr);
    d.setFixedSize(dialog);
    d.move(0, 0); // where a dialog made at start-up would otherwise stay
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QRect screen = d.screen()->availableGeometry();
    // A Manhattan distance of up to 2 between the two frame centres allows for integer rounding
    // when halving odd widths and heights.
    if (centred)
        QVERIFY2((d.frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("dialog centre %1,%2")
                                .arg(d.frameGeometry().center().x())
                                .arg(d.frameGeometry().center().y())));
    else
        QCOMPARE(d.frameGeometry().topLeft(), screen.topLeft());
    // Checked in every row: centred or not, the whole frame must lie inside the screen's available
    // area.
    QVERIFY(screen.contains(d.frameGeometry()));
}

void TestDialogPlacement::balloonEndsWithItsDialog_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("closed") << 0;
    QTest::newRow("hidden") << 1;
    QTest::newRow("destroyed") << 2;
}

void TestDialogPlacement::balloonEndsWithItsDialog()
{
    QFETCH(int, ending);
    // Plain new and delete are used because one ending destroys the dialog in the middle of the
    // test.
    auto *d = new QDialog;
    auto *edit = new QLineEdit(d);
    d->resize(300, 100);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    ShowBalloon(edit, QStringLiteral("Problema !"), QStringLiteral("Data este aiurea!"), HintStyle::Problem);
    // The balloon must be showing first, or the later absence checks would pass trivially.
    QVERIFY(balloonLeft());
    if (ending == 0)
        d->close();
    else if (ending == 1)
        d->hide();
    else
        delete d;
    QVERIFY(!balloonLeft());
    // The tracked balloon must be gone as well as the visible widget.
    QVERIFY(!CurrentBalloon());
    // In the "destroyed" row d is already deleted, and a second delete would free it twice.
    if (ending != 2)
        delete d;
}

QTEST_MAIN(TestDialogPlacement)
#include "tst_dialogplacement.moc"
