/*
 * Drives a DateBox through the keyboard and its calendar popup. Table rows clear the box, type
 * over whatever date it held, press Return, then compare the shown text and date(). Two further
 * tests open the calendar, with F4 or with showCalendar(). One checks the calendar's selected
 * date, month page and locale; the other picks a date in it and checks that the box takes it. Each
 * test builds its own box and sets a minimum date before any date.
 */
#include "widgets/ui/datebox.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QtTest>

// The date box as the clerk meets it: typed dd.MM.yyyy whatever it held, its calendar in
// Romanian at the box's date or today.
class TestDateBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedOverWhatTheBoxHeld_data();
    void typedOverWhatTheBoxHeld();
    void calendarOpensAtTheDateOrToday_data();
    void calendarOpensAtTheDateOrToday();
    void calendarChoiceFillsTheBox();
};

// Each row holds the date set beforehand (an invalid QDate stands for an empty box), the keys
// typed after clearing, and the text expected after Return; an empty expected text means the box
// should end empty.
void TestDateBox::typedOverWhatTheBoxHeld_data()
{
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QDate none;
    QTest::newRow("empty, with dots") << none << "15.06.2030"
                                      << "15.06.2030";
    QTest::newRow("empty, digits alone") << none << "15062030"
                                         << "15.06.2030";
    QTest::newRow("empty, day and month short") << none << "5.6.2030"
                                                << "05.06.2030";
    QTest::newRow("a date, typed over") << QDate(2001, 2, 3) << "15.06.2030"
                                        << "15.06.2030";
    // 45 is no valid day, so the typed text is expected to be dropped and the held 03.02.2001 to
    // come back.
    QTest::newRow("a date, not a date typed") << QDate(2001, 2, 3) << "45.06.2030"
                                              << "03.02.2001";
    QTest::newRow("a date, emptied") << QDate(2001, 2, 3) << ""
                                     << "";
}

void TestDateBox::typedOverWhatTheBoxHeld()
{
    QFETCH(QDate, held);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    DateBox box;
    // The last check expects an emptied box to report this minimum as its date.
    box.setMinimumDate(QDate(1900, 1, 1));
    box.setDate(held);
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    // Selecting everything and pressing Delete removes the held date first, so the typed keys
    // never mix with the old text.
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, typed);
    QTest::keyClick(&box, Qt::Key_Return);
    // An empty box is compared as an empty QString, whatever text() returns for it.
    QCOMPARE(box.isEmpty() ? QString() : box.text(), shown);
    // Parsing the expected text back with the same dd.MM.yyyy pattern ties date() to what is
    // shown; "05.06.2030" must give 5 June 2030.
    QCOMPARE(box.date(), shown.isEmpty() ? box.minimumDate() : QDate::fromString(shown, "dd.MM.yyyy"));
}

void TestDateBox::calendarOpensAtTheDateOrToday_data()
{
    QTest::addColumn<QDate>("held");
    QTest::newRow("empty: today") << QDate();
    QTest::newRow("a date of 1987") << QDate(1987, 9, 4);
}

void TestDateBox::calendarOpensAtTheDateOrToday()
{
    QFETCH(QDate, held);
    DateBox box;
    box.setMinimumDate(QDate(1800, 1, 1));
    box.setDate(held);
    box.show();
    box.setFocus();
    // QTRY_VERIFY polls, because the popup is only expected to become visible after events are
    // processed.
    QTest::keyClick(&box, Qt::Key_F4);
    QCalendarWidget *calendar = box.calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    const QDate expected = held.isValid() ? held : QDate::currentDate();
    QCOMPARE(calendar->selectedDate(), expected);
    QCOMPARE(calendar->yearShown(), expected.year());
    QCOMPARE(calendar->monthShown(), expected.month());
    // Month 6 and day 1 in the calendar's own locale are compared with Romanian names, which
    // checks the locale rather than the date.
    QCOMPARE(calendar->locale().monthName(6), QStringLiteral("iunie"));
    QCOMPARE(calendar->locale().dayName(1), QStringLiteral("luni"));
}

void TestDateBox::calendarChoiceFillsTheBox()
{
    DateBox box;
    box.setMinimumDate(QDate(1900, 1, 1));
    box.show();
    box.showCalendar();
    QCalendarWidget *calendar = box.calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // Tomorrow is chosen so that the pick differs from today, the date an empty box's calendar
    // opens on.
    calendar->setSelectedDate(QDate::currentDate().addDays(1));
    // Return goes to the calendar's inner item view, the child that takes key presses, to confirm
    // the pick as a user would.
    QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(box.date(), QDate::currentDate().addDays(1));
    QCOMPARE(box.text(), QDate::currentDate().addDays(1).toString("dd.MM.yyyy"));
}

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
