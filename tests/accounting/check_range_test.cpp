/*
 * Checks threshold ranges written in the monitoring systems' syntax. ParseCheckRange reads text
 * with units for a given quantity, CheckRangeAlerts decides whether a value alerts, CheckRangeText
 * writes the range back in base units, and CheckRangeLimit takes a plain upper end. The alert
 * table runs as a parameterized suite, one test per named row. The other tests loop over pairs or
 * tuples, and every parse failure must throw CheckRangeError with the exact message.
 */
#include "check_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rodozez {
namespace {

// One row of the parameterized suite; name becomes the test's name, so each must be unique and
// made of letters, digits and underscores.
struct AlertCase {
    const char* name;
    const char* range;
    // Chooses which units the range text may carry: byte units, bit-rate units or time units.
    CheckQuantity quantity;
    std::int64_t value;
    bool alerts;
};

// Each row: a range in the monitoring systems' syntax, a value, and whether it alerts. The ends
// belong to the range, so a value on an end never alerts (and always does with "@").
const std::vector<AlertCase> kAlertCases = {
    {"PlainBelowEnd", "10", CheckQuantity::Bytes, 10, false},
    {"PlainAboveEnd", "10", CheckQuantity::Bytes, 11, true},
    {"PlainBelowZero", "10", CheckQuantity::Bytes, -1, true},
    {"PlainAtZero", "10", CheckQuantity::Bytes, 0, false},
    {"OpenEndBelowStart", "10:", CheckQuantity::Bytes, 9, true},
    {"OpenEndAtStart", "10:", CheckQuantity::Bytes, 10, false},
    {"OpenEndFarAbove", "10:", CheckQuantity::Bytes, INT64_MAX, false},
    {"OpenStartFarBelow", "~:10", CheckQuantity::Bytes, INT64_MIN, false},
    {"OpenStartAbove", "~:10", CheckQuantity::Bytes, 11, true},
    {"BothBelow", "10:20", CheckQuantity::Bytes, 9, true},
    {"BothAtStart", "10:20", CheckQuantity::Bytes, 10, false},
    {"BothAtEnd", "10:20", CheckQuantity::Bytes, 20, false},
    {"BothAbove", "10:20", CheckQuantity::Bytes, 21, true},
    {"InsideAtStart", "@10:20", CheckQuantity::Bytes, 10, true},
    {"InsideAtEnd", "@10:20", CheckQuantity::Bytes, 20, true},
    {"InsideBelow", "@10:20", CheckQuantity::Bytes, 9, false},
    {"InsideAbove", "@10:20", CheckQuantity::Bytes, 21, false},
    {"InsidePlain", "@10", CheckQuantity::Bytes, 5, true},
    {"NegativeStart", "-5:5", CheckQuantity::Bytes, -5, false},
    {"BinaryUnitAtEnd", "2TiB", CheckQuantity::Bytes, 2199023255552, false},
    {"BinaryUnitPastEnd", "2TiB", CheckQuantity::Bytes, 2199023255553, true},
    {"DecimalUnitAtEnd", "500GB", CheckQuantity::Bytes, 500000000000, false},
    {"DecimalUnitPastEnd", "500GB", CheckQuantity::Bytes, 500000000001, true},
    {"FractionOfUnit", "1.5KiB", CheckQuantity::Bytes, 1537, true},
    {"FractionOfUnitAtEnd", "1.5KiB", CheckQuantity::Bytes, 1536, false},
    {"FractionLeftBelow", "10.5", CheckQuantity::Bytes, 10, false},
    {"FractionLeftAbove", "10.5", CheckQuantity::Bytes, 11, true},
    {"FractionStart", "0.5:", CheckQuantity::Bytes, 0, true},
    {"RateUnit", "1Gbit/s", CheckQuantity::BitRate, 1000000001, true},
    {"RateUnitAtEnd", "1Gbit/s", CheckQuantity::BitRate, 1000000000, false},
    {"RateBps", "@300Mbps:", CheckQuantity::BitRate, 300000000, true},
    {"RatePlain", "64000", CheckQuantity::BitRate, 64001, true},
    {"AgeMinutes", "15min", CheckQuantity::Seconds, 901, true},
    {"AgeHours", "2h", CheckQuantity::Seconds, 7200, false},
    {"AgeDays", "1d", CheckQuantity::Seconds, 86401, true},
};

// TestWithParam hands each row of kAlertCases to the test body through GetParam.
class CheckRangeAlertsTest : public testing::TestWithParam<AlertCase> {};

TEST_P(CheckRangeAlertsTest, AlertsAsTheRangeSays) {
    const AlertCase& c = GetParam();
    // Each row's range is parsed afresh with its own quantity: a plain "10" means 0 to 10, so -1
    // alerts, and "1.5KiB" is 1536 bytes, so 1537 alerts. The streamed text names the range and
    // value on failure.
    EXPECT_EQ(CheckRangeAlerts(ParseCheckRange(c.range, c.quantity), c.value), c.alerts)
        << c.range << " with " << c.value;
}

// The generator turns each row's name into the test name, as in
// Ranges/CheckRangeAlertsTest.AlertsAsTheRangeSays/PlainBelowEnd.
INSTANTIATE_TEST_SUITE_P(Ranges, CheckRangeAlertsTest, testing::ValuesIn(kAlertCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Units resolve to the base unit (2TiB to 2199023255552), unitless fractions stay decimal, a plain
// "@1.5" gains its implied start as "@0:1.5", and "~:" with no end is written back unchanged.
TEST(CheckRangeText, WritesTheBaseUnitForPerformanceData) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"10", "10"},       {"10:", "10:"},       {"~:10", "~:10"},
        {"10:20", "10:20"}, {"@10:20", "@10:20"}, {"2TiB", "2199023255552"},
        {"1.5KiB", "1536"}, {"0.25", "0.25"},     {"@1.5", "@0:1.5"},
        {"-5:-1", "-5:-1"}, {"0.05:", "0.05:"},   {"~:", "~:"},
    };
    for (const auto& [given, written] : cases)
        EXPECT_EQ(CheckRangeText(ParseCheckRange(given, CheckQuantity::Bytes)), written) << given;
    // Bit-rate units become bits per second and time units seconds, as whole numbers.
    EXPECT_EQ(CheckRangeText(ParseCheckRange("1Gbit/s", CheckQuantity::BitRate)), "1000000000");
    EXPECT_EQ(CheckRangeText(ParseCheckRange("15min", CheckQuantity::Seconds)), "900");
}

