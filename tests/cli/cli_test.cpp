// Runs the built rodozez-sum as a process, as cron or an administrator would, in the C locale.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using rodozez::test::ReadFile;

// Exit status and the two captured streams of one run; the status stays -1 when RunProgram could
// not start the program or it was ended by a signal.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Each test gets a fresh scratch folder, removed with its files when the fixture is destroyed, so
// logs and captured streams never carry over between tests.
class CliTest : public testing::Test {
protected:
    // Returns the full path inside the scratch folder; that path is what the program is given and
    // what it echoes on its Opening line.
    fs::path WriteLog(const std::string& name, const std::string& bytes) {
        return m_folder.Write(name, bytes);
    }

    // Runs the program with `args` and LC_ALL=C; stdout goes to `outPath` (a file of the
    // fixture unless given).
    RunResult Run(const std::vector<std::string>& args, fs::path outPath = {}) {
        // The default captures stdout in the scratch folder; a caller passes another path, such as
        // /dev/full, to see how the program handles a failing write.
        if (outPath.empty())
            outPath = m_dir / "stdout";
        const fs::path errPath = m_dir / "stderr";
        // RunProgram takes the first word as the path of the program to start, so the built
        // program's path goes before the test's arguments. No shell is involved, so a name with
        // spaces stays one argument.
        std::vector<std::string> argv{RODOZEZ_SUM};
        argv.insert(argv.end(), args.begin(), args.end());
        RunResult result;
        // LC_ALL=C replaces any LC_ALL in the test's own environment, so the report's formatting
        // does not follow the locale of the machine running the tests.
        result.status = rodozez::test::RunProgram(
            argv, rodozez::test::EnvironmentWith({"LC_ALL=C"}), outPath, errPath);
        // Only a file inside the scratch folder is read back; for an outside path like /dev/full,
        // out stays empty.
        if (outPath.parent_path() == m_dir)
            result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    rodozez::test::ScratchFolder m_folder;
    // m_folder is declared before m_dir, so it is built first and m_dir can bind to its path; the
    // reference stays valid for the fixture's whole life.
    const fs::path& m_dir = m_folder.Path();
};

// The line of 83 equals signs that the report puts above and below its totals.
const std::string kSeparator(83, '=');

// Three entries counted after the newest one, with a ten-minute gap before the last.
TEST_F(CliTest, WritesTheWholeReportOfAnOpenRange) {
    // The first line holds the counters and is not an entry. The newest entry, at 989880000, only
    // bounds the first interval and is not printed. The lines end in CR LF, while the report's
    // lines end in LF.
    const fs::path log = WriteLog("eth0.log", "989880000 1580245893 3411582651\r\n"
                                              "989880000 51234 132877 60102 150233\r\n"
                                              "989879700 48211 120456 59000 149000\r\n"
                                              "989879400 45870 118733 51000 120000\r\n"
                                              "989878800 40002 99871 41000 100000\r\n");
    const RunResult run = Run({log.string()});

    // Each amount is the rate times the seconds to the next newer entry: 48211 × 300 = 14463300,
    // and the 600 s gap gives 40002 × 600 = 24001200. Incoming is the sum, 52225500, which is
    // 51001.4648 KB after dividing by 1024, 49.81 MB after dividing by 1048576, and 0.0 GB.
    const std::string expected =
        "Init vars...\n"
        "Opening: " +
        log.string() +
        "\n"
        "Open\n"
        "Pharsing...\n"
        "[ 989879700,     48211,    120456]->5/14/01 10:35:00 pm IN:  14463300, OUT:  36136800\n"
        "[ 989879400,     45870,    118733]->5/14/01 10:30:00 pm IN:  13761000, OUT:  35619900\n"
        "[ 989878800,     40002,     99871]->5/14/01 10:20:00 pm IN:  24001200, OUT:  59922600\n"
        "Pharsing complette\n"
        "RESULT:\n" +
        kSeparator +
        "\n"
        "Incoming  : 52225500 (51001.4648KB, 49.81MB, 0.0GB)\n"
        "Outcoming : 131679300 (128593.0664KB, 125.58MB, 0.1GB)\n" +
        kSeparator +
        "\n"
        "File closed\n"
        "Done\n"
        "\n";
    // The whole of stdout is compared byte for byte, so any change to wording, spacing or number
    // format fails here.
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The time stamps of the entry lines of a report, in order.
std::vector<long> CountedStamps(const std::string& report) {
    std::vector<long> stamps;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("["))
            stamps.push_back(std::stol(line.substr(1)));
    return stamps;
}

// The options of one run, placed before the log path, and the stamps that run must count, newest
// first as the report prints them.
struct RangeCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<long> counted;
};

