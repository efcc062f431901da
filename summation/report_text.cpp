#include "report_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "errors.h"
#include "fast_digits.h"

namespace rodozez {

namespace {

// A width or precision above this makes the directive invalid: a runaway digit run in a
// pattern must not make one line megabytes long, nor overflow the length arithmetic.
constexpr int kMaxCount = 4096;

// "%f" without a precision writes two decimals.
constexpr int kDefaultPrecision = 2;

// Magnitudes of 2^16384 and above lie beyond the extended format the totals come in; such a
// value is refused instead of being written with tens of thousands of digits.
constexpr std::int64_t kMaxMagnitudeBits = 16384;

// Only this many significant digits of a float are ever written; the places after are 0.
constexpr std::size_t kSignificantDigits = 18;

// "-9223372036854775808" is the longest integer text.
constexpr std::size_t kMaxIntegerLength = 20;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A UTF-8 continuation byte: the second, third or fourth byte of one character.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// Reads the digits at `pos` and moves past all of them. Above kMaxCount the value stops
// growing (it stays at most 10 * kMaxCount + 9), which the caller reads as too large.
int ReadCount(std::string_view pattern, std::size_t& pos) {
    int value = 0;
    for (; pos < pattern.size() && IsDigit(pattern[pos]); ++pos) {
        if (value <= kMaxCount)
            value = value * 10 + (pattern[pos] - '0');
    }
    return value;
}

// Reads the directive whose "%" is at `start` (not "%%") and sets `end` one past its type
// letter, or to the pattern's end. A malformed directive still ends after its last character,
// so that the error shows it whole: "%-x", "%12", "%ü".
ReportDirective ReadDirective(std::string_view pattern, std::size_t start, std::size_t& end) {
    ReportDirective directive;
    bool valid = true;
    std::size_t pos = start + 1;
    if (pos < pattern.size() && pattern[pos] == '-') {
        directive.leftAlign = true;
        ++pos;
    }
    directive.width = ReadCount(pattern, pos);
    valid = directive.width <= kMaxCount;
    if (pos < pattern.size() && pattern[pos] == '.') {
        ++pos;
        valid = valid && pos < pattern.size() && IsDigit(pattern[pos]); // "%.f" has no digits
        directive.precision = ReadCount(pattern, pos);
        valid = valid && directive.precision <= kMaxCount;
    }
    if (pos >= pattern.size()) {
        end = pattern.size(); // the pattern ends inside the directive
        return directive;
    }
    const char letter = pattern[pos];
    end = pos + 1;
    while (end < pattern.size() && IsContinuation(pattern[end]))
        ++end; // the whole character
    if (!valid)
        return directive;
    switch (letter) {
    case 'd':
    case 'D':
        directive.type = 'd';
        break;
    case 's':
    case 'S':
        directive.type = 's';
        break;
    case 'f':
    case 'F':
        directive.type = 'f';
        break;
    default:
        break;
    }
    return directive;
}

// Writes a filling into `out` past its old size. The result is grown in large steps and cut to
// what was written at the end, so that each piece is a copy, not a string append. Beyond what
// the caller asks for, Room always leaves kSlack bytes more: a short piece is then copied as a
// whole block of kSlack bytes, one move instead of a call, and the excess is written over next.
class Writer {
public:
    static constexpr std::size_t kSlack = 16;

    Writer(std::string& out, std::size_t sizeHint) : m_out(out), m_start(out.size()) {
        out.resize(m_start + sizeHint + kSlack);
        m_next = out.data() + m_start;
        m_end = out.data() + out.size();
    }

    // Room for `count` more bytes and kSlack after them; the caller then calls Advance(count).
    char* Room(std::size_t count) {
        if (static_cast<std::size_t>(m_end - m_next) < count + kSlack)
            Grow(count);
        return m_next;
    }
    void Advance(std::size_t count) noexcept { m_next += count; }

