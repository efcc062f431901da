/*
 * Checks FormatReportText and ReportPattern, which fill a printf-like pattern with ReportArg
 * values: 32- or 64-bit integers, text views and ExtendedFloat values, the last written with the
 * decimal mark of a RegionalSettings. The directives d, s and f, in either letter case, take an
 * optional '-', a width and a precision, each up to 4096. Widths count UTF-8 characters. Floats
 * are rounded from their exact binary value to 18 significant digits, with ties to even. Ties at
 * the last decimal shown go away from zero. A bad directive, a wrong argument type or a missing
 * argument throws FormatError naming the directive. ReportPattern parses a pattern once, then
 * AppendTo adds each filling to an existing string and leaves that string unchanged when it
 * throws.
 */
#include "report_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "log_summation.h"
#include "regional_settings.h"

namespace rodozez {
namespace {

// Writes the byte total, then the same total in KB with four decimals, MB with two and GB with
// one.
constexpr std::string_view kIncomingPattern = "Incoming  : %d (%.4fKB, %.2fMB, %.1fGB)";

RegionalSettings WithDecimalMark(std::string mark) {
    RegionalSettings settings;
    settings.DecimalMark = std::move(mark);
    return settings;
}

// Uses a default record, with "." as the mark, unless a test passes other settings.
std::string Format(std::string_view pattern, std::vector<ReportArg> args,
                   const RegionalSettings& settings = RegionalSettings{}) {
    return FormatReportText(pattern, args, settings);
}

// The KB, MB and GB values are exact divisions by 2^10, 2^20 and 2^30, so any rounding happens
// only in the formatter.
std::string IncomingLine(std::int64_t total, const RegionalSettings& settings) {
    const ExtendedFloat bytes = ExtendedFloat::FromInt64(total);
    return Format(kIncomingPattern,
                  {total, bytes.DividedByPowerOfTwo(10), bytes.DividedByPowerOfTwo(20),
                   bytes.DividedByPowerOfTwo(30)},
                  settings);
}

// Compares the three fields one by one, so the same value held with a different significand and
// exponent fails.
void ExpectSameFields(const ExtendedFloat& got, const ExtendedFloat& want) {
    EXPECT_EQ(got.negative, want.negative);
    EXPECT_EQ(got.significand, want.significand);
    EXPECT_EQ(got.exponent, want.exponent);
}

struct TotalsCase {
    std::int64_t total;
    std::string_view want;
};
// clang-format off
constexpr TotalsCase kTotals[] = {
    {1536,                "Incoming  : 1536 (1.5000KB, 0.00MB, 0.0GB)"},
    {-1536,               "Incoming  : -1536 (-1.5000KB, 0.00MB, 0.0GB)"},
    {32,                  "Incoming  : 32 (0.0313KB, 0.00MB, 0.0GB)"},
    {131072,              "Incoming  : 131072 (128.0000KB, 0.13MB, 0.0GB)"},
    {268435456,           "Incoming  : 268435456 (262144.0000KB, 256.00MB, 0.3GB)"},
    {0,                   "Incoming  : 0 (0.0000KB, 0.00MB, 0.0GB)"},
    {INT64_MAX,           "Incoming  : 9223372036854775807 "
                          "(9007199254740992.0000KB, 8796093022208.00MB, 8589934592.0GB)"},
};
// clang-format on

TEST(FormatReportText, WritesTheTotalsLines) {
    for (const auto& c : kTotals) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(IncomingLine(c.total, RegionalSettings{}), c.want);
    }
}

TEST(FormatReportText, WritesTheDecimalMarkOfTheSettings) {
    EXPECT_EQ(IncomingLine(1536, WithDecimalMark(",")),
              "Incoming  : 1536 (1,5000KB, 0,00MB, 0,0GB)");
}

struct EntryCase {
    std::int32_t stamp, rateIn, rateOut;
    std::string_view dateTime;
    std::int64_t inBytes, outBytes;
    std::string_view want;
};
// clang-format off
constexpr EntryCase kEntries[] = {
    {1000000000, 1234, 567, "9/9/01 1:46:40 am", 370200, 170100,
     "[1000000000,      1234,       567]->9/9/01 1:46:40 am IN:    370200, OUT:    170100"},
    {1000000000, 1234, 567, "09.09.2001 01:46:40", 370200, 170100,
     "[1000000000,      1234,       567]->09.09.2001 01:46:40 IN:    370200, OUT:    170100"},
    {1000080000, 1234, 567, "10.09.2001", 370200, 170100,
     "[1000080000,      1234,       567]->10.09.2001        IN:    370200, OUT:    170100"},
    {INT32_MIN, -1, 2000000000, "12/13/01 8:45:52 pm", -5, 10000000000,
     "[-2147483648,        -1,2000000000]->12/13/01 8:45:52 pm IN:        -5, OUT:10000000000"},
};
// clang-format on

TEST(FormatReportText, WritesTheEntryLines) {
    for (const auto& c : kEntries) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(Format(kEntryPattern,
                         {c.stamp, c.rateIn, c.rateOut, c.dateTime, c.inBytes, c.outBytes}),
                  c.want);
    }
}

