/*
 * Parses threshold text into exact decimal ranges and tests 64-bit values against them.
 * ParseCheckRange strips an optional '@', splits at the first ':' and hands each side to
 * ParseNumber, which reads a sign, digits and at most nine decimals into an integer numerator,
 * multiplies it by a unit factor looked up for the quantity, then drops trailing zeros of the
 * fraction. Compare cross-multiplies by powers of ten so that no comparison rounds; the
 * start-above-end check and CheckRangeAlerts both go through it. CheckRangeText and
 * CheckNumberText write a range back out in the base unit, and CheckRangeLimit extracts a
 * whole-number quota from plain upper limits.
 */
#include "check_range.h"

#include <array>
#include <limits>

#include "wide_int.h"

namespace rodozez {
namespace {

// A unit as it must be written after the number, and its multiplier to the quantity's base unit.
struct Unit {
    std::string_view name;
    std::int64_t factor;
};

constexpr std::int64_t kKi = 1024;
constexpr std::int64_t kK = 1000;

// Decimal units are powers of 1000 and binary ones of 1024; "KB" is read as "kB", as disk makers
// and the performance data's "KB" use it.
constexpr std::array kByteUnits{
    Unit{"B", 1},
    Unit{"kB", kK},
    Unit{"KB", kK},
    Unit{"MB", kK* kK},
    Unit{"GB", kK* kK* kK},
    Unit{"TB", kK* kK* kK* kK},
    Unit{"PB", kK* kK* kK* kK* kK},
    Unit{"EB", kK* kK* kK* kK* kK* kK},
    Unit{"KiB", kKi},
    Unit{"MiB", kKi* kKi},
    Unit{"GiB", kKi* kKi* kKi},
    Unit{"TiB", kKi* kKi* kKi* kKi},
    Unit{"PiB", kKi* kKi* kKi* kKi* kKi},
    Unit{"EiB", kKi* kKi* kKi* kKi* kKi* kKi},
};

// Rates are quoted in SI bits per second, as operators and line cards quote them.
constexpr std::array kRateUnits{
    Unit{"bit/s", 1},
    Unit{"kbit/s", kK},
    Unit{"Mbit/s", kK* kK},
    Unit{"Gbit/s", kK* kK* kK},
    Unit{"Tbit/s", kK* kK* kK* kK},
    Unit{"bps", 1},
    Unit{"kbps", kK},
    Unit{"Mbps", kK* kK},
    Unit{"Gbps", kK* kK* kK},
    Unit{"Tbps", kK* kK* kK* kK},
};

constexpr std::array kSecondUnits{
    Unit{"s", 1},
    Unit{"min", 60},
    Unit{"h", 3600},
    Unit{"d", 86400},
};

[[noreturn]] void Fail(std::string_view text, std::string_view why) {
    throw CheckRangeError("Bad threshold \"" + std::string(text) + "\": " + std::string(why));
}

// Names match exactly and case-sensitively, so "kb" or "mb" is an unknown unit.
std::optional<std::int64_t> UnitFactor(std::string_view unit, CheckQuantity quantity) {
    auto find = [unit](const auto& units) -> std::optional<std::int64_t> {
        for (const Unit& u : units)
            if (u.name == unit)
                return u.factor;
        return std::nullopt;
    };
    switch (quantity) {
    case CheckQuantity::Bytes:
        return find(kByteUnits);
    case CheckQuantity::BitRate:
        return find(kRateUnits);
    case CheckQuantity::Seconds:
        return find(kSecondUnits);
    }
    // Reached only for a quantity value outside the three enumerators.
    return std::nullopt;
}

// Indexed by a number's decimals, 0 to kMaxDecimals, so the table needs exactly ten entries.
constexpr std::int64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kMaxDecimals = 9;

// One number of a range, `text` the whole threshold for the messages.
CheckNumber ParseNumber(std::string_view part, CheckQuantity quantity, std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    // At most one sign; the digits are gathered as a positive value and negated at the end.
    if (i < part.size() && (part[i] == '-' || part[i] == '+'))
        negative = part[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t digits = 0;
    int decimals = 0;
    bool anyDigit = false;
    bool point = false;
    for (; i < part.size(); ++i) {
        const char c = part[i];
        // Only the first '.' is a point; a second one ends the digits and starts the unit, so
        // "1.2.3" fails with the unknown unit ".3".
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        anyDigit = true;
        if (point && ++decimals > kMaxDecimals)
            Fail(text, "more than 9 decimals");
        // Rejects digits * 10 + d > kMax before computing it, so the accumulator never overflows.
        if (digits > (kMax - (c - '0')) / 10)
            Fail(text, "too large");
        digits = digits * 10 + (c - '0');
    }
    if (!anyDigit)
        Fail(text, "\"" + std::string(part) + "\" is not a number");
    // The unit is everything after the last digit, with no space allowed: "10 MB" fails on the
    // unit " MB".
    const std::string_view unit = part.substr(i);
    std::int64_t factor = 1;
    if (!unit.empty()) {
        const std::optional<std::int64_t> known = UnitFactor(unit, quantity);
        if (!known)
            Fail(text, "unknown unit \"" + std::string(unit) + "\"");
        factor = *known;
    }
    // The factor applies to the scaled digits: "1.5TiB" gives 15 * 1024^4 = 16492674416640 with
    // one decimal, which the loop below turns into 1649267441664 with none.
    if (digits > kMax / factor)
        Fail(text, "too large");
    CheckNumber number{digits * factor, decimals};
    // Normalises so equal values have equal fields: "2.50" becomes 25/10^1 and "0.0" becomes
    // 0/10^0, which CheckRangeText's comparison with CheckNumber{} relies on.
    while (number.decimals > 0 && number.numerator % 10 == 0) {
        number.numerator /= 10;
        --number.decimals;
    }
    if (negative)
        number.numerator = -number.numerator;
    return number;
}

// Compares a / 10^da with b / 10^db exactly: negative, zero or positive.
int Compare(std::int64_t a, int da, std::int64_t b, int db) {
    // Brings both numbers over the denominator 10^(da + db) in WideInt, since an int64 times 10^9
    // may not fit 64 bits: 3 against 2.5 (25, 1) compares 30 with 25 and gives 1.
    const WideInt left = static_cast<WideInt>(a) * kPowersOfTen[db];
    const WideInt right = static_cast<WideInt>(b) * kPowersOfTen[da];
    return left < right ? -1 : left > right ? 1 : 0;
}

int Compare(std::int64_t value, const CheckNumber& number) {
    return Compare(value, 0, number.numerator, number.decimals);
}

} // namespace

CheckRange ParseCheckRange(std::string_view text, CheckQuantity quantity) {
    CheckRange range;
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == '@') {
        range.alertInside = true;
        rest.remove_prefix(1);
    }
    if (rest.empty())
        Fail(text, "no number");
    const std::size_t colon = rest.find(':');
    // A lone number N means 0:N.
    if (colon == std::string_view::npos) {
        range.start = CheckNumber{};
        range.end = ParseNumber(rest, quantity, text);
    } else {
        const std::string_view start = rest.substr(0, colon);
        const std::string_view end = rest.substr(colon + 1);
        // An empty start such as ":10" is not "~" and fails in ParseNumber; a text after a second
        // colon ends up in the end's unit and fails there.
        if (start != "~")
            range.start = ParseNumber(start, quantity, text);
        if (!end.empty())
            range.end = ParseNumber(end, quantity, text);
    }
    // Equal ends are allowed, so "5:5" is a one-value range.
    if (range.start && range.end &&
        Compare(range.start->numerator, range.start->decimals, range.end->numerator,
                range.end->decimals) > 0)
        Fail(text, "its start is above its end");
    return range;
}

// Both ends are inclusive: with "10" (0:10), 10 does not alert while 11 and -1 do.
bool CheckRangeAlerts(const CheckRange& range, std::int64_t value) {
    const bool inside = (!range.start || Compare(value, *range.start) >= 0) &&
                        (!range.end || Compare(value, *range.end) <= 0);
    return range.alertInside ? inside : !inside;
}

std::string CheckNumberText(const CheckNumber& number) {
    const bool negative = number.numerator < 0;
    // The magnitude as unsigned, so that the smallest int64 keeps its digits.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(number.numerator)
                                             : static_cast<std::uint64_t>(number.numerator);
    std::string digits = std::to_string(magnitude);
    const auto decimals = static_cast<std::size_t>(number.decimals);
    if (decimals > 0) {
        // Pads so at least one digit precedes the point: 5 with two decimals becomes "005", then
        // "0.05".
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return negative ? "-" + digits : digits;
}

std::string CheckRangeText(const CheckRange& range) {
    std::string text = range.alertInside ? "@" : "";
    // "0:10" and "10" both print as "10"; "@" ranges always keep the colon.
    const bool plain =
        !range.alertInside && range.start && *range.start == CheckNumber{} && range.end.has_value();
    if (plain)
        return text + CheckNumberText(*range.end);
    text += range.start ? CheckNumberText(*range.start) : "~";
    text += ':';
    if (range.end)
        text += CheckNumberText(*range.end);
    return text;
}

std::optional<std::int64_t> CheckRangeLimit(const CheckRange& range) {
    if (range.alertInside || !range.end || range.end->numerator < 0)
        return std::nullopt;
    // Since numbers are normalised, a zero start is numerator 0 whatever its decimals.
    if (range.start && (range.start->numerator != 0))
        return std::nullopt;
    // The end is non-negative here, so the division rounds down: 2.5 (25, 1) gives 2.
    return range.end->numerator / kPowersOfTen[range.end->decimals];
}

} // namespace rodozez
