// Fills patterns with argument lists. Half the inputs build a pattern from pieces whose text is
// known alone (literal text, "%%", directives with their arguments) and check that the whole is
// the pieces' texts joined, or the first piece's error; the other half throw arbitrary bytes at
// the pattern reader, which must give text or a FormatError, never anything else.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "fuzz_check.h"
#include "regional_settings.h"
#include "report_text.h"

namespace {

using rodozez::ExtendedFloat;
using rodozez::FormatError;
using rodozez::RegionalSettings;
using rodozez::ReportArg;

enum class Kind { Int32, Int64, Text, Float };

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A value that an x86 extended float can hold: the exponent stays within its 15 bits.
ExtendedFloat ConsumeFloat(FuzzedDataProvider& in) {
    ExtendedFloat value;
    value.negative = in.ConsumeBool();
    value.significand = in.ConsumeIntegral<std::uint64_t>();
    value.exponent = in.ConsumeBool() ? in.ConsumeIntegralInRange(-80, 20)
                                      : in.ConsumeIntegralInRange(-16445, 16320);
    return value;
}

long double ToLongDouble(const ExtendedFloat& value) {
    const long double magnitude =
        std::ldexp(static_cast<long double>(value.significand), value.exponent);
    return value.negative ? -magnitude : magnitude;
}

// Arguments are views, so their texts live here until the pattern is filled.
struct ArgList {
    std::deque<std::string> texts;
    std::vector<ReportArg> args;

    Kind Add(FuzzedDataProvider& in) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            args.emplace_back(in.ConsumeIntegral<std::int32_t>());
            return Kind::Int32;
        case 1:
            args.emplace_back(in.ConsumeIntegral<std::int64_t>());
            return Kind::Int64;
        case 2:
            texts.push_back(in.ConsumeRandomLengthString(40));
            args.emplace_back(std::string_view(texts.back()));
            return Kind::Text;
        default:
            args.emplace_back(ConsumeFloat(in));
            return Kind::Float;
        }
    }
};

