#include "date_arithmetic.h"

#include <bit>
#include <cmath>
#include <cstddef>

namespace rodozez {

namespace {

constexpr std::int64_t kFirstDay = DaysFromCivil(1, 1, 1);     // -693593
constexpr std::int64_t kLastDay = DaysFromCivil(9999, 12, 31); // 2958465
constexpr std::uint64_t kMsPerDay = 86400000;

// Just enough of a 128-bit unsigned integer for the exact roundings below, in plain 64-bit
// pieces so that no compiler extension is needed.
struct U128 {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
};

constexpr U128 ShiftLeft(std::uint64_t value, int shift) { // shift in [0, 127]
    if (shift == 0)
        return {0, value};
    if (shift >= 64)
        return {value << (shift - 64), 0};
    return {value >> (64 - shift), value << shift};
}

constexpr U128 ShiftRight(U128 x, int shift) { // shift in [0, 127]
    if (shift == 0)
        return x;
    if (shift >= 64)
        return {0, x.hi >> (shift - 64)};
    return {x.hi >> shift, (x.lo >> shift) | (x.hi << (64 - shift))};
}

constexpr U128 Add(U128 x, std::uint64_t y) {
    const std::uint64_t lo = x.lo + y;
    return {x.hi + (lo < y ? 1 : 0), lo};
}

constexpr U128 Subtract(U128 x, std::uint64_t y) { // y <= x
    return {x.hi - (x.lo < y ? 1 : 0), x.lo - y};
}

constexpr U128 Multiply(std::uint64_t x, std::uint32_t y) {
    const std::uint64_t low = (x & 0xFFFFFFFFu) * y; // below 2^64
    const std::uint64_t high = (x >> 32) * y;        // below 2^64
    return Add(ShiftLeft(high, 32), low);
}

// The quotient, with the remainder in `remainder`; divisor below 2^32.
constexpr U128 Divide(U128 x, std::uint32_t divisor, std::uint64_t& remainder) {
    const std::uint64_t limbs[4] = {x.hi >> 32, x.hi & 0xFFFFFFFFu, x.lo >> 32, x.lo & 0xFFFFFFFFu};
    std::uint64_t quotient[4] = {};
    std::uint64_t r = 0; // below divisor, so r << 32 fits
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t current = (r << 32) | limbs[i];
        quotient[i] = current / divisor;
        r = current % divisor;
    }
    remainder = r;
    return {(quotient[0] << 32) | quotient[1], (quotient[2] << 32) | quotient[3]};
}

constexpr int BitLength(U128 x) {
    return static_cast<int>(x.hi != 0 ? 64 + std::bit_width(x.hi) : std::bit_width(x.lo));
}

constexpr bool Bit(U128 x, int n) { // n in [0, 127]
    return ((n >= 64 ? x.hi >> (n - 64) : x.lo >> n) & 1) != 0;
}

constexpr bool AnyBitBelow(U128 x, int n) { // bits 0 to n - 1; n in [0, 128]
    if (n <= 0)
        return false;
    if (n >= 128)
        return x.hi != 0 || x.lo != 0;
    if (n >= 64)
        return x.lo != 0 || (n > 64 && (x.hi << (128 - n)) != 0);
    return (x.lo << (64 - n)) != 0;
}

// x / 2^shift taken to the nearest integer, ties to even; the result must fit in 64 bits.
constexpr std::uint64_t ShiftRightRounded(U128 x, int shift) {
    if (shift <= 0)
        return x.lo;
    if (shift > 128)
        return 0;
    const std::uint64_t kept = shift == 128 ? 0 : ShiftRight(x, shift).lo;
    const bool half = Bit(x, shift - 1);
    const bool rest = AnyBitBelow(x, shift - 1);
    return half && (rest || (kept & 1) != 0) ? kept + 1 : kept;
}

// A positive number as significand x 2^exponent, the significand having at most `bits` bits.
struct Rounded {
    std::uint64_t significand;
    int exponent;
};

// x (plus something below its last bit when `sticky`) rounded to `bits` significant bits
// (53 to 64), to nearest, ties to even. A caller with `sticky` set passes more than `bits` bits.
constexpr Rounded RoundToBits(U128 x, bool sticky, int bits) {
    const int length = BitLength(x);
    if (length <= bits)
        return {x.lo, 0};
    int dropped = length - bits;
    std::uint64_t significand = ShiftRight(x, dropped).lo;
    const bool half = Bit(x, dropped - 1);
    const bool rest = sticky || AnyBitBelow(x, dropped - 1);
    if (half && (rest || (significand & 1) != 0)) {
        ++significand;
        // Carried out of the top: 0 after wrapping at 64 bits, or 2^bits below that.
        if (significand == 0 || (bits < 64 && (significand >> bits) != 0)) {
            significand = std::uint64_t{1} << (bits - 1);
            ++dropped;
        }
    }
    return {significand, dropped};
}

// ---- Splitting a value --------------------------------------------------------------------

// round(|value| x 86400000) without rounding the product first: |value| = m x 2^(e - 53) with m
// an integer below 2^53, and 86400000 = 84375 x 2^10, so the count is m x 84375 (below 2^70)
// shifted right by 43 - e. Precondition: |value| below 2^22.
std::uint64_t MillisecondCount(double magnitude) {
    if (magnitude == 0)
        return 0;
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent); // [0.5, 1)
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    return ShiftRightRounded(Multiply(significand, 84375), 43 - exponent); // shift >= 21
}

} // namespace

