#include "log_fields.h"

#include "byte_kinds.h"
#include "errors.h"
#include "fast_digits.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace rodozez {

namespace {

// Splitting. A byte 0 ends the line: nothing after it is looked at. Bytes 1 to 32 are blanks;
// bytes from 127 up are field text like any letter, whatever code page wrote them.

// What ends an unquoted field: a blank, a comma or a byte 0.
constexpr std::array<bool, 256> kEndsField = [] {
    std::array<bool, 256> ends{};
    for (std::size_t byte = 0; byte <= 32; ++byte)
        ends[byte] = true;
    ends[static_cast<unsigned char>(',')] = true;
    return ends;
}();

constexpr bool EndsField(char c) noexcept {
    return kEndsField[static_cast<unsigned char>(c)];
}

// Bytes 1 to 32.
constexpr bool IsBlank(char c) noexcept {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - 1u < 32u;
}

// Stops at the first byte that is no blank; a byte 0 is none, so a caller sees the line end.
const char* SkipBlanks(const char* pos, const char* end) noexcept {
    while (pos != end && IsBlank(*pos))
        ++pos;
    return pos;
}

using fast::kEachByte;
using fast::Load8;

constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080u;

// The end of an unquoted field: its first blank, comma or byte 0, or the end of the line.
// Fields are mostly several digits long, so this looks at eight bytes at a time.
const char* FindFieldEnd(const char* pos, const char* end) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - pos >= 8) {
            const std::uint64_t word = Load8(pos);
            // The lowest high bit left set marks the first byte below 33, or the first comma
            // (a zero byte after the exclusive or): no borrow reaches a byte before either.
            const std::uint64_t commas = word ^ (kEachByte * ',');
            const std::uint64_t found =
                (((word - kEachByte * 33) & ~word) | ((commas - kEachByte) & ~commas)) & kHighBits;
            if (found != 0)
                return pos + std::countr_zero(found) / 8;
            pos += 8;
        }
    }
    while (pos != end && !EndsField(*pos))
        ++pos;
    return pos;
}

// The first double quote or byte 0 from `pos` on, or `end`.
const char* FindQuoteOrZero(const char* pos, const char* end) noexcept {
    while (pos != end && *pos != '"' && *pos != '\0')
        ++pos;
    return pos;
}

// Reads a quoted field from just after its opening quote: a doubled quote stands for one quote,
// a single one closes the field, and a field left open runs to the end of the line. Sets `text`
// to a view of the line when the field holds no doubled quote, else to its text appended to
// `unescaped`, which never grows beyond the rest of the line, so earlier views into it stay
// valid. Returns the position after the closing quote, or the end of the line.
const char* ReadQuotedField(const char* pos, const char*& end, std::string& unescaped,
                            std::string_view& text) {
    const char* quote = FindQuoteOrZero(pos, end);
    if (quote == end || *quote == '\0' || quote + 1 == end || quote[1] != '"') {
        text = std::string_view(pos, static_cast<std::size_t>(quote - pos));
        if (quote != end && *quote == '\0')
            end = quote; // the line ends inside the field
        return quote == end ? end : quote + 1;
    }
    // The rest of the line bounds every unescaped text still to come on it.
    if (unescaped.capacity() - unescaped.size() < static_cast<std::size_t>(end - pos))
        unescaped.reserve(unescaped.size() + static_cast<std::size_t>(end - pos));
    const std::size_t start = unescaped.size();
    for (;;) {
        unescaped.append(pos, quote);
        if (quote == end || *quote == '\0') {
            end = quote;
            break;
        }
        pos = quote + 1;
        if (pos == end || *pos != '"')
            break;
        unescaped += '"';
        quote = FindQuoteOrZero(++pos, end);
    }
    text = std::string_view(unescaped).substr(start);
    return quote == end ? end : pos;
}

// Integers. Each reader takes a position and the end, reads one part of the text and moves the
// position past it; false means the part is not there or its value is out of range. A caller
// accepts the text only when the last part ends exactly at the end.

