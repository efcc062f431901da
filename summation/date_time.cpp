#include "date_time.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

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

std::size_t Min(std::size_t a, std::size_t b) {
    return a < b ? a : b;
}

unsigned TwelveHour(unsigned hour) {
    return hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
}

// Cuts what `text` holds from `start` on after `limit` UTF-8 code points, never inside one.
void CutToCodePoints(std::string& text, std::size_t start, std::size_t limit) {
    if (text.size() - start <= limit)
        return; // fewer bytes than the limit: fewer code points too
    std::size_t points = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && points++ == limit) {
            text.resize(i);
            return;
        }
    }
}

constexpr std::size_t kDateTimeTextLimit = 256;

} // namespace

namespace {

// Reads a picture from left to right. Each Read... reads one token at the front of what is left
// of the picture, tells the parts what it writes and returns how many characters it took.
class PictureReader {
public:
    PictureReader(const RegionalSettings& settings, PictureParts& parts)
        : m_settings(settings), m_parts(parts) {}

    void Read(std::string_view picture) {
        std::size_t pos = 0;
        while (pos < picture.size()) {
            const std::string_view rest = picture.substr(pos);
            const char c = rest.front();
            if (c == '\'' || c == '"')
                pos += ReadQuoted(rest);
            else if (IsAsciiLetter(c))
                pos += ReadLetters(rest);
            else
                pos += ReadOther(c);
        }
    }

private:
    // Text up to the partner quote, or to the end of the picture when there is none.
    std::size_t ReadQuoted(std::string_view rest) {
        const std::size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos) {
            m_parts.Text(rest.substr(1));
            return rest.size();
        }
        m_parts.Text(rest.substr(1, close - 1));
        return close + 1;
    }

    std::size_t ReadOther(char c) {
        if (c == '/')
            m_parts.Text(m_settings.DateMark);
        else if (c == ':')
            m_parts.Text(m_settings.TimeMark);
        else
            m_parts.Text(std::string_view(&c, 1)); // bytes of UTF-8 sequences too, one at a time
        return 1;
    }

    std::size_t ReadLetters(std::string_view rest) {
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
                m_parts.Number(PictureField::YearOfCentury, 2);
            else
                m_parts.Number(PictureField::Year, 4);
            break;
        case 'm':
            if (count <= 2)
                m_parts.Number(PictureField::Month, count);
            else
                m_parts.Name(PictureField::Month, count > 3);
            break;
        case 'd':
            if (count <= 2)
                m_parts.Number(PictureField::Day, count);
            else if (count <= 4)
                m_parts.Name(PictureField::Weekday, count == 4);
            break;
        case 'h': {
            const bool twelveHour = m_markerSeen || MarkerFollowsHour(rest.substr(count));
            m_parts.Number(twelveHour ? PictureField::TwelveHour : PictureField::Hour,
                           Min(count, 2));
            break;
        }
        case 'n':
            m_parts.Number(PictureField::Minute, Min(count, 2));
            break;
        case 's':
            m_parts.Number(PictureField::Second, Min(count, 2));
            break;
        case 'z':
            m_parts.Number(PictureField::Millisecond, Min(count, 3));
            break;
        case 't': // the platform's short and long time pictures take no part here
        case 'g': // era names and years: the Gregorian calendar has none
        case 'e':
            break;
        case 'c':
            m_parts.SpaceIfTime();
            break;
        case 'a':
            return ReadA(rest);
        default:
            m_parts.Text(rest.substr(0, count));
            break;
        }
        return count;
    }

    // Markers and day names are read at a single a, in any letter case, so a run such as
    // "aaaaa" is a day name followed by a plain a.
    std::size_t ReadA(std::string_view rest) {
        if (StartsWithNoCase(rest, "am/pm")) {
            m_parts.DayHalf(rest.substr(0, 2), rest.substr(3, 2));
            m_markerSeen = true;
            return 5;
        }
        if (StartsWithNoCase(rest, "a/p")) {
            m_parts.DayHalf(rest.substr(0, 1), rest.substr(2, 1));
            m_markerSeen = true;
            return 3;
        }
        if (StartsWithNoCase(rest, "ampm")) {
            m_parts.DayHalf(m_settings.AmText, m_settings.PmText);
            m_markerSeen = true;
            return 4;
        }
        if (StartsWithNoCase(rest, "aaaa")) {
            m_parts.Name(PictureField::Weekday, true);
            return 4;
        }
        if (StartsWithNoCase(rest, "aaa")) {
            m_parts.Name(PictureField::Weekday, false);
            return 3;
        }
        m_parts.Text(rest.substr(0, 1));
        return 1;
    }

    const RegionalSettings& m_settings;
    PictureParts& m_parts;
    char m_lastLetter = 0;     // the last letter token, lower case: m after h means minutes
    bool m_markerSeen = false; // an ampm, am/pm or a/p was read: 12-hour clock from here on
};

} // namespace

void ReadPicture(std::string_view picture, const RegionalSettings& settings, PictureParts& parts) {
    PictureReader(settings, parts).Read(picture);
}