TDateTime UnixToDateTime(std::int32_t unixTime) noexcept {
    if (unixTime == 0)
        return kUnixEpochDateTime;
    const bool negative = unixTime < 0;
    const auto magnitude =
        static_cast<std::uint64_t>(negative ? -std::int64_t{unixTime} : std::int64_t{unixTime});
    // t / 86400 = t / 675 / 2^7. Dividing t x 2^75 (below 2^107) by 675 leaves a quotient of
    // 66 to 98 bits, plenty to round to 64 with the remainder as the sticky bit.
    constexpr int kScale = 75;
    std::uint64_t remainder = 0;
    const U128 scaled = Divide(ShiftLeft(magnitude, kScale), 675, remainder);
    const Rounded quotient = RoundToBits(scaled, remainder != 0, 64);
    // quotient = significand x 2^-shift, shift in [48, 80]
    const int shift = kScale + 7 - quotient.exponent;
    // 25569 x 2^shift is below 2^95, and the sum stays positive: |t / 86400| < 24856.
    const U128 epoch = ShiftLeft(25569, shift);
    const U128 sum =
        negative ? Subtract(epoch, quotient.significand) : Add(epoch, quotient.significand);
    const Rounded extended = RoundToBits(sum, false, 64);
    const Rounded nearest = RoundToBits(U128{0, extended.significand}, false, 53);
    return std::ldexp(static_cast<double>(nearest.significand),
                      nearest.exponent + extended.exponent - shift);
}

std::optional<DateTimeParts> SplitDateTime(TDateTime value) noexcept {
    const double magnitude = std::fabs(value);
    // Rejects NaN and infinities too; 2^22 days reach well past 9999-12-31.
    if (!(magnitude < 4194304.0))
        return std::nullopt;
    const std::uint64_t count = MillisecondCount(magnitude); // below 2^49
    const auto wholeDays = static_cast<std::int64_t>(count / kMsPerDay);
    const std::int64_t dayNumber = value < 0 ? -wholeDays : wholeDays;
    if (dayNumber < kFirstDay || dayNumber > kLastDay)
        return std::nullopt;
    const auto ms = static_cast<unsigned>(count % kMsPerDay); // [0, 86399999]
    // Day 0 is a Saturday; the weekday counts from Sunday.
    const auto weekday = static_cast<unsigned>(((dayNumber + 6) % 7 + 7) % 7);
    return DateTimeParts{dayNumber,       CivilFromDays(dayNumber), weekday,  ms / 3600000,
                         ms / 60000 % 60, ms / 1000 % 60,           ms % 1000};
}

namespace {

// A stamp's day number (days since 1899-12-30) and second of that UTC day.
struct UnixDay {
    std::int64_t dayNumber; // [713, 50424]
    unsigned second;        // [0, 86399]
};

UnixDay SplitUnixDay(std::int32_t unixTime) noexcept {
    // Whole days since 1970-01-01, rounded down, and the second of that day.
    const std::int64_t seconds = unixTime;
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400; // [-24856, 24855]
    return {days + 25569, static_cast<unsigned>(seconds - days * 86400)};
}

// Day 0 is a Saturday; the weekday counts from Sunday.
unsigned WeekdayOf(std::int64_t dayNumber) noexcept {
    return static_cast<unsigned>((dayNumber + 6) % 7); // dayNumber is positive here
}

} // namespace

DateTimeParts SplitUnixTime(std::int32_t unixTime) noexcept {
    const UnixDay day = SplitUnixDay(unixTime);
    return {day.dayNumber,
            CivilFromDays(day.dayNumber),
            WeekdayOf(day.dayNumber),
            day.second / 3600,
            day.second / 60 % 60,
            day.second % 60,
            0};
}

DateTimeParts UnixTimeSplitter::Split(std::int32_t unixTime) noexcept {
    const UnixDay day = SplitUnixDay(unixTime);
    if (day.dayNumber != m_dayNumber) {
        m_dayNumber = day.dayNumber;
        m_date = CivilFromDays(day.dayNumber);
        m_weekday = WeekdayOf(day.dayNumber);
    }
    return {day.dayNumber,        m_date,          m_weekday, day.second / 3600,
            day.second / 60 % 60, day.second % 60, 0};
}

} // namespace rodozez
