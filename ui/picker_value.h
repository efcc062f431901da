#pragma once
// The value a date picker holds: a whole TDateTime, day and time of day together, of which the
// picker shows and edits only the date. The time of day rides along unseen and unchanged.

#include "date_time.h"

namespace rodozez {

// The day part of `value`: the value truncated toward zero (so -1.25 has day part -1).
TDateTime DayPart(TDateTime value) noexcept;

// The time of day of `value`: the absolute value of what is left after the day part, 0 to < 1.
TDateTime TimeOfDay(TDateTime value) noexcept;

// Day part `day` (a whole number) with time of day `time` (0 to < 1): day + time when day is
// 0 or more, day - time when it is negative, as days before day 0 carry their time that way.
TDateTime JoinDayAndTime(TDateTime day, TDateTime time) noexcept;

class PickerValue {
public:
    explicit PickerValue(TDateTime value = 0.0) noexcept : m_value(value), m_note(value) {}

    TDateTime Value() const noexcept { return m_value; }

    // The day of `date` joined with the current time of day.
    void SetDate(TDateTime date) noexcept;

    // The current day joined with the time of day of `time`; nothing happens when the two
    // times of day are already equal.
    void SetTime(TDateTime time) noexcept;

    // The drop-down calendar opens: the current value is noted.
    void CalendarOpened() noexcept;
    // The calendar reports a picked value: taken whole, and it replaces the note.
    void CalendarPicked(TDateTime value) noexcept;
    // The calendar closes: the noted day is set as the date, so closing without a pick
    // leaves the value exactly as it was.
    void CalendarClosed() noexcept;

private:
    TDateTime m_value;
    TDateTime m_note;
};

} // namespace rodozez