const char* SkipSpaces(const char* pos, const char* end) noexcept {
    // Only code 32: a tab or any other blank before the number makes the text invalid.
    while (pos != end && *pos == ' ')
        ++pos;
    return pos;
}

constexpr bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

constexpr int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Steps over a "+" or "-"; returns whether it was a "-".
bool ReadSign(const char*& pos, const char* end) noexcept {
    if (pos == end || (*pos != '+' && *pos != '-'))
        return false;
    return *pos++ == '-';
}

bool IsZeroXPrefix(const char* pos, const char* end) noexcept {
    return end - pos >= 2 && pos[0] == '0' && (pos[1] == 'x' || pos[1] == 'X');
}

// "$", "x", "X", "0x" or "0X".
bool ReadHexPrefix32(const char*& pos, const char* end) noexcept {
    if (IsZeroXPrefix(pos, end)) {
        pos += 2;
        return true;
    }
    if (pos != end && (*pos == '$' || *pos == 'x' || *pos == 'X')) {
        ++pos;
        return true;
    }
    return false;
}

// "$", "0x" or "0X": a bare "x" is no prefix for 64-bit numbers.
bool ReadHexPrefix64(const char*& pos, const char* end) noexcept {
    if (IsZeroXPrefix(pos, end)) {
        pos += 2;
        return true;
    }
    if (pos != end && *pos == '$') {
        ++pos;
        return true;
    }
    return false;
}

// The largest value a decimal text may reach, taken apart so that the check before each digit
// needs no division: value * 10 + digit passes `limit` exactly when value > tenth, or value ==
// tenth and digit > lastDigit.
template <typename UInt> struct DecimalLimit {
    UInt tenth;     // limit / 10
    UInt lastDigit; // limit % 10
};

template <typename UInt> constexpr DecimalLimit<UInt> SplitLimit(UInt limit) noexcept {
    return {static_cast<UInt>(limit / 10), static_cast<UInt>(limit % 10)};
}

// Whether the eight bytes at `pos` are all decimal digits; if so, sets `value` to theirs.
// Little-endian machines only.
[[maybe_unused]] bool ReadEightDigits(const char* pos, std::uint64_t& value) noexcept;

