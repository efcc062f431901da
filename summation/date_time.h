#pragma once
// Dates and times as the report writes them: TDateTime values, the proleptic Gregorian
// calendar, Unix time stamps, and pictures such as "m/d/yy" and "h:mm:ss AMPM".

#include <cstdint>
#include <string>
#include <string_view>

#include "regional_settings.h"

namespace rodozez {

// Whole days since 1899-12-30 (day 0); the fraction is the time of day.
using TDateTime = double;

// 1970-01-01 00:00.
inline constexpr TDateTime kUnixEpochDateTime = 25569.0;

struct CivilDate {
    std::int64_t year;
    unsigned month; // 1 to 12
    unsigned day;   // 1 to the month's length

    bool operator==(const CivilDate&) const = default;
};

// The day number (days since 1899-12-30) of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) noexcept;
CivilDate CivilFromDays(std::int64_t days) noexcept;

// The TDateTime of midnight of a date from 0001-01-01 to 9999-12-31; throws DateEncodeError
// for anything else.
TDateTime EncodeDate(int year, int month, int day);

// 25569 + t / 86400, rounded as extended arithmetic rounds it, then to the nearest double.
// The same result on every conforming compiler.
TDateTime UnixToDateTime(std::int32_t unixTime) noexcept;

// `value` written with `picture`, rounded to the millisecond first.
std::string FormatDateTime(std::string_view picture, TDateTime value,
                           const RegionalSettings& settings);

// The date in DatePicture, then a space and TimePicture unless the time is exactly midnight;
// at most 256 characters.
std::string DateTimeText(TDateTime value, const RegionalSettings& settings);

// As above, with the process-wide regional settings.
std::string DateTimeText(TDateTime value);

} // namespace rodozez