    // The `size` bytes at `text`, whose storage goes on for at least kSlack bytes past them.
    void AppendPadded(const char* text, std::size_t size) {
        char* room = Room(size);
        if (size <= kSlack)
            std::memcpy(room, text, kSlack);
        else
            std::memcpy(room, text, size);
        Advance(size);
    }

    // A filling left unfinished (by an error) leaves `out` as it was before it.
    ~Writer() {
        if (!m_finished)
            m_out.resize(m_start);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Leaves `out` holding exactly what was written.
    void Finish() {
        m_out.resize(Used());
        m_finished = true;
    }

private:
    std::size_t Used() const noexcept { return static_cast<std::size_t>(m_next - m_out.data()); }

    void Grow(std::size_t count) {
        const std::size_t used = Used();
        m_out.resize(used + kSlack + std::max(count, m_out.size() - m_start));
        m_next = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }

    std::string& m_out;
    std::size_t m_start;
    char* m_next = nullptr; // where the next piece goes
    char* m_end = nullptr;  // the end of the room made so far
    bool m_finished = false;
};

// `count` spaces at `room`, which has kSlack bytes of room after them.
void WriteSpaces(char* room, std::size_t count) noexcept {
    if (count <= Writer::kSlack)
        std::memset(room, ' ', Writer::kSlack);
    else
        std::memset(room, ' ', count);
}

// `text`, which is `characters` characters long, aligned in the directive's width.
void AppendAligned(Writer& out, std::string_view text, std::size_t characters,
                   const ReportDirective& directive) {
    const auto width = static_cast<std::size_t>(directive.width);
    const std::size_t padding = width > characters ? width - characters : 0;
    char* room = out.Room(padding + text.size());
    if (!directive.leftAlign) {
        WriteSpaces(room, padding);
        room += padding;
    }
    if (!text.empty())
        std::memcpy(room, text.data(), text.size());
    if (directive.leftAlign)
        WriteSpaces(room + text.size(), padding);
    out.Advance(padding + text.size());
}

using fast::EightDigitLanes;

// Stores the word's bytes lowest first, whatever the machine's byte order.
void StoreLowestFirst(char* to, std::uint64_t word) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < 8; ++i, word >>= 8)
            to[i] = static_cast<char>(word & 0xFFu);
    } else {
        std::memcpy(to, &word, sizeof word);
    }
}

// Writes the digits of `value` backwards from `end`, eight at a time, and returns where they
// begin. Up to 7 bytes before that are written over too (leading zeros), so the caller leaves
// room for 24 bytes before `end`.
char* WriteDigitsBackwards(char* end, std::uint64_t value) noexcept {
    constexpr std::uint64_t kEachZero = fast::kEachByte * '0';
    while (value >= 100'000'000u) {
        const std::uint64_t word =
            EightDigitLanes(static_cast<std::uint32_t>(value % 100'000'000u)) + kEachZero;
        end -= 8;
        StoreLowestFirst(end, word);
        value /= 100'000'000u;
    }
    const std::uint64_t digits = EightDigitLanes(static_cast<std::uint32_t>(value));
    const std::uint64_t word = digits + kEachZero;
    StoreLowestFirst(end - 8, word);
    // Leading zeros are the lowest zero bytes; a value of 0 keeps its one digit.
    const auto leadingZeros = digits == 0 ? 7 : std::countr_zero(digits) / 8; // 0 to 7
    return end - 8 + leadingZeros;
}

// The integer and its padding, written straight into the result.
void AppendInteger(Writer& out, std::int64_t value, const ReportDirective& directive) {
    // The digits end in the middle of the buffer, so that a block of kMaxIntegerLength bytes
    // from their first always lies within it: one fixed-size move, not a call. Before them lie
    // the 24 bytes that writing 20 digits eight at a time may touch.
    std::array<char, 24 + kMaxIntegerLength> buffer{};
    char* const end = buffer.data() + 24;
    // 0 - value in unsigned arithmetic is the magnitude even for the most negative value.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* begin = WriteDigitsBackwards(end, magnitude);
    if (value < 0)
        *--begin = '-';
    const auto length = static_cast<std::size_t>(end - begin); // 1 to 20
    const auto width = static_cast<std::size_t>(directive.width);
    const std::size_t padding = width > length ? width - length : 0;
    char* room = out.Room(padding + kMaxIntegerLength);
    if (!directive.leftAlign) {
        WriteSpaces(room, padding);
        room += padding;
    }
    std::memcpy(room, begin, kMaxIntegerLength);
    if (directive.leftAlign)
        WriteSpaces(room + length, padding);
    out.Advance(padding + length);
}