struct IntegerCase {
    std::string_view pattern;
    ReportArg arg;
    std::string_view want;
};
// Leading zeros only start the width: "%0010d" pads with spaces to ten. A precision on an integer
// is ignored.
const IntegerCase kIntegers[] = {
    {"%10d", std::int32_t{-5}, "        -5"},
    {"%10d", std::int64_t{0}, "         0"},
    {"%10d", std::int64_t{10000000000}, "10000000000"},
    {"%10d", std::int32_t{1234567890}, "1234567890"},
    {"%-10d|", std::int32_t{-5}, "-5        |"},
    {"%d", std::int32_t{INT32_MIN}, "-2147483648"},
    {"%d", std::int32_t{INT32_MAX}, "2147483647"},
    {"%d", std::int64_t{INT64_MIN}, "-9223372036854775808"},
    {"%d", std::int64_t{INT64_MAX}, "9223372036854775807"},
    {"%25d", std::int64_t{INT64_MIN}, "     -9223372036854775808"},
    {"%-25d|", std::int32_t{INT32_MIN}, "-2147483648              |"},
    {"%-17d|", std::int64_t{4294967296}, "4294967296       |"}, // 2^32: past 32 bits
    {"%0010d", std::int32_t{7}, "         7"}, // leading zeros are part of the width
    {"%3D", std::int32_t{7}, "  7"},
    {"%.5d", std::int32_t{7}, "7"}, // a precision does not shape an integer
};

TEST(FormatReportText, WritesIntegersWholeAndAlignedInTheWidth) {
    for (const auto& c : kIntegers) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Format(c.pattern, {c.arg}), c.want);
    }
}

struct TextCase {
    std::string_view pattern;
    std::string_view arg;
    std::string_view want;
};
// clang-format off
constexpr TextCase kTexts[] = {
    {"%-17s|",  "1/1/70",                "1/1/70           |"},
    {"%-17s|",  "12/13/01 8:45:52 pm",   "12/13/01 8:45:52 pm|"},
    {"%6s|",    "M\xC3\xA4rz",           "  M\xC3\xA4rz|"}, // 4 characters in 5 bytes
    {"%-6s|",   "M\xC3\xA4rz",           "M\xC3\xA4rz  |"},
    {"%2s|",    "\xE2\x82\xAC",          " \xE2\x82\xAC|"}, // one character in 3 bytes
    {"%3s|",    "",                      "   |"},
    {"%S|",     "as is",                 "as is|"},
    {"%-3S|",   "x",                     "x  |"},
    {"%.1s|",   "never cut",             "never cut|"},
    {"%s",      "100% %d",               "100% %d"}, // a text's % is not a directive
};
// clang-format on

TEST(FormatReportText, WritesTextsWholeAndCountsCharactersNotBytes) {
    for (const auto& c : kTexts) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Format(c.pattern, {c.arg}), c.want);
    }
}

