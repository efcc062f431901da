#pragma once
// Dates and times as exact arithmetic: TDateTime values, the proleptic Gregorian calendar, Unix
// time stamps, and a value taken apart into the parts a picture writes.

#include <cstdint>
#include <optional>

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

// The day number (days since 1899-12-30) of a proleptic Gregorian date.
// Preconditions: month 1 to 12, day 1 to 31, |year| below 2^40 (no overflow inside).
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) noexcept {
    // Years start on 1 March, so the leap day is the last day of its year.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400; // 400-year cycles
    const auto yoe = static_cast<unsigned>(y - era * 400); // [0, 399]
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1; // [0, 365]
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy; // [0, 146096]
    // 0000-03-01 is day -693899 after 1899-12-30.
    return era * 146097 + static_cast<std::int64_t>(doe) - 693899;
}

// The proleptic Gregorian date of a day number; defined for every 64-bit day number.
constexpr CivilDate CivilFromDays(std::int64_t days) noexcept {
    // Split into whole 400-year cycles first, so shifting the origin to 0000-03-01 cannot
    // overflow: days = q * 146097 + r.
    std::int64_t q = days / 146097;
    std::int64_t r = days % 146097; // (-146097, 146097)
    if (r < 0) {
        r += 146097; // [0, 146096]
        --q;
    }
    // 1899-12-30 is 693899 days after 0000-03-01, which is 4 cycles and 109511 days.
    std::int64_t era = q + 4;                     // |era| below 2^47
    auto doe = static_cast<unsigned>(r + 109511); // [109511, 255607]
    if (doe >= 146097) {
        doe -= 146097; // [0, 146096]
        ++era;
    }
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);               // [0, 365]
    const unsigned mp = (5 * doy + 2) / 153;                                    // [0, 11]
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;                          // [1, 31]
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;                           // [1, 12]
    const std::int64_t year = era * 400 + static_cast<std::int64_t>(yoe) + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

static_assert(DaysFromCivil(1899, 12, 30) == 0);
static_assert(DaysFromCivil(1970, 1, 1) == 25569);
static_assert(CivilFromDays(25569) == CivilDate{1970, 1, 1});
static_assert(DaysFromCivil(1, 1, 1) == -693593);
static_assert(DaysFromCivil(9999, 12, 31) == 2958465);

// 25569 + t / 86400, with the quotient and the sum each rounded to a 64-bit significand
// (to nearest, ties to even), then the sum rounded to the nearest double. Computed in
// integers, so every conforming compiler gives the same result. Always positive.
TDateTime UnixToDateTime(std::int32_t unixTime) noexcept;

// A TDateTime taken apart for writing, after rounding it to the millisecond.
struct DateTimeParts {
    std::int64_t dayNumber; // days since 1899-12-30; 0 is a Saturday
    CivilDate date;
    unsigned weekday; // 0 Sunday to 6 Saturday
    unsigned hour, minute, second, millisecond;

    bool operator==(const DateTimeParts&) const = default;
};

// Splits `value`: milliseconds are |value| x 86400000 to the nearest (ties to even); a negative
// value is the day before 1899-12-30 that its whole part names, with the time of day taken from
// the magnitude of its fraction. Nothing for NaN, infinities and anything that does not fall
// between 0001-01-01 00:00:00.000 and 9999-12-31 23:59:59.999.
std::optional<DateTimeParts> SplitDateTime(TDateTime value) noexcept;

// SplitDateTime(UnixToDateTime(unixTime)), found from the stamp in integers alone: the stamp's
// UTC day and second, no milliseconds. Every 32-bit stamp gives parts.
DateTimeParts SplitUnixTime(std::int32_t unixTime) noexcept;

// SplitUnixTime for the many stamps of a run, which mostly share their day with the stamp
// before: the date of the last day split is kept, so the calendar is worked out once a day.
class UnixTimeSplitter {
public:
    // What SplitUnixTime(unixTime) gives.
    DateTimeParts Split(std::int32_t unixTime) noexcept;

private:
    std::int64_t m_dayNumber = INT64_MIN; // whose date and weekday are kept; none yet
    CivilDate m_date{};
    unsigned m_weekday = 0;
};

} // namespace rodozez
