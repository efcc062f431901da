/*
 * Checks the readers of the billing command-line options and the byte, bit-rate and
 * period-estimate writers against tables of typed text and expected results. Each option case runs
 * through CheckOption, which either compares the parsed value widened to 64 bits or expects
 * std::invalid_argument with the exact message text. The figure tests compare the formatted string
 * for each count. The estimate test compares an optional result, where an empty optional means no
 * estimate is given.
 */
#include "billing_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "period_estimate.h"
#include "units.h"

namespace rodozez {
namespace {

// Each option's texts as typed: the value, or the message that follows "invalid --X 'TEXT': ".
struct OptionCase {
    // The exact text handed to the reader, with any leading zeros, signs or spaces kept.
    const char* text;
    std::int64_t value; // when message is empty
    // An empty message selects the value check; any other text is the exact what() the reader must
    // throw.
    const char* message;
};

// Read may return any integral type, and the cast to int64 lets one table serve readers of
// different widths; value is ignored when a message is set.
template <typename Read> void CheckOption(const OptionCase& c, Read read) {
    SCOPED_TRACE(c.text);
    // Only the first character is tested, so the empty literal "" means the text must parse.
    if (*c.message == '\0') {
        EXPECT_EQ(static_cast<std::int64_t>(read(c.text)), c.value);
    } else {
        // The lambda discards the result so that only the throw is checked; a reader that returns
        // normally fails this expectation.
        EXPECT_THAT([&] { (void)read(c.text); },
                    testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(c.message)));
    }
}

TEST(ReadBillingDay, TakesADayOfTheMonth) {
    // One message covers every rejection: a day outside 1 to 31, a sign, padding, a fraction,
    // empty text, or a number too long for any integer.
    constexpr const char* kBad = "not a day of the month from 1 to 31";
    // Leading zeros are accepted ("07" is 7), but a leading space or plus sign is not, and a
    // 23-digit number is reported as a bad day rather than as an overflow.
    const OptionCase cases[] = {
        {"1", 1, ""},
        {"31", 31, ""},
        {"15", 15, ""},
        {"07", 7, ""},
        {"0", 0, kBad},
        {"32", 0, kBad},
        {"-1", 0, kBad},
        {"", 0, kBad},
        {"1.5", 0, kBad},
        {" 1", 0, kBad},
        {"+1", 0, kBad},
        {"x", 0, kBad},
        {"99999999999999999999999", 0, kBad},
    };
    for (const OptionCase& c : cases)
        CheckOption(c, ReadBillingDay);
}

TEST(ReadStep, TakesADivisorOfADay) {
    // Zero and a 21-digit number get the divisor message, while a sign, a unit suffix such as "s"
    // or "m", or a decimal point get the number message.
    constexpr const char* kNotNumber = "not a whole number of seconds";
    constexpr const char* kNotDivisor = "not a divisor of 86400 seconds";
    // 86400 itself passes, and 172800, a multiple of a day rather than a divisor, fails.
    const OptionCase cases[] = {
        {"300", 300, ""},
        {"1", 1, ""},
        {"60", 60, ""},
        {"86400", 86'400, ""},
        {"0300", 300, ""},
        {"7", 0, kNotDivisor},
        {"0", 0, kNotDivisor},
        {"172800", 0, kNotDivisor},
        {"86401", 0, kNotDivisor},
        {"999999999999999999999", 0, kNotDivisor},
        {"-300", 0, kNotNumber},
        {"", 0, kNotNumber},
        {"300s", 0, kNotNumber},
        {"5m", 0, kNotNumber},
        {"300.0", 0, kNotNumber},
    };
    for (const OptionCase& c : cases)
        CheckOption(c, ReadStep);
}

TEST(ReadPercentile, TakesADecimalAbove0UpTo100) {
    // Text gives the percentile back as typed.
    EXPECT_EQ(ReadPercentile("95").Text(), "95");
    // For 8640 samples at 99.9, 8640 × 0.999 = 8631.36, and the expected rank 8632 shows the
    // fraction is taken upward.
    EXPECT_EQ(ReadPercentile("99.9").Rank(8640), 8632u);
    // Zero lies outside the range above 0 up to 100, while a percent sign makes the text not a
    // decimal at all.
    EXPECT_THAT([] { (void)ReadPercentile("0"); },
                testing::ThrowsMessage<std::invalid_argument>(
                    testing::StrEq("must be more than 0 and at most 100")));
    EXPECT_THAT([] { (void)ReadPercentile("95%"); }, testing::ThrowsMessage<std::invalid_argument>(
                                                         testing::StrEq("not a decimal number")));
}

// Below 1000 the count is written whole; from 1000 on it is scaled by powers of 1000 with two
// decimals, rounded half up, so 1024 gives 1.02 kB.
TEST(SiByteFigure, WritesPowersOf1000) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    // 999995 bytes is 999.995 kB, which rounds to 1000.00 and is written as 1.00 MB; the most
    // negative int64, which has no positive counterpart, still prints as -9.22 EB.
    const Case cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {999, "999 B"},
        {1000, "1.00 kB"},
        {1500, "1.50 kB"},
        {1024, "1.02 kB"},
        {1005, "1.01 kB"}, // half up
        {1004, "1.00 kB"},
        {999'994, "999.99 kB"},
        {999'995, "1.00 MB"}, // rounds into the next unit rather than "1000.00 kB"
        {69'300'000'000, "69.30 GB"},
        {1'000'000'000'000'000'000, "1.00 EB"},
        {9'223'372'036'854'775'807, "9.22 EB"},
        {-1500, "-1.50 kB"},
        {-512, "-512 B"},
        {-9'223'372'036'854'775'807 - 1, "-9.22 EB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(SiByteFigure(c.bytes), c.text);
    }
}

// Same scaling with one decimal: 999950 rounds to 1000.0 kbit/s and is written 1.0 Mbit/s, while
// 999949 stays 999.9 kbit/s.
TEST(BitRateFigure, WritesSiBitsPerSecondWithOneDecimal) {
    struct Case {
        std::int64_t bits;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 bit/s"},
        {999, "999 bit/s"},
        {1000, "1.0 kbit/s"},
        {1050, "1.1 kbit/s"}, // half up
        {1049, "1.0 kbit/s"},
        {69'300'000, "69.3 Mbit/s"},
        {69'349'999, "69.3 Mbit/s"},
        {999'950, "1.0 Mbit/s"},
        {999'949, "999.9 kbit/s"},
        {10'000'000'000, "10.0 Gbit/s"},
        {1'500'000'000'000, "1.5 Tbit/s"},
        {2'000'000'000'000'000, "2.0 Pbit/s"},
        {9'223'372'036'854'775'807, "9.2 Ebit/s"},
        {-1500, "-1.5 kbit/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(BitRateFigure(c.bits), c.text);
    }
}

// The estimate is bytes × period ÷ covered, rounded half away from zero: 1000 bytes over 10 of 30
// days gives 3000, 1 × 3 ÷ 2 = 1.5 gives 2, and -1.5 gives -2.
TEST(EstimatePeriodBytes, ScalesTheCoveredPartToTheWholePeriod) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        std::int64_t bytes;
        std::int64_t period;
        std::int64_t covered;
        std::optional<std::int64_t> estimate;
    };
    // The product may pass 64 bits (kMax/2 × 2678400) as long as the quotient fits. kMax × 3 ÷ 2
    // does not fit and gives no estimate, and neither zero covered seconds nor a negative period
    // gives one.
    const Case cases[] = {
        {"ten days of thirty", 1'000, 30 * 86'400, 10 * 86'400, 3'000},
        {"half up", 1, 3, 2, 2},    // 1.5
        {"below half", 1, 4, 3, 1}, // 1.33
        {"whole period", 12'345, 86'400, 86'400, 12'345},
        {"no bytes", 0, 86'400, 1, 0},
        {"product beyond 64 bits", kMax / 2, 2'678'400, 2'678'400, kMax / 2},
        {"just fits", kMax, 3, 3, kMax},
        {"does not fit", kMax, 3, 2, std::nullopt},
        {"negative half away from zero", -1, 3, 2, -2},
        {"most negative", kMin, 1, 1, kMin},
        {"nothing covered", 5, 86'400, 0, std::nullopt},
        {"negative period", 5, -1, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EstimatePeriodBytes(c.bytes, c.period, c.covered), c.estimate);
    }
}

} // namespace
} // namespace rodozez
