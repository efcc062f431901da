// Runs the built rodozez-sum --check as a monitoring system would: its one line and its exit
// status for each kind of threshold, and UNKNOWN, exit 3, for everything that stops it.
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

using rodozez::test::MrtgLog;
using testing::HasSubstr;
using testing::StartsWith;

constexpr std::int64_t kNow = 1'773'187'200;           // 2026-03-11T00:00:00Z: day 11 of 31
constexpr std::int64_t kLogStart = kNow - 14 * 86'400; // 2026-02-25T00:00:00Z
const std::string kNowSetting = "RODOZEZ_NOW=" + std::to_string(kNow);

// 1000 bytes per second in, 2000 out, every 5 minutes up to now: 10 days of March so far.
// In: 864 000 000 bytes, out: 1 728 000 000, together 2 592 000 000 (2.41 GiB), and over all
// 31 days 8 035 200 000 expected.
class CheckCliTest : public rodozez::test::ProgramTest {
protected:
    void SetUp() override {
        m_log = WriteFile("router_2.log", MrtgLog(kNow, kLogStart, 300, 1000, 2000));
    }

    rodozez::test::ProgramResult Check(std::vector<std::string> args,
                                       std::vector<std::string> settings = {kNowSetting}) {
        args.insert(args.begin(), "--check");
        return Run(std::move(args), std::move(settings));
    }

    std::string m_log;
};

const std::string kFigures = "in=864000000B;;;0; out=1728000000B;;;0; total=2592000000B;;;0; "
                             "total_expected=8035200000B;;;0; age=0s;;;0;";

TEST_F(CheckCliTest, WithoutThresholdsReportsThePeriodAsOk) {
    const auto run = Check({m_log});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "RODOZEZ OK - router_2: 2.41 GiB used on day 11 of 31, 7.48 GiB expected | " +
                  kFigures + "\n");
    EXPECT_EQ(run.err, "");
}

// Each range of the guidelines' syntax, held against the total so far and the estimate.
TEST_F(CheckCliTest, HoldsTheQuotaAgainstTheTotalAndTheEstimate) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string text; // what follows "router_2: " up to the performance data
        std::string perf; // the quota's own item
    };
    const std::vector<Case> cases = {
        // 10: alert outside 0..10 GB: neither 2.59 GB so far nor 8.04 GB expected is.
        {{"--warning-bytes", "10GB"},
         0,
         "2.41 GiB of 9.31 GiB used on day 11 of 31 (25 %), 7.48 GiB expected",
         "total=2592000000B;10000000000;;0;"},
        // Not yet over 3 GB, but on the way there: the estimate warns.
        {{"--warning-bytes", "3GB"},
         1,
         "2.41 GiB of 2.79 GiB used on day 11 of 31 (86 %), 7.48 GiB expected [WARNING]",
         "total=2592000000B;3000000000;;0;"},
        // Over 2 GB already: both are critical.
        {{"--warning-bytes", "1GB", "--critical-bytes", "2GB"},
         2,
         "2.41 GiB of 1.86 GiB used on day 11 of 31 (129 %) [CRITICAL], 7.48 GiB expected "
         "[CRITICAL]",
         "total=2592000000B;1000000000;2000000000;0;"},
        // 3GB: alert below 3 GB, which only the total so far is.
        {{"--warning-bytes", "3GB:"},
         1,
         "2.41 GiB used on day 11 of 31 [WARNING], 7.48 GiB expected",
         "total=2592000000B;3000000000:;;0;"},
        // ~:10GB alerts above 10 GB only.
        {{"--critical-bytes", "~:10GB"},
         0,
         "2.41 GiB of 9.31 GiB used on day 11 of 31 (25 %), 7.48 GiB expected",
         "total=2592000000B;;~:10000000000;0;"},
        // 2GB:3GB alerts outside it: the estimate is.
        {{"--warning-bytes", "2GB:3GB"},
         1,
         "2.41 GiB used on day 11 of 31, 7.48 GiB expected [WARNING]",
         "total=2592000000B;2000000000:3000000000;;0;"},
        // @2GB:3GB alerts inside it: the total so far is.
        {{"--critical-bytes", "@2GB:3GB"},
         2,
         "2.41 GiB used on day 11 of 31 [CRITICAL], 7.48 GiB expected",
         "total=2592000000B;;@2000000000:3000000000;0;"},
        // 1024-based units, and the quota on one direction or the larger one.
        {{"--critical-bytes", "2500MiB"},
         2,
         "2.41 GiB of 2.44 GiB used on day 11 of 31 (98 %), 7.48 GiB expected [CRITICAL]",
         "total=2592000000B;;2621440000;0;"},
        {{"--quota-of", "in", "--critical-bytes", "800MB"},
         2,
         "823.97 MiB in of 762.94 MiB used on day 11 of 31 (108 %) [CRITICAL], 2.49 GiB expected "
         "[CRITICAL]",
         "in=864000000B;;800000000;0;"},
        {{"--quota-of", "max", "--warning-bytes", "1.5GB", "--critical-bytes", "6GB"},
         1,
         "1.61 GiB out of 5.59 GiB used on day 11 of 31 (28 %) [WARNING], 4.99 GiB expected "
         "[WARNING]",
         "max=1728000000B;1500000000;6000000000;0;"},
        {{"--quota-of", "out", "--warning-bytes", "6TB"},
         0,
         "1.61 GiB out of 5.46 TiB used on day 11 of 31 (0 %), 4.99 GiB expected",
         "out=1728000000B;6000000000000;;0;"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(m_log);
        const auto run = Check(args);
        SCOPED_TRACE(c.args[1]);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.out, StartsWith("RODOZEZ " +
                                        std::string(c.status == 0   ? "OK"
                                                    : c.status == 1 ? "WARNING"
                                                                    : "CRITICAL") +
                                        " - router_2: " + c.text + " | "));
        EXPECT_THAT(run.out, HasSubstr(" " + c.perf));
    }
}

