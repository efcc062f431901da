/*
 * Tests the traffic check that turns per-log byte totals into a single status line with
 * performance data. Router builds the baseline log, mid-month with 11 of 31 days covered. Quota,
 * Committed and Fresh each fill one pair of thresholds in CheckThresholds. WithPercentile, Stale
 * and Broken change a log's percentile, its newest entry or its error. Every case in kCases runs
 * through EvaluateTrafficCheck against the same kNow, so each expected age, estimate and
 * percentage traces back to Router's numbers.
 */
#include "traffic_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rodozez {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kTiB = 1LL << 40;
constexpr std::int64_t kNow = 11 * kDay + 300; // the periods below start at 0

// A log on day 12 of a 31-day month, its entries covering the first 11 days, the newest 5 min
// before "now".
CheckLog Router(std::int64_t in, std::int64_t out, std::int64_t covered = 11 * kDay) {
    // Fields left unset keep their defaults; Broken relies on this to build a log that carries
    // only a name and an error.
    CheckLog log;
    log.name = "router_2";
    // The row spans [0, 11 days + 300 s) with `covered` seconds of data. Cases that pass 31 days
    // cover the whole period, so their estimate equals the bytes so far. Cases that pass 0 leave
    // no estimate at all.
    log.row = {"router_2", 0, 11 * kDay + 300, in, out, covered, std::nullopt};
    log.periodStart = 0;
    log.periodEnd = 31 * kDay;
    log.day = 12;
    log.days = 31;
    // kNow minus this is 300, the age=300s in every perf string built on Router.
    log.newest = 11 * kDay;
    return log;
}

// Bytes, Rate and Age parse one threshold text into a range, each in its own unit: "3TB" is 3e12
// bytes, while "3TiB" is 3 * 2^40.
CheckRange Bytes(const char* text) {
    return ParseCheckRange(text, CheckQuantity::Bytes);
}

CheckRange Rate(const char* text) {
    return ParseCheckRange(text, CheckQuantity::BitRate);
}

CheckRange Age(const char* text) {
    return ParseCheckRange(text, CheckQuantity::Seconds);
}

// The arguments are bytes so far, period length and covered seconds. The result is bytes * length
// / covered, rounded half up in integers: 10 * 31 / 11 = 28.18 gives 28.
TEST(EstimatePeriodBytes, RoundsHalfUpExactly) {
    EXPECT_EQ(EstimatePeriodBytes(1, 3, 2), 2);     // 1.5
    EXPECT_EQ(EstimatePeriodBytes(1, 5, 4), 1);     // 1.25
    EXPECT_EQ(EstimatePeriodBytes(2, 5, 4), 3);     // 2.5
    EXPECT_EQ(EstimatePeriodBytes(10, 31, 11), 28); // 28.18
    EXPECT_EQ(EstimatePeriodBytes(7, 100, 100), 7);
    // Covering more seconds than the period has would scale the bytes down; the result stays at 7
    // instead.
    EXPECT_EQ(EstimatePeriodBytes(7, 100, 150), 7); // twice-covered seconds: no shrinking
    // With zero seconds covered there is nothing to scale from, so no estimate is returned rather
    // than a division by zero.
    EXPECT_EQ(EstimatePeriodBytes(7, 100, 0), std::nullopt);
    // Past 2^53 a double would lose the last bytes.
    constexpr std::int64_t kBig = (1LL << 60) + 1;
    EXPECT_EQ(EstimatePeriodBytes(kBig, 4, 2), 2 * kBig);
    // kBig is 2^60 + 1, and 1.5 * kBig = 1729382256910270465.5, which rounds up to ...466.
    EXPECT_EQ(EstimatePeriodBytes(kBig, 3, 2), 1729382256910270466); // 1.5 * kBig, .5 up
    // 8 * kBig is beyond INT64_MAX, so no estimate is returned instead of a wrapped value.
    EXPECT_EQ(EstimatePeriodBytes(kBig, 16, 2), std::nullopt);
}

