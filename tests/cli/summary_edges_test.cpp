// Runs the built rodozez-sum --summary at the edges of its output: a file name that is not UTF-8,
// totals at the width where a number's text gains a digit, a first row that starts within its
// period, and a full disk.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using rodozez::test::ReadFile;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class SummaryEdgesTest : public testing::Test {
protected:
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        return m_folder.Write(name, bytes).string();
    }

    // Runs the program with `args` in the C locale and the UTC zone, standard output going to
    // `outPath` (a file of the scratch folder unless given).
    RunResult Run(std::vector<std::string> args, fs::path outPath = {}) {
        if (outPath.empty())
            outPath = m_folder.Path() / "stdout";
        const fs::path errPath = m_folder.Path() / "stderr";
        args.insert(args.begin(), RODOZEZ_SUM);
        RunResult result;
        result.status = rodozez::test::RunProgram(
            args, rodozez::test::EnvironmentWith({"LC_ALL=C", "TZ=UTC"}), outPath, errPath);
        if (outPath.parent_path() == m_folder.Path())
            result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    rodozez::test::ScratchFolder m_folder;
};

// 2026-01-01 00:00 UTC and five minutes later.
const std::string kFiveMinutes = "1767225900 1 1\n1767225900 5 6 5 5\n1767225600 5 5 5 5\n";

// E0 80 AF is an overlong '/': JSON must carry valid UTF-8, so each byte of it becomes U+FFFD.
TEST_F(SummaryEdgesTest, JsonReplacesAnOverlongFormInTheFileName) {
    const std::string log = WriteFile("\xE0\x80\xAF.log", kFiveMinutes);
    const std::string folder = m_folder.Path().string() + "/";
    const RunResult run = Run({"--summary", "--format", "json", log});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[\n{\"log\":\"" + folder +
                           "\\ufffd\\ufffd\\ufffd.log\",\"start\":\"2026-01-01T00:00:00Z\","
                           "\"end\":\"2026-01-01T00:05:00Z\",\"in_bytes\":1500,\"out_bytes\":1800,"
                           "\"covered_seconds\":300}\n]\n");
}

// in + out is exactly 10^18 * 2: the table's wide total carries into its upper digits there.
TEST_F(SummaryEdgesTest, TableShowsTotalsThatCarryAtTenToTheEighteenth) {
    const std::string log =
        WriteFile("wide.log", "1000 0 0\n1000 1500000000000000 500000000000000 0 0\n0 0 0 0 0\n");
    const RunResult run = Run({"--summary", log});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              log + "\n" +
                  "period                                                                  in     "
                  "                       out                      in + out\n"
                  "1970-01-01T00:00:00Z to 1970-01-01T00:16:40Z  1500000000000000000 1.30 EiB  "
                  "500000000000000000 444.09 PiB  2000000000000000000 1.73 EiB\n\n");
}

// A start at noon cuts the first day: its row shows both edges, not the date alone.
TEST_F(SummaryEdgesTest, TableLabelsAFirstDayCutByTheStartWithItsEdges) {
    const std::string log = WriteFile("days.log", "1767312000 0 0\n1767312000 1 2 0 0\n"
                                                  "1767225600 1 2 0 0\n1767139200 1 2 0 0\n");
    const RunResult run = Run({"--summary", "--by", "day", "--start", "2026-01-01T12:00", log});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, log + "\n" +
                           "period                                                     in        "
                           "      out           in + out\n"
                           "2026-01-01T12:00:00Z to 2026-01-02T00:00:00Z  43200 42.19 KiB  86400 "
                           "84.38 KiB  129600 126.56 KiB\n\n");
}

// A summary that cannot be written is a failed run, never a silent success.
TEST_F(SummaryEdgesTest, FullDiskIsAFailure) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const std::string log = WriteFile("small.log", kFiveMinutes);
    for (const char* format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        const RunResult run = Run({"--summary", "--format", format, log}, "/dev/full");
        EXPECT_EQ(run.err, "rodozez-sum: cannot write the output.\n");
        EXPECT_EQ(run.status, 1);
    }
}

} // namespace