// The newest two days in 5-minute rows, the eight before in 30-minute rows whose maxima (field 3
// and 4, 3000 and 5000 bytes per second) lie well above their averages; with `fourFields` the
// 30-minute rows have no outgoing maximum, so the bound on out is unknown.
std::string AveragedLog(bool fourFields) {
    std::string log = std::to_string(kNow) + " 1000 2000\n";
    std::int64_t t = kNow;
    for (; t > kNow - 2 * 86'400; t -= 300)
        log += std::to_string(t) + " 1000 2000 1000 2000\n";
    for (; t >= kLogStart; t -= 1800)
        log += std::to_string(t) + (fourFields ? " 1000 2000 3000\n" : " 1000 2000 3000 5000\n");
    return log;
}

// The committed rate against the 95th percentile of 5-minute rates (8 kbit/s in, 16 out, 24
// together), or against its bound from MRTG's maxima (24, 40, 64) where the rows are averaged.
TEST_F(CheckCliTest, HoldsTheCommittedRateAgainstThePercentileOrItsBound) {
    const std::string fine = m_log;
    const std::string averaged = WriteFile("averaged.log", AveragedLog(false));
    const std::string unknown = WriteFile("unknown.log", AveragedLog(true));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string text; // from the percentile to the performance data
        std::string perf; // the committed rate's own item, or empty for none
    };
    const std::vector<Case> cases = {
        {{"--warning-rate", "15kbit/s", "--critical-rate", "20kbit/s", fine},
         1,
         "95th percentile out 16.0 kbit/s of 20 kbit/s [WARNING]",
         "committed_max=16000;15000;20000;0;"},
        {{"--rate-of", "in", "--critical-rate", "10kbit/s", fine},
         0,
         "95th percentile in 8.0 kbit/s of 10 kbit/s",
         "committed_in=8000;;10000;0;"},
        // The measured 16 kbit/s is a floor: the bound of 40 is what can be promised.
        {{"--warning-rate", "30kbit/s", "--critical-rate", "50kbit/s", averaged},
         1,
         "95th percentile out at most 40.0 kbit/s of 50 kbit/s (16.0 kbit/s measured from "
         "30-minute rows) [WARNING]",
         "committed_max=40000;30000;50000;0;"},
        {{"--rate-of", "total", "--critical-rate", "@0:60kbit/s", averaged},
         0,
         "95th percentile in + out at most 64.0 kbit/s (24.0 kbit/s measured from 30-minute rows)",
         "committed_total=64000;;@0:60000;0;"},
        // Without the maxima nothing can be promised: UNKNOWN, not OK.
        {{"--critical-rate", "50kbit/s", unknown},
         3,
         "95th percentile out 16.0 kbit/s from 30-minute rows, its upper bound unknown "
         "[UNKNOWN]",
         ""},
        // Asked for only, the percentile is reported and its figures graphed.
        {{"--percentile", "99.9", "--rate-of", "in", averaged},
         0,
         "99.9th percentile in at most 24.0 kbit/s (8.0 kbit/s measured from 30-minute rows)",
         "in_p99.9=8000;;;0; out_p99.9=16000;;;0; total_p99.9=24000;;;0; in_p99.9_upper=24000;;;0; "
         "out_p99.9_upper=40000;;;0; total_p99.9_upper=64000;;;0;"},
    };
    for (const Case& c : cases) {
        const auto run = Check(c.args);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.out, HasSubstr(" expected, " + c.text + " | "));
        if (!c.perf.empty()) {
            EXPECT_THAT(run.out, HasSubstr(" " + c.perf + " "));
        }
    }
}