// One log set, one threshold set, and the exact status and line they must produce at kNow.
struct LineCase {
    const char* name;
    std::vector<CheckLog> logs;
    CheckThresholds thresholds;
    CheckStatus status;
    std::string line;
};

// Sets only the byte thresholds and the direction they apply to; the rate and age thresholds stay
// empty.
CheckThresholds Quota(CheckOf of, std::optional<CheckRange> warning,
                      std::optional<CheckRange> critical) {
    CheckThresholds t;
    t.quotaOf = of;
    t.warningBytes = std::move(warning);
    t.criticalBytes = std::move(critical);
    return t;
}

// Percentile figures are fixed, and only the longest stretch and the inbound upper bound vary. The
// outbound and total upper bounds appear only when `upper` is given. The total bound is `upper` +
// 13 Mbit/s, so 69.3 gives 82.3 and 77.8 gives 90.8 in the perf data.
CheckLog WithPercentile(CheckLog log, std::int64_t longest, std::optional<std::int64_t> upper) {
    BillPercentile p;
    p.samples = 3168;
    p.inBps = 69'300'000;
    p.outBps = 12'000'000;
    p.totalBps = 80'100'000;
    p.inUpperBps = upper;
    p.outUpperBps = upper ? std::optional<std::int64_t>(13'000'000) : std::nullopt;
    p.totalUpperBps = upper ? std::optional<std::int64_t>(*upper + 13'000'000) : std::nullopt;
    p.longestStretchSeconds = longest;
    log.row.percentile = p;
    return log;
}

// Rate thresholds are compared with committed_max, which in these cases equals the inbound upper
// bound: 69.3 M stays under an 80 M warning, and 77.8 M passes a 75 M warning.
CheckThresholds Committed(std::optional<CheckRange> warning, std::optional<CheckRange> critical) {
    CheckThresholds t;
    t.warningRate = std::move(warning);
    t.criticalRate = std::move(critical);
    return t;
}

// Age thresholds. Stale(899) and Stale(901) fall on either side of the 900 s warning, and 3 days
// passes the 3600 s critical.
CheckThresholds Fresh(std::optional<CheckRange> warning, std::optional<CheckRange> critical) {
    CheckThresholds t;
    t.warningAge = std::move(warning);
    t.criticalAge = std::move(critical);
    return t;
}

// Only the newest stamp moves; a negative age puts it ahead of kNow, which the expected line
// reports as 0 s old.
CheckLog Stale(std::int64_t age) {
    CheckLog log = Router(kTiB, kTiB / 4);
    log.newest = kNow - age;
    return log;
}

// A log with only a name and an error. The expected lines show its message in place of figures and
// no perf data for it.
CheckLog Broken(const char* name, const char* message) {
    CheckLog log;
    log.name = name;
    log.error = message;
    return log;
}

// Perf data for 1 TiB in and 0.25 TiB out, shared by the single-log cases that use those figures.
// With two or more logs, each label gets the log name as a prefix instead.
const std::string kPerf = " | in=1099511627776B;;;0; out=274877906944B;;;0; ";