// Widths count UTF-8 characters (bytes other than 0x80 to 0xBF), so a name such as "März"
// aligns as four.
std::string Aligned(std::string body, std::size_t width, bool left) {
    const auto characters =
        static_cast<std::size_t>(std::count_if(body.begin(), body.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    if (characters >= width)
        return body;
    const std::string fill(width - characters, ' ');
    return left ? body + fill : fill + body;
}

std::string Decimal(std::int64_t value) {
    // Built by hand so the most negative value needs no special case in the reading.
    const bool negative = value < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
}

// The text of a fixed-point directive alone, checked for its shape and value.
void CheckFixed(std::string_view text, const ExtendedFloat& value, std::size_t width, bool left,
                std::size_t precision, char mark) {
    FUZZ_CHECK(text.size() >= width);
    std::string_view body = text;
    if (text.size() > width) {
        // No filling at all: the body is the whole text.
    } else if (left) {
        body = body.substr(0, body.find_last_not_of(' ') + 1);
    } else {
        body.remove_prefix(body.find_first_not_of(' '));
    }
    if (mark == ' ' && left && precision > 0)
        return; // the filling and the mark cannot be told apart
    const bool negative = body.starts_with('-');
    if (negative)
        body.remove_prefix(1);
    const std::size_t tail = precision == 0 ? 0 : precision + 1;
    FUZZ_CHECK(body.size() > tail);
    const std::string_view whole = body.substr(0, body.size() - tail);
    const std::string_view fraction =
        precision == 0 ? std::string_view() : body.substr(whole.size() + 1);
    if (precision > 0)
        FUZZ_CHECK(body[whole.size()] == mark);
    for (char c : whole)
        FUZZ_CHECK(IsDigit(c));
    for (char c : fraction)
        FUZZ_CHECK(IsDigit(c));
    FUZZ_CHECK(whole.size() == 1 || whole[0] != '0'); // no leading zeros

    // At most 18 significant digits; the places after them are zeros.
    std::string digits = std::string(whole) + std::string(fraction);
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos) {
        FUZZ_CHECK(!negative); // a value that shows as zero has no sign
    } else {
        FUZZ_CHECK(negative == value.negative);
        const std::size_t lastAllowed = firstSignificant + 18;
        if (digits.size() > lastAllowed)
            FUZZ_CHECK(digits.find_first_not_of('0', lastAllowed) == std::string::npos);
    }

    // Within half a unit of the last decimal, plus what cutting to 18 digits may lose.
    const long double want = ToLongDouble(value);
    if (std::fabs(want) < 1e18L && precision <= 30) {
        const std::string plain =
            (negative ? "-" : "") + std::string(whole) + "." + std::string(fraction) + "0";
        const long double got = std::strtold(plain.c_str(), nullptr);
        const long double slack =
            0.5L * std::pow(10.0L, -static_cast<long double>(precision)) * (1 + 1e-15L) +
            std::fabs(want) * 1e-17L + 1e-4900L;
        if (!(std::fabs(got - want) <= slack)) {
            std::fprintf(stderr, "value %.25Lg written '%s' with %zu decimals\n", want,
                         std::string(text).c_str(), precision);
            FUZZ_CHECK(std::fabs(got - want) <= slack);
        }
    }
}

std::string InvalidMessage(std::string_view directive) {
    return "Format '" + std::string(directive.substr(0, 31)) +
           "' invalid or incompatible with argument";
}

std::string NoArgumentMessage(std::string_view directive) {
    return "No argument for format '" + std::string(directive.substr(0, 31)) + "'";
}

// The reader takes a type letter as a whole UTF-8 character, so bytes 0x80 to 0xBF right after
// a letter that is no type letter may end up in the message's directive: harmless, as the letter
// is refused either way.
std::string WithoutTrailingContinuations(std::string message) {
    const std::size_t quote = message.rfind("' invalid or incompatible with argument");
    if (quote == std::string::npos)
        return message;
    std::size_t from = quote;
    while (from > 0 && (static_cast<unsigned char>(message[from - 1]) & 0xC0) == 0x80)
        --from;
    return message.erase(from, quote - from);
}

std::optional<std::string> Fill(std::string_view pattern, const std::vector<ReportArg>& args,
                                const RegionalSettings& settings, std::string* error) {
    try {
        return rodozez::FormatReportText(pattern, args, settings);
    } catch (const FormatError& e) {
        *error = e.what();
        return std::nullopt;
    }
}

// The pattern built piece by piece: what it must give, or the error it must raise.
void Structured(FuzzedDataProvider& in, const RegionalSettings& settings) {
    std::string pattern;
    std::string want;
    std::optional<std::string> wantError;
    ArgList list;
    bool afterDirective = false;
    const std::size_t pieces = in.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        if (in.ConsumeBool()) {
            std::string literal = in.ConsumeRandomLengthString(20);
            // The reader takes a type letter as a whole UTF-8 character, so bytes 0x80 to 0xBF
            // right after one belong to it; well-formed text never puts them there.
            if (afterDirective)
                while (!literal.empty() && (static_cast<unsigned char>(literal[0]) & 0xC0) == 0x80)
                    literal.erase(0, 1);
            afterDirective = afterDirective && literal.empty();
            for (char c : literal) {
                pattern += c;
                if (c == '%')
                    pattern += '%'; // written as "%%", it stands for one "%"
            }
            want += literal;
            continue;
        }
        const bool left = in.ConsumeBool();
        const std::size_t width =
            in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<std::size_t>(0, 120);
        const std::size_t zeros = in.ConsumeIntegralInRange<std::size_t>(0, 2);
        const char type = in.PickValueInArray(
            {'d', 'D', 's', 'S', 'f', 'F', 'd', 's', 'f', 'x', 'g', 'e', 'u', 'p', 'n', 'm'});
        const bool fixed = type == 'f' || type == 'F';
        const std::size_t precision = fixed ? in.ConsumeIntegralInRange<std::size_t>(0, 24) : 0;
        std::string directive = "%";
        if (left)
            directive += '-';
        if (width > 0)
            directive += std::string(zeros, '0') + std::to_string(width);
        if (fixed)
            directive += "." + std::to_string(precision);
        directive += type;
        pattern += directive;
        afterDirective = true;

        const bool typeLetter = fixed || type == 'd' || type == 'D' || type == 's' || type == 'S';
        // Which fault a letter that is no type letter and a missing argument together raise is
        // nobody's concern: only type letters meet the end of the list.
        if (typeLetter && in.ConsumeIntegralInRange(0, 15) == 0) {
            // The argument list ends here: this directive, and any after it, has none.
            if (!wantError)
                wantError = NoArgumentMessage(directive);
            break;
        }
        const Kind kind = list.Add(in);
        if (wantError)
            continue;
        const bool fits =
            ((type == 'd' || type == 'D') && (kind == Kind::Int32 || kind == Kind::Int64)) ||
            ((type == 's' || type == 'S') && kind == Kind::Text) || (fixed && kind == Kind::Float);
        if (!fits) {
            wantError = InvalidMessage(directive);
            continue;
        }
        const ReportArg& arg = list.args.back();
        switch (kind) {
        case Kind::Int32:
            want += Aligned(Decimal(std::get<std::int32_t>(arg)), width, left);
            break;
        case Kind::Int64:
            want += Aligned(Decimal(std::get<std::int64_t>(arg)), width, left);
            break;
        case Kind::Text:
            want += Aligned(std::string(std::get<std::string_view>(arg)), width, left);
            break;
        case Kind::Float: {
            const std::vector<ReportArg> alone{arg};
            std::string error;
            const auto text = Fill(directive, alone, settings, &error);
            if (!text)
                rodozez::fuzz::FailEqual(__FILE__, __LINE__, "a fixed directive failed", error,
                                         directive);
            CheckFixed(*text, std::get<ExtendedFloat>(arg), width, left, precision,
                       settings.DecimalMark[0]);
            want += *text;
            break;
        }
        }
    }

    std::string error;
    const auto got = Fill(pattern, list.args, settings, &error);
    if (wantError) {
        if (got)
            rodozez::fuzz::FailEqual(__FILE__, __LINE__, "the pattern filled instead of failing",
                                     *got, *wantError);
        FUZZ_CHECK_TEXT(WithoutTrailingContinuations(error), *wantError);
        return;
    }
    if (!got)
        rodozez::fuzz::FailEqual(__FILE__, __LINE__, "the pattern failed", error, want);
    FUZZ_CHECK_TEXT(*got, want);
}