// Two ports billed as one: bytes and rates added, one line for the bill, and a bill is as stale
// as its stalest port.
TEST_F(CheckCliTest, ChecksACombinedBill) {
    // The second port stopped 3 hours ago: the bill covers only what both cover, 853 200 s.
    const std::string second =
        WriteFile("router_3.log", MrtgLog(kNow - 3 * 3600, kLogStart, 300, 1000, 2000));
    const auto run = Check({"--combine", "transit", "--critical-bytes", "6GB", "--warning-rate",
                            "30kbit/s", "--warning-age", "1h", m_log, second});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out,
              "RODOZEZ CRITICAL - transit: 4.80 GiB of 5.59 GiB used on day 11 of 31 (85 %), "
              "15.06 GiB expected [CRITICAL], 95th percentile out 32.0 kbit/s of 30 kbit/s "
              "[WARNING], newest entry 3 h old [WARNING] | in=1717200000B;;;0; "
              "out=3434400000B;;;0; total=5151600000B;;6000000000;0; "
              "total_expected=16172111392B;;6000000000;0; in_p95=16000;;;0; out_p95=32000;;;0; "
              "total_p95=48000;;;0; in_p95_upper=16000;;;0; out_p95_upper=32000;;;0; "
              "total_p95_upper=48000;;;0; committed_max=32000;30000;;0; age=10800s;3600;;0;\n");
    // A port that cannot be read fails the whole bill.
    const auto broken =
        Check({"--combine", "transit", m_log, (m_folder.Path() / "gone.log").string()});
    EXPECT_EQ(broken.status, 3);
    EXPECT_EQ(broken.out, "RODOZEZ UNKNOWN - gone: File not found.\n");
}

// MRTG stopped two hours ago: the newest entry's age against the thresholds.
TEST_F(CheckCliTest, TellsAStaleLog) {
    const std::vector<std::string> ages = {"--warning-age", "1h", "--critical-age", "3h", m_log};
    const auto fresh = Check(ages);
    EXPECT_EQ(fresh.status, 0);
    EXPECT_THAT(fresh.out, HasSubstr(", newest entry 0 s old | "));
    EXPECT_THAT(fresh.out, HasSubstr(" age=0s;3600;10800;0;"));

    const auto late = Check(ages, {"RODOZEZ_NOW=" + std::to_string(kNow + 7200)});
    EXPECT_EQ(late.status, 1);
    EXPECT_THAT(late.out, HasSubstr(", newest entry 2 h old [WARNING] | "));
    const auto stopped = Check(ages, {"RODOZEZ_NOW=" + std::to_string(kNow + 5 * 3600)});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_THAT(stopped.out, HasSubstr(", newest entry 5 h old [CRITICAL] | "));
    // The estimate still comes from the seconds covered, not the hours since.
    EXPECT_THAT(stopped.out, HasSubstr(" total_expected=8035200000B;;;0; "));
}

// The period is the one --by, --billing-day and --tz put now in.
TEST_F(CheckCliTest, SumsThePeriodHoldingNow) {
    // From 2026-03-05 (billing day 5): 6 days, 1.56 GB, of a period of 31 days to 2026-04-05.
    const auto billing = Check({"--billing-day", "5", m_log});
    EXPECT_THAT(billing.out, StartsWith("RODOZEZ OK - router_2: 1.45 GiB used on day 7 of 31, "
                                        "7.48 GiB expected | in=518400000B;"));
    // Monday 2026-03-09 starts in Berlin at 23:00 UTC the day before: now is 49 hours on, on
    // the week's day 3.
    const auto week = Check({"--by", "week", "--tz", "Europe/Berlin", m_log});
    EXPECT_THAT(week.out, StartsWith("RODOZEZ OK - router_2: 504.68 MiB used on day 3 of 7, "));
    EXPECT_THAT(week.out, HasSubstr(" in=176400000B;"));
    // A day has no "day N of M".
    const auto day = Check({"--by", "day", m_log}, {"RODOZEZ_NOW=" + std::to_string(kNow + 3600)});
    EXPECT_THAT(day.out, StartsWith("RODOZEZ OK - router_2: 0 B used, no estimate yet | "));
}