// Turns what a picture is made of into the tokens it is written from.
class DateTimePicture::Reader final : public PictureParts {
public:
    Reader(DateTimePicture& picture, const RegionalSettings& settings)
        : m_picture(picture), m_settings(settings) {}

    void Read(std::string_view picture) { ReadPicture(picture, m_settings, *this); }

    // Text next to text is written as one.
    void Text(std::string_view text) override {
        if (!m_picture.m_tokens.empty() && m_picture.m_tokens.back().kind == Kind::Text)
            m_picture.m_texts[m_picture.m_tokens.back().index] += text;
        else
            Add({Kind::Text, Field::Year, 0, AddTexts({text})});
    }

    void Number(Field field, std::size_t digits) override {
        Add({Kind::Number, field, static_cast<std::uint8_t>(digits), 0});
    }

    void Name(Field field, bool full) override {
        if (field == Field::Month)
            AddNames(full ? m_settings.MonthNames : m_settings.MonthAbbrevs, field);
        else
            AddNames(full ? m_settings.DayNames : m_settings.DayAbbrevs, field);
    }

    void DayHalf(std::string_view before, std::string_view after) override {
        Add({Kind::DayHalf, Field::Hour, 0, AddTexts({before, after})});
    }

    void SpaceIfTime() override { Add({Kind::SpaceIfTime, Field::Hour, 0, 0}); }

private:
    void Add(Token token) {
        const bool ofTheDate = token.kind == Kind::Name ||
                               (token.kind == Kind::Number && token.field <= Field::Weekday);
        if (token.kind != Kind::Text && !ofTheDate)
            m_picture.m_dateOnly = false;
        if (ofTheDate)
            m_picture.m_timeOnly = false;
        m_picture.m_tokens.push_back(token);
    }

    std::uint32_t AddTexts(std::initializer_list<std::string_view> texts) {
        const auto index = static_cast<std::uint32_t>(m_picture.m_texts.size());
        for (const std::string_view text : texts)
            m_picture.m_texts.emplace_back(text);
        return index;
    }

    template <std::size_t N> void AddNames(const std::array<std::string, N>& names, Field field) {
        const auto index = static_cast<std::uint32_t>(m_picture.m_texts.size());
        m_picture.m_texts.insert(m_picture.m_texts.end(), names.begin(), names.end());
        Add({Kind::Name, field, 0, index});
    }

    DateTimePicture& m_picture;
    const RegionalSettings& m_settings;
};

