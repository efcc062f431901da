#pragma once
// Dates and times as the report writes them: TDateTime values, the proleptic Gregorian
// calendar, Unix time stamps, and pictures such as "m/d/yy" and "h:mm:ss AMPM".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The TDateTime of midnight of a date from 0001-01-01 to 9999-12-31.
// Throws DateEncodeError for any other year, a month outside 1 to 12 or a day the month lacks.
TDateTime EncodeDate(int year, int month, int day);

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

// What a number or a name in a date or time picture stands for.
enum class PictureField : std::uint8_t {
    YearOfCentury,
    Year,
    Month,
    Day,
    Weekday,
    Hour,
    TwelveHour,
    Minute,
    Second,
    Millisecond
};

// Is told, in order, what a date or time picture is made of, as the report's writer reads it: a
// run of one letter is a token, quoted text and other characters are literal, "/" and ":" are the
// settings' marks.
class PictureParts {
public:
    virtual ~PictureParts() = default;
    // Literal text, possibly in several pieces one after another.
    virtual void Text(std::string_view text) = 0;
    // `field` in decimal, with at least `digits` digits.
    virtual void Number(PictureField field, std::size_t digits) = 0;
    // The name of the month or the weekday (`field`), whole or abbreviated.
    virtual void Name(PictureField field, bool full) = 0;
    // `before` before 12:00, `after` from 12:00 on.
    virtual void DayHalf(std::string_view before, std::string_view after) = 0;
    // A space unless the time of day is 00:00:00.
    virtual void SpaceIfTime() = 0;
};

// Reads `picture` with the marks and day-half texts of `settings`, telling `parts` what it holds.
void ReadPicture(std::string_view picture, const RegionalSettings& settings, PictureParts& parts);

// A picture read once, with the marks, names and day-half texts of one settings record, to be
// written for many values.
class DateTimePicture {
public:
    DateTimePicture(std::string_view picture, const RegionalSettings& settings);

    // Appends the picture written for `parts` (as SplitDateTime or SplitUnixTime give them), as
    // FormatDateTime writes it.
    void AppendTo(std::string& out, const DateTimeParts& parts) const;

    // Whether it writes the date alone (no time of day, no marker): its text is then the same
    // for every value of one day number.
    bool DateOnly() const noexcept { return m_dateOnly; }
    // Whether it writes nothing of the date: its text is then the same for every value of one
    // time of day.
    bool TimeOnly() const noexcept { return m_timeOnly; }

private:
    enum class Kind : std::uint8_t {
        Text,        // text `index`
        Number,      // `field`, with at least `digits` digits
        Name,        // text index + month - 1, or index + weekday
        DayHalf,     // text `index` before 12:00, index + 1 from 12:00 on
        SpaceIfTime, // a space unless the time of day is 00:00:00
    };
    using Field = PictureField;
    struct Token {
        Kind kind;
        Field field;
        std::uint8_t digits;
        std::uint32_t index;
    };
    struct Span {
        std::size_t begin; // in m_pool
        std::size_t size;
    };
    class Reader;

    std::vector<std::string> m_texts; // while reading; then moved into m_pool
    std::string m_pool;               // every text, one after another, and slack after the last
    std::vector<Span> m_spans;        // the texts, by index
    std::vector<Token> m_tokens;
    std::size_t m_maxSize = 0; // the most that writing the picture can add
    bool m_dateOnly = true;
    bool m_timeOnly = true;
};

// Writes DateTimeText for many values with one settings record, as a run does for its entries.
// Entries in a row mostly share a day, so the date's text is kept for the last day written; and
// the entries of a log mostly fall on a few hundred times of day, so the time's text is kept
// for the last time of day written in each of a fixed number of slots.
class DateTimeWriter {
public:
    explicit DateTimeWriter(const RegionalSettings& settings);

    // Appends DateTimeText(value, settings) to `out`; nothing when that is empty.
    void AppendTo(std::string& out, TDateTime value);
    // As above, for a value already split by SplitDateTime or SplitUnixTime (parts within the
    // ranges these give).
    void AppendTo(std::string& out, const DateTimeParts& parts);

private:
    struct KeptTime {
        std::uint32_t millisecond = UINT32_MAX; // of the day; none yet
        std::string text;
    };

    void AppendTime(std::string& out, const DateTimeParts& parts);

    DateTimePicture m_date;
    DateTimePicture m_time;
    std::int64_t m_lastDay = 0; // the day number whose date m_lastDate holds
    bool m_haveLastDay = false;
    std::string m_lastDate;
    static constexpr std::uint32_t kTimesBeforeJudging = 4096;

    bool m_wroteTime = false;
    bool m_keepTimes = true;
    std::uint32_t m_timesWritten = 0; // kept or not, up to kTimesBeforeJudging
    std::uint32_t m_timesMetAgain = 0;
    std::vector<KeptTime> m_keptTimes; // made at the second time written
};

// `value` written with `picture` (tokens such as yyyy, mm, dd, hh, nn, ss, zzz, ampm; "/" and
// ":" write the regional date and time marks). Empty when SplitDateTime gives nothing.
std::string FormatDateTime(std::string_view picture, TDateTime value,
                           const RegionalSettings& settings);

// The date in DatePicture, then a space and TimePicture unless hours, minutes and seconds are
// all zero; at most 256 characters (UTF-8 code points, never cut inside one). Empty when
// SplitDateTime gives nothing.
std::string DateTimeText(TDateTime value, const RegionalSettings& settings);

} // namespace rodozez