// Characters are counted eight bytes at a time: a continuation byte must count nothing wherever
// it falls in a long text, and a lead or other high byte must count one.
TEST(FormatReportText, CountsCharactersAtEveryPlaceOfALongText) {
    // With before running from 0 to 11, the multi-byte run starts at every offset within an
    // eight-byte group. For example, before = 4 gives 12 characters, so "%30s" adds 18 spaces.
    const std::string wide = "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xC0"; // 5 characters
    for (std::size_t before = 0; before < 12; ++before) {
        const std::string text = std::string(before, 'a') + wide + "bcd";
        const std::size_t characters = before + 5 + 3;
        SCOPED_TRACE(before);
        EXPECT_EQ(Format("%30s|", {std::string_view(text)}),
                  std::string(30 - characters, ' ') + text + "|");
        EXPECT_EQ(Format("%-30s|", {std::string_view(text)}),
                  text + std::string(30 - characters, ' ') + "|");
    }
}

struct FixedCase {
    std::string_view name;
    std::string_view pattern;
    ExtendedFloat arg;
    std::string_view want;
};
// Gives numerator / 2^powerOfTwo exactly. A negative power multiplies instead, as in the 2^100
// case.
ExtendedFloat Fraction(std::int64_t numerator, int powerOfTwo) {
    return ExtendedFloat::FromInt64(numerator).DividedByPowerOfTwo(powerOfTwo);
}
// clang-format off
const FixedCase kFixed[] = {
    {"tie at last decimal goes up",      "%.4f", Fraction(1, 5),        "0.0313"},
    {"tie at 2 decimals goes up",        "%.2f", Fraction(1, 3),        "0.13"},
    {"tie is not taken to even",         "%.2f", Fraction(5, 3),        "0.63"},
    {"tie at 1 decimal goes up",         "%.1f", Fraction(1, 2),        "0.3"},
    {"negative tie goes away from zero", "%.4f", Fraction(-1, 5),       "-0.0313"},
    {"no negative zero",                 "%.2f", Fraction(-1536, 20),   "0.00"},
    {"no negative zero with none left",  "%.0f", Fraction(-1, 2),       "0"},
    {"half with no decimals",            "%.0f", Fraction(1, 1),        "1"},
    {"negative half with no decimals",   "%.0f", Fraction(-1, 1),       "-1"},
    {"two and a half with no decimals",  "%.0f", Fraction(5, 1),        "3"},
    {"tie at 18th digit to even, down",  "%.1f", Fraction(246913578024691357, 1),
                                                 "123456789012345678.0"},
    {"tie at 18th digit to even, up",    "%.1f", Fraction(246913578024691355, 1),
                                                 "123456789012345678.0"},
    {"above half at 18th digit",         "%.2f", Fraction(4938271560493827141, 2),
                                                 "1234567890123456790.00"},
    {"18th digit carry adds a digit",    "%.1f", Fraction(1999999999999999999, 1),
                                                 "1000000000000000000.0"},
    {"only 18 significant digits",       "%.0f", Fraction(INT64_MAX, 0), "9223372036854775810"},
    {"most negative integer",            "%.0f", Fraction(INT64_MIN, 0), "-9223372036854775810"},
    {"decimal carry adds a digit",       "%.4f", Fraction(655359, 16),  "10.0000"},
    {"decimal carry reaches the units",  "%.4f", Fraction(65535, 16),   "1.0000"},
    {"decimal carry makes a hundred",    "%.2f", Fraction(102398, 10),  "100.00"},
    {"negative carry",                   "%.4f", Fraction(-655359, 16), "-10.0000"},
    {"places beyond 18 digits are 0",    "%.30f", Fraction(1, 30),
                                                  "0.000000000931322574615478516000"},
    {"double 0.1 exactly, then 18 digits", "%.20f", ExtendedFloat{false, 7205759403792794, -56},
                                                    "0.10000000000000000600"},
    {"large power of two",               "%.1f", Fraction(1, -100),
                                                 "1267650600228229400000000000000.0"},
    {"no decimals, no mark",             "%.0f", Fraction(3, 1),        "2"},
    {"no precision means two",           "%f",   Fraction(3, 1),        "1.50"},
    {"upper-case type letter",           "%.3F", Fraction(5, 4),        "0.313"},
    {"aligned right",                    "%8.2f", Fraction(3, 1),       "    1.50"},
    {"aligned left",                     "%-8.1f|", Fraction(-3, 1),    "-1.5    |"},
    {"zero",                             "%.3f", ExtendedFloat{},       "0.000"},
    {"zero with a huge exponent",        "%.1f", ExtendedFloat{true, 0, INT_MAX}, "0.0"},
    {"far below the last decimal",       "%.2f", ExtendedFloat{true, UINT64_MAX, INT_MIN}, "0.00"},
    {"smallest double",                  "%.4f",
                                         ExtendedFloat{false, 1, -1074},
                                         "0.0000"},
    {"many decimals of a tiny value",    "%.60f", Fraction(1, 190),
                                         "0.000000000000000000000000000000000000000000000000000000000637"},
};
// clang-format on

