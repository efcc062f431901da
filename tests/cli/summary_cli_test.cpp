// Runs the built rodozez-sum --summary as a process, as cron or an administrator would.
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using rodozez::test::ReadFile;
using testing::HasSubstr;
using testing::StartsWith;

// Holds one run of the program: its exit status and everything it wrote to standard output and to
// standard error. The status starts at -1, so a run that never sets it cannot pass as 0, 1 or 2.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Returns the seconds since the epoch of a whole hour in UTC; for example, Utc(2026, 1, 1, 2) is
// two hours after Utc(2026, 1, 1).
std::int64_t Utc(int year, int month, int day, int hour = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

// An MRTG log: the first line, then an entry every `step` seconds from `newest` back to
// `oldest`, newest first, each with the rates `in` and `out`.
std::string MrtgLog(std::int64_t newest, std::int64_t oldest, std::int64_t step, int in, int out) {
    // The first line holds the newest time and two counts that the summaries in these tests never
    // show; only the entries below it carry rates.
    std::string log = std::to_string(newest) + " 1000 2000\n";
    // Entries are written while t is still at least oldest, so both ends are included when their
    // gap is a multiple of step. For example, Utc(2026, 1, 2) back to Utc(2026, 1, 1) every 300
    // seconds gives 289 entries covering 288 stretches of 300 seconds.
    for (std::int64_t t = newest; t >= oldest; t -= step)
        log += std::to_string(t) + " " + std::to_string(in) + " " + std::to_string(out) + " " +
               std::to_string(in) + " " + std::to_string(out) + "\n";
    // Every entry repeats in and out as its maxima, so a bound derived from the maxima equals the
    // average rate.
    return log;
}

// Each test gets its own scratch folder, so logs, configs and the captured output files of one
// test never meet another's.
class SummaryCliTest : public testing::Test {
protected:
    // Writes `bytes` to `name` inside the scratch folder and returns the full path, which is also
    // the log name the program prints.
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        return m_folder.Write(name, bytes).string();
    }

    // Runs the program with `args`, in the C locale and with the machine's zone set to Berlin,
    // so that "local" means a known zone.
    RunResult Run(std::vector<std::string> args) {
        // Both streams go to files in the scratch folder, so one Run overwrites the previous Run's
        // output and each result is read right after its own run.
        const fs::path outPath = m_dir / "stdout";
        const fs::path errPath = m_dir / "stderr";
        // The program's path becomes the first argument, so `args` holds only the options and logs
        // under test.
        args.insert(args.begin(), RODOZEZ_SUM);
        RunResult result;
        // The environment pins LC_ALL and TZ, so number formats and the zone that "--tz local"
        // means are the same on every machine.
        result.status = rodozez::test::RunProgram(
            args, rodozez::test::EnvironmentWith({"LC_ALL=C", "TZ=Europe/Berlin"}), outPath,
            errPath);
        // Reads the captured files only after the process has ended, when its output is complete.
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    // Declared before m_dir: members are built in declaration order, so m_dir binds to the path of
    // a folder that already exists. Swapping the two would bind it to an unbuilt object.
    rodozez::test::ScratchFolder m_folder;
    const fs::path& m_dir = m_folder.Path();
};

// The plain CSV header, used when no --percentile is given; the billing columns appear only with
// it (see kBillingCsvHeader).
const std::string kCsvHeader = "log,start,end,in_bytes,out_bytes,covered_seconds\n";

// Hourly entries over Berlin's spring change (2026-03-29, 23 hours) and autumn change
// (2026-10-25, 25 hours); the path holds a comma and a quote, so CSV must quote it.
TEST_F(SummaryCliTest, CutsBerlinsDaysOf23And25HoursIntoCsvRows) {
    // Hourly entries at 1 byte/s in and 2 out reach from two days before the spring change to two
    // days after the autumn one, so every day asked for below is fully covered.
    const std::string log =
        WriteFile("a,\"b\".log", MrtgLog(Utc(2026, 10, 27), Utc(2026, 3, 27), 3600, 1, 2));
    // The expected CSV field is the full path in quotes, with each quote doubled, because the name
    // holds both a comma and a quote.
    const std::string name = "\"" + (m_dir / "a,\"\"b\"\".log").string() + "\"";
    // Rates of 1 in and 2 out make each day's byte counts equal its length in seconds, and twice
    // that: the 23-hour day of 2026-03-29 gives 82800 and 165600 instead of 86400 and 172800.
    const RunResult spring = Run({"--summary", "--by", "day", "--tz", "Europe/Berlin", "--format",
                                  "csv", "--start", "2026-03-28", "--end", "2026-03-30", log});
    // Standard error is checked before the status, so a failing run shows its message first.
    EXPECT_EQ(spring.err, "");
    EXPECT_EQ(spring.status, 0);
    EXPECT_EQ(
        spring.out,
        kCsvHeader + name +
            ",2026-03-28T00:00:00+01:00,2026-03-29T00:00:00+01:00,86400,172800,86400\n" + name +
            ",2026-03-29T00:00:00+01:00,2026-03-30T00:00:00+02:00,82800,165600,82800\n" + name +
            ",2026-03-30T00:00:00+02:00,2026-03-31T00:00:00+02:00,86400,172800,86400\n");

    // "local" is the machine's zone (Berlin here); a start with a time is read on its clock.
    const RunResult autumn = Run({"--summary", "--by", "day", "--tz", "local", "--format", "csv",
                                  "--start", "2026-10-25T01:30", "--end", "2026-10-25", log});
    // A start of 01:30 in summer time (+02:00) up to the next midnight at +01:00 is 25 hours minus
    // 1.5, that is 23.5 hours, or 84600 seconds.
    EXPECT_EQ(autumn.status, 0);
    // The end date 2026-10-25 still yields a row ending at the following midnight, so a date given
    // as --end includes that whole day.
    EXPECT_EQ(autumn.out,
              kCsvHeader + name +
                  ",2026-10-25T01:30:00+02:00,2026-10-26T00:00:00+01:00,84600,169200,84600\n");
    // Without --by the span forms a single row; the 25-hour autumn day gives 90000 seconds and
    // 180000 bytes out.
    const RunResult whole = Run({"--summary", "--tz", "Europe/Berlin", "--format", "csv", "--start",
                                 "2026-10-25", "--end", "2026-10-25", log});
    // Only the output is checked here, since the earlier runs already showed that this log is read
    // without error.
    EXPECT_EQ(whole.out,
              kCsvHeader + name +
                  ",2026-10-25T00:00:00+02:00,2026-10-26T00:00:00+01:00,90000,180000,90000\n");
}

// One entry's stretch of 29 days, split among three months; open sides end where it does.
TEST_F(SummaryCliTest, SplitsAStretchAmongMonthsInJson) {
    // The newest entry's stretch runs back to the older entry, 29 days, at 10 bytes/s in and 1
    // out. The older entry's rates of 99 appear in no row, because it only opens the stretch.
    const std::string log =
        WriteFile("m.log", "x 1 2\n" + std::to_string(Utc(2026, 3, 1, 12)) + " 10 1 0 0\n" +
                               std::to_string(Utc(2026, 1, 31, 12)) + " 99 99 0 0\n");
    // No --start or --end is given, so the first row starts and the last row ends where the
    // entries do: at noon, not at a month's edge.
    const RunResult run = Run({"--summary", "--by", "month", "--format", "json", log});
    // Only the status and the output are checked; a nonzero status would mean the log was not
    // read.
    EXPECT_EQ(run.status, 0);
    // Each JSON object starts with the log's path, unescaped here because the scratch path holds
    // no character that JSON escapes.
    const std::string key = "{\"log\":\"" + log + "\",";
    // Split by month: 12 hours of January give 43200 seconds and 432000 bytes in, 28 days of
    // February give 2419200 seconds and 24192000 bytes, and 12 hours of March match January. The
    // objects are separated by a comma and a newline inside [ and ].
    EXPECT_EQ(run.out, "[\n" + key +
                           "\"start\":\"2026-01-31T12:00:00Z\",\"end\":\"2026-02-01T00:00:00Z\","
                           "\"in_bytes\":432000,\"out_bytes\":43200,\"covered_seconds\":43200},\n" +
                           key +
                           "\"start\":\"2026-02-01T00:00:00Z\",\"end\":\"2026-03-01T00:00:00Z\","
                           "\"in_bytes\":24192000,\"out_bytes\":2419200,"
                           "\"covered_seconds\":2419200},\n" +
                           key +
                           "\"start\":\"2026-03-01T00:00:00Z\",\"end\":\"2026-03-01T12:00:00Z\","
                           "\"in_bytes\":432000,\"out_bytes\":43200,\"covered_seconds\":43200}\n"
                           "]\n");
}

// A log that is absent or holds a bad number costs only its own rows: the others are still summed,
// and the exit status 1 marks the failure.
TEST_F(SummaryCliTest, SumsTheOtherLogsWhenOneFails) {
    // A full day at 4 bytes/s in and 8 out: 86400 seconds give 345600 and 691200 bytes.
    const std::string good =
        WriteFile("good.log", MrtgLog(Utc(2026, 1, 2), Utc(2026, 1, 1), 300, 4, 8));
    // The third line holds '12abc' where a number must be, and the whole log is rejected for it.
    const std::string bad = WriteFile("bad.log", "1767225900 1 1\n"
                                                 "1767225900 5 5 5 5\n"
                                                 "1767225600 12abc 5 5 5\n"
                                                 "1767225300 5 5 5 5\n");
    // This name is never written, so the program cannot open it.
    const std::string missing = (m_dir / "missing.log").string();
    // good appears twice, and both times it is summed again, as the two identical rows show.
    const RunResult run = Run({"--summary", "--format", "csv", good, missing, bad, good});
    // Status 1 means a log failed, not a usage error, which would be 2.
    EXPECT_EQ(run.status, 1);
    // Errors follow the order of the arguments: the missing file first, then the bad log. Each
    // message names the file it concerns.
    EXPECT_EQ(run.err, "rodozez-sum: " + missing + ": File not found.\n" + "rodozez-sum: " + bad +
                           ": '12abc' is not a valid integer value.\n");
    // One row per appearance of good, with no --by, so its whole day forms a single row.
    const std::string row =
        good + ",2026-01-01T00:00:00Z,2026-01-02T00:00:00Z,345600,691200,86400\n";
    // Only good's rows appear; the failing logs add nothing to standard output, not even an empty
    // row.
    EXPECT_EQ(run.out, kCsvHeader + row + row);
}

// The table for people: a row per day, a mark where the log does not cover the day, and with
// several logs a block adding them up.
TEST_F(SummaryCliTest, WritesATableWithTotalsForSeveralLogs) {
    // a covers 2026-01-01 to 2026-01-03 at 1024 bytes/s in, so each day holds 86400 × 1024 =
    // 88473600 bytes, or 84.38 MiB.
    const std::string a =
        WriteFile("a.log", MrtgLog(Utc(2026, 1, 3), Utc(2026, 1, 1), 3600, 1024, 0));
    // b covers only 00:00 to 12:00 of 2026-01-02 at 512 bytes/s out: 43200 × 512 = 22118400 bytes,
    // half of that day.
    const std::string b =
        WriteFile("b.log", MrtgLog(Utc(2026, 1, 2, 12), Utc(2026, 1, 2), 3600, 0, 512));
    // The span is two days, so a's entry for 2026-01-03 falls outside it.
    const RunResult run =
        Run({"--summary", "--by", "day", "--start", "2026-01-01", "--end", "2026-01-02", a, b});
    // Status 0: uncovered days are not errors, they are only marked in the table.
    EXPECT_EQ(run.status, 0);
    // a covers every day, so its rows carry no coverage note. b shows 0%, 50% and 25% over two
    // days. The combined block counts covered seconds over both logs: 2026-01-01 has 86400 of
    // 172800 (50%), 2026-01-02 has 129600 (75%), and overall 216000 of 345600 (62.5%).
    EXPECT_EQ(run.out,
              a + "\n" +
                  "period                        in    out              in + out\n"
                  "2026-01-01   88473600  84.38 MiB  0 0 B   88473600  84.38 MiB\n"
                  "2026-01-02   88473600  84.38 MiB  0 0 B   88473600  84.38 MiB\n"
                  "total       176947200 168.75 MiB  0 0 B  176947200 168.75 MiB\n"
                  "\n" +
                  b + "\n" +
                  "period         in                 out            in + out\n"
                  "2026-01-01  0 0 B         0       0 B         0       0 B  covered 0.0%\n"
                  "2026-01-02  0 0 B  22118400 21.09 MiB  22118400 21.09 MiB  covered 50.0%\n"
                  "total       0 0 B  22118400 21.09 MiB  22118400 21.09 MiB  covered 25.0%\n"
                  "\n"
                  "all logs\n"
                  "period                        in                 out              in + out\n"
                  "2026-01-01   88473600  84.38 MiB         0       0 B   88473600  84.38 MiB"
                  "  covered 50.0%\n"
                  "2026-01-02   88473600  84.38 MiB  22118400 21.09 MiB  110592000 105.47 MiB"
                  "  covered 75.0%\n"
                  "overall     176947200 168.75 MiB  22118400 21.09 MiB  199065600 189.84 MiB"
                  "  covered 62.5%\n"
                  "\n");
}

// A config is read for its targets: each target's log lies in WorkDir, inside its Directory when
// one is given, named after the target.
TEST_F(SummaryCliTest, SumsTheTargetsOfAnMrtgConfig) {
    // The subfolder must exist before WriteFile puts uplink.log into it.
    fs::create_directory(m_dir / "core");
    // At 1 byte/s both ways, a day gives 86400 bytes in and 86400 out.
    WriteFile("core/uplink.log", MrtgLog(Utc(2026, 1, 2), Utc(2026, 1, 1), 300, 1, 1));
    const std::string config = WriteFile("mrtg.cfg", "WorkDir: " + m_dir.string() +
                                                         "\n"
                                                         "Include: targets.inc\n");
    // Target[Uplink] and Directory[uplink] differ in case yet name one target, whose log is
    // core/uplink.log. The indented line continues Title, and "gone" has no Directory and no log.
    WriteFile("targets.inc", "Target[Uplink]: 2:public@router\n"
                             "Directory[uplink]: core\n"
                             "Title[uplink]: Main\n"
                             "  uplink\n"
                             "Target[gone]: 3:public@router\n");
    // Status 1 because gone's log fails, while uplink is still summed.
    const RunResult csv = Run({"--summary", "--format", "csv", "--config", config});
    EXPECT_EQ(csv.status, 1);
    // gone's log is looked for as gone.log directly in WorkDir.
    EXPECT_EQ(csv.err, "rodozez-sum: " + (m_dir / "gone.log").string() + ": File not found.\n");
    // In CSV the log column holds the target's name rather than its file path.
    EXPECT_EQ(csv.out,
              kCsvHeader + "uplink,2026-01-01T00:00:00Z,2026-01-02T00:00:00Z,86400,86400,86400\n");
    // The text table heads each block with the target's Title, including its continuation line.
    const RunResult text = Run({"--summary", "--config", config});
    EXPECT_THAT(text.out, StartsWith("Main uplink\nperiod"));

    // With LogFormat set to rrdtool there are no logs to read, so the whole config is refused.
    const std::string rrd =
        WriteFile("rrd.cfg", "WorkDir: /w\nLogFormat: rrdtool\nTarget[a]: 1:c@h\n");
    const RunResult rrdRun = Run({"--summary", "--config", rrd});
    // Nothing is summed, so standard output stays empty and only the reason is reported.
    EXPECT_EQ(rrdRun.status, 1);
    EXPECT_EQ(rrdRun.out, "");
    EXPECT_EQ(rrdRun.err, "rodozez-sum: " + rrd +
                              ": LogFormat is rrdtool: MRTG keeps its data in .rrd files, not in "
                              "logs to sum.\n");
    // A config that does not exist fails with status 1, like a missing log, and not as a usage
    // error.
    const RunResult none = Run({"--summary", "--config", (m_dir / "none.cfg").string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "rodozez-sum: " + (m_dir / "none.cfg").string() + ": File not found.\n");
}

// Every bad command line ends with status 2, an empty standard output, and a message followed by
// the usage text on standard error.
TEST_F(SummaryCliTest, UsageErrorsExitWithTwo) {
    const std::string log =
        WriteFile("u.log", MrtgLog(Utc(2026, 1, 2), Utc(2026, 1, 1), 300, 1, 1));
    // Each case holds the arguments after --summary and the message that must open standard error.
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    // The cases cover unknown values, ranges (day 30 in February, billing day 0 and 32, percentile
    // 0 and 100.5, steps that do not divide 86400), options given twice, options that conflict,
    // and a command line without any log.
    const Case cases[] = {
        {{"--tz", "Mars/Olympus", log}, "invalid --tz: unknown time zone 'Mars/Olympus'"},
        {{"--start", "2026-01-01T10:00:00.000", log},
         "invalid --start '2026-01-01T10:00:00.000': the summary counts whole seconds, without "
         "milliseconds"},
        {{"--end", "2026-02-30", log},
         "invalid --end '2026-02-30': day 30 is not from 01 to 28 in 2026-02"},
        {{"--by", "fortnight", log},
         "invalid --by 'fortnight': expected hour, day, week, month or year"},
        {{"--by", "month", "--billing-day", "0", log},
         "invalid --billing-day '0': not a day of the month from 1 to 31"},
        {{"--by", "month", "--billing-day", "32", log},
         "invalid --billing-day '32': not a day of the month from 1 to 31"},
        {{"--by", "day", "--billing-day", "15", log}, "--billing-day is only for --by month"},
        {{"--billing-day", "15", log}, "--billing-day is only for --by month"},
        {{"--percentile", "0", log},
         "invalid --percentile '0': must be more than 0 and at most 100"},
        {{"--percentile", "100.5", log},
         "invalid --percentile '100.5': must be more than 0 and at most 100"},
        {{"--percentile", "95%", log}, "invalid --percentile '95%': not a decimal number"},
        {{"--step", "0", log}, "invalid --step '0': not a divisor of 86400 seconds"},
        {{"--step", "7", log}, "invalid --step '7': not a divisor of 86400 seconds"},
        {{"--step", "5m", log}, "invalid --step '5m': not a whole number of seconds"},
        {{"--units", "bytes", log}, "invalid --units 'bytes': expected iec or si"},
        {{"--combine", "a", "--combine", "b", log}, "--combine is given more than once"},
        {{"--format", "xml", log}, "invalid --format 'xml': expected text, csv or json"},
        {{"--by", "day", "--by", "month", log}, "--by is given more than once"},
        {{"--start", "2026-01-02", "--end", "2026-01-01", log}, "--end is not later than --start"},
        {{}, "no LOGFILE given"},
        {{"--config", "mrtg.cfg", log}, "LOGFILE and --config cannot be given together"},
        {{"--frobnicate", log}, "Unknown option 'frobnicate'."},
    };
    // Each case is a separate run of the process, so one case's error cannot hide another's.
    for (const Case& c : cases) {
        std::vector<std::string> args{"--summary"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A failure names its case by the expected message.
        SCOPED_TRACE(c.firstLine);
        const RunResult run = Run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Only the start of standard error is compared, so the rest of the usage text can grow
        // without breaking this test.
        EXPECT_THAT(run.err, StartsWith("rodozez-sum: " + c.firstLine +
                                        "\nUsage: rodozez-sum "
                                        "--summary "));
    }
}

// Without --summary the report's command line is as it was: its options only.
TEST_F(SummaryCliTest, TheReportKeepsItsOptionsAndHelpDescribesBoth) {
    // A valid log, so any failure comes from the options alone.
    const std::string log =
        WriteFile("r.log", MrtgLog(Utc(2026, 1, 2), Utc(2026, 1, 1), 300, 1, 1));
    // Without --summary, --by is not an option, and the run stops with the usage status 2.
    const RunResult report = Run({"--by", "day", log});
    EXPECT_EQ(report.status, 2);
    EXPECT_THAT(report.err, StartsWith("rodozez-sum: Unknown option 'by'.\n"));
    // After "--" every argument is a file name, so "--summary" is looked up as a log and is not
    // found.
    EXPECT_THAT(Run({"--", "--summary"}).err, HasSubstr("File not found."));

    // --help alone and --help with --summary both exit 0 and show the summary's example.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--summary", "--help"}}) {
        const RunResult help = Run(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_THAT(help.out, HasSubstr("rodozez-sum --summary --by day --tz Europe/Berlin "
                                        "--start 2026-11-01 --end 2026-11-30 router_2.log"));
    }
    // The option list gives --tz with its argument.
    EXPECT_THAT(Run({"--summary", "--help"}).out, HasSubstr("--tz <ZONE>"));
}

// The billing header, used when --percentile is given: it adds the sample count, each percentile
// and upper bound in bits per second, and the longest stretch between entries.
const std::string kBillingCsvHeader =
    "log,start,end,in_bytes,out_bytes,covered_seconds,samples,in_percentile_bps,"
    "out_percentile_bps,total_percentile_bps,in_upper_bps,out_upper_bps,total_upper_bps,"
    "longest_stretch_seconds\n";

// With billing day 31 the months start on the 31st, or the last day of a shorter month: 29
// February in a leap year, 28 in another; each row has a sample for every 300 seconds.
TEST_F(SummaryCliTest, BillingMonthsOf31StartOnTheLastDayOfFebruary) {
    // leap covers 2024, a leap year, and plain covers 2026; both run past the spans asked for, so
    // every billing month is fully covered.
    const std::string leap =
        WriteFile("leap.log", MrtgLog(Utc(2024, 5, 2), Utc(2024, 1, 1), 3600, 1, 2));
    const std::string plain =
        WriteFile("plain.log", MrtgLog(Utc(2026, 4, 2), Utc(2026, 1, 1), 3600, 1, 2));
    const RunResult leapRun = Run({"--summary", "--by", "month", "--billing-day", "31", "--format",
                                   "csv", "--start", "2024-01-31", "--end", "2024-04-29", leap});
    EXPECT_EQ(leapRun.status, 0);
    // 29 days (2505600 seconds), then 31 (2678400), then 30 (2592000), at 1 byte/s in and 2 out.
    EXPECT_EQ(leapRun.out, kCsvHeader + leap +
                               ",2024-01-31T00:00:00Z,2024-02-29T00:00:00Z,2505600,5011200,"
                               "2505600\n" +
                               leap +
                               ",2024-02-29T00:00:00Z,2024-03-31T00:00:00Z,2678400,5356800,"
                               "2678400\n" +
                               leap +
                               ",2024-03-31T00:00:00Z,2024-04-30T00:00:00Z,2592000,5184000,"
                               "2592000\n");
    // With --percentile the rows gain the billing columns.
    const RunResult plainRun =
        Run({"--summary", "--by", "month", "--billing-day", "31", "--percentile", "95", "--format",
             "csv", "--start", "2026-01-31", "--end", "2026-03-30", plain});
    EXPECT_EQ(plainRun.status, 0);
    // 2419200 seconds over 300-second samples give 8064 samples, and 2678400 give 8928. At 1 and 2
    // bytes/s the percentiles are 8, 16 and 24 bps. The maxima equal the rates, so the bounds are
    // the same, and the longest stretch is the hourly step of 3600.
    EXPECT_EQ(plainRun.out,
              kBillingCsvHeader + plain +
                  ",2026-01-31T00:00:00Z,2026-02-28T00:00:00Z,2419200,4838400,2419200,8064,8,16,24,"
                  "8,16,24,3600\n" +
                  plain +
                  ",2026-02-28T00:00:00Z,2026-03-31T00:00:00Z,2678400,5356800,2678400,8928,8,16,24,"
                  "8,16,24,3600\n");
    // The table names a billing month by its first date.
    const RunResult table = Run({"--summary", "--by", "month", "--billing-day", "31", "--start",
                                 "2024-01-31", "--end", "2024-03-30", leap});
    // Each row is labelled by the first date of its billing month, including the short month that
    // starts on 2024-02-29.
    EXPECT_THAT(table.out, HasSubstr("\n2024-01-31  "));
    EXPECT_THAT(table.out, HasSubstr("\n2024-02-29  "));
}

// An hour starts wherever the clock shows a whole hour: Berlin's 02:00 shown twice is two rows,
// told apart by their offsets; the skipped 02:00 is no row; Lord Howe's 02:00, skipped to 02:30,
// starts nothing, so its hour 01 runs 90 minutes.
TEST_F(SummaryCliTest, HoursFollowTheClockWhereItRepeatsOrSkips) {
    // Half-hourly entries at 1 and 2 bytes/s cover both of Berlin's changes in 2026 and Lord
    // Howe's change in October.
    const std::string log =
        WriteFile("h.log", MrtgLog(Utc(2026, 10, 26), Utc(2026, 3, 28), 1800, 1, 2));
    const RunResult autumn = Run({"--summary", "--by", "hour", "--tz", "Europe/Berlin", "--start",
                                  "2026-10-25T01:00", "--end", "2026-10-25T04:00", log});
    // Status 0 even though one clock hour is shown twice.
    EXPECT_EQ(autumn.status, 0);
    // Four rows of 3600 seconds each: the repeated 02:00 gets its offset in the label, and hours
    // shown once need none.
    EXPECT_EQ(autumn.out, log + "\n" +
                              "period                               in              out         "
                              "in + out\n"
                              "2026-10-25 01:00         3600  3.52 KiB   7200  7.03 KiB  10800 "
                              "10.55 KiB\n"
                              "2026-10-25 02:00+02:00   3600  3.52 KiB   7200  7.03 KiB  10800 "
                              "10.55 KiB\n"
                              "2026-10-25 02:00+01:00   3600  3.52 KiB   7200  7.03 KiB  10800 "
                              "10.55 KiB\n"
                              "2026-10-25 03:00         3600  3.52 KiB   7200  7.03 KiB  10800 "
                              "10.55 KiB\n"
                              "total                   14400 14.06 KiB  28800 28.13 KiB  43200 "
                              "42.19 KiB\n\n");
    // The span 01:00 to 04:00 on the spring day is two real hours, so two rows.
    const RunResult spring = Run({"--summary", "--by", "hour", "--tz", "Europe/Berlin", "--start",
                                  "2026-03-29T01:00", "--end", "2026-03-29T04:00", log});
    EXPECT_THAT(spring.out, HasSubstr("\n2026-03-29 01:00  3600 "));
    EXPECT_THAT(spring.out, HasSubstr("\n2026-03-29 03:00  3600 "));
    // The skipped hour appears nowhere in the output, not even in a label.
    EXPECT_THAT(spring.out, testing::Not(HasSubstr("02:00")));
    // In Lord Howe, 02:00 at +10:30 becomes 02:30 at +11:00, so no whole 02:00 exists to start a
    // row.
    const RunResult howe =
        Run({"--summary", "--by", "hour", "--tz", "Australia/Lord_Howe", "--format", "csv",
             "--start", "2026-10-04T01:00", "--end", "2026-10-04T04:00", log});
    // Hour 01 runs from 01:00+10:30 to 03:00+11:00, 1.5 real hours: 5400 seconds and 10800 bytes
    // out.
    EXPECT_EQ(howe.out,
              kCsvHeader + log +
                  ",2026-10-04T01:00:00+10:30,2026-10-04T03:00:00+11:00,5400,10800,5400\n" + log +
                  ",2026-10-04T03:00:00+11:00,2026-10-04T04:00:00+11:00,3600,7200,3600\n");
}

// ISO weeks start on Mondays and are named by their ISO year: 2025-12-29 begins 2026-W01.
TEST_F(SummaryCliTest, WeeksAcrossTheYearsEndAreIsoWeeks) {
    // Hourly entries at 1 and 2 bytes/s from early December to late January cover every week asked
    // for.
    const std::string log =
        WriteFile("w.log", MrtgLog(Utc(2026, 1, 20), Utc(2025, 12, 1), 3600, 1, 2));
    // 2025-12-22 is a Monday and 2026-01-11 a Sunday, so the span is exactly three ISO weeks.
    const RunResult run =
        Run({"--summary", "--by", "week", "--start", "2025-12-22", "--end", "2026-01-11", log});
    EXPECT_EQ(run.status, 0);
    // Each week holds 604800 seconds and so 604800 bytes in. The middle week starts in 2025 but
    // carries the ISO year 2026.
    EXPECT_EQ(run.out, log + "\n" +
                           "period                    in               out          in + out\n"
                           "2025-W52   604800 590.63 KiB  1209600 1.15 MiB  1814400 1.73 MiB\n"
                           "2026-W01   604800 590.63 KiB  1209600 1.15 MiB  1814400 1.73 MiB\n"
                           "2026-W02   604800 590.63 KiB  1209600 1.15 MiB  1814400 1.73 MiB\n"
                           "total     1814400   1.73 MiB  3628800 3.46 MiB  5443200 5.19 MiB\n\n");
}

// Two logs as one bill: the hour only one of them covers has no covered seconds, and its
// samples are that log's alone; a log that cannot be summed fails the bill.
TEST_F(SummaryCliTest, CombinesLogsIntoOneBill) {
    // a covers 00:00 to 02:00 at 1000 and 2000 bytes/s; b covers only 00:00 to 01:00 at 500 and
    // 500.
    const std::string a =
        WriteFile("a.log", MrtgLog(Utc(2026, 1, 1, 2), Utc(2026, 1, 1), 300, 1000, 2000));
    const std::string b =
        WriteFile("b.log", MrtgLog(Utc(2026, 1, 1, 1), Utc(2026, 1, 1), 300, 500, 500));
    // --combine sums both logs into one row per hour under the name "transit".
    const RunResult csv = Run({"--summary", "--by", "hour", "--percentile", "95", "--combine",
                               "transit", "--format", "csv", a, b});
    EXPECT_EQ(csv.status, 0);
    // Hour 00: in (1000 + 500) × 3600 = 5400000, and both logs cover it, so 3600 covered seconds.
    // Its percentile is (1000 + 500) × 8 = 12000 bps. Hour 01 has only a: 3600000 bytes in, 0
    // covered seconds, 8000 bps. Each hour holds 12 samples of 300 seconds.
    EXPECT_EQ(csv.out, kBillingCsvHeader +
                           "transit,2026-01-01T00:00:00Z,2026-01-01T01:00:00Z,5400000,9000000,3600,"
                           "12,12000,20000,32000,12000,20000,32000,300\n"
                           "transit,2026-01-01T01:00:00Z,2026-01-01T02:00:00Z,3600000,7200000,0,"
                           "12,8000,16000,24000,8000,16000,24000,300\n");
    // --units si gives powers of 1000: 5400000 bytes show as 5.40 MB.
    const RunResult table = Run({"--summary", "--by", "hour", "--percentile", "95", "--combine",
                                 "transit", "--units", "si", a, b});
    // The total's coverage is 3600 covered of 7200 seconds, 50%, and the percentile columns stay
    // empty on the total line.
    EXPECT_EQ(table.out,
              "transit\n"
              "period                         in                out           in + out      95th "
              "in     95th out  95th in + out           from\n"
              "2026-01-01 00:00  5400000 5.40 MB   9000000  9.00 MB  14400000 14.40 MB  12.0 "
              "kbit/s  20.0 kbit/s    32.0 kbit/s  5-minute rows\n"
              "2026-01-01 01:00  3600000 3.60 MB   7200000  7.20 MB  10800000 10.80 MB   8.0 "
              "kbit/s  16.0 kbit/s    24.0 kbit/s  5-minute rows  covered 0.0%\n"
              "total             9000000 9.00 MB  16200000 16.20 MB  25200000 25.20 MB            "
              "                                              covered 50.0%\n\n");
    // The first entry holds 'x' as its outgoing rate, so the log cannot be read.
    const std::string bad = WriteFile("bad.log", "1767225600 0 0\n1767225600 1 x 0 0\n0 0 0 0 0\n");
    const RunResult failed =
        Run({"--summary", "--percentile", "95", "--combine", "transit", "--format", "csv", a, bad});
    // One failing log fails the whole combined bill: status 1 and a header without rows.
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, kBillingCsvHeader);
    EXPECT_EQ(failed.err, "rodozez-sum: " + bad + ": 'x' is not a valid integer value.\n");
}

// An entry of 4 fields in a stretch longer than the step has no outgoing maximum: that bound,
// and the total's, is unknown (an empty CSV field, null in JSON). The day still running gets
// its estimate in JSON.
TEST_F(SummaryCliTest, AnUnknownBoundIsEmptyInCsvAndNullInJson) {
    // The first entry has three rates: in, out and the incoming maximum, with no outgoing maximum.
    // The newest entry's stretch ends two hours into 2026-01-01, as the second row shows.
    const std::string log = WriteFile("four.log", "1767232800 0 0\n"
                                                  "1767232800 100 200 300\n"
                                                  "1767225600 100 200 300\n"
                                                  "1767139200 0 0 0 0\n");
    // No --start or --end is given, so the rows span the log's entries, one per day.
    const RunResult csv =
        Run({"--summary", "--by", "day", "--percentile", "95", "--format", "csv", log});
    // The day-long stretch at 100 and 200 bytes/s gives 8640000 and 17280000 bytes and 288
    // samples. in_upper is 300 × 8 = 2400, from the incoming maximum, while the outgoing and total
    // bounds are unknown and so empty.
    EXPECT_EQ(csv.out, kBillingCsvHeader + log +
                           ",2025-12-31T00:00:00Z,2026-01-01T00:00:00Z,8640000,17280000,86400,288,"
                           "800,1600,2400,2400,,,86400\n" +
                           log +
                           ",2026-01-01T00:00:00Z,2026-01-01T02:00:00Z,720000,1440000,7200,24,800,"
                           "1600,2400,2400,,,7200\n");
    // The same log as JSON, to see how unknown values and the estimate are written there.
    const RunResult json =
        Run({"--summary", "--by", "day", "--percentile", "95", "--format", "json", log});
    // The last day, still running, adds in_estimate_bytes and out_estimate_bytes for the whole
    // day: 100 × 86400 and 200 × 86400.
    EXPECT_THAT(json.out,
                HasSubstr("\"covered_seconds\":7200,\"samples\":24,\"in_percentile_bps\":800,"
                          "\"out_percentile_bps\":1600,\"total_percentile_bps\":2400,"
                          "\"in_upper_bps\":2400,\"out_upper_bps\":null,\"total_upper_bps\":null,"
                          "\"longest_stretch_seconds\":7200,\"percentile\":95,"
                          "\"in_estimate_bytes\":8640000,\"out_estimate_bytes\":17280000}\n]\n"));
}

// The table for a person reading a month: each row's percentile with its bound where they
// differ and the rows it comes from, and the day still running estimated as a whole.
TEST_F(SummaryCliTest, TheTableGivesPercentilesWithTheirBoundsAndAnEstimate) {
    // Entries every 1800 seconds at 1000 and 3000 bytes/s, with maxima of 2000 and 3000. The
    // newest entry is noon of 2026-01-02 and the oldest is midnight of 2026-01-01, as the table's
    // rows show.
    std::string text = "1767355200 0 0\n";
    for (std::int64_t t = 1767355200; t >= 1767225600; t -= 1800)
        text += std::to_string(t) + " 1000 3000 2000 3000\n";
    // The log's path also opens the table as its heading.
    const std::string log = WriteFile("est.log", text);
    // Days are the rows, in text, with a 95th percentile.
    const RunResult run = Run({"--summary", "--by", "day", "--percentile", "95", log});
    // Status 0: a log ending mid-day is not a failure.
    EXPECT_EQ(run.status, 0);
    // The 95th in is 8.0 kbit/s, at most 2000 × 8 = 16.0. Out's maximum equals its rate, so no
    // bound is shown. The in + out bound is (2000 + 3000) × 8 = 40.0. The cut second day is
    // labelled with both edges, and the last line estimates the whole of it.
    EXPECT_EQ(run.out,
              log + "\n" +
                  "period                                                          in            "
                  "       out              in + out                   95th in     95th out       "
                  "       95th in + out            from\n"
                  "2026-01-01                                     86400000  82.40 MiB  259200000 "
                  "247.19 MiB  345600000 329.59 MiB  8.0 kbit/s, at most 16.0  24.0 kbit/s  32.0 "
                  "kbit/s, at most 40.0  30-minute rows\n"
                  "2026-01-02T00:00:00Z to 2026-01-02T12:00:00Z   43200000  41.20 MiB  129600000 "
                  "123.60 MiB  172800000 164.79 MiB  8.0 kbit/s, at most 16.0  24.0 kbit/s  32.0 "
                  "kbit/s, at most 40.0  30-minute rows\n"
                  "total                                         129600000 123.60 MiB  388800000 "
                  "370.79 MiB  518400000 494.38 MiB\n"
                  "estimate for the whole of 2026-01-02: in 86400000 (82.40 MiB), out 259200000 "
                  "(247.19 MiB)\n\n");
}

} // namespace