// Right-aligned integers of 0 to 10^16 - 1 in a width of at most kMaxIntegerLength: every
// number of an entry line. The field is written as one block of spaces and the digits as one
// or two words, each stored whole; what a store leaves past the field is written over next.
constexpr std::size_t kShortFieldBlock = 32;

constexpr bool TakesShortInteger(const ReportDirective& directive) noexcept {
    return !directive.leftAlign && directive.width <= static_cast<int>(kMaxIntegerLength);
}

constexpr std::uint64_t kShortIntegerLimit = 10'000'000'000'000'000u; // 10^16

// Writes `value` (below 10^16) as a directive that TakesShortInteger does, at `room`, which
// has kShortFieldBlock bytes; returns the field's size.
std::size_t WriteShortInteger(char* room, std::uint64_t value, std::size_t width) noexcept {
    constexpr std::uint64_t kEachZero = fast::kEachByte * '0';
    constexpr std::uint64_t kEachSpace = fast::kEachByte * ' ';
    // The block, and one word stored from as far in as its last byte allows.
    for (std::size_t i = 0; i < kShortFieldBlock; i += 8)
        StoreLowestFirst(room + i, kEachSpace);
    const auto high = static_cast<std::uint32_t>(value / 100'000'000u); // below 10^8
    const auto low = static_cast<std::uint32_t>(value % 100'000'000u);
    // The leading word: its digits without their leading zeros, shifted to its first bytes.
    const std::uint64_t lead = EightDigitLanes(high != 0 ? high : low);
    const int leadingZeros = lead == 0 ? 7 : std::countr_zero(lead) / 8; // 0 to 7
    const auto leadLength = static_cast<std::size_t>(8 - leadingZeros);
    const std::size_t length = high != 0 ? leadLength + 8 : leadLength; // 1 to 16
    const std::size_t fieldWidth = std::max(width, length);             // at most 20
    char* const first = room + (fieldWidth - length);
    StoreLowestFirst(first, (lead + kEachZero) >> (8 * leadingZeros));
    if (high != 0)
        StoreLowestFirst(first + leadLength, EightDigitLanes(low) + kEachZero);
    return fieldWidth;
}

// An unsigned integer of any size, just enough of one to write a binary fraction in decimal.
class BigUnsigned {
public:
    explicit BigUnsigned(std::uint64_t value) {
        for (; value != 0; value >>= 32)
            m_limbs.push_back(static_cast<std::uint32_t>(value));
    }

    void MultiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : m_limbs) {
            // at most (2^32 - 1)^2 + 2^32 - 1 < 2^64
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            m_limbs.push_back(static_cast<std::uint32_t>(carry));
    }

    void ShiftLeft(std::size_t bits) {
        if (m_limbs.empty())
            return;
        m_limbs.insert(m_limbs.begin(), bits / 32, 0);
        const auto shift = static_cast<unsigned>(bits % 32);
        if (shift == 0)
            return;
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : m_limbs) {
            const std::uint32_t next = limb >> (32 - shift);
            limb = (limb << shift) | carry;
            carry = next;
        }
        if (carry != 0)
            m_limbs.push_back(carry);
    }

    // Divides in place and returns the remainder.
    std::uint32_t DivideBy(std::uint32_t divisor) {
        std::uint64_t remainder = 0;
        for (std::size_t i = m_limbs.size(); i-- > 0;) {
            const std::uint64_t current = (remainder << 32) | m_limbs[i]; // remainder < divisor
            m_limbs[i] = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
        return static_cast<std::uint32_t>(remainder);
    }

    // Its decimal digits, most significant first, without leading zeros; empty for zero.
    // Leaves the number zero.
    std::string TakeDecimalDigits() {
        constexpr std::uint32_t kChunk = 1'000'000'000; // nine digits at a time
        std::vector<std::uint32_t> chunks;              // least significant first
        while (!m_limbs.empty())
            chunks.push_back(DivideBy(kChunk));
        std::string digits;
        digits.reserve(chunks.size() * 9);
        for (std::size_t i = chunks.size(); i-- > 0;) {
            std::array<char, 9> chunk{};
            std::uint32_t value = chunks[i];
            for (std::size_t j = chunk.size(); j-- > 0; value /= 10)
                chunk[j] = static_cast<char>('0' + value % 10);
            digits.append(chunk.data(), chunk.size());
        }
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        return digits;
    }

private:
    std::vector<std::uint32_t> m_limbs; // least significant first, no zero limb at the top
};

