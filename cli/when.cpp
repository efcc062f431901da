#include "when.h"

#include <cstdint>
#include <string>

namespace rodozez {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

[[noreturn]] void ThrowWhen(const std::string& why) {
    throw WhenError(why);
}

[[noreturn]] void ThrowShape() {
    ThrowWhen("expected YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS[.mmm]]");
}

bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at `pos` and moves past them. At most 4 digits, so no overflow.
int ReadDigits(std::string_view text, std::size_t& pos, std::size_t count) {
    if (text.size() - pos < count)
        ThrowShape();
    int value = 0;
    for (std::size_t i = 0; i < count; ++i, ++pos) {
        if (!IsDigit(text[pos]))
            ThrowShape();
        value = value * 10 + (text[pos] - '0');
    }
    return value;
}

void ReadMark(std::string_view text, std::size_t& pos, char mark) {
    if (pos >= text.size() || text[pos] != mark)
        ThrowShape();
    ++pos;
}

// "05" for 5, as the user typed it, for the messages.
std::string TwoDigits(int value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

void CheckRange(const char* name, int value, int highest) {
    if (value > highest)
        ThrowWhen(std::string(name) + " " + TwoDigits(value) + " is not from 00 to " +
                  TwoDigits(highest));
}

bool IsLeapYear(int year) noexcept {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) noexcept {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::string FourDigits(int value) {
    return TwoDigits(value / 100) + TwoDigits(value % 100);
}

// Milliseconds since midnight of the time after the date, or the edge's default.
std::int64_t ReadTimeOfDay(std::string_view text, std::size_t& pos, RangeEdge edge) {
    if (pos == text.size())
        return edge == RangeEdge::Start ? 0 : kMsPerDay - 1;
    if (text[pos] != 'T' && text[pos] != ' ')
        ThrowShape();
    ++pos;
    const int hour = ReadDigits(text, pos, 2);
    ReadMark(text, pos, ':');
    const int minute = ReadDigits(text, pos, 2);
    int second = 0;
    int ms = 0;
    if (pos < text.size()) {
        ReadMark(text, pos, ':');
        second = ReadDigits(text, pos, 2);
        if (pos < text.size()) {
            ReadMark(text, pos, '.');
            // A decimal fraction of the second: ".5" is 500 ms, ".05" is 50 ms.
            int scale = 100;
            const std::size_t first = pos;
            for (; pos < text.size() && IsDigit(text[pos]); ++pos, scale /= 10) {
                if (pos - first == 3)
                    ThrowWhen("milliseconds take 1 to 3 digits");
                ms += (text[pos] - '0') * scale;
            }
            if (pos == first || pos < text.size())
                ThrowShape();
        }
    }
    CheckRange("hour", hour, 23);
    CheckRange("minute", minute, 59);
    CheckRange("second", second, 59);
    return ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1000 + ms; // 0 to 86399999
}

} // namespace

TDateTime ParseWhen(std::string_view text, RangeEdge edge) {
    std::size_t pos = 0;
    const int year = ReadDigits(text, pos, 4);
    ReadMark(text, pos, '-');
    const int month = ReadDigits(text, pos, 2);
    ReadMark(text, pos, '-');
    const int day = ReadDigits(text, pos, 2);
    const std::int64_t ms = ReadTimeOfDay(text, pos, edge);

    if (year == 0)
        ThrowWhen("year 0000 is not from 0001 to 9999");
    if (month < 1 || month > 12)
        ThrowWhen("month " + TwoDigits(month) + " is not from 01 to 12");
    const int monthLength = DaysInMonth(year, month);
    if (day < 1 || day > monthLength)
        ThrowWhen("day " + TwoDigits(day) + " is not from 01 to " + TwoDigits(monthLength) +
                  " in " + FourDigits(year) + "-" + TwoDigits(month));

    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month),
                                            static_cast<unsigned>(day)); // -693593 to 2958465
    // A TDateTime before day 0 carries its time of day as a negative fraction. Both numbers
    // below are exact in a double (|ticks| < 2^48), so the one division rounds once, to the
    // double nearest the exact quotient; adding a separately rounded fraction to the day
    // would sometimes land one step off.
    const std::int64_t ticks = days * kMsPerDay + (days < 0 ? -ms : ms);
    return static_cast<double>(ticks) / static_cast<double>(kMsPerDay);
}

} // namespace rodozez