// Around the window's first range, 2001-05-14 22:37:23.745 to 22:37:34.570, and the day's ends.
TEST_F(CliTest, SelectsTheEntriesOfTheRange) {
    // The newest entry, 989885100, never appears among the counted ones, so each range is tested
    // against the entries below it. The trailing comments give each stamp's time.
    const fs::path log = WriteLog("range.log", "989885100 5000000 6000000\r\n"
                                               "989885100 1 1 1 1\r\n"   // 05-15 00:05:00, newest
                                               "989884800 1 1 1 1\r\n"   // 05-15 00:00:00
                                               "989884799 1 1 1 1\r\n"   // 05-14 23:59:59
                                               "989879855 1 1 1 1\r\n"   // 22:37:35
                                               "989879854 1 1 1 1\r\n"   // 22:37:34
                                               "989879844 1 1 1 1\r\n"   // 22:37:24
                                               "989879843 1 1 1 1\r\n"   // 22:37:23
                                               "989798400 1 1 1 1\r\n"   // 05-14 00:00:00
                                               "989798399 1 1 1 1\r\n"); // 05-13 23:59:59
    // In the first case, 22:37:23 falls before .745 and 22:37:35 falls after .570, which leaves
    // 22:37:34 and 22:37:24. A date alone covers its whole day at either end, from 00:00:00 to
    // 23:59:59. An end before the start counts nothing, yet the run still succeeds.
    const std::vector<RangeCase> cases = {
        {"the window's first range",
         {"--start", "2001-05-14T22:37:23.745", "--end", "2001-05-14T22:37:34.570"},
         {989879854, 989879844}},
        {"a space for the T and = for the value",
         {"--start=2001-05-14 22:37:23.745", "--end=2001-05-14 22:37:34.570"},
         {989879854, 989879844}},
        {"one whole day",
         {"--start", "2001-05-14", "--end", "2001-05-14"},
         {989884799, 989879855, 989879854, 989879844, 989879843, 989798400}},
        {"one second, both ends included",
         {"--start", "2001-05-14T22:37:34", "--end", "2001-05-14T22:37:34"},
         {989879854}},
        {"open start", {"--end", "2001-05-13"}, {989798399}},
        {"open end", {"--start", "2001-05-15"}, {989884800}},
        {"open both",
         {},
         {989884800, 989884799, 989879855, 989879854, 989879844, 989879843, 989798400, 989798399}},
        {"end before start",
         {"--start", "2001-05-14T22:37:35", "--end", "2001-05-14T22:37:24"},
         {}},
    };
    // Every case reruns the program on the same log. SCOPED_TRACE names the failing case. The
    // ending check shows the report ran to its end even when nothing was counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        args.push_back(log.string());
        const RunResult run = Run(args);
        EXPECT_EQ(CountedStamps(run.out), c.counted);
        EXPECT_THAT(run.out, testing::EndsWith("File closed\nDone\n\n"));
        EXPECT_EQ(run.status, 0);
    }
}

TEST_F(CliTest, MissingFileFailsAfterTheOpeningLine) {
    // The path holds a space and does not exist. Stdout must stop right after the Opening line,
    // with the message on stderr and status 1.
    const std::string path = (m_dir / "no such.log").string();
    const RunResult run = Run({path});
    EXPECT_EQ(run.out, "Init vars...\nOpening: " + path + "\n");
    EXPECT_EQ(run.err, "rodozez-sum: File not found.\n");
    EXPECT_EQ(run.status, 1);
}

