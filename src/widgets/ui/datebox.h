#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// A date box the clerk types into as dd.MM.yyyy, empty or not: the dots are in place and a typed
// dot steps over them, so "15.06.2030" and "15062030" both give 15.06.2030. The box may stay
// empty; its calendar (the button at its end, F4 or Alt+Down) opens at the box's date or today
// and speaks Romanian. A text that is not a date, once the clerk leaves the box, gives way to the
// date it held before.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    // The date shown; minimumDate() when the box is empty. While the clerk is typing, a finished
    // date counts at once; an unfinished one counts as the date the box held before.
    QDate date() const;
    // A date that is invalid, or not after the minimum, empties the box.
    void setDate(const QDate &date);
    bool isEmpty() const;

    // The date that stands for "no date" (and the calendar's lower limit).
    void setMinimumDate(const QDate &date);
    QDate minimumDate() const { return m_minimum; }

    QCalendarWidget *calendarWidget();
    void showCalendar();

Q_SIGNALS:
    void dateChanged(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // The date the text reads, if it reads as one after the minimum.
    QDate typedDate() const;
    bool textIsEmpty() const;
    void settle();

    QDate m_minimum = QDate(1752, 9, 14);
    QDate m_date; // invalid: empty
    QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};

// A date box named for the tests and the window's focus order, holding date, with minimum
// standing for "no date".
DateBox *NewDateBox(QWidget *parent, const QString &objectName, const QDate &minimum, const QDate &date);
