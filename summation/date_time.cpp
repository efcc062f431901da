#include "date_time.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "errors.h"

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

// ---- Writing a picture --------------------------------------------------------------------

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` starts with `word` (lower case), ignoring the letter case of `text`.
bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[i]) != word[i])
            return false;
    return true;
}

bool BeginsDayHalfMarker(std::string_view text) {
    return StartsWithNoCase(text, "am/pm") || StartsWithNoCase(text, "a/p") ||
           StartsWithNoCase(text, "ampm");
}

// Whether the hour token ending where `rest` starts is written on the 12-hour clock by what
// follows it: the first a outside quotes, before any further h, begins a morning/afternoon marker.
bool MarkerFollowsHour(std::string_view rest) {
    char quote = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == 'h' || c == 'H') {
            return false;
        } else if (c == 'a' || c == 'A') {
            return BeginsDayHalfMarker(rest.substr(i));
        }
    }
    return false;
}

void AppendNumber(std::string& out, std::uint64_t value, std::size_t minDigits) {
    char digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = count; i < minDigits; ++i)
        out += '0';
    while (count > 0)
        out += digits[--count];
}

std::size_t Min(std::size_t a, std::size_t b) {
    return a < b ? a : b;
}

unsigned TwelveHour(unsigned hour) {
    return hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
}

// Writes one picture for one split value. Each Write... reads one token at the front of what
// is left of the picture, writes it and returns how many characters it took.
class PictureWriter {
public:
    PictureWriter(std::string& out, const DateTimeParts& parts, const RegionalSettings& settings)
        : m_out(out), m_parts(parts), m_settings(settings) {}

    void Write(std::string_view picture) {
        std::size_t pos = 0;
        while (pos < picture.size()) {
            const std::string_view rest = picture.substr(pos);
            const char c = rest.front();
            if (c == '\'' || c == '"')
                pos += WriteQuoted(rest);
            else if (IsAsciiLetter(c))
                pos += WriteLetters(rest);
            else
                pos += WriteOther(c);
        }
    }

private:
    // Text up to the partner quote, or to the end of the picture when there is none.
    std::size_t WriteQuoted(std::string_view rest) {
        const std::size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos) {
            m_out.append(rest.substr(1));
            return rest.size();
        }
        m_out.append(rest.substr(1, close - 1));
        return close + 1;
    }

    std::size_t WriteOther(char c) {
        if (c == '/')
            m_out += m_settings.DateMark;
        else if (c == ':')
            m_out += m_settings.TimeMark;
        else
            m_out += c; // bytes of UTF-8 sequences too, one at a time
        return 1;
    }

    std::size_t WriteLetters(std::string_view rest) {
        std::size_t count = 1;
        while (count < rest.size() && rest[count] == rest.front())
            ++count;
        char token = Lower(rest.front());
        if (token == 'm' && m_lastLetter == 'h')
            token = 'n';
        m_lastLetter = token;
        switch (token) {
        case 'y':
            if (count <= 2)
                AppendNumber(m_out, static_cast<std::uint64_t>(m_parts.date.year % 100), 2);
            else
                AppendNumber(m_out, static_cast<std::uint64_t>(m_parts.date.year), 4);
            break;
        case 'm':
            if (count <= 2)
                AppendNumber(m_out, m_parts.date.month, count);
            else
                m_out += (count == 3 ? m_settings.MonthAbbrevs
                                     : m_settings.MonthNames)[m_parts.date.month - 1];
            break;
        case 'd':
            if (count <= 2)
                AppendNumber(m_out, m_parts.date.day, count);
            else if (count <= 4)
                m_out +=
                    (count == 3 ? m_settings.DayAbbrevs : m_settings.DayNames)[m_parts.weekday];
            break;
        case 'h': {
            const bool twelveHour = m_markerSeen || MarkerFollowsHour(rest.substr(count));
            AppendNumber(m_out, twelveHour ? TwelveHour(m_parts.hour) : m_parts.hour,
                         Min(count, 2));
            break;
        }
        case 'n':
            AppendNumber(m_out, m_parts.minute, Min(count, 2));
            break;
        case 's':
            AppendNumber(m_out, m_parts.second, Min(count, 2));
            break;
        case 'z':
            AppendNumber(m_out, m_parts.millisecond, Min(count, 3));
            break;
        case 't': // the platform's short and long time pictures take no part here
        case 'g': // era names and years: the Gregorian calendar has none
        case 'e':
            break;
        case 'c':
            if (m_parts.hour != 0 || m_parts.minute != 0 || m_parts.second != 0)
                m_out += ' ';
            break;
        case 'a':
            return WriteA(rest);
        default:
            m_out.append(rest.substr(0, count));
            break;
        }
        return count;
    }

    // Markers and day names are read at a single a, in any letter case, so a run such as
    // "aaaaa" is a day name followed by a plain a.
    std::size_t WriteA(std::string_view rest) {
        const bool afternoon = m_parts.hour >= 12;
        if (StartsWithNoCase(rest, "am/pm")) {
            m_out.append(rest.substr(afternoon ? 3 : 0, 2));
            m_markerSeen = true;
            return 5;
        }
        if (StartsWithNoCase(rest, "a/p")) {
            m_out += rest[afternoon ? 2 : 0];
            m_markerSeen = true;
            return 3;
        }
        if (StartsWithNoCase(rest, "ampm")) {
            m_out += afternoon ? m_settings.PmText : m_settings.AmText;
            m_markerSeen = true;
            return 4;
        }
        if (StartsWithNoCase(rest, "aaaa")) {
            m_out += m_settings.DayNames[m_parts.weekday];
            return 4;
        }
        if (StartsWithNoCase(rest, "aaa")) {
            m_out += m_settings.DayAbbrevs[m_parts.weekday];
            return 3;
        }
        m_out += rest.front();
        return 1;
    }

    std::string& m_out;
    const DateTimeParts& m_parts;
    const RegionalSettings& m_settings;
    char m_lastLetter = 0;     // the last letter token, lower case: m after h means minutes
    bool m_markerSeen = false; // an ampm, am/pm or a/p was written: 12-hour clock from here on
};

// Cuts `text` after `limit` UTF-8 code points, never inside a sequence.
void CutToCodePoints(std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return; // fewer bytes than the limit: fewer code points too
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && points++ == limit) {
            text.resize(i);
            return;
        }
    }
}

constexpr std::size_t kDateTimeTextLimit = 256;

} // namespace

TDateTime EncodeDate(int year, int month, int day) {
    constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        ThrowDateEncode();
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int length = kMonthLength[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > length)
        ThrowDateEncode();
    return static_cast<TDateTime>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
}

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

std::string FormatDateTime(std::string_view picture, TDateTime value,
                           const RegionalSettings& settings) {
    std::string out;
    if (const std::optional<DateTimeParts> parts = SplitDateTime(value)) {
        out.reserve(picture.size() + 32);
        PictureWriter(out, *parts, settings).Write(picture);
    }
    return out;
}

std::string DateTimeText(TDateTime value, const RegionalSettings& settings) {
    std::string out;
    const std::optional<DateTimeParts> parts = SplitDateTime(value);
    if (!parts)
        return out;
    const bool withTime = parts->hour != 0 || parts->minute != 0 || parts->second != 0;
    out.reserve(settings.DatePicture.size() + settings.TimePicture.size() + 32);
    // Separate writers: a marker in the date picture does not put the time on the 12-hour clock.
    PictureWriter(out, *parts, settings).Write(settings.DatePicture);
    if (withTime) {
        out += ' ';
        PictureWriter(out, *parts, settings).Write(settings.TimePicture);
    }
    // Counted in code points, not bytes: a month name outside ASCII counts once per letter.
    CutToCodePoints(out, kDateTimeTextLimit);
    return out;
}

std::string DateTimeText(TDateTime value) {
    return DateTimeText(value, CurrentRegionalSettings());
}

} // namespace rodozez
