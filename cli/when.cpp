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

// Reads the time after the date, when there is one, into `parts`.
void ReadTimeOfDay(std::string_view text, std::size_t& pos, WhenParts& parts) {
    if (pos == text.size())
        return;
    if (text[pos] != 'T' && text[pos] != ' ')
        ThrowShape();
    ++pos;
    parts.hasTime = true;
    parts.hour = ReadDigits(text, pos, 2);
    ReadMark(text, pos, ':');
    parts.minute = ReadDigits(text, pos, 2);
    if (pos < text.size()) {
        ReadMark(text, pos, ':');
        parts.second = ReadDigits(text, pos, 2);
        if (pos < text.size()) {
            ReadMark(text, pos, '.');
            // A decimal fraction of the second: ".5" is 500 ms, ".05" is 50 ms.
            parts.hasFraction = true;
            int scale = 100;
            const std::size_t first = pos;
            for (; pos < text.size() && IsDigit(text[pos]); ++pos, scale /= 10) {
                if (pos - first == 3)
                    ThrowWhen("milliseconds take 1 to 3 digits");
                parts.millisecond += (text[pos] - '0') * scale;
            }
            if (pos == first || pos < text.size())
                ThrowShape();
        }
    }
    CheckRange("hour", parts.hour, 23);
    CheckRange("minute", parts.minute, 59);
    CheckRange("second", parts.second, 59);
}

} // namespace

WhenParts ReadWhenParts(std::string_view text) {
    WhenParts parts;
    std::size_t pos = 0;
    parts.year = ReadDigits(text, pos, 4);
    ReadMark(text, pos, '-');
    parts.month = ReadDigits(text, pos, 2);
    ReadMark(text, pos, '-');
    parts.day = ReadDigits(text, pos, 2);
    ReadTimeOfDay(text, pos, parts);

    if (parts.year == 0)
        ThrowWhen("year 0000 is not from 0001 to 9999");
    if (parts.month < 1 || parts.month > 12)
        ThrowWhen("month " + TwoDigits(parts.month) + " is not from 01 to 12");
    const int monthLength = DaysInMonth(parts.year, parts.month);
    if (parts.day < 1 || parts.day > monthLength)
        ThrowWhen("day " + TwoDigits(parts.day) + " is not from 01 to " + TwoDigits(monthLength) +
                  " in " + FourDigits(parts.year) + "-" + TwoDigits(parts.month));
    return parts;
}

TDateTime ParseWhen(std::string_view text, RangeEdge edge) {
    const WhenParts parts = ReadWhenParts(text);
    const std::int64_t ms =
        parts.hasTime
            ? ((std::int64_t{parts.hour} * 60 + parts.minute) * 60 + parts.second) * 1000 +
                  parts.millisecond // 0 to 86399999
            : (edge == RangeEdge::Start ? 0 : kMsPerDay - 1);

    const std::int64_t days = DaysFromCivil(parts.year, static_cast<unsigned>(parts.month),
                                            static_cast<unsigned>(parts.day)); // -693593 to 2958465
    // A TDateTime before day 0 carries its time of day as a negative fraction. Both numbers
    // below are exact in a double (|ticks| < 2^48), so the one division rounds once, to the
    // double nearest the exact quotient; adding a separately rounded fraction to the day
    // would sometimes land one step off.
    const std::int64_t ticks = days * kMsPerDay + (days < 0 ? -ms : ms);
    return static_cast<double>(ticks) / static_cast<double>(kMsPerDay);
}

} // namespace rodozez
