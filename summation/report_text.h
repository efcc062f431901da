#pragma once
// Filling the report's patterns: "%d" with integers, "%s" with text, "%.Nf" with exact
// binary fractions, aligned in a width and never cut.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "regional_settings.h"

namespace rodozez {

// A binary floating-point value with a 64-bit significand, held exactly and portably:
// (negative ? -1 : 1) * significand * 2^exponent. It holds every 64-bit integer and every
// quotient of one by a power of two, which is what the totals lines need.
struct ExtendedFloat {
    bool negative = false;
    std::uint64_t significand = 0;
    int exponent = 0;

    // The integer's exact value; the most negative 64-bit value included.
    static ExtendedFloat FromInt64(std::int64_t value) noexcept;
    // The double's exact value (finite doubles only; an infinity or NaN gives 0).
    static ExtendedFloat FromDouble(double value) noexcept;
    // This value divided by 2^power, exactly.
    ExtendedFloat DividedByPowerOfTwo(int power) const noexcept {
        return {negative, significand, exponent - power};
    }
};

// One argument of a pattern, tagged with its kind.
using ReportArg = std::variant<std::int32_t, std::int64_t, std::string_view, ExtendedFloat>;

// The pattern with every directive ("%", optional "-", width, ".precision", type letter d, s or
// f in either case) replaced by the next argument's text, and "%%" by "%". Decimal fractions use
// settings.DecimalMark; "%f" without a precision has 2 decimals; widths count UTF-8 characters.
// Throws FormatError for a directive that is malformed (a width or precision above 4096
// included), that its argument does not fit (a float of 2^16384 or more included) or that has
// no argument left.
std::string FormatReportText(std::string_view pattern, std::span<const ReportArg> args,
                             const RegionalSettings& settings);

// As above, with the process-wide regional settings.
std::string FormatReportText(std::string_view pattern, std::span<const ReportArg> args);

inline std::string FormatReportText(std::string_view pattern,
                                    std::initializer_list<ReportArg> args) {
    return FormatReportText(pattern, std::span<const ReportArg>(args.begin(), args.size()));
}

} // namespace rodozez
