/*
 * Tests the single-instance guard: within one test folder, the first claim() succeeds, a later
 * claim() fails and makes the first instance emit activationRequested, and a name left behind by a
 * destroyed instance can be claimed again.
 */
#include "app/ui/singleinstance.h"
#include "support/testfolders.h"

#include <QSignalSpy>
#include <QtTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondStartBringsTheFirstForward();
    void staleSocketIsTakenOver();
};

void TestSingleInstance::secondStartBringsTheFirstForward()
{
    TestFolders f; // scopes the instance name to this test's machine folder
    SingleInstance first;
    QVERIFY(first.claim());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);
    SingleInstance second;
    QVERIFY(!second.claim());
    // The signal may already have arrived before wait() starts, so a wait that returns false still
    // passes when one emission was recorded.
    QVERIFY(raised.wait(2000) || raised.count() == 1);
    QCOMPARE(raised.count(), 1);
}

void TestSingleInstance::staleSocketIsTakenOver()
{
    TestFolders f;
    {
        SingleInstance crashed;
        QVERIFY(crashed.claim());
    } // gone without anyone answering on its name
    SingleInstance next;
    QVERIFY(next.claim());
    SingleInstance third;
    QVERIFY(!third.claim());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