namespace {

// Writing a picture leaves this many bytes of slack after its text, so that a short text is
// copied as one block of kSlack bytes, one move instead of a call.
constexpr std::size_t kSlack = 16;

constexpr std::string_view kDigitPairs = "00010203040506070809101112131415161718192021222324"
                                         "25262728293031323334353637383940414243444546474849"
                                         "50515253545556575859606162636465666768697071727374"
                                         "75767778798081828384858687888990919293949596979899";

// `value` in decimal with at least `minDigits` digits (1 to 20) at `pos`; returns its end.
char* WriteNumber(char* pos, std::uint64_t value, std::size_t minDigits) noexcept {
    if (value < 100 && minDigits <= 2) { // nearly every number of a date or a time
        if (value >= 10 || minDigits == 2) {
            std::memcpy(pos, kDigitPairs.data() + value * 2, 2);
            return pos + 2;
        }
        *pos = static_cast<char>('0' + value);
        return pos + 1;
    }
    char digits[20];
    char* const end = digits + sizeof digits;
    char* begin = end;
    do {
        *--begin = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (static_cast<std::size_t>(end - begin) < minDigits)
        *--begin = '0';
    std::memcpy(pos, begin, static_cast<std::size_t>(end - begin));
    return pos + (end - begin);
}

} // namespace

DateTimePicture::DateTimePicture(std::string_view picture, const RegionalSettings& settings) {
    Reader(*this, settings).Read(picture);
    for (const std::string& text : m_texts) {
        m_spans.push_back({m_pool.size(), text.size()});
        m_pool += text;
    }
    m_pool.append(kSlack, ' ');
    for (const Token& token : m_tokens) {
        switch (token.kind) {
        case Kind::Text:
            m_maxSize += m_spans[token.index].size;
            break;
        case Kind::Number: // a year is 64 bits wide, any other field 32
            m_maxSize += token.field <= Field::Year ? 20 : 10;
            break;
        case Kind::Name:
        case Kind::DayHalf: {
            const std::size_t count =
                token.kind == Kind::DayHalf ? 2 : (token.field == Field::Month ? 12 : 7);
            std::size_t longest = 0;
            for (std::size_t i = 0; i < count; ++i)
                longest = std::max(longest, m_spans[token.index + i].size);
            m_maxSize += longest;
            break;
        }
        case Kind::SpaceIfTime:
            m_maxSize += 1;
            break;
        }
    }
    m_texts = {};
}

void DateTimePicture::AppendTo(std::string& out, const DateTimeParts& parts) const {
    const std::size_t start = out.size();
    out.resize(start + m_maxSize + kSlack);
    char* const begin = out.data() + start;
    char* pos = begin;
    // Every token writes at most its share of m_maxSize, so a block copy of kSlack bytes at
    // `pos` always stays within the room made.
    const auto copy = [this, &pos](std::size_t index) {
        const Span& span = m_spans[index];
        std::memcpy(pos, m_pool.data() + span.begin, span.size <= kSlack ? kSlack : span.size);
        pos += span.size;
    };
    for (const Token& token : m_tokens) {
        switch (token.kind) {
        case Kind::Text:
            copy(token.index);
            break;
        case Kind::Number: {
            std::uint64_t value = 0;
            switch (token.field) {
            case Field::YearOfCentury:
                value = static_cast<std::uint64_t>(parts.date.year % 100);
                break;
            case Field::Year:
                value = static_cast<std::uint64_t>(parts.date.year);
                break;
            case Field::Month:
                value = parts.date.month;
                break;
            case Field::Day:
                value = parts.date.day;
                break;
            case Field::Weekday:
                value = parts.weekday;
                break;
            case Field::Hour:
                value = parts.hour;
                break;
            case Field::TwelveHour:
                value = TwelveHour(parts.hour);
                break;
            case Field::Minute:
                value = parts.minute;
                break;
            case Field::Second:
                value = parts.second;
                break;
            case Field::Millisecond:
                value = parts.millisecond;
                break;
            }
            pos = WriteNumber(pos, value, token.digits);
            break;
        }
        case Kind::Name:
            copy(token.index +
                 (token.field == Field::Month ? parts.date.month - 1 : parts.weekday));
            break;
        case Kind::DayHalf:
            copy(token.index + (parts.hour >= 12 ? 1 : 0));
            break;
        case Kind::SpaceIfTime:
            if (parts.hour != 0 || parts.minute != 0 || parts.second != 0)
                *pos++ = ' ';
            break;
        }
    }
    out.resize(start + static_cast<std::size_t>(pos - begin));
}

DateTimeWriter::DateTimeWriter(const RegionalSettings& settings)
    : m_date(settings.DatePicture, settings), m_time(settings.TimePicture, settings) {}

void DateTimeWriter::AppendTo(std::string& out, TDateTime value) {
    if (const std::optional<DateTimeParts> parts = SplitDateTime(value))
        AppendTo(out, *parts);
}

void DateTimeWriter::AppendTime(std::string& out, const DateTimeParts& parts) {
    // A writer that writes one value (DateTimeText) makes no slots, and one whose times of day
    // seldom come again stops keeping them: a kept text that is not met again only costs.
    if (!m_time.TimeOnly() || !m_keepTimes || !std::exchange(m_wroteTime, true)) {
        m_time.AppendTo(out, parts);
        return;
    }
    if (m_timesWritten < kTimesBeforeJudging && ++m_timesWritten == kTimesBeforeJudging &&
        m_timesMetAgain < kTimesBeforeJudging / 4) {
        m_keepTimes = false;
        m_keptTimes = {};
        m_time.AppendTo(out, parts);
        return;
    }
    constexpr int kSlotBits = 9; // 512 kept times: every five minutes of a day, and more
    if (m_keptTimes.empty())
        m_keptTimes.resize(std::size_t{1} << kSlotBits);
    const std::uint32_t millisecond =
        ((parts.hour * 60 + parts.minute) * 60 + parts.second) * 1000 + parts.millisecond;
    // Multiplying by a constant with well-mixed bits spreads times that are multiples of a
    // round interval over all slots.
    KeptTime& kept = m_keptTimes[(millisecond * 0x9E37'79B1u) >> (32 - kSlotBits)];
    if (kept.millisecond == millisecond) {
        ++m_timesMetAgain;
    } else {
        kept.text.clear();
        m_time.AppendTo(kept.text, parts);
        kept.millisecond = millisecond;
    }
    out += kept.text;
}

void DateTimeWriter::AppendTo(std::string& out, const DateTimeParts& parts) {
    const std::size_t start = out.size();
    // Separate pictures: a marker in the date picture does not put the time on the 12-hour clock.
    if (m_date.DateOnly()) {
        if (!m_haveLastDay || parts.dayNumber != m_lastDay) {
            m_lastDate.clear();
            m_date.AppendTo(m_lastDate, parts);
            m_lastDay = parts.dayNumber;
            m_haveLastDay = true;
        }
        out += m_lastDate;
    } else {
        m_date.AppendTo(out, parts);
    }
    if (parts.hour != 0 || parts.minute != 0 || parts.second != 0) {
        out += ' ';
        AppendTime(out, parts);
    }
    // Counted in code points, not bytes: a month name outside ASCII counts once per letter.
    CutToCodePoints(out, start, kDateTimeTextLimit);
}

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

std::string FormatDateTime(std::string_view picture, TDateTime value,
                           const RegionalSettings& settings) {
    std::string out;
    if (const std::optional<DateTimeParts> parts = SplitDateTime(value)) {
        out.reserve(picture.size() + 32);
        DateTimePicture(picture, settings).AppendTo(out, *parts);
    }
    return out;
}

std::string DateTimeText(TDateTime value, const RegionalSettings& settings) {
    std::string out;
    DateTimeWriter(settings).AppendTo(out, value);
    return out;
}

} // namespace rodozez