TEST(FormatReportText, WritesFixedPointFromTheExactBinaryValue) {
    for (const auto& c : kFixed) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Format(c.pattern, {c.arg}), c.want);
    }
}

TEST(FormatReportText, CountsAMultiByteDecimalMarkAsOneCharacter) {
    // The two-byte mark counts as one character, so "1", the mark and "50" make four characters,
    // padded by two spaces to six.
    EXPECT_EQ(Format("%6.2f|", {Fraction(3, 1)}, WithDecimalMark("\xC2\xB7")), "  1\xC2\xB7"
                                                                               "50|");
}

TEST(FormatReportText, WritesHugeMagnitudesWithAllTheirDigits) {
    // 10^300 as a double is 1000000000000000052504760255204420248704468581108159154915854...
    EXPECT_EQ(Format("%.0f", {ExtendedFloat{false, 6724873095247260, 944}}),
              "100000000000000005" + std::string(283, '0'));
    // The largest extended value, (2^64 - 1) * 2^16320, about 1.18973149535723176502e4932.
    EXPECT_EQ(Format("%.1f", {ExtendedFloat{false, UINT64_MAX, 16320}}),
              "118973149535723177" + std::string(4915, '0') + ".0");
}

TEST(FormatReportText, RefusesAFloatBeyondTheExtendedRange) {
    // All three values exceed (2^64 - 1) * 2^16320, and the negative one is refused as well.
    for (const ExtendedFloat x : {ExtendedFloat{false, 1, 16384}, ExtendedFloat{true, 3, 16383},
                                  ExtendedFloat{false, UINT64_MAX, INT_MAX}}) {
        SCOPED_TRACE(x.exponent);
        EXPECT_THAT([&] { (void)Format("%.1f", {x}); },
                    testing::ThrowsMessage<FormatError>(
                        testing::StrEq("Format '%.1f' invalid or incompatible with argument")));
    }
}

TEST(FormatReportText, WritesPercentSignsAndLiteralText) {
    EXPECT_EQ(Format("100%%", {}), "100%");
    // %% writes one %. Literal text, including multi-byte text, is copied as it is. An argument
    // the pattern does not use is ignored.
    EXPECT_EQ(Format("%%d%%%d%%", {std::int32_t{5}}), "%d%5%");
    EXPECT_EQ(Format("", {}), "");
    EXPECT_EQ(Format("no directives, M\xC3\xA4rz", {}), "no directives, M\xC3\xA4rz");
    EXPECT_EQ(Format("%d", {std::int32_t{1}, std::int32_t{2}}), "1"); // a spare argument
}

TEST(FormatReportText, TakesWidthsAndPrecisionsUpTo4096) {
    // 4096 is the largest width or precision taken. 4097 is refused.
    EXPECT_EQ(Format("%4096d", {std::int32_t{1}}), std::string(4095, ' ') + "1");
    EXPECT_EQ(Format("%-4096s|", {std::string_view("x")}), "x" + std::string(4095, ' ') + "|");
    EXPECT_EQ(Format("%.4096f", {Fraction(1, 1)}), "0.5" + std::string(4095, '0'));
}

struct ErrorCase {
    std::string_view pattern;
    std::vector<ReportArg> args;
    std::string message;
};

// The width has 40 digits, above 4096, so it is refused, and the message shows only the first 31
// characters of the directive.
const std::string kLongWidth = "%-" + std::string(40, '1') + "d";
// The forty leading zeros only start the width, leaving a width of 10, so the only fault is the
// missing argument. That message is still cut to 31 characters.
const std::string kLongPaddedWidth = "%-" + std::string(40, '0') + "10d";
// A bad letter that is the 31st character but not the 31st byte: the cut must not split it.
const std::string kWideLetterLast = "%" + std::string(29, '1') + "\xC3\xBC";

