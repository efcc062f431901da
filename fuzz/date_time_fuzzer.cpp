// Writes arbitrary values (NaN, infinities and negative values included) with arbitrary pictures
// and regional records. Nothing may crash; for values a run can produce, the text must also say
// the right date and time, checked against the calendar and against the C library's gmtime.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "date_time.h"
#include "errors.h"
#include "fuzz_check.h"
#include "regional_settings.h"

namespace {

using rodozez::RegionalSettings;
using rodozez::TDateTime;

// `value` written with `picture` alone, as the report's writer writes each of its pictures.
std::string PictureText(std::string_view picture, TDateTime value,
                        const RegionalSettings& settings) {
    std::string out;
    if (const std::optional<rodozez::DateTimeParts> parts = rodozez::SplitDateTime(value))
        rodozez::DateTimePicture(picture, settings).AppendTo(out, *parts);
    return out;
}

// 9999-12-31, the last day the calendar writes.
constexpr TDateTime kLastDay = 2958465.0;

RegionalSettings ConsumeSettings(FuzzedDataProvider& in) {
    RegionalSettings settings;
    if (!in.ConsumeBool())
        return settings;
    settings.DateMark = std::string(1, in.ConsumeIntegral<char>());
    settings.TimeMark = std::string(1, in.ConsumeIntegral<char>());
    settings.DatePicture = in.ConsumeRandomLengthString(40);
    settings.AmText = in.ConsumeRandomLengthString(8);
    settings.PmText = in.ConsumeRandomLengthString(8);
    if (in.ConsumeBool()) {
        settings.TimePicture = in.ConsumeRandomLengthString(40);
    } else {
        settings.HourLeadingZero = in.ConsumeBool();
        settings.TwentyFourHour = in.ConsumeBool();
        settings.MarkerBeforeTime = in.ConsumeBool();
        settings.TimePicture = rodozez::BuildTimePicture(
            settings.HourLeadingZero, settings.TwentyFourHour, settings.MarkerBeforeTime);
    }
    if (in.ConsumeBool()) {
        for (auto& name : settings.MonthAbbrevs)
            name = in.ConsumeRandomLengthString(6);
        for (auto& name : settings.MonthNames)
            name = in.ConsumeRandomLengthString(12);
        for (auto& name : settings.DayAbbrevs)
            name = in.ConsumeRandomLengthString(6);
        for (auto& name : settings.DayNames)
            name = in.ConsumeRandomLengthString(12);
    }
    return settings;
}

TDateTime ConsumeValue(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: // any bit pattern: NaN, infinities, subnormals, negative values
        return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    case 1:
        return rodozez::UnixToDateTime(in.ConsumeIntegral<std::int32_t>());
    case 2: // a whole number of seconds, as the run makes them, or near one
        return in.ConsumeFloatingPointInRange(0.0, kLastDay + 0.99999);
    default:
        return static_cast<double>(in.ConsumeIntegralInRange<std::int64_t>(-1, 2958466)) +
               in.ConsumeProbability<double>();
    }
}

int Number(std::string_view text) {
    int value = 0;
    for (char c : text) {
        FUZZ_CHECK(c >= '0' && c <= '9');
        value = value * 10 + (c - '0');
    }
    return value;
}

unsigned MonthLength(std::int64_t year, unsigned month) {
    constexpr unsigned kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kLengths[month - 1];
}

// A value the calendar can write: its text names the date and time it stands for.
void CheckCalendarText(TDateTime value, const RegionalSettings& settings) {
    // Only letters, dots and the time mark's "|"-free stand-ins: nothing here is regional.
    const std::string text = PictureText("yyyy.mm.dd.hh.nn.ss.zzz", value, settings);
    FUZZ_CHECK(text.size() == 23);
    const int year = Number(std::string_view(text).substr(0, 4));
    const int month = Number(std::string_view(text).substr(5, 2));
    const int day = Number(std::string_view(text).substr(8, 2));
    const int hour = Number(std::string_view(text).substr(11, 2));
    const int minute = Number(std::string_view(text).substr(14, 2));
    const int second = Number(std::string_view(text).substr(17, 2));
    const int millisecond = Number(std::string_view(text).substr(20, 3));
    FUZZ_CHECK(year >= 1 && month >= 1 && month <= 12 && day >= 1);
    FUZZ_CHECK(static_cast<unsigned>(day) <= MonthLength(year, static_cast<unsigned>(month)));
    FUZZ_CHECK(hour < 24 && minute < 60 && second < 60);

    const std::int64_t days =
        rodozez::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const long double written =
        static_cast<long double>(days) * 86400000.0L +
        static_cast<long double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond);
    const long double exact = static_cast<long double>(value) * 86400000.0L;
    if (!(std::fabs(written - exact) <= 0.55L)) {
        std::fprintf(stderr, "value %.17g written %s\n", value, text.c_str());
        FUZZ_CHECK(std::fabs(written - exact) <= 0.55L);
    }

    // Names come from the record: weekday 0 is Sunday, and day 0 was a Saturday.
    const auto weekday = static_cast<std::size_t>(((days % 7) + 7 + 6) % 7);
    const auto monthIndex = static_cast<std::size_t>(month - 1);
    FUZZ_CHECK_TEXT(PictureText("dddd", value, settings), settings.DayNames[weekday]);
    FUZZ_CHECK_TEXT(PictureText("ddd", value, settings), settings.DayAbbrevs[weekday]);
    FUZZ_CHECK_TEXT(PictureText("mmmm", value, settings), settings.MonthNames[monthIndex]);
    FUZZ_CHECK_TEXT(PictureText("mmm", value, settings), settings.MonthAbbrevs[monthIndex]);

    // The 12-hour clock: 0 is 12, 13 to 23 are 1 to 11, and the marker follows the hour.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    FUZZ_CHECK_TEXT(PictureText("h ampm", value, settings),
                    std::to_string(hour12) + " " + (hour < 12 ? settings.AmText : settings.PmText));
    FUZZ_CHECK_TEXT(PictureText("h", value, settings), std::to_string(hour));

    // The whole date and time text: the date picture, then the time picture unless midnight.
    std::string whole = PictureText(settings.DatePicture, value, settings);
    if (hour != 0 || minute != 0 || second != 0)
        whole += " " + PictureText(settings.TimePicture, value, settings);
    const std::string got = rodozez::DateTimeText(value, settings);
    if (whole.size() <= 256) {
        FUZZ_CHECK_TEXT(got, whole);
    } else {
        // Cut to 256 bytes, or a little less where that would split a character.
        FUZZ_CHECK(got.size() <= 256 && got.size() >= 253);
        FUZZ_CHECK_TEXT(got, std::string_view(whole).substr(0, got.size()));
    }
}

