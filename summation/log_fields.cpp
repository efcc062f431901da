#include "log_fields.h"

#include "errors.h"

#include <algorithm>
#include <limits>

namespace rodozez {

namespace {

// Splitting. Every position below lies before the line's first byte 0, so a byte up to 32 is a
// blank; bytes from 127 up are field text like any letter, whatever code page wrote them.

constexpr bool IsBlank(char c) noexcept {
    return static_cast<unsigned char>(c) <= 32;
}

const char* SkipBlanks(const char* pos, const char* end) noexcept {
    while (pos != end && IsBlank(*pos))
        ++pos;
    return pos;
}

// The end of an unquoted field: its first blank or comma, or the end of the line.
const char* FindFieldEnd(const char* pos, const char* end) noexcept {
    while (pos != end && !IsBlank(*pos) && *pos != ',')
        ++pos;
    return pos;
}

// Reads a quoted field from just after its opening quote into `text`: a doubled quote stands for
// one quote, a single one closes the field. Returns the position after the closing quote; a field
// left open runs to the end of the line.
const char* ReadQuotedField(const char* pos, const char* end, std::string& text) {
    for (;;) {
        const char* quote = std::find(pos, end, '"');
        text.append(pos, quote);
        if (quote == end)
            return end;
        pos = quote + 1;
        if (pos == end || *pos != '"')
            return pos;
        text += '"';
        ++pos;
    }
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

// One or more decimal digits whose value does not exceed `limit`. Leading zeros add nothing, so
// they never count toward the limit.
template <typename UInt>
bool ReadDecimal(const char*& pos, const char* end, UInt limit, UInt& value) noexcept {
    const char* start = pos;
    value = 0;
    for (; pos != end && IsDigit(*pos); ++pos) {
        const auto digit = static_cast<UInt>(*pos - '0'); // 0..9
        if (value > (limit - digit) / 10)
            return false; // value * 10 + digit would pass the limit
        value = static_cast<UInt>(value * 10 + digit);
    }
    return pos != start;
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

} // namespace

void SplitFields(std::string_view line, FieldList& fields) {
    SplitFields(line, fields, std::numeric_limits<std::size_t>::max());
}

void SplitFields(std::string_view line, FieldList& fields, std::size_t maxFields) {
    fields.Clear();
    line = line.substr(0, line.find('\0')); // nothing after a byte 0 is looked at
    const char* pos = line.data();
    const char* const end = pos + line.size();

    pos = SkipBlanks(pos, end);
    while (pos != end && fields.Size() < maxFields) {
        std::string& field = fields.AppendField(); // reuses the storage of an earlier line's field
        if (*pos == '"') {
            pos = ReadQuotedField(pos + 1, end, field);
        } else {
            const char* fieldEnd = FindFieldEnd(pos, end); // on a comma: an empty field
            field.assign(pos, fieldEnd);
            pos = fieldEnd;
        }
        // Blanks and one comma separate fields, so a comma with only blanks after it adds nothing.
        pos = SkipBlanks(pos, end);
        if (pos != end && *pos == ',')
            pos = SkipBlanks(pos + 1, end);
    }
}

std::int32_t ParseInt32(std::string_view text) {
    const char* const end = text.data() + text.size();
    const char* pos = SkipSpaces(text.data(), end);
    std::uint32_t value = 0;
    if (ReadHexPrefix32(pos, end)) {
        // No sign before the prefix; the digits are the result's bit pattern.
        if (ReadHex(pos, end, value) && pos == end)
            return static_cast<std::int32_t>(value); // modular: $80000000..$FFFFFFFF are negative
    } else {
        const bool negative = ReadSign(pos, end);
        const std::uint32_t limit = negative ? 0x8000'0000u : 0x7FFF'FFFFu; // 2^31 or 2^31 - 1
        if (ReadDecimal(pos, end, limit, value) && pos == end)
            return static_cast<std::int32_t>(negative ? 0u - value
                                                      : value); // 0u - 2^31 is INT32_MIN
    }
    ThrowInvalidNumber(text);
}

std::int64_t ParseInt64(std::string_view text) {
    const char* const end = text.data() + text.size();
    const char* pos = SkipSpaces(text.data(), end);
    const bool negative = ReadSign(pos, end);
    std::uint64_t value = 0;
    bool valid = false;
    if (ReadHexPrefix64(pos, end)) {
        valid = ReadHex(pos, end, value); // any 64-bit pattern; "-" negates it below
    } else {
        const std::uint64_t limit = negative ? 0x8000'0000'0000'0000u : 0x7FFF'FFFF'FFFF'FFFFu;
        valid = ReadDecimal(pos, end, limit, value);
    }
    if (!valid || pos != end)
        ThrowInvalidNumber(text);
    // Negation and the signed view are both modular, so -$8000000000000000 and
    // -9223372036854775808 give INT64_MIN and -$FFFFFFFFFFFFFFFF gives 1, with no overflow.
    return static_cast<std::int64_t>(negative ? 0u - value : value);
}

} // namespace rodozez