// The message quotes the directive from % up to the first character that ends it or makes it
// invalid: "%*", "%5%", or a lone "%" at the end. A multi-byte letter is quoted whole. %d takes
// only integers, %s only text and %f only ExtendedFloat. "%.d" shows that a dot needs digits after
// it.
const ErrorCase kErrors[] = {
    {"%d", {std::string_view("text")}, "Format '%d' invalid or incompatible with argument"},
    {"%d", {ExtendedFloat{}}, "Format '%d' invalid or incompatible with argument"},
    {"%s", {std::int32_t{1}}, "Format '%s' invalid or incompatible with argument"},
    {"%s", {ExtendedFloat{}}, "Format '%s' invalid or incompatible with argument"},
    {"%.2f", {std::int64_t{1}}, "Format '%.2f' invalid or incompatible with argument"},
    {"%-10.4F", {std::int32_t{1}}, "Format '%-10.4F' invalid or incompatible with argument"},
    {"ok %x", {std::int32_t{1}}, "Format '%x' invalid or incompatible with argument"},
    {"%x", {}, "Format '%x' invalid or incompatible with argument"},
    {"%5%", {std::int32_t{1}}, "Format '%5%' invalid or incompatible with argument"},
    {"%*d",
     {std::int32_t{1}, std::int32_t{1}},
     "Format '%*' invalid or incompatible with argument"},
    {"%.d", {std::int32_t{1}}, "Format '%.d' invalid or incompatible with argument"},
    {"%\xC3\xBC!", {std::int32_t{1}}, "Format '%\xC3\xBC' invalid or incompatible with argument"},
    {"100%", {std::int32_t{1}}, "Format '%' invalid or incompatible with argument"},
    {"%-10.4", {std::int32_t{1}}, "Format '%-10.4' invalid or incompatible with argument"},
    {"%4097d", {std::int32_t{1}}, "Format '%4097d' invalid or incompatible with argument"},
    {"%.4097f", {ExtendedFloat{}}, "Format '%.4097f' invalid or incompatible with argument"},
    {kLongWidth,
     {std::int32_t{1}},
     "Format '%-" + std::string(29, '1') + "' invalid or incompatible with argument"},
    {kWideLetterLast,
     {std::int32_t{1}},
     "Format '" + kWideLetterLast + "' invalid or incompatible with argument"},
    {"%d", {}, "No argument for format '%d'"},
    {"%d %-17s", {std::int32_t{1}}, "No argument for format '%-17s'"},
    {"%D%.1F", {std::int32_t{1}}, "No argument for format '%.1F'"},
    {kLongPaddedWidth, {}, "No argument for format '%-" + std::string(29, '0') + "'"},
};

TEST(FormatReportText, RefusesWithTheDirectiveInTheMessage) {
    for (const auto& c : kErrors) {
        SCOPED_TRACE(c.pattern);
        EXPECT_THAT([&] { (void)Format(c.pattern, c.args); },
                    testing::ThrowsMessage<FormatError>(testing::StrEq(c.message)));
    }
}

// A run reads its entry pattern once and fills it into one reused string for every entry.
// Integers are written by word-wide stores that run past their field, so each count of digits
// about a word's edge, each width about 20 and both sides are checked, two fields side by side.
TEST(ReportPattern, WritesIntegersOfEveryLengthAsPrintfDoes) {
    // The values are each power of ten up to 10^18, the numbers just beside it of both signs, and
    // the 64-bit extremes.
    std::vector<std::int64_t> values = {0, -1, INT64_MAX, INT64_MIN};
    for (std::int64_t power = 1;; power *= 10) {
        values.insert(values.end(), {power - 1, power, -power, 1 - power});
        // The loop stops at 10^18, because multiplying by ten once more would overflow int64.
        if (power == 1'000'000'000'000'000'000)
            break; // 10^19 is beyond 64 bits
    }
    char want[128];
    for (const int width : {0, 1, 7, 8, 9, 10, 15, 16, 17, 19, 20, 21, 25}) {
        for (const bool left : {false, true}) {
            const std::string directive =
                std::string("%") + (left ? "-" : "") + std::to_string(width) + "d";
            const ReportPattern pattern("<" + directive + "|" + directive + ">");
            for (const std::int64_t value : values) {
                // Gives the second field a different, usually shorter, number of digits.
                const std::int64_t neighbour = value / 7;
                std::snprintf(want, sizeof want, left ? "<%-*lld|%-*lld>" : "<%*lld|%*lld>", width,
                              static_cast<long long>(value), width,
                              static_cast<long long>(neighbour));
                SCOPED_TRACE(directive + " " + std::to_string(value));
                // The prefix shows that AppendTo adds to the end and keeps what is already there.
                std::string out = "before ";
                const ReportArg args[] = {value, neighbour};
                pattern.AppendTo(out, args, RegionalSettings{});
                EXPECT_EQ(out, "before " + std::string(want));
                // Values that fit in 32 bits are written again as int32 arguments, which must give
                // the same text.
                if (value >= INT32_MIN && value <= INT32_MAX) {
                    out.clear();
                    const ReportArg args32[] = {static_cast<std::int32_t>(value),
                                                static_cast<std::int32_t>(neighbour)};
                    pattern.AppendTo(out, args32, RegionalSettings{});
                    EXPECT_EQ(out, std::string(want));
                }
            }
        }
    }
}