void CheckUnixTime(std::int32_t stamp) {
    const TDateTime value = rodozez::UnixToDateTime(stamp);
    FUZZ_CHECK(value > 0);
    // The standard library's calendar, the same on every platform (gmtime_r is POSIX only).
    using namespace std::chrono;
    const sys_seconds time{seconds(stamp)};
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    char want[40];
    std::snprintf(want, sizeof want, "%04d-%02u-%02u %02d:%02d:%02d.000",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    const RegionalSettings defaults;
    FUZZ_CHECK_TEXT(PictureText("yyyy-mm-dd hh:nn:ss.zzz", value, defaults), want);
}

void CheckCalendar(std::int64_t days) {
    const rodozez::CivilDate date = rodozez::CivilFromDays(days);
    FUZZ_CHECK(date.month >= 1 && date.month <= 12);
    FUZZ_CHECK(date.day >= 1 && date.day <= MonthLength(date.year, date.month));
    FUZZ_CHECK(rodozez::DaysFromCivil(date.year, date.month, date.day) == days);
}

// A date of the calendar's years is the date of its own day number.
void CheckDayNumber(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > MonthLength(year, static_cast<unsigned>(month)))
        return;
    const rodozez::CivilDate date{year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
    FUZZ_CHECK(rodozez::CivilFromDays(rodozez::DaysFromCivil(date.year, date.month, date.day)) ==
               date);
}

bool IsPictureCharacter(char c) {
    switch (c | 0x20) { // letters in either case
    case 'y':
    case 'm':
    case 'd':
    case 'h':
    case 'n':
    case 's':
    case 'z':
    case 't':
    case 'c':
    case 'a':
    case 'g':
    case 'e':
        return true;
    default:
        return c == '/' || c == ':' || c == '\'' || c == '"';
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const RegionalSettings settings = ConsumeSettings(in);
    const TDateTime value = ConsumeValue(in);
    const std::int32_t stamp = in.ConsumeIntegral<std::int32_t>();
    const std::int64_t days = in.ConsumeIntegralInRange<std::int64_t>(-1000000000, 1000000000);
    const int year = in.ConsumeIntegralInRange(-2, 10001);
    const int month = in.ConsumeIntegralInRange(-1, 14);
    const int day = in.ConsumeIntegralInRange(-1, 33);
    const std::string picture = in.ConsumeRemainingBytesAsString();

    // Whatever the value and picture: no crash, and the date and time text stays in its bounds.
    (void)PictureText(picture, value, settings);
    FUZZ_CHECK(rodozez::DateTimeText(value, settings).size() <= 256);

    // Up to the last millisecond that still rounds into 9999-12-31.
    const bool writable = std::isfinite(value) && value >= 0 && value < kLastDay + 0.99;
    if (writable)
        CheckCalendarText(value, settings);

    // Text that holds no picture letter, mark or quote comes out as it went in; quoted text too.
    if (writable) {
        std::string plain;
        for (char c : picture)
            if (!IsPictureCharacter(c) && c != '\0')
                plain += c;
        FUZZ_CHECK_TEXT(PictureText(plain, value, settings), plain);
        std::string quotable;
        for (char c : picture)
            if (c != '\'' && c != '\0')
                quotable += c;
        FUZZ_CHECK_TEXT(PictureText("'" + quotable + "'", value, settings), quotable);
    }

    CheckUnixTime(stamp);
    CheckCalendar(days);
    CheckDayNumber(year, month, day);
    return 0;
}