// 1 TiB in and 0.25 TiB out in 11 of 31 days: 1.25 TiB so far, 3.52 TiB expected.
const std::vector<LineCase> kCases = {
    {"NoThresholdIsOkWithFigures",
     {Router(kTiB, kTiB / 4)},
     {},
     CheckStatus::Ok,
     "RODOZEZ OK - router_2: 1.25 TiB used on day 12 of 31, 3.52 TiB expected" + kPerf +
         "total=1374389534720B;;;0; total_expected=3873279597847B;;;0; age=300s;;;0;"},
    {"TotalUnderBoth",
     {Router(kTiB, kTiB / 4)},
     Quota(CheckOf::Total, Bytes("4TiB"), Bytes("5TiB")),
     CheckStatus::Ok,
     "RODOZEZ OK - router_2: 1.25 TiB of 5 TiB used on day 12 of 31 (25 %), 3.52 TiB expected" +
         kPerf +
         "total=1374389534720B;4398046511104;5497558138880;0; "
         "total_expected=3873279597847B;4398046511104;5497558138880;0; age=300s;;;0;"},
    {"TotalEstimateWarns",
     {Router(kTiB, kTiB / 4)},
     Quota(CheckOf::Total, Bytes("3TiB"), Bytes("5TiB")),
     CheckStatus::Warning,
     "RODOZEZ WARNING - router_2: 1.25 TiB of 5 TiB used on day 12 of 31 (25 %), 3.52 TiB "
     "expected [WARNING]" +
         kPerf +
         "total=1374389534720B;3298534883328;5497558138880;0; "
         "total_expected=3873279597847B;3298534883328;5497558138880;0; age=300s;;;0;"},
    {"TotalEstimateCritical",
     {Router(kTiB, kTiB / 4)},
     Quota(CheckOf::Total, Bytes("2TiB"), Bytes("3TiB")),
     CheckStatus::Critical,
     "RODOZEZ CRITICAL - router_2: 1.25 TiB of 3 TiB used on day 12 of 31 (41 %), 3.52 TiB "
     "expected [CRITICAL]" +
         kPerf +
         "total=1374389534720B;2199023255552;3298534883328;0; "
         "total_expected=3873279597847B;2199023255552;3298534883328;0; age=300s;;;0;"},
    {"SoFarCritical",
     {Router(kTiB, kTiB / 4)},
     Quota(CheckOf::Total, std::nullopt, Bytes("1TiB")),
     CheckStatus::Critical,
     "RODOZEZ CRITICAL - router_2: 1.25 TiB of 1 TiB used on day 12 of 31 (125 %) [CRITICAL], "
     "3.52 TiB expected [CRITICAL]" +
         kPerf +
         "total=1374389534720B;;1099511627776;0; total_expected=3873279597847B;;1099511627776;0; "
         "age=300s;;;0;"},
    {"OutOnly",
     {Router(kTiB, kTiB / 4)},
     Quota(CheckOf::Out, Bytes("500GiB"), Bytes("1TiB")),
     CheckStatus::Warning,
     "RODOZEZ WARNING - router_2: 256.00 GiB out of 1 TiB used on day 12 of 31 (25 %), 721.45 "
     "GiB expected [WARNING]"
     " | in=1099511627776B;;;0; out=274877906944B;536870912000;1099511627776;0; "
     "total=1374389534720B;;;0; out_expected=774655919569B;536870912000;1099511627776;0; "
     "age=300s;;;0;"},
    {"InOnly",
     {Router(kTiB, kTiB / 4)},
     Quota(CheckOf::In, std::nullopt, Bytes("@0:1TiB")),
     CheckStatus::Critical,
     "RODOZEZ CRITICAL - router_2: 1.00 TiB in used on day 12 of 31 [CRITICAL], 2.82 TiB expected"
     " | in=1099511627776B;;@0:1099511627776;0; out=274877906944B;;;0; total=1374389534720B;;;0; "
     "in_expected=3098623678278B;;@0:1099511627776;0; age=300s;;;0;"},
    {"LargerDirection",
     {Router(kTiB / 4, kTiB)},
     Quota(CheckOf::Max, Bytes("3TB"), std::nullopt),
     CheckStatus::Warning,
     "RODOZEZ WARNING - router_2: 1.00 TiB out of 2.73 TiB used on day 12 of 31 (36 %), 2.82 TiB "
     "expected [WARNING]"
     " | in=274877906944B;;;0; out=1099511627776B;;;0; total=1374389534720B;;;0; "
     "max=1099511627776B;3000000000000;;0; max_expected=3098623678278B;3000000000000;;0; "
     "age=300s;;;0;"},
    {"WholePeriodHasNoEstimate",
     {Router(kTiB, 0, 31 * kDay)},
     Quota(CheckOf::Total, Bytes("2TiB"), std::nullopt),
     CheckStatus::Ok,
     "RODOZEZ OK - router_2: 1.00 TiB of 2 TiB used on day 12 of 31 (50 %) | "
     "in=1099511627776B;;;0; out=0B;;;0; total=1099511627776B;2199023255552;;0; "
     "total_expected=1099511627776B;2199023255552;;0; age=300s;;;0;"},
    {"NothingCoveredYet",
     {Router(0, 0, 0)},
     Quota(CheckOf::Total, Bytes("2TiB"), std::nullopt),
     CheckStatus::Ok,
     "RODOZEZ OK - router_2: 0 B of 2 TiB used on day 12 of 31 (0 %), no estimate yet | "
     "in=0B;;;0; out=0B;;;0; total=0B;2199023255552;;0; age=300s;;;0;"},
    {"RateUnderCommit",
     {WithPercentile(Router(kTiB, 0), 300, 69'300'000)},
     Committed(Rate("80Mbit/s"), Rate("100Mbit/s")),
     CheckStatus::Ok,
     "RODOZEZ OK - router_2: 1.00 TiB used on day 12 of 31, 2.82 TiB expected, 95th percentile "
     "in 69.3 Mbit/s of 100 Mbit/s | in=1099511627776B;;;0; out=0B;;;0; "
     "total=1099511627776B;;;0; total_expected=3098623678278B;;;0; in_p95=69300000;;;0; "
     "out_p95=12000000;;;0; total_p95=80100000;;;0; in_p95_upper=69300000;;;0; "
     "out_p95_upper=13000000;;;0; total_p95_upper=82300000;;;0; "
     "committed_max=69300000;80000000;100000000;0; age=300s;;;0;"},
    {"RateCoarseHoldsUpperBound",
     {WithPercentile(Router(kTiB, 0), 1800, 77'800'000)},
     Committed(Rate("75Mbit/s"), Rate("100Mbit/s")),
     CheckStatus::Warning,
     "RODOZEZ WARNING - router_2: 1.00 TiB used on day 12 of 31, 2.82 TiB expected, 95th "
     "percentile in at most 77.8 Mbit/s of 100 Mbit/s (69.3 Mbit/s measured from 30-minute "
     "rows) [WARNING] | in=1099511627776B;;;0; out=0B;;;0; total=1099511627776B;;;0; "
     "total_expected=3098623678278B;;;0; in_p95=69300000;;;0; out_p95=12000000;;;0; "
     "total_p95=80100000;;;0; in_p95_upper=77800000;;;0; out_p95_upper=13000000;;;0; "
     "total_p95_upper=90800000;;;0; committed_max=77800000;75000000;100000000;0; "
     "age=300s;;;0;"},
    {"RateCoarseWithoutBoundIsUnknown",
     {WithPercentile(Router(kTiB, 0), 7200, std::nullopt)},
     Committed(std::nullopt, Rate("100Mbit/s")),
     CheckStatus::Unknown,
     "RODOZEZ UNKNOWN - router_2: 1.00 TiB used on day 12 of 31, 2.82 TiB expected, 95th "
     "percentile in 69.3 Mbit/s from 2-hour rows, its upper bound unknown [UNKNOWN] | "
     "in=1099511627776B;;;0; out=0B;;;0; total=1099511627776B;;;0; "
     "total_expected=3098623678278B;;;0; in_p95=69300000;;;0; out_p95=12000000;;;0; "
     "total_p95=80100000;;;0; age=300s;;;0;"},
    {"RateWithoutSamplesIsUnknown",
     {Router(kTiB, 0)},
     Committed(std::nullopt, Rate("100Mbit/s")),
     CheckStatus::Unknown,
     "RODOZEZ UNKNOWN - router_2: 1.00 TiB used on day 12 of 31, 2.82 TiB expected, no samples "
     "for the 95th percentile yet [UNKNOWN] | in=1099511627776B;;;0; out=0B;;;0; "
     "total=1099511627776B;;;0; total_expected=3098623678278B;;;0; age=300s;;;0;"},
    {"FreshLog",
     {Stale(899)},
     Fresh(Age("15min"), Age("1h")),
     CheckStatus::Ok,
     "RODOZEZ OK - router_2: 1.25 TiB used on day 12 of 31, 3.52 TiB expected, newest entry 14 "
     "min old" +
         kPerf +
         "total=1374389534720B;;;0; total_expected=3873279597847B;;;0; age=899s;900;3600;0;"},
    {"StaleLogWarns",
     {Stale(901)},
     Fresh(Age("15min"), Age("1h")),
     CheckStatus::Warning,
     "RODOZEZ WARNING - router_2: 1.25 TiB used on day 12 of 31, 3.52 TiB expected, newest "
     "entry 15 min old [WARNING]" +
         kPerf +
         "total=1374389534720B;;;0; total_expected=3873279597847B;;;0; age=901s;900;3600;0;"},
    {"StaleLogCritical",
     {Stale(3 * kDay)},
     Fresh(Age("15min"), Age("1h")),
     CheckStatus::Critical,
     "RODOZEZ CRITICAL - router_2: 1.25 TiB used on day 12 of 31, 3.52 TiB expected, newest "
     "entry 3 d old [CRITICAL]" +
         kPerf +
         "total=1374389534720B;;;0; total_expected=3873279597847B;;;0; age=259200s;900;3600;0;"},
    {"StampAheadOfTheClockIsFresh",
     {Stale(-60)},
     Fresh(Age("15min"), std::nullopt),
     CheckStatus::Ok,
     "RODOZEZ OK - router_2: 1.25 TiB used on day 12 of 31, 3.52 TiB expected, newest entry 0 s "
     "old" +
         kPerf + "total=1374389534720B;;;0; total_expected=3873279597847B;;;0; age=0s;900;;0;"},
    {"NoEntriesWhileFreshnessAskedIsUnknown",
     {[] {
         // Taking away the newest stamp leaves no age to measure. Asking for freshness then gives
         // UNKNOWN, and the age perf field is left out.
         CheckLog log = Router(0, 0, 0);
         log.newest.reset();
         return log;
     }()},
     Fresh(Age("15min"), std::nullopt),
     CheckStatus::Unknown,
     "RODOZEZ UNKNOWN - router_2: 0 B used on day 12 of 31, no estimate yet, no entries "
     "[UNKNOWN] | in=0B;;;0; out=0B;;;0; total=0B;;;0;"},
    {"MissingLogIsUnknown",
     {Broken("core", "Cannot open core.log: No such file or directory")},
     Quota(CheckOf::Total, Bytes("1TiB"), Bytes("2TiB")),
     CheckStatus::Unknown,
     "RODOZEZ UNKNOWN - core: Cannot open core.log: No such file or directory"},
    {"MissingLogDoesNotHideAnAlert",
     {Broken("core", "Cannot open core.log"), Router(kTiB, kTiB / 4)},
     Quota(CheckOf::Total, std::nullopt, Bytes("1TiB")),
     CheckStatus::Critical,
     "RODOZEZ CRITICAL - core: Cannot open core.log; router_2: 1.25 TiB of 1 TiB used on day 12 "
     "of 31 (125 %) [CRITICAL], 3.52 TiB expected [CRITICAL] | "
     "router_2_in=1099511627776B;;;0; router_2_out=274877906944B;;;0; "
     "router_2_total=1374389534720B;;1099511627776;0; "
     "router_2_total_expected=3873279597847B;;1099511627776;0; router_2_age=300s;;;0;"},
    {"OverflowingTotalIsUnknown",
     {Router(INT64_MAX, 1)},
     {},
     CheckStatus::Unknown,
     "RODOZEZ UNKNOWN - router_2: in + out bytes do not fit in 64 bits"},
    {"NamesCannotBreakTheLine",
     {[] {
          // The name holds '|', '=', quotes and a newline. The expected line shows '|' turned to
          // '/' and the newline to a space. In perf labels the name is also quoted with doubled
          // single quotes, and '=' becomes '_'.
          CheckLog log = Router(1, 2, 31 * kDay);
          log.name = "a|b='c'\nd";
          return log;
      }(),
      Router(3, 4, 31 * kDay)},
     {},
     CheckStatus::Ok,
     "RODOZEZ OK - a/b='c' d: 3 B used on day 12 of 31; router_2: 7 B used on day 12 of 31 | "
     "'a/b_''c'' d_in'=1B;;;0; 'a/b_''c'' d_out'=2B;;;0; 'a/b_''c'' d_total'=3B;;;0; "
     "'a/b_''c'' d_total_expected'=3B;;;0; 'a/b_''c'' d_age'=300s;;;0; "
     "router_2_in=3B;;;0; router_2_out=4B;;;0; router_2_total=7B;;;0; "
     "router_2_total_expected=7B;;;0; router_2_age=300s;;;0;"},
};