// Only a range running from 0 or open below, alerting outside, gives a limit; a fractional end
// goes down to the whole unit below, so ~:10.9 gives 10.
TEST(CheckRangeLimit, IsThePlainUpperEndOnly) {
    EXPECT_EQ(CheckRangeLimit(ParseCheckRange("2TiB", CheckQuantity::Bytes)), 2199023255552);
    EXPECT_EQ(CheckRangeLimit(ParseCheckRange("~:10.9", CheckQuantity::Bytes)), 10);
    EXPECT_EQ(CheckRangeLimit(ParseCheckRange("10:", CheckQuantity::Bytes)), std::nullopt);
    EXPECT_EQ(CheckRangeLimit(ParseCheckRange("5:10", CheckQuantity::Bytes)), std::nullopt);
    EXPECT_EQ(CheckRangeLimit(ParseCheckRange("@10", CheckQuantity::Bytes)), std::nullopt);
}

// Each message quotes the whole threshold and then the reason. Units must suit the quantity, so
// "GB" is unknown for a bit rate. A space before a unit is refused, and 8EiB = 2^63 bytes is one
// past the int64 range. ":10" has an empty start, and "1:2:3" reads ":3" as a unit.
TEST(ParseCheckRange, RejectsWhatItCannotRead) {
    const std::vector<std::tuple<std::string, CheckQuantity, std::string>> cases = {
        {"", CheckQuantity::Bytes, "Bad threshold \"\": no number"},
        {"@", CheckQuantity::Bytes, "Bad threshold \"@\": no number"},
        {"abc", CheckQuantity::Bytes, "Bad threshold \"abc\": \"abc\" is not a number"},
        {":10", CheckQuantity::Bytes, "Bad threshold \":10\": \"\" is not a number"},
        {"10:5", CheckQuantity::Bytes, "Bad threshold \"10:5\": its start is above its end"},
        {"2TB:1TiB", CheckQuantity::Bytes,
         "Bad threshold \"2TB:1TiB\": its start is above its end"},
        {"10Gb", CheckQuantity::Bytes, "Bad threshold \"10Gb\": unknown unit \"Gb\""},
        {"10GB", CheckQuantity::BitRate, "Bad threshold \"10GB\": unknown unit \"GB\""},
        {"10 GB", CheckQuantity::Bytes, "Bad threshold \"10 GB\": unknown unit \" GB\""},
        {"1:2:3", CheckQuantity::Bytes, "Bad threshold \"1:2:3\": unknown unit \":3\""},
        {"8EiB", CheckQuantity::Bytes, "Bad threshold \"8EiB\": too large"},
        {"99999999999999999999", CheckQuantity::Bytes,
         "Bad threshold \"99999999999999999999\": too large"},
        {"0.0000000001", CheckQuantity::Bytes,
         "Bad threshold \"0.0000000001\": more than 9 decimals"},
    };
    for (const auto& [text, quantity, message] : cases) {
        // A parse that returns is recorded through ADD_FAILURE; an exception of any other type
        // escapes the loop and fails the test.
        try {
            ParseCheckRange(text, quantity);
            ADD_FAILURE() << "read \"" << text << "\"";
        } catch (const CheckRangeError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

} // namespace
} // namespace rodozez