// As above, for eight bytes already loaded.
[[maybe_unused]] bool ReadEightDigitWord(std::uint64_t word, std::uint64_t& value) noexcept {
    // Each byte a digit: its high half is 3, and still 3 after adding 6 (no carry leaves a byte
    // whose high half is 3 already).
    if (((word & 0xF0F0'F0F0'F0F0'F0F0u) |
         (((word + kEachByte * 6) & 0xF0F0'F0F0'F0F0'F0F0u) >> 4)) != 0x3333'3333'3333'3333u)
        return false;
    value = fast::EightDigitsValue(word - kEachByte * '0'); // each byte 0 to 9, the first lowest
    return true;
}

bool ReadEightDigits(const char* pos, std::uint64_t& value) noexcept {
    return ReadEightDigitWord(Load8(pos), value);
}

std::uint32_t LoadFour(const char* pos) noexcept {
    std::uint32_t word = 0;
    std::memcpy(&word, pos, sizeof word);
    return word;
}

// The `count` (1 to 7) bytes at `pos` as the last bytes of a little-endian word whose first
// bytes are "0": read with a few fixed-size loads, each byte placed by a shift, where a copy of
// `count` bytes would be a call or a loop.
[[maybe_unused]] std::uint64_t LoadBehindZeros(const char* pos, std::size_t count) noexcept {
    const std::size_t first = 8 - count; // where the first byte goes
    std::uint64_t word = (kEachByte * '0') >> (8 * count);
    if (count >= 4) {
        // Two loads of four that overlap for fewer than eight bytes; the shared bytes agree.
        word |= std::uint64_t{LoadFour(pos)} << (8 * first);
        word |= std::uint64_t{LoadFour(pos + count - 4)} << 32;
    } else {
        // The first, middle and last byte; for one or two bytes some of them coincide.
        const auto byte = [pos](std::size_t i) {
            return std::uint64_t{static_cast<unsigned char>(pos[i])};
        };
        word |= byte(0) << (8 * first);
        word |= byte(count / 2) << (8 * (first + count / 2));
        word |= byte(count - 1) << 56;
    }
    return word;
}

// One or more decimal digits whose value does not exceed the limit. Leading zeros add nothing,
// so they never count toward it. The first `safeDigits` digits cannot pass the limit whatever
// they are (10^safeDigits - 1 is below it), so they are read without a check, eight at a time
// where they come in eights.
template <typename UInt, int safeDigits>
bool ReadDecimal(const char*& pos, const char* end, DecimalLimit<UInt> limit,
                 UInt& value) noexcept {
    const char* const start = pos;
    const char* const safeEnd = end - pos > safeDigits ? pos + safeDigits : end;
    value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t eight = 0;
        while (safeEnd - pos >= 8 && ReadEightDigits(pos, eight)) {
            value = static_cast<UInt>(value * 100'000'000u + eight); // below 10^safeDigits
            pos += 8;
        }
    }
    for (; pos != safeEnd && IsDigit(*pos); ++pos)
        value = static_cast<UInt>(value * 10 + static_cast<UInt>(*pos - '0'));
    if (pos == safeEnd) {
        for (; pos != end && IsDigit(*pos); ++pos) {
            const auto digit = static_cast<UInt>(*pos - '0'); // 0..9
            if (value > limit.tenth || (value == limit.tenth && digit > limit.lastDigit))
                return false; // value * 10 + digit would pass the limit
            value = static_cast<UInt>(value * 10 + digit);
        }
    }
    return pos != start;
}

// Sets `value` to that of `text` when the text is 1 to `maxDigits` decimal digits and nothing
// else, as nearly every field of a log is; returns false for anything else, which the full
// reading then decides. Up to 18 digits, no value can pass a limit.
template <std::size_t maxDigits>
bool ReadPlainDigits(std::string_view text, std::uint64_t& value) noexcept {
    static_assert(maxDigits <= 18);
    if (text.empty() || text.size() > maxDigits)
        return false;
    const char* pos = text.data();
    const char* const end = pos + text.size();
    value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // The digits as one or two words of eight, the first behind as many zeros as make it
        // eight: a word at a time, not a digit, for the time stamps and rates of every line.
        const std::size_t count = text.size();
        if (count <= 16) {
            std::uint64_t high = 0;
            std::uint64_t low = 0;
            if (count <= 8)
                return ReadEightDigitWord(count == 8 ? Load8(pos) : LoadBehindZeros(pos, count),
                                          value);
            if (!ReadEightDigitWord(count == 16 ? Load8(pos) : LoadBehindZeros(pos, count - 8),
                                    high) ||
                !ReadEightDigits(end - 8, low))
                return false;
            value = high * 100'000'000u + low; // below 10^16
            return true;
        }
    }
    for (; pos != end; ++pos) {
        if (!IsDigit(*pos))
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*pos - '0');
    }
    return true;
}

// One or more hexadecimal digits filling at most every bit of UInt: 8 significant digits for
// 32 bits, 16 for 64, after any number of leading zeros.
template <typename UInt> bool ReadHex(const char*& pos, const char* end, UInt& value) noexcept {
    constexpr UInt kLastShiftable = std::numeric_limits<UInt>::max() >> 4;
    const char* start = pos;
    value = 0;
    for (int digit = 0; pos != end && (digit = HexDigitValue(*pos)) >= 0; ++pos) {
        if (value > kLastShiftable)
            return false; // a further significant digit would not fit
        value = static_cast<UInt>(value << 4 | static_cast<UInt>(digit));
    }
    return pos != start;
}

// Where the first `count` bytes (at most 64) of `pos` end a field (a blank, a comma or a byte 0)
// and where they are a double quote, one bit for each byte, the first byte lowest. `lineSize`
// is the whole line's, which may be read up to its end.
struct ByteMasks {
    std::uint64_t ends = 0;
    std::uint64_t quotes = 0;
};

ByteMasks MaskBytes(const char* pos, std::size_t count, std::size_t lineSize) {
    ByteMasks masks;
    std::size_t done = 0;
    const auto maskOf = [](const char* at, std::uint64_t& ends, std::uint64_t& quotes) {
        const SixteenBytes bytes(at);
        ends = bytes.AtMost(32) | bytes.Equal(',');
        quotes = bytes.Equal('"');
    };
    std::uint64_t ends = 0;
    std::uint64_t quotes = 0;
    for (; count - done >= 16; done += 16) {
        maskOf(pos + done, ends, quotes);
        masks.ends |= ends << done;
        masks.quotes |= quotes << done;
    }
    if (done != count && lineSize >= 16) {
        // The last 16 bytes up to `count`, which the line holds; those already seen drop out.
        const std::size_t drop = 16 - (count - done);
        maskOf(pos + count - 16, ends, quotes);
        masks.ends |= (ends >> drop) << done;
        masks.quotes |= (quotes >> drop) << done;
        done = count;
    }
    for (; done != count; ++done) {
        masks.ends |= std::uint64_t{EndsField(pos[done])} << done;
        masks.quotes |= std::uint64_t{pos[done] == '"'} << done;
    }
    return masks;
}

} // namespace

