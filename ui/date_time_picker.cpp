#include "date_time_picker.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>

#include <cmath>

namespace rodozez {

TDateTime DayNumberOf(QDate date) noexcept {
    return static_cast<TDateTime>(date.toJulianDay() - kJulianDayOfDayZero);
}

QDate DateOfDayNumber(TDateTime day) noexcept {
    // Beyond what any QDate can hold: an invalid date, which the editor refuses to show.
    if (!(std::fabs(day) < 1e15))
        return {};
    return QDate::fromJulianDay(static_cast<qint64>(day) + kJulianDayOfDayZero);
}

// The current local date and time, where a new picker starts.
TDateTime Now() {
    const QDateTime now = QDateTime::currentDateTime();
    return JoinDayAndTime(DayNumberOf(now.date()),
                          static_cast<TDateTime>(now.time().msecsSinceStartOfDay()) / 86400000.0);
}

QString PickerDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent), m_value(Now()) {
    setCalendarPopup(true);
    setDisplayFormat(PickerDateFormat(locale()));
    // As wide a range as the editor offers: the program sets no limits of its own.
    setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    ShowValue();
    if (QCalendarWidget* calendar = calendarWidget()) {
        m_calendarPopup = calendar->window();
        m_calendarPopup->installEventFilter(this);
    }
    connect(this, &QDateEdit::dateChanged, this, &TDateTimePicker::DateEdited);
}

void TDateTimePicker::SetDate(TDateTime date) {
    m_value.SetDate(date);
    ShowValue();
}

void TDateTimePicker::SetTime(TDateTime time) {
    m_value.SetTime(time);
    ShowValue();
}

void TDateTimePicker::DateEdited(QDate date) {
    if (m_showingValue || !date.isValid())
        return;
    const TDateTime day = DayNumberOf(date);
    if (m_calendarOpen) {
        // The calendar reports a picked day at the time of day the picker holds.
        m_value.CalendarPicked(JoinDayAndTime(day, TimeOfDay(m_value.Value())));
    } else {
        m_value.SetDate(day);
    }
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_calendarPopup) {
        if (event->type() == QEvent::Show && !m_calendarOpen) {
            m_calendarOpen = true;
            m_value.CalendarOpened();
        } else if (event->type() == QEvent::Hide && m_calendarOpen) {
            m_calendarOpen = false;
            m_value.CalendarClosed();
            ShowValue();
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void TDateTimePicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        m_showingValue = true;
        setDisplayFormat(PickerDateFormat(locale()));
        m_showingValue = false;
        ShowValue();
    }
    QDateEdit::changeEvent(event);
}

// Tab leaves the picker for the next control, as in any dialog; the fields of the date are
// reached with the arrow keys.
bool TDateTimePicker::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void TDateTimePicker::ShowValue() {
    m_showingValue = true;
    setDate(DateOfDayNumber(DayPart(m_value.Value())));
    m_showingValue = false;
}

} // namespace rodozez
