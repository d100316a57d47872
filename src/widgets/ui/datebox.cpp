/*
 * A date box built on a masked QLineEdit, where the minimum date stands for "no date" and m_date
 * holds the last accepted date (invalid when the box is empty). typedDate reads whatever the text
 * currently spells. date() prefers that typed date, then the held one, then the minimum. settle
 * runs when editing finishes, on Enter and before the calendar opens; it writes the text back
 * through setDate, which is the only place m_date changes and dateChanged is emitted. The calendar
 * popup is built on first use and hands the clicked or activated date to setDate.
 */
#include "widgets/ui/datebox.h"

#include "text/romanian.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used both for showing a date and for matching the input mask, so setDate's text always fits the
// mask.
const QString Format = QStringLiteral("dd.MM.yyyy");

} // namespace

DateBox::DateBox(QWidget *parent) : QLineEdit(parent)
{
    // '0' lets a part stay unfinished, so that an empty box is allowed; the blank is a space.
    setInputMask(QStringLiteral("00.00.0000; "));
    setLocale(RomanianLocale());
    // Sized on a sample one digit longer than the mask plus a fixed margin; the box may grow by at
    // most 30 pixels beyond that.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 48;
    setMinimumWidth(width);
    setMaximumWidth(width + 30);
    // The trailing action is the calendar button; it shares showCalendar with F4 and Alt+Down.
    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Calendar"));
    connect(open, &QAction::triggered, this, &DateBox::showCalendar);
    // Leaving the box, or Enter, ends in settle, so a half-typed text never survives focus loss.
    connect(this, &QLineEdit::editingFinished, this, &DateBox::settle);
}

// With the mask an empty box still shows its dots and blanks, so emptiness is judged by the
// absence of digits: " .  .    " is empty, "1 .  .    " is not.
bool DateBox::textIsEmpty() const
{
    for (const QChar ch : displayText())
        if (ch.isDigit())
            return false;
    return true;
}

// Example: "15.06.2030" splits into "15", "06", "2030" and gives 15 June 2030. "15.06.203 " trims
// its year to "203" and is refused by the four-character check; "31.02.2030" fails QDate's own
// validity; a date equal to or before the minimum is refused like an unfinished one.
QDate DateBox::typedDate() const
{
    const QStringList parts = displayText().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const int day = parts.at(0).trimmed().toInt(&okDay);
    const int month = parts.at(1).trimmed().toInt(&okMonth);
    const QString yearText = parts.at(2).trimmed();
    const int year = yearText.toInt(&okYear);
    if (!okDay || !okMonth || !okYear || yearText.size() != 4)
        return {};
    const QDate date(year, month, day);
    return date.isValid() && date > m_minimum ? date : QDate();
}

// An unfinished text with no held date falls back to the minimum, so it reads the same as an empty
// box.
QDate DateBox::date() const
{
    if (textIsEmpty())
        return m_minimum;
    const QDate typed = typedDate();
    if (typed.isValid())
        return typed;
    return m_date.isValid() ? m_date : m_minimum;
}

// Compares against the minimum rather than the text, so an unfinished text with nothing held
// counts as empty too.
bool DateBox::isEmpty() const
{
    return date() == m_minimum;
}

void DateBox::setDate(const QDate &date)
{
    // The old value is kept to emit dateChanged only when the held date really changes; re-setting
    // the same date emits nothing.
    const QDate was = m_date;
    m_date = date.isValid() && date > m_minimum ? date : QDate();
    // An empty text puts the mask's blanks back in every position.
    setText(m_date.isValid() ? m_date.toString(Format) : QString());
    if (!m_date.isValid())
        setCursorPosition(0); // the next key is the day's first digit
    if (m_date != was)
        Q_EMIT dateChanged(this->date());
}

// Raising the minimum to or past the held date empties the box, with dateChanged emitted by
// setDate.
void DateBox::setMinimumDate(const QDate &date)
{
    m_minimum = date;
    if (m_date.isValid() && m_date <= m_minimum)
        setDate(QDate());
}

void DateBox::settle()
{
    // Leaving the box: a finished date is kept, an empty box stays empty, anything else shows
    // again the date held before.
    if (textIsEmpty())
        setDate(QDate());
    else
        setDate(typedDate().isValid() ? typedDate() : m_date);
}

// The cursor is set now and again once pending events are handled, so the mouse press that gave
// the focus does not leave the cursor in the middle of the mask.
void DateBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // An empty box takes the day's first digit wherever it was clicked.
    if (textIsEmpty()) {
        setCursorPosition(0);
        QTimer::singleShot(0, this, [this] {
            if (textIsEmpty())
                setCursorPosition(0);
        });
    }
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    // Opening the calendar consumes the key; QLineEdit never sees F4 or Alt+Down.
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier))) {
        showCalendar();
        return;
    }
    // Enter settles first and is still passed to QLineEdit, so its normal Enter handling follows.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        settle();
    QLineEdit::keyPressEvent(event);
}

// The popup and calendar are made once, as children of the box, and reused by every later
// showCalendar.
QCalendarWidget *DateBox::calendarWidget()
{
    if (!m_calendar) {
        m_popup = new QWidget(this, Qt::Popup);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setLocale(RomanianLocale());
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        // Shared by clicked and activated, so a mouse click and the keyboard's Enter in the
        // calendar both close the popup and return focus to the box.
        const auto take = [this](QDate chosen) {
            m_popup->hide();
            setDate(chosen);
            setFocus(Qt::PopupFocusReason);
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, take);
        connect(m_calendar, &QCalendarWidget::activated, this, take);
    }
    return m_calendar;
}

void DateBox::showCalendar()
{
    // Settling first means the calendar opens on the date the text now shows, not on a stale one.
    settle();
    QCalendarWidget *calendar = calendarWidget();
    // The lower limit is the day after the minimum, since the minimum itself means "no date" and
    // setDate would empty the box for it.
    calendar->setDateRange(m_minimum.addDays(1), QDate(9999, 12, 31));
    const QDate shown = m_date.isValid() ? m_date : QDate::currentDate();
    calendar->setSelectedDate(shown);
    calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    // Placed under the box, kept horizontally inside the available screen area, and moved above
    // the box when it would run past the screen's bottom.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - m_popup->width())));
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
    }
    m_popup->move(at);
    m_popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

// The minimum is set before the date, so the date is judged against the caller's minimum.
DateBox *NewDateBox(QWidget *parent, const QString &objectName, const QDate &minimum, const QDate &date)
{
    auto *box = new DateBox(parent);
    box->setObjectName(objectName);
    box->setMinimumDate(minimum);
    box->setDate(date);
    return box;
}