// SplitFields for the usual line: unquoted fields, each but the last taken ended by one space,
// all within the first 64 bytes. Returns false for any other line, which the full reading then
// splits after emptying the list again.
bool SplitPlainLine(std::string_view line, FieldList& fields, std::size_t maxFields) {
    const std::size_t size = line.size();
    if (size == 0 || maxFields == 0)
        return false;
    const std::size_t seen = std::min<std::size_t>(size, 64);
    const ByteMasks masks = MaskBytes(line.data(), seen, size);
    const std::uint64_t opensNone = masks.ends | masks.quotes; // no field starts on these
    if ((opensNone & 1u) != 0)
        return false;
    std::size_t begin = 0; // below 64
    for (;;) {
        const std::uint64_t ahead = masks.ends >> begin;
        std::size_t end = 0;
        if (ahead != 0)
            end = begin + static_cast<std::size_t>(std::countr_zero(ahead));
        else if (size <= 64)
            end = size;
        else
            return false; // the field may go on beyond what was seen
        fields.Append(std::string_view(line.data() + begin, end - begin));
        if (end == size || fields.Size() == maxFields)
            return true;
        // One space, then the line's end or a field that neither a blank, comma nor quote opens.
        if (line[end] != ' ')
            return false;
        begin = end + 1;
        if (begin == size)
            return true;
        if (begin >= 64 || ((opensNone >> begin) & 1u) != 0)
            return false;
    }
}

void SplitFields(std::string_view line, FieldList& fields) {
    SplitFields(line, fields, std::numeric_limits<std::size_t>::max());
}

void SplitFields(std::string_view line, FieldList& fields, std::size_t maxFields) {
    fields.Clear();
    if (SplitPlainLine(line, fields, maxFields))
        return;
    fields.Clear(); // what the quick way took is taken again
    const char* pos = line.data();
    const char* end = pos + line.size(); // moves to the first byte 0 once that is met

    pos = SkipBlanks(pos, end);
    while (pos != end && *pos != '\0' && fields.Size() < maxFields) {
        if (*pos == '"') {
            std::string_view field;
            pos = ReadQuotedField(pos + 1, end, fields.m_unescaped, field);
            fields.Append(field);
        } else {
            const char* fieldEnd = FindFieldEnd(pos, end); // on a comma: an empty field
            fields.Append(std::string_view(pos, static_cast<std::size_t>(fieldEnd - pos)));
            pos = fieldEnd;
        }
        // Blanks and one comma separate fields, so a comma with only blanks after it adds nothing.
        pos = SkipBlanks(pos, end);
        if (pos != end && *pos == ',')
            pos = SkipBlanks(pos + 1, end);
    }
}