// A file name is bytes: one that is not valid UTF-8 must still be opened and echoed unchanged.
TEST_F(CliTest, FileNameBytesReachTheRunUnchanged) {
    // The bytes \xe9 and \xff make the name invalid UTF-8. Only the start of stdout is compared,
    // since the echoed name is what is under test.
    const fs::path log = WriteLog("caf\xe9 \xff.log", "989880000 1 2 0 0\r\n");
    const RunResult run = Run({log.string()});
    EXPECT_THAT(run.out,
                testing::StartsWith("Init vars...\nOpening: " + log.string() + "\nOpen\n"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The entry lines before the bad line stay, as in the window; no totals follow.
TEST_F(CliTest, InvalidNumberFailsAfterTheLinesSoFar) {
    // The entry at 989880000 is the newest and is not printed. The entry at 989879700 is printed,
    // with 3 × 300 = 900 and 4 × 300 = 1200. The third entry's stamp ends in a letter, so the run
    // stops there and nothing after it appears.
    const fs::path log = WriteLog("bad.log", "989880000 1 2\r\n"
                                             "989880000 1 2 0 0\r\n"
                                             "989879700 3 4 0 0\r\n"
                                             "98987940O 5 6 0 0\r\n"
                                             "989879100 7 8 0 0\r\n");
    const RunResult run = Run({log.string()});
    EXPECT_EQ(run.out, "Init vars...\nOpening: " + log.string() +
                           "\nOpen\nPharsing...\n"
                           "[ 989879700,         3,         4]->5/14/01 10:35:00 pm "
                           "IN:       900, OUT:      1200\n");
    EXPECT_EQ(run.err, "rodozez-sum: '98987940O' is not a valid integer value.\n");
    EXPECT_EQ(run.status, 1);
}

// A report that cannot be written is a failed run, never a silent success.
TEST_F(CliTest, FullDiskIsAFailure) {
    // Writes to /dev/full fail with ENOSPC, so a run whose report goes there must fail. Where the
    // device does not exist, the test is skipped.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const fs::path log = WriteLog("small.log", "989880000 1 2 0 0\r\n989879700 3 4 0 0\r\n");
    // Because /dev/full lies outside the scratch folder, out is not read back; only stderr and the
    // status are checked.
    const RunResult run = Run({log.string()}, "/dev/full");
    EXPECT_EQ(
        run.err,
        "rodozez-sum: cannot write the report to standard output: No space left on device.\n");
    EXPECT_EQ(run.status, 1);
}

// firstLine is the error line. Each case's stderr is that line followed by the same two usage
// lines.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string firstLine;
};

// Each bad command line must leave stdout empty and exit with 2, which sets usage errors apart
// from the status 1 of a failed run.
TEST_F(CliTest, UsageErrorsExitWithTwo) {
    // In "missing value" the option comes after the file name with nothing after it. In "bad end",
    // 2001 is not a leap year, so February has only 28 days.
    const std::vector<UsageCase> cases = {
        {"no file", {}, "rodozez-sum: no LOGFILE given"},
        {"two files", {"a.log", "b.log"}, "rodozez-sum: only one LOGFILE may be given"},
        {"unknown option",
         {"--from", "2001-05-14", "a.log"},
         "rodozez-sum: Unknown option 'from'."},
        {"missing value", {"a.log", "--start"}, "rodozez-sum: Missing value after '--start'."},
        {"bad start",
         {"--start", "2001-13-01", "a.log"},
         "rodozez-sum: invalid --start '2001-13-01': month 13 is not from 01 to 12"},
        {"bad end",
         {"--end=2001-02-29", "a.log"},
         "rodozez-sum: invalid --end '2001-02-29': day 29 is not from 01 to 28 in 2001-02"},
        {"end twice",
         {"--end", "2001-05-14", "--end", "2001-05-15", "a.log"},
         "rodozez-sum: --end is given more than once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.firstLine +
                               "\nUsage: rodozez-sum [--start WHEN] [--end WHEN] LOGFILE\n"
                               "Try 'rodozez-sum --help' for more information.\n");
        EXPECT_EQ(run.status, 2);
    }
}

// Help and version both go to stdout with status 0. The help is checked only for the option and
// time-format texts, while the version line is checked in full.
TEST_F(CliTest, HelpAndVersionExitWithZero) {
    const RunResult help = Run({"--help"});
    EXPECT_THAT(help.out, testing::HasSubstr("--start <WHEN>"));
    EXPECT_THAT(help.out, testing::HasSubstr("YYYY-MM-DDTHH:MM[:SS[.mmm]]"));
    EXPECT_EQ(help.status, 0);

    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.out, "rodozez-sum 1.0.0\n");
    EXPECT_EQ(version.status, 0);
}

} // namespace