TEST(ReportPattern, AppendsEachFillingAfterWhatIsThere) {
    const ReportPattern pattern(kEntryPattern);
    std::string out = "kept|";
    for (const auto& c : kEntries) {
        SCOPED_TRACE(c.want);
        const ReportArg args[] = {c.stamp, c.rateIn, c.rateOut, c.dateTime, c.inBytes, c.outBytes};
        pattern.AppendTo(out, args, RegionalSettings{});
        EXPECT_EQ(out, "kept|" + std::string(c.want));
        // Cuts the string back to the five characters of "kept|" before the next entry.
        out.resize(5);
    }
    // Fillings far longer than the pattern grow the result as far as they need.
    const ReportPattern wide("%4096d|%-3000s|%.600f|");
    const std::string text(1000, 'x');
    const ReportArg args[] = {std::int32_t{7}, std::string_view(text), ExtendedFloat::FromInt64(3)};
    // The text has 1000 characters in a field of 3000, so it is followed by 2000 spaces. The float
    // uses the "," mark of the settings.
    wide.AppendTo(out, args, WithDecimalMark(","));
    EXPECT_EQ(out, "kept|" + std::string(4095, ' ') + "7|" + text + std::string(2000, ' ') + "|3," +
                       std::string(600, '0') + "|");
}

// Building the pattern does not throw even for bad patterns. The error comes from AppendTo. After
// it, out must still be "kept", so no partial filling is left behind, even after a 4000-column
// field was already written.
TEST(ReportPattern, LeavesTheResultAsItWasWhenRefusing) {
    std::vector<ErrorCase> cases(std::begin(kErrors), std::end(kErrors));
    // Refused in the middle of a float, after a long first argument was written.
    cases.push_back({"%4000d %.1f",
                     {std::int32_t{1}, ExtendedFloat{false, 1, 16384}},
                     "Format '%.1f' invalid or incompatible with argument"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const ReportPattern pattern(c.pattern);
        std::string out = "kept";
        EXPECT_THAT([&] { pattern.AppendTo(out, c.args, RegionalSettings{}); },
                    testing::ThrowsMessage<FormatError>(testing::StrEq(c.message)));
        EXPECT_EQ(out, "kept");
    }
}

// FromInt64 stores the sign apart from the magnitude with exponent 0. INT64_MIN keeps its
// magnitude, 2^63, because the significand is unsigned. DividedByPowerOfTwo lowers only the
// exponent.
TEST(ExtendedFloat, HoldsEveryInt64Exactly) {
    ExpectSameFields(ExtendedFloat::FromInt64(0), {false, 0, 0});
    ExpectSameFields(ExtendedFloat::FromInt64(-1536), {true, 1536, 0});
    ExpectSameFields(ExtendedFloat::FromInt64(INT64_MAX), {false, 0x7FFF'FFFF'FFFF'FFFFU, 0});
    ExpectSameFields(ExtendedFloat::FromInt64(INT64_MIN), {true, 0x8000'0000'0000'0000U, 0});
    ExpectSameFields(ExtendedFloat::FromInt64(-1536).DividedByPowerOfTwo(20), {true, 1536, -20});
}

} // namespace
} // namespace rodozez