// Any bytes as the pattern: text or a FormatError of one of the two forms, nothing else.
void Arbitrary(FuzzedDataProvider& in, const RegionalSettings& settings) {
    ArgList list;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < count; ++i)
        list.Add(in);
    std::string pattern = in.ConsumeRemainingBytesAsString();
    // An error's what() is a C string, so a byte 0 in the directive would cut its message short;
    // the program's patterns are string literals and never hold one.
    std::replace(pattern.begin(), pattern.end(), '\0', '\x01');

    // A width of millions of spaces is honoured, not cut, so it only measures the allocator.
    std::size_t digitRun = 0;
    for (char c : pattern) {
        digitRun = IsDigit(c) ? digitRun + 1 : 0;
        if (digitRun > 6)
            return;
    }

    std::string error;
    const auto got = Fill(pattern, list.args, settings, &error);
    if (!got) {
        constexpr std::string_view invalidHead = "Format '";
        constexpr std::string_view invalidTail = "' invalid or incompatible with argument";
        constexpr std::string_view missingHead = "No argument for format '";
        constexpr std::string_view missingTail = "'";
        const bool invalid = error.starts_with(invalidHead) && error.ends_with(invalidTail);
        const bool missing = error.starts_with(missingHead) && error.ends_with(missingTail);
        if (!invalid && !missing)
            rodozez::fuzz::FailEqual(__FILE__, __LINE__, "an error of neither form", error,
                                     pattern);
        const std::size_t head = invalid ? invalidHead.size() : missingHead.size();
        const std::size_t tail = invalid ? invalidTail.size() : missingTail.size();
        FUZZ_CHECK(error.size() >= head + tail + 1);
        const std::string_view directive(error.data() + head, error.size() - head - tail);
        const auto characters = std::count_if(directive.begin(), directive.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
        });
        FUZZ_CHECK(characters <= 31);   // the directive, cut to 31 characters, never inside one
        FUZZ_CHECK(error[head] == '%'); // from its "%" on
        FUZZ_CHECK(pattern.find(error.substr(head, error.size() - head - tail)) !=
                   std::string::npos);
        return;
    }
    if (pattern.find('%') == std::string::npos)
        FUZZ_CHECK_TEXT(*got, pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    RegionalSettings settings;
    settings.DecimalMark =
        std::string(1, in.PickValueInArray({'.', ',', '.', ',', '\'', ' ', 'X'}));
    if (in.ConsumeBool())
        Structured(in, settings);
    else
        Arbitrary(in, settings);
    return 0;
}