// A nonzero value as decimal digits: |x| = 0.digits * 10^exponent, the first digit not 0.
struct DecimalDigits {
    std::string digits;
    std::int64_t exponent = 0;
};

// The exact decimal expansion of significand * 2^exponent (significand not 0). The caller
// keeps the exponent within a few tens of thousands, which bounds the work.
DecimalDigits ExactDecimal(std::uint64_t significand, std::int64_t exponent) {
    if (exponent < 0) {
        // Trailing zero bits only lengthen the arithmetic.
        const std::int64_t spare = std::min<std::int64_t>(std::countr_zero(significand), -exponent);
        significand >>= spare;
        exponent += spare;
    }
    BigUnsigned number(significand);
    std::int64_t scale = 0; // |x| = number / 10^scale
    if (exponent >= 0) {
        number.ShiftLeft(static_cast<std::size_t>(exponent));
    } else {
        // significand / 2^n = significand * 5^n / 10^n
        constexpr std::array<std::uint32_t, 14> kPowersOfFive = {
            1,     5,      25,      125,     625,      3125,      15625,
            78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125};
        scale = -exponent;
        for (std::int64_t left = scale; left > 0; left -= 13)
            number.MultiplyBy(
                kPowersOfFive[static_cast<std::size_t>(std::min<std::int64_t>(left, 13))]);
    }
    DecimalDigits result;
    result.digits = number.TakeDecimalDigits();
    result.exponent = static_cast<std::int64_t>(result.digits.size()) - scale;
    return result;
}

// Adds one unit in the last place of `digits`. When every digit is 9 (or there is none) the
// result is the single digit 1, standing for 1 followed by zeros, one place further left.
void RoundUp(std::string& digits, std::int64_t& exponent) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9')
        --i;
    if (i == 0) {
        digits.assign(1, '1');
        ++exponent;
        return;
    }
    digits.resize(i); // the nines became zeros, which need not be kept
    ++digits[i - 1];
}