namespace {

// The full readings, kept out of line so that the plain-digit way in front of them is a call
// with no registers to save. Each answers whether the text is valid instead of throwing, so that
// a rate can ask both without an exception on its way.
[[gnu::noinline]] bool TryReadInt32(std::string_view text, std::int32_t& result) noexcept {
    const char* const end = text.data() + text.size();
    const char* pos = SkipSpaces(text.data(), end);
    std::uint32_t value = 0;
    if (ReadHexPrefix32(pos, end)) {
        // No sign before the prefix; the digits are the result's bit pattern.
        if (!ReadHex(pos, end, value) || pos != end)
            return false;
        result = static_cast<std::int32_t>(value); // modular: $80000000..$FFFFFFFF are negative
        return true;
    }
    const bool negative = ReadSign(pos, end);
    // 2^31 or 2^31 - 1; below 10^9, any 9 digits fit
    constexpr auto kNegativeLimit = SplitLimit<std::uint32_t>(0x8000'0000u);
    constexpr auto kPositiveLimit = SplitLimit<std::uint32_t>(0x7FFF'FFFFu);
    if (!ReadDecimal<std::uint32_t, 9>(pos, end, negative ? kNegativeLimit : kPositiveLimit,
                                       value) ||
        pos != end)
        return false;
    result = static_cast<std::int32_t>(negative ? 0u - value : value); // 0u - 2^31 is INT32_MIN
    return true;
}

// `signedHex` is set when a sign stands before a hexadecimal prefix, a form only this reading has.
[[gnu::noinline]] bool TryReadInt64(std::string_view text, std::int64_t& result,
                                    bool& signedHex) noexcept {
    const char* const end = text.data() + text.size();
    const char* const number = SkipSpaces(text.data(), end);
    const char* pos = number;
    const bool negative = ReadSign(pos, end);
    const bool hasSign = pos != number;
    std::uint64_t value = 0;
    bool valid = false;
    signedHex = false;
    if (ReadHexPrefix64(pos, end)) {
        signedHex = hasSign;
        valid = ReadHex(pos, end, value); // any 64-bit pattern; "-" negates it below
    } else {
        // 2^63 or 2^63 - 1; below 10^18, any 18 digits fit
        constexpr auto kNegativeLimit = SplitLimit<std::uint64_t>(0x8000'0000'0000'0000u);
        constexpr auto kPositiveLimit = SplitLimit<std::uint64_t>(0x7FFF'FFFF'FFFF'FFFFu);
        valid = ReadDecimal<std::uint64_t, 18>(pos, end, negative ? kNegativeLimit : kPositiveLimit,
                                               value);
    }
    if (!valid || pos != end)
        return false;
    // Negation and the signed view are both modular, so -$8000000000000000 and
    // -9223372036854775808 give INT64_MIN and -$FFFFFFFFFFFFFFFF gives 1, with no overflow.
    result = static_cast<std::int64_t>(negative ? 0u - value : value);
    return true;
}

} // namespace

std::int32_t ParseInt32(std::string_view text) {
    if (std::uint64_t plain = 0; ReadPlainDigits<9>(text, plain))
        return static_cast<std::int32_t>(plain); // below 10^9
    std::int32_t value = 0;
    if (!TryReadInt32(text, value))
        ThrowInvalidNumber(text);
    return value;
}

std::int64_t ParseInt64(std::string_view text) {
    if (std::uint64_t plain = 0; ReadPlainDigits<18>(text, plain))
        return static_cast<std::int64_t>(plain); // below 10^18
    std::int64_t value = 0;
    bool signedHex = false;
    if (!TryReadInt64(text, value, signedHex))
        ThrowInvalidNumber(text);
    return value;
}

std::int64_t ParseRate(std::string_view text) {
    if (std::uint64_t plain = 0; ReadPlainDigits<9>(text, plain))
        return static_cast<std::int64_t>(plain); // below 10^9
    if (std::int32_t narrow = 0; TryReadInt32(text, narrow))
        return narrow;
    // Links above 2^31 bytes per second log rates beyond 32 bits; only those are read wider. A
    // signed hexadecimal text is refused for its form, not its size, and stays refused.
    std::int64_t wide = 0;
    bool signedHex = false;
    if (TryReadInt64(text, wide, signedHex) && !signedHex &&
        (wide < std::numeric_limits<std::int32_t>::min() ||
         wide > std::numeric_limits<std::int32_t>::max()))
        return wide;
    ThrowInvalidNumber(text);
}

} // namespace rodozez