// Anything that stops the check is UNKNOWN with its message, exit 3: never OK.
TEST_F(CheckCliTest, EveryErrorIsUnknown) {
    const std::string bad = WriteFile("bad.log", "1773187200 1 1\n"
                                                 "1773187200 5 5 5 5\n"
                                                 "1773186900 12abc 5 5 5\n"
                                                 "1773186600 5 5 5 5\n");
    const std::string rrd =
        WriteFile("rrd.cfg", "WorkDir: /tmp\nLogFormat: rrdtool\nTarget[r]: 1:public@host\n");
    const std::string missing = (m_folder.Path() / "missing.log").string();
    struct Case {
        std::vector<std::string> args;
        std::string line;
        std::vector<std::string> settings = {kNowSetting};
    };
    const std::vector<Case> cases = {
        {{missing}, "missing: File not found."},
        {{bad}, "bad: '12abc' is not a valid integer value."},
        {{"--config", missing}, missing + ": File not found"},
        {{"--config", rrd},
         rrd + ": LogFormat is rrdtool: MRTG keeps its data in .rrd files, not in logs to sum"},
        {{"--warning", "5", m_log}, "Unknown option --warning"},
        {{"--summary", m_log}, "Unknown option --summary"},
        {{"--warning-bytes", "2Tb", m_log},
         "--warning-bytes: Bad threshold \"2Tb\": unknown unit \"Tb\""},
        {{"--critical-age", "10:5", m_log},
         "--critical-age: Bad threshold \"10:5\": its start is above its end"},
        {{"--percentile", "101", m_log}, "invalid --percentile '101': "},
        {{"--step", "7", m_log}, "invalid --step '7': not a divisor of 86400 seconds"},
        {{"--billing-day", "32", m_log},
         "invalid --billing-day '32': not a day of the month from 1 to 31"},
        {{"--by", "day", "--billing-day", "5", m_log}, "--billing-day needs --by month"},
        {{"--by", "fortnight", m_log},
         "invalid --by 'fortnight': expected hour, day, week, month or year"},
        {{"--tz", "Mars/Olympus", m_log}, "invalid --tz: unknown time zone 'Mars/Olympus'"},
        {{m_log, "--critical-bytes"}, "--critical-bytes needs a value"},
        {{}, "No log to check: name one or more logs, or --config"},
        {{m_log}, "invalid RODOZEZ_NOW 'soon': expected Unix seconds", {"RODOZEZ_NOW=soon"}},
    };
    for (const Case& c : cases) {
        const auto run = Check(c.args, c.settings);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run.status, 3);
        EXPECT_THAT(run.out, StartsWith("RODOZEZ UNKNOWN - " + c.line));
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
    }
    // A log that cannot be read is UNKNOWN beside one that passes, and does not hide an alert.
    EXPECT_EQ(Check({m_log, missing}).status, 3);
    const auto alert = Check({"--critical-bytes", "2GB", m_log, missing});
    EXPECT_EQ(alert.status, 2);
    EXPECT_THAT(alert.out, HasSubstr("; missing: File not found. | router_2_in="));
    // A log of no entries cannot tell its age.
    const std::string empty = WriteFile("empty.log", "1773187200 1 1\n");
    const auto none = Check({"--critical-age", "1h", empty});
    EXPECT_EQ(none.status, 3);
    EXPECT_THAT(none.out, HasSubstr("no entries [UNKNOWN]"));
}

TEST_F(CheckCliTest, AnswersHelpAndVersionWithExitZero) {
    for (const std::string option : {"--help", "-h"}) {
        const auto help = Check({option});
        EXPECT_EQ(help.status, 0);
        EXPECT_THAT(help.out, StartsWith("Usage: rodozez-sum --check"));
    }
    for (const std::string option : {"--version", "-V"}) {
        const auto version = Check({option});
        EXPECT_EQ(version.status, 0);
        EXPECT_THAT(version.out, StartsWith("rodozez-sum "));
    }
}

} // namespace
