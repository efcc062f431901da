#pragma once
// Filling the report's patterns: "%d" with integers, "%s" with text, "%.Nf" with exact
// binary fractions, aligned in a width and never cut.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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
    // This value divided by 2^power, exactly.
    ExtendedFloat DividedByPowerOfTwo(int power) const noexcept {
        return {negative, significand, exponent - power};
    }
};

// One argument of a pattern, tagged with its kind.
using ReportArg = std::variant<std::int32_t, std::int64_t, std::string_view, ExtendedFloat>;

// One directive as read from a pattern: "%", optional "-", width, ".precision", type letter.
struct ReportDirective {
    bool leftAlign = false;
    int width = 0;      // 0 to 4096
    int precision = -1; // 0 to 4096; -1 when the directive has none
    char type = 0;      // 'd', 's' or 'f'; 0 when the directive is malformed
};

// A pattern read once, to be filled many times: a run fills its entry pattern for every counted
// entry, and reading the directives again each time would cost more than the filling. Reading
// never fails; a malformed directive is reported by the filling that reaches it.
class ReportPattern {
public:
    explicit ReportPattern(std::string_view pattern);

    // Appends to `out` what FormatReportText(pattern, args, settings) returns. Throws FormatError
    // as FormatReportText does, and then leaves `out` as it was.
    void AppendTo(std::string& out, std::span<const ReportArg> args,
                  const RegionalSettings& settings) const;

private:
    // Literal text, then (unless the step is the last and has none) a directive.
    struct Step {
        std::size_t literalBegin = 0; // in m_literals
        std::size_t literalSize = 0;
        std::size_t directiveBegin = 0; // its text in m_pattern, from "%" to the type letter
        std::size_t directiveSize = 0;  // 0: no directive
        ReportDirective directive;
        bool shortInteger = false; // "%d" right-aligned in a width of at most 20
    };

    std::string m_pattern;
    std::string m_literals; // every step's literal text, "%%" already made "%"
    std::vector<Step> m_steps;
    std::size_t m_sizeHint = 0; // what a filling usually needs, so it grows its result once
};

// The pattern with every directive ("%", optional "-", width, ".precision", type letter d, s or
// f in either case) replaced by the next argument's text, and "%%" by "%". Decimal fractions use
// settings.DecimalMark; "%f" without a precision has 2 decimals; widths count UTF-8 characters.
// Throws FormatError for a directive that is malformed (a width or precision above 4096
// included), that its argument does not fit (a float of 2^16384 or more included) or that has
// no argument left.
std::string FormatReportText(std::string_view pattern, std::span<const ReportArg> args,
                             const RegionalSettings& settings);

// The characters of UTF-8 `text`, as widths count them: a month name such as "März" aligns as 4.
std::size_t CharacterCount(std::string_view text);

inline std::string FormatReportText(std::string_view pattern, std::initializer_list<ReportArg> args,
                                    const RegionalSettings& settings) {
    return FormatReportText(pattern, std::span<const ReportArg>(args.begin(), args.size()),
                            settings);
}

} // namespace rodozez