// Without logs and without thresholds there are no figures to report, so the line states that
// alone.
TEST(EvaluateTrafficCheck, WithoutLogsIsUnknown) {
    const CheckResult result = EvaluateTrafficCheck({}, {}, kNow);
    EXPECT_EQ(result.status, CheckStatus::Unknown);
    EXPECT_EQ(result.line, "RODOZEZ UNKNOWN - no log to check");
}

// 0 to 3 are the Nagios plugin exit codes for OK, WARNING, CRITICAL and UNKNOWN.
TEST(CheckExitCode, FollowsTheStatus) {
    EXPECT_EQ(CheckExitCode(CheckStatus::Ok), 0);
    EXPECT_EQ(CheckExitCode(CheckStatus::Warning), 1);
    EXPECT_EQ(CheckExitCode(CheckStatus::Critical), 2);
    EXPECT_EQ(CheckExitCode(CheckStatus::Unknown), 3);
    // '|' would start the perf data, so it is replaced by '/' in free text too.
    EXPECT_EQ(UnknownCheckResult("Bad threshold \"x|y\"").line,
              "RODOZEZ UNKNOWN - Bad threshold \"x/y\"");
}

// The suffix follows the last digit, except that 11 and 12 take "th". A decimal rank always takes
// "th".
TEST(PercentileOrdinal, NamesTheRank) {
    EXPECT_EQ(PercentileOrdinal("95"), "95th");
    EXPECT_EQ(PercentileOrdinal("1"), "1st");
    EXPECT_EQ(PercentileOrdinal("2"), "2nd");
    EXPECT_EQ(PercentileOrdinal("3"), "3rd");
    EXPECT_EQ(PercentileOrdinal("11"), "11th");
    EXPECT_EQ(PercentileOrdinal("12"), "12th");
    EXPECT_EQ(PercentileOrdinal("99.9"), "99.9th");
    EXPECT_EQ(PercentileOrdinal("91"), "91st");
}

class EvaluateTrafficCheckTest : public testing::TestWithParam<LineCase> {};

// kCases includes a broken log beside a critical one; the expected status there is CRITICAL, not
// UNKNOWN.
TEST_P(EvaluateTrafficCheckTest, WritesOneLineAndTheWorstStatus) {
    const LineCase& c = GetParam();
    const CheckResult result = EvaluateTrafficCheck(c.logs, c.thresholds, kNow);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.status, c.status);
}

// The case names become test names, so each must stay a valid identifier and be unique.
INSTANTIATE_TEST_SUITE_P(Cases, EvaluateTrafficCheckTest, testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace rodozez