// x in fixed notation with `precision` decimals: 18 significant digits, the 18th taken to
// the nearest (a tie to even); then cut at the last decimal, a dropped 5 or more rounding
// away from zero; zero without a sign; places beyond the digits written as 0.
std::string FixedText(const ExtendedFloat& x, int precision, std::string_view decimalMark,
                      std::string_view directive) {
    std::string digits; // empty for zero
    std::int64_t exponent = 0;
    if (x.significand != 0) {
        // 2^(magnitudeBits - 1) <= |x| < 2^magnitudeBits
        const std::int64_t magnitudeBits =
            static_cast<std::int64_t>(std::bit_width(x.significand)) + x.exponent;
        if (magnitudeBits > kMaxMagnitudeBits)
            ThrowFormatInvalid(directive);
        // Below 2^-4(p+2) = 16^-(p+2) < 10^-(p+2) nothing reaches the last decimal, even
        // after rounding: skip the arithmetic, which could otherwise be without bound.
        if (magnitudeBits > -4 * (std::int64_t{precision} + 2)) {
            DecimalDigits exact = ExactDecimal(x.significand, x.exponent);
            digits = std::move(exact.digits);
            exponent = exact.exponent;
        }
    }
    if (digits.size() > kSignificantDigits) {
        const char next = digits[kSignificantDigits];
        const bool beyondHalf =
            digits.find_first_not_of('0', kSignificantDigits + 1) != std::string::npos;
        const bool oddLast = (digits[kSignificantDigits - 1] - '0') % 2 != 0;
        digits.resize(kSignificantDigits);
        if (next > '5' || (next == '5' && (beyondHalf || oddLast)))
            RoundUp(digits, exponent);
    }
    if (!digits.empty()) {
        const std::int64_t kept = exponent + precision; // digits that reach the last decimal
        if (kept < 0) {
            digits.clear();
        } else if (static_cast<std::size_t>(kept) < digits.size()) {
            const char dropped = digits[static_cast<std::size_t>(kept)];
            digits.resize(static_cast<std::size_t>(kept));
            if (dropped >= '5')
                RoundUp(digits, exponent);
        }
    }
    if (digits.empty())
        exponent = 0;

    const auto digitAt = [&digits](std::int64_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < digits.size()
                   ? digits[static_cast<std::size_t>(i)]
                   : '0';
    };
    std::string text;
    text.reserve(static_cast<std::size_t>(std::max<std::int64_t>(exponent, 1) + precision) +
                 decimalMark.size() + 1);
    if (x.negative && !digits.empty())
        text += '-';
    if (exponent <= 0)
        text += '0';
    for (std::int64_t i = 0; i < exponent; ++i)
        text += digitAt(i);
    if (precision > 0)
        text += decimalMark;
    for (std::int64_t i = 0; i < precision; ++i)
        text += digitAt(exponent + i);
    return text;
}

int PrecisionOf(const ReportDirective& directive) {
    return directive.precision < 0 ? kDefaultPrecision : directive.precision;
}

