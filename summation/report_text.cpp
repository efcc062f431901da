#include "report_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "errors.h"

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

// One directive as read from the pattern.
struct Directive {
    std::size_t end = 0; // one past its type letter, or the pattern's end
    bool leftAlign = false;
    int width = 0;      // 0 to kMaxCount
    int precision = -1; // 0 to kMaxCount; -1 when the directive has none
    char type = 0;      // 'd', 's' or 'f'; 0 when the directive is malformed
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A UTF-8 continuation byte: the second, third or fourth byte of one character.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// Widths count characters, not bytes, so a month name such as "März" aligns as 4.
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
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

// Reads the directive whose "%" is at `start` (not "%%"). A malformed directive still ends
// after its last character, so that the error shows it whole: "%-x", "%12", "%ü".
Directive ReadDirective(std::string_view pattern, std::size_t start) {
    Directive directive;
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
        directive.end = pattern.size(); // the pattern ends inside the directive
        return directive;
    }
    const char letter = pattern[pos];
    directive.end = pos + 1;
    while (directive.end < pattern.size() && IsContinuation(pattern[directive.end]))
        ++directive.end; // the whole character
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

void AppendAligned(std::string& out, std::string_view text, std::size_t characters,
                   const Directive& directive) {
    const auto width = static_cast<std::size_t>(directive.width);
    const std::size_t padding = width > characters ? width - characters : 0;
    if (!directive.leftAlign)
        out.append(padding, ' ');
    out.append(text);
    if (directive.leftAlign)
        out.append(padding, ' ');
}

void AppendInteger(std::string& out, std::int64_t value, const Directive& directive) {
    std::array<char, kMaxIntegerLength> buffer{};
    char* const end = buffer.data() + buffer.size();
    char* begin = end;
    // 0 - value in unsigned arithmetic is the magnitude even for the most negative value.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Two digits per division: this runs for every number of every entry line.
    constexpr std::string_view kPairs = "00010203040506070809101112131415161718192021222324"
                                        "25262728293031323334353637383940414243444546474849"
                                        "50515253545556575859606162636465666768697071727374"
                                        "75767778798081828384858687888990919293949596979899";
    for (; magnitude >= 100; magnitude /= 100) {
        const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
        *--begin = kPairs[pair + 1];
        *--begin = kPairs[pair];
    }
    if (magnitude >= 10) {
        const auto pair = static_cast<std::size_t>(magnitude) * 2;
        *--begin = kPairs[pair + 1];
        *--begin = kPairs[pair];
    } else {
        *--begin = static_cast<char>('0' + magnitude);
    }
    if (value < 0)
        *--begin = '-';
    const auto length = static_cast<std::size_t>(end - begin);
    AppendAligned(out, std::string_view(begin, length), length, directive);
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

// At least the length of FixedText's result, without doing its arithmetic.
std::size_t FixedTextBound(const ExtendedFloat& x, int precision, std::size_t markSize) {
    std::int64_t integerDigits = 1;
    if (x.significand != 0) {
        const std::int64_t magnitudeBits =
            static_cast<std::int64_t>(std::bit_width(x.significand)) + x.exponent;
        // log10(2) < 0.30103; one more digit for a carry
        if (magnitudeBits > 0 && magnitudeBits <= kMaxMagnitudeBits)
            integerDigits = magnitudeBits * 30103 / 100000 + 2;
    }
    return static_cast<std::size_t>(integerDigits + precision) + markSize + 1;
}

int PrecisionOf(const Directive& directive) {
    return directive.precision < 0 ? kDefaultPrecision : directive.precision;
}

// At least the length of the filled pattern, so that the result is allocated once. Stops
// at the first directive the filling will refuse.
std::size_t LengthBound(std::string_view pattern, std::span<const ReportArg> args,
                        std::size_t markSize) {
    std::size_t bound = pattern.size();
    std::size_t next = 0;
    for (std::size_t pos = pattern.find('%'); pos != std::string_view::npos;
         pos = pattern.find('%', pos)) {
        if (pos + 1 < pattern.size() && pattern[pos + 1] == '%') {
            pos += 2;
            continue;
        }
        const Directive directive = ReadDirective(pattern, pos);
        if (directive.type == 0 || next == args.size())
            break;
        const ReportArg& arg = args[next++];
        std::size_t length = kMaxIntegerLength;
        if (const auto* text = std::get_if<std::string_view>(&arg))
            length = text->size();
        else if (const auto* value = std::get_if<ExtendedFloat>(&arg))
            length = FixedTextBound(*value, PrecisionOf(directive), markSize);
        bound += length + static_cast<std::size_t>(directive.width);
        pos = directive.end;
    }
    return bound;
}

void AppendArgument(std::string& out, const Directive& directive, std::string_view text,
                    const ReportArg& arg, const RegionalSettings& settings) {
    switch (directive.type) {
    case 'd':
        if (const auto* value = std::get_if<std::int32_t>(&arg))
            return AppendInteger(out, *value, directive);
        if (const auto* value = std::get_if<std::int64_t>(&arg))
            return AppendInteger(out, *value, directive);
        break;
    case 's':
        if (const auto* value = std::get_if<std::string_view>(&arg))
            return AppendAligned(out, *value, directive.width > 0 ? CharacterCount(*value) : 0,
                                 directive);
        break;
    case 'f':
        if (const auto* value = std::get_if<ExtendedFloat>(&arg)) {
            const std::string fixed =
                FixedText(*value, PrecisionOf(directive), settings.DecimalMark, text);
            return AppendAligned(out, fixed, CharacterCount(fixed), directive);
        }
        break;
    default:
        break;
    }
    ThrowFormatInvalid(text);
}

} // namespace

ExtendedFloat ExtendedFloat::FromInt64(std::int64_t value) noexcept {
    // 0 - value in unsigned arithmetic is the magnitude even for the most negative value.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return {value < 0, magnitude, 0};
}

ExtendedFloat ExtendedFloat::FromDouble(double value) noexcept {
    constexpr int kDigits = std::numeric_limits<double>::digits;
    static_assert(std::numeric_limits<double>::radix == 2 && kDigits <= 64);
    if (!std::isfinite(value) || value == 0)
        return {};
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent); // in [0.5, 1)
    // Below 2^kDigits and whole, so the conversion is exact.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, kDigits));
    return {value < 0, significand, exponent - kDigits};
}

std::string FormatReportText(std::string_view pattern, std::span<const ReportArg> args,
                             const RegionalSettings& settings) {
    std::string out;
    out.reserve(LengthBound(pattern, args, settings.DecimalMark.size()));
    std::size_t next = 0;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const std::size_t percent = pattern.find('%', pos);
        if (percent == std::string_view::npos) {
            out.append(pattern.substr(pos));
            break;
        }
        out.append(pattern.substr(pos, percent - pos));
        if (percent + 1 < pattern.size() && pattern[percent + 1] == '%') {
            out += '%';
            pos = percent + 2;
            continue;
        }
        const Directive directive = ReadDirective(pattern, percent);
        const std::string_view text = pattern.substr(percent, directive.end - percent);
        if (directive.type == 0)
            ThrowFormatInvalid(text);
        if (next == args.size())
            ThrowFormatNoArgument(text);
        AppendArgument(out, directive, text, args[next++], settings);
        pos = directive.end;
    }
    return out;
}

std::string FormatReportText(std::string_view pattern, std::span<const ReportArg> args) {
    return FormatReportText(pattern, args, CurrentRegionalSettings());
}

} // namespace rodozez
