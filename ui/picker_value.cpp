/*
 * Keeps a picker's TDateTime, with date edits replacing only its day part and time edits only its
 * time of day. The calendar calls run opened, then any picks, then closed, and share m_note, whose
 * day is what closing sets.
 */
#include "picker_value.h"

#include <cmath>

namespace rodozez {

TDateTime DayPart(TDateTime value) noexcept {
    return std::trunc(value);
}

// value - trunc(value) is exact for every finite double, so no time of day is lost here.
TDateTime TimeOfDay(TDateTime value) noexcept {
    return std::fabs(value - std::trunc(value));
}

TDateTime JoinDayAndTime(TDateTime day, TDateTime time) noexcept {
    // For day -2 and time 0.25 this gives -2.25, whose DayPart is -2 and whose TimeOfDay is 0.25
    // again.
    return day >= 0.0 ? day + time : day - time;
}

void PickerValue::SetDate(TDateTime date) noexcept {
    m_value = JoinDayAndTime(DayPart(date), TimeOfDay(m_value));
}

void PickerValue::SetTime(TDateTime time) noexcept {
    const TDateTime timeOfDay = TimeOfDay(time);
    if (timeOfDay == TimeOfDay(m_value))
        return;
    m_value = JoinDayAndTime(DayPart(m_value), timeOfDay);
}

void PickerValue::CalendarOpened() noexcept {
    m_note = m_value;
}

void PickerValue::CalendarPicked(TDateTime value) noexcept {
    m_value = value;
    m_note = value;
}

void PickerValue::CalendarClosed() noexcept {
    SetDate(m_note);
}

} // namespace rodozez
