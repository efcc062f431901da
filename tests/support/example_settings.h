#pragma once
// The regional settings that the report's examples are written under, shared by the tests and
// the benchmarks so both speak of the same three users.

#include "regional_settings.h"

namespace rodozez::examples {

// 09.09.2001 01:46:40: a 24-hour clock with leading zeros.
inline RegionalSettings DayMonthYear() {
    RegionalSettings settings;
    settings.DatePicture = "dd.MM.yyyy";
    settings.DateMark = ".";
    settings.TimeMark = ":";
    settings.HourLeadingZero = true;
    settings.TwentyFourHour = true;
    settings.TimePicture = "hh:mm:ss";
    return settings;
}

// 9/9/2001 1:46:40 AM: a 12-hour clock, the marker after the time.
inline RegionalSettings MonthDayYear() {
    RegionalSettings settings;
    settings.DatePicture = "M/d/yyyy";
    settings.DateMark = "/";
    settings.TimeMark = ":";
    settings.HourLeadingZero = false;
    settings.TwentyFourHour = false;
    settings.MarkerBeforeTime = false;
    settings.AmText = "AM";
    settings.PmText = "PM";
    settings.TimePicture = "h:mm:ss AMPM";
    return settings;
}

} // namespace rodozez::examples
