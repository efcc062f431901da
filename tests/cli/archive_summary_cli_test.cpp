// Runs the built rodozez-sum --summary --archive as a process on hand-written logs and archive
// contents: which of the archive's and the live log's rows count, and that a summary over an
// archive holding exactly a log's rows is that log's summary, whatever the options.
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using rodozez::Stretch;
using rodozez::test::ReadFile;
using testing::HasSubstr;

constexpr std::int64_t kT0 = 1767225600; // 2026-01-01 00:00:00 UTC

// A stretch [kT0 + from, kT0 + to) at the given rates, with its maxima the same.
Stretch At(std::int64_t from, std::int64_t to, std::int64_t in, std::int64_t out) {
    return Stretch{kT0 + from, kT0 + to, in, out, in, out};
}

// A log as MRTG writes it holding `stretches` (oldest first, meeting end to start): its counters
// line, then the entries newest first, the oldest one ending the last stretch.
std::string LogOf(const std::vector<Stretch>& stretches) {
    std::string text = std::to_string(stretches.empty() ? kT0 : stretches.back().to) + " 1 1\n";
    for (auto s = stretches.rbegin(); s != stretches.rend(); ++s) {
        const std::string in = std::to_string(s->inRate);
        const std::string out = std::to_string(s->outRate);
        text += std::to_string(s->to) + " " + in + " " + out + " " + in + " " + out + "\n";
    }
    if (!stretches.empty())
        text += std::to_string(stretches.front().from) + " 0 0 0 0\n";
    return text;
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ArchiveSummaryCliTest : public testing::Test {
protected:
    RunResult Run(std::vector<std::string> args) {
        const fs::path outPath = m_folder.Path() / "stdout";
        const fs::path errPath = m_folder.Path() / "stderr";
        args.insert(args.begin(), RODOZEZ_SUM);
        RunResult result;
        result.status = rodozez::test::RunProgram(
            args, rodozez::test::EnvironmentWith({"LC_ALL=C"}), outPath, errPath);
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    // An archive holding `stretches` for the log at `log`, as a collector would have stored them.
    std::string ArchiveWith(const fs::path& log, const std::vector<Stretch>& stretches) {
        const std::string path = (m_folder.Path() / "archive.db").string();
        auto archive = rodozez::OpenSqliteArchive(path, rodozez::ArchiveMode::Collect);
        if (!stretches.empty())
            archive->Append(rodozez::LogIdentity(log.string()),
                            [&](const std::optional<std::int64_t>&) { return stretches; });
        return path;
    }

    rodozez::test::ScratchFolder m_folder;
};

struct MergeCase {
    const char* name;
    std::vector<Stretch> archived;
    std::vector<Stretch> live; // none: the log holds only its counters line
    std::string row;           // in_bytes,out_bytes,covered_seconds of the whole range
};

TEST_F(ArchiveSummaryCliTest, SumsTheArchiveAndTheLiveLogForTheSecondsItLacks) {
    const std::vector<MergeCase> cases = {
        {"archive only", {At(0, 300, 10, 20), At(300, 600, 30, 40)}, {}, "12000,18000,600"},
        {"live only", {}, {At(0, 300, 10, 20), At(300, 600, 30, 40)}, "12000,18000,600"},
        // The archive's rows win over the live log's for the seconds both cover.
        {"overlap",
         {At(0, 300, 10, 20), At(300, 600, 30, 40)},
         {At(0, 300, 1, 1), At(300, 600, 1, 1), At(600, 900, 5, 6)},
         "13500,19800,900"},
        // A hole between archived rows is filled from the live log's row over it.
        {"a gap the live log fills",
         {At(0, 300, 10, 20), At(600, 900, 30, 40)},
         {At(0, 300, 1, 1), At(300, 600, 7, 8), At(600, 900, 1, 1)},
         "14100,20400,900"},
        // MRTG's 30-minute average over rows already archived counts only past them.
        {"a coarse live row over archived 5-minute rows",
         {At(0, 300, 10, 20), At(300, 600, 30, 40)},
         {At(0, 1800, 100, 200)},
         "132000,258000,1800"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = m_folder.Write("port.log", LogOf(c.live));
        fs::remove(m_folder.Path() / "archive.db");
        const std::string archive = ArchiveWith(log, c.archived);
        const RunResult run =
            Run({"--summary", "--archive", archive, "--format", "csv", log.string()});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_THAT(run.out, HasSubstr("," + c.row + "\n"));
    }
}

TEST_F(ArchiveSummaryCliTest, AnArchiveHoldingTheLogsRowsGivesTheLogsSummary) {
    // Two days of 5-minute rows, then MRTG's coarser averages further back.
    std::vector<Stretch> rows;
    for (std::int64_t t = 0; t < 3 * 86400; t += 1800)
        rows.push_back(At(t, t + 1800, 1000 + t % 7919, 500 + t % 104729));
    for (std::int64_t t = 3 * 86400; t < 5 * 86400; t += 300)
        rows.push_back(At(t, t + 300, 1000 + t % 7919, 500 + t % 104729));
    const fs::path log = m_folder.Write("port.log", LogOf(rows));
    const std::string archive = ArchiveWith(log, rows);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--format", "csv"},
          {"--by", "day", "--percentile", "95", "--format", "csv"},
          {"--by", "hour", "--tz", "Europe/Berlin", "--start", "2026-01-02", "--format", "json"},
          {"--by", "month", "--percentile", "95", "--combine", "bill"},
          {"--by", "day"}}) {
        SCOPED_TRACE(options[1]);
        std::vector<std::string> plain = {"--summary"};
        plain.insert(plain.end(), options.begin(), options.end());
        plain.push_back(log.string());
        std::vector<std::string> archived = plain;
        archived.insert(archived.begin() + 1, {"--archive", archive});
        const RunResult expected = Run(plain);
        const RunResult got = Run(archived);
        ASSERT_EQ(expected.status, 0) << expected.err;
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(got.out, expected.out);
    }
}

TEST_F(ArchiveSummaryCliTest, AGoneLogIsSummedFromTheArchiveOrFailsWithoutItsRows) {
    const fs::path kept = m_folder.Path() / "kept.log";
    const std::string archive = ArchiveWith(kept, {At(0, 300, 10, 20)});
    const fs::path gone = m_folder.Path() / "gone.log";
    const RunResult run =
        Run({"--summary", "--archive", archive, "--format", "csv", kept.string(), gone.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, HasSubstr(",3000,6000,300\n"));
    EXPECT_THAT(run.err, HasSubstr("rodozez-sum: " + gone.string() + ": "));
    EXPECT_THAT(run.err, testing::Not(HasSubstr(kept.string())));

    // A live log with a bad number is the log's error, whatever the archive holds.
    m_folder.Write("kept.log", "1767226200 1 1\n1767226200 1x 1 1 1\n1767225900 0 0 0 0\n");
    const RunResult bad = Run({"--summary", "--archive", archive, kept.string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.err, HasSubstr("rodozez-sum: " + kept.string() + ": "));
}

TEST_F(ArchiveSummaryCliTest, RefusesAnArchiveThatIsMissingOrNotAnArchive) {
    const fs::path log = m_folder.Write("port.log", LogOf({At(0, 300, 10, 20)}));
    const fs::path missing = m_folder.Path() / "missing.db";
    const RunResult run = Run({"--summary", "--archive", missing.string(), log.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr(missing.string()));
    EXPECT_FALSE(fs::exists(missing)); // a summary never makes an archive

    const RunResult foreign = Run({"--summary", "--archive", log.string(), log.string()});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_THAT(foreign.err, HasSubstr(log.string()));
}

} // namespace