// Writes the argument of one directive; false when the directive does not take its kind.
// Throws FormatError for a float beyond the extended format.
bool AppendArgument(Writer& out, const ReportDirective& directive, std::string_view text,
                    const ReportArg& arg, const RegionalSettings& settings) {
    switch (directive.type) {
    case 'd': {
        std::int64_t value = 0;
        if (const auto* value32 = std::get_if<std::int32_t>(&arg))
            value = *value32;
        else if (const auto* value64 = std::get_if<std::int64_t>(&arg))
            value = *value64;
        else
            break;
        AppendInteger(out, value, directive);
        return true;
    }
    case 's':
        if (const auto* value = std::get_if<std::string_view>(&arg)) {
            AppendAligned(out, *value, directive.width > 0 ? CharacterCount(*value) : 0, directive);
            return true;
        }
        break;
    case 'f':
        if (const auto* value = std::get_if<ExtendedFloat>(&arg)) {
            const std::string fixed =
                FixedText(*value, PrecisionOf(directive), settings.DecimalMark, text);
            AppendAligned(out, fixed, CharacterCount(fixed), directive);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace

// Every entry line counts its date and time, so this looks at eight bytes at a time: text
// without a byte from 128 up is as many characters as bytes, and otherwise a continuation byte
// is one whose top bit is set and whose next bit is clear.
std::size_t CharacterCount(std::string_view text) {
    std::size_t continuations = 0;
    std::size_t pos = 0;
    for (; text.size() - pos >= 8; pos += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + pos, sizeof word);
        // Bit 6 of each byte moved up to bit 7 of the same byte; the order of the bytes in
        // the word does not matter to a count.
        if ((word & 0x8080'8080'8080'8080u) != 0)
            continuations += static_cast<std::size_t>(
                std::popcount(word & ~(word << 1) & 0x8080'8080'8080'8080u));
    }
    for (; pos < text.size(); ++pos)
        continuations += IsContinuation(text[pos]) ? 1u : 0u;
    return text.size() - continuations;
}

ExtendedFloat ExtendedFloat::FromInt64(std::int64_t value) noexcept {
    // 0 - value in unsigned arithmetic is the magnitude even for the most negative value.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return {value < 0, magnitude, 0};
}

ReportPattern::ReportPattern(std::string_view pattern) : m_pattern(pattern) {
    Step step;
    bool malformed = false;
    std::size_t pos = 0;
    while (pos < pattern.size() && !malformed) {
        const std::size_t percent = pattern.find('%', pos);
        if (percent == std::string_view::npos) {
            m_literals.append(pattern.substr(pos));
            break;
        }
        m_literals.append(pattern.substr(pos, percent - pos));
        if (percent + 1 < pattern.size() && pattern[percent + 1] == '%') {
            m_literals += '%';
            pos = percent + 2;
            continue;
        }
        std::size_t end = 0;
        step.directive = ReadDirective(pattern, percent, end);
        step.literalSize = m_literals.size() - step.literalBegin;
        step.directiveBegin = percent;
        step.directiveSize = end - percent;
        step.shortInteger = step.directive.type == 'd' && TakesShortInteger(step.directive);
        m_steps.push_back(step);
        // An integer takes at most 20 characters (a short one a block of 32 while written); a
        // text or a float, a guess of as many.
        m_sizeHint += step.shortInteger
                          ? kShortFieldBlock
                          : std::max<std::size_t>(static_cast<std::size_t>(step.directive.width),
                                                  kMaxIntegerLength);
        // Every filling stops at a malformed directive: nothing after it is ever written.
        malformed = step.directive.type == 0;
        step = Step{};
        step.literalBegin = m_literals.size();
        pos = end;
    }
    if (!malformed) {
        step.literalSize = m_literals.size() - step.literalBegin;
        m_steps.push_back(step);
    }
    m_sizeHint += m_literals.size();
    m_literals.append(Writer::kSlack, ' '); // so that every literal may be copied as a block
}

void ReportPattern::AppendTo(std::string& out, std::span<const ReportArg> args,
                             const RegionalSettings& settings) const {
    Writer writer(out, m_sizeHint);
    const char* const literals = m_literals.data();
    const ReportArg* arg = args.data();
    const ReportArg* const argsEnd = arg + args.size();
    for (const Step& step : m_steps) {
        if (step.shortInteger && arg != argsEnd) {
            // Every number of an entry line comes here, with the text before it: both in one
            // room. Anything else takes the general way.
            std::int64_t value = -1;
            if (const auto* value32 = std::get_if<std::int32_t>(arg))
                value = *value32;
            else if (const auto* value64 = std::get_if<std::int64_t>(arg))
                value = *value64;
            if (value >= 0 && static_cast<std::uint64_t>(value) < kShortIntegerLimit &&
                step.literalSize <= Writer::kSlack) {
                char* const room = writer.Room(Writer::kSlack + kShortFieldBlock);
                std::memcpy(room, literals + step.literalBegin, Writer::kSlack);
                writer.Advance(step.literalSize +
                               WriteShortInteger(room + step.literalSize,
                                                 static_cast<std::uint64_t>(value),
                                                 static_cast<std::size_t>(step.directive.width)));
                ++arg;
                continue;
            }
        }
        writer.AppendPadded(literals + step.literalBegin, step.literalSize);
        if (step.directiveSize == 0)
            break;
        const std::string_view text(m_pattern.data() + step.directiveBegin, step.directiveSize);
        if (step.directive.type == 0)
            ThrowFormatInvalid(text);
        if (arg == argsEnd)
            ThrowFormatNoArgument(text);
        if (!AppendArgument(writer, step.directive, text, *arg++, settings))
            ThrowFormatInvalid(text);
    }
    writer.Finish();
}

std::string FormatReportText(std::string_view pattern, std::span<const ReportArg> args,
                             const RegionalSettings& settings) {
    std::string out;
    ReportPattern(pattern).AppendTo(out, args, settings);
    return out;
}

} // namespace rodozez
