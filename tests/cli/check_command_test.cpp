/*
 * Tests ReadCheckArguments, which turns a `--check` command line into a CheckRequest: its
 * thresholds, what the quota and rate apply to, the percentile, the period settings, and the logs
 * or config to read. Thresholds are compared against ParseCheckRange of an equivalent text, so
 * unit handling is checked by value rather than by spelling. Every bad command line must throw
 * CheckUsageError whose what() is exactly the message given. Help and version are read as flags
 * that need no log.
 */
#include "check_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rodozez {
namespace {

// Options come in both `--name=value` and `--name value` forms, and after `--` a word that starts
// with dashes is taken as a log name.
TEST(ReadCheckArguments, ReadsThresholdsAndThePeriod) {
    const CheckRequest request = ReadCheckArguments({"--check",
                                                     "--warning-bytes=1.8TiB",
                                                     "--critical-bytes",
                                                     "2TiB",
                                                     "--quota-of",
                                                     "max",
                                                     "--warning-rate",
                                                     "@0:80Mbit/s",
                                                     "--critical-rate=100Mbit/s",
                                                     "--rate-of=in",
                                                     "--percentile",
                                                     "99.5",
                                                     "--warning-age",
                                                     "15min",
                                                     "--critical-age=1h",
                                                     "--by",
                                                     "month",
                                                     "--billing-day",
                                                     "31",
                                                     "--tz",
                                                     "Europe/Berlin",
                                                     "--combine",
                                                     "bill",
                                                     "a.log",
                                                     "--",
                                                     "--odd.log"});
    // Units are resolved before comparing: "@0:80Mbit/s" must equal the bit rate "@0:80000000" (80
    // × 1 000 000), and "15min" must equal 15 × 60 = 900 seconds.
    const CheckThresholds& t = request.thresholds;
    EXPECT_EQ(t.warningBytes, ParseCheckRange("1.8TiB", CheckQuantity::Bytes));
    EXPECT_EQ(t.criticalBytes, ParseCheckRange("2TiB", CheckQuantity::Bytes));
    EXPECT_EQ(t.quotaOf, CheckOf::Max);
    EXPECT_EQ(t.warningRate, ParseCheckRange("@0:80000000", CheckQuantity::BitRate));
    EXPECT_EQ(t.criticalRate, ParseCheckRange("100000000", CheckQuantity::BitRate));
    EXPECT_EQ(t.rateOf, CheckOf::In);
    // The percentile stays as the text given, "99.5", not a parsed number.
    EXPECT_EQ(t.percentile, "99.5");
    EXPECT_EQ(t.warningAge, ParseCheckRange("900", CheckQuantity::Seconds));
    EXPECT_EQ(t.criticalAge, ParseCheckRange("3600", CheckQuantity::Seconds));
    // Day 31 is accepted here together with `--by month`; 32 is rejected below, as is any billing
    // day without `--by month`.
    EXPECT_EQ(request.billingDay, 31);
    EXPECT_EQ(request.zone, "Europe/Berlin");
    EXPECT_EQ(request.combine, "bill");
    // Only the positional words are logs, in order; "--odd.log" is among them because it follows
    // `--`.
    EXPECT_EQ(request.logs, (std::vector<std::string>{"a.log", "--odd.log"}));
}

TEST(ReadCheckArguments, WithoutThresholdsOnlyReports) {
    const CheckRequest request = ReadCheckArguments({"--check", "--config", "mrtg.cfg"});
    // Each threshold is tested in a boolean context, so all six must be empty when none is given,
    // leaving a check that only reports.
    EXPECT_FALSE(request.thresholds.warningBytes || request.thresholds.criticalBytes ||
                 request.thresholds.warningRate || request.thresholds.criticalRate ||
                 request.thresholds.warningAge || request.thresholds.criticalAge);
    // With no `--by` or `--quota-of`, the period is a month and the quota applies to the total.
    EXPECT_EQ(request.by, "month");
    EXPECT_EQ(request.thresholds.quotaOf, CheckOf::Total);
    EXPECT_EQ(request.config, "mrtg.cfg");
}

// Every one of these must end as UNKNOWN with its message, never as a check that passes.
TEST(ReadCheckArguments, RejectsBadOptions) {
    // Each pair holds a command line and the exact message its CheckUsageError must carry; a
    // repeated option, a value given to a flag, and a missing log all count as errors.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--check", "--warning-bytes", "2Tb", "a.log"},
         "--warning-bytes: Bad threshold \"2Tb\": unknown unit \"Tb\""},
        {{"--check", "--critical-rate=10:5", "a.log"},
         "--critical-rate: Bad threshold \"10:5\": its start is above its end"},
        {{"--check", "--warning-age", "soon", "a.log"},
         "--warning-age: Bad threshold \"soon\": \"soon\" is not a number"},
        {{"--check", "--quota-of", "both", "a.log"},
         "--quota-of takes in, out, total or max, not \"both\""},
        {{"--check", "--percentile", "0", "a.log"},
         "invalid --percentile '0': must be more than 0 and at most 100"},
        {{"--check", "--percentile", "100.5", "a.log"},
         "invalid --percentile '100.5': must be more than 0 and at most 100"},
        {{"--check", "--percentile", "inf", "a.log"},
         "invalid --percentile 'inf': not a decimal number"},
        {{"--check", "--step", "7", "a.log"}, "invalid --step '7': not a divisor of 86400 seconds"},
        {{"--check", "--billing-day", "32", "a.log"},
         "invalid --billing-day '32': not a day of the month from 1 to 31"},
        {{"--check", "--by", "day", "--billing-day", "5", "a.log"},
         "--billing-day needs --by month"},
        {{"--check", "--by", "fortnight", "a.log"},
         "invalid --by 'fortnight': expected hour, day, week, month or year"},
        {{"--check", "--version=2", "a.log"}, "--version takes no value"},
        {{"--check", "--warning", "5", "a.log"}, "Unknown option --warning"},
        {{"--check", "--critical-bytes", "1", "--critical-bytes", "2", "a.log"},
         "--critical-bytes is given more than once"},
        {{"--check", "a.log", "--critical-age"}, "--critical-age needs a value"},
        {{"--check=yes", "a.log"}, "--check takes no value"},
        {{"--check"}, "No log to check: name one or more logs, or --config"},
    };
    // If ReadCheckArguments returns, the case fails and names its second argument. An exception of
    // any type other than CheckUsageError is not caught here and fails the whole test.
    for (const auto& [arguments, message] : cases) {
        try {
            ReadCheckArguments(arguments);
            ADD_FAILURE() << "read " << arguments[1];
        } catch (const CheckUsageError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

// Unlike a bare `--check`, which is rejected for naming no log, `--help`, `-h`, `--version` and
// `-V` each succeed alone.
TEST(ReadCheckArguments, HelpNeedsNoLog) {
    EXPECT_TRUE(ReadCheckArguments({"--check", "--help"}).help);
    EXPECT_TRUE(ReadCheckArguments({"--check", "-h"}).help);
    EXPECT_TRUE(ReadCheckArguments({"--check", "--version"}).version);
    EXPECT_TRUE(ReadCheckArguments({"--check", "-V"}).version);
    // The help text must mention `--warning-bytes`.
    EXPECT_NE(CheckHelpText().find("--warning-bytes"), std::string::npos);
}

} // namespace
} // namespace rodozez
