// Runs the built rodozez-sum --collect as a process, as a timer would: its messages and statuses,
// a collector killed at any moment and run again, and several collectors at once.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive.h"
#include "collector.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using rodozez::test::ReadFile;
using testing::HasSubstr;

// Exit status and captured streams of one run; the status is -1 when RunProgram could not start
// the program or it was ended by a signal.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A log as MRTG writes it at a poll `poll` s off the grid: the counters, the poll and the poll
// before, then `rows` 5-minute rows.
std::string MrtgLog(std::int64_t poll, int rows, int seed) {
    // The first line holds the poll time and the counters. It is followed by entries at the poll
    // and at 300 s before it, with rates 5 and 6.
    std::string text = std::to_string(poll) + " 1 1\n" + std::to_string(poll) + " 5 5 5 5\n" +
                       std::to_string(poll - 300) + " 6 6 6 6\n";
    // The rows start on the 300 s grid at or below poll - 300. For a poll of 3007, that is 2707
    // rounded down to 2700, then one row per step: 2400, 2100 and so on.
    std::int64_t t = (poll - 300) / 300 * 300;
    for (int i = 0; i < rows; ++i, t -= 300) {
        // The rate depends on the row and the seed, so logs written with different seeds hold
        // different values. The modulus keeps it below 1000003, and the same rate fills all four
        // columns.
        const std::string rate = std::to_string((i * 7919 + seed * 104729) % 1000003);
        text += std::to_string(t) + " " + rate + " " + rate + " " + rate + " " + rate + "\n";
    }
    return text;
}

using Contents = std::vector<std::pair<std::string, std::vector<rodozez::Stretch>>>;

// Lists every log the archive holds, each with all its stretches over the whole int64 time range,
// in the order Logs returns them. Comparing two of these compares the archives' contents, order
// included.
Contents ArchiveContents(const fs::path& path) {
    auto archive = rodozez::OpenSqliteArchive(path.string(), rodozez::ArchiveMode::Read);
    Contents contents;
    for (const std::string& log : archive->Logs())
        contents.emplace_back(log, archive->Read(log, INT64_MIN, INT64_MAX));
    return contents;
}

class CollectCliTest : public testing::Test {
protected:
    // Runs the program in the C locale and waits for it, with stdout and stderr captured in the
    // scratch folder. Each run overwrites the previous run's captures.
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

    // Starts the program with `args` and its output thrown away; returns its process.
    pid_t Start(std::vector<std::string> args) {
        // Does not wait, so the caller must kill or waitpid the returned process. Output goes to
        // /dev/null because only the archive it leaves is checked. The pointer lists built by
        // Pointers are temporaries that last until the spawn call returns.
        args.insert(args.begin(), RODOZEZ_SUM);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> env = rodozez::test::EnvironmentWith({"LC_ALL=C"});
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, args.front().c_str(), &actions, nullptr,
                                rodozez::test::Pointers(args).data(),
                                rodozez::test::Pointers(env).data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Many logs with many rows, so a collection takes long enough to be killed in its middle.
    std::vector<std::string> ManyLogs(std::int64_t poll, int count = 30, int rows = 2000) {
        // Each log gets its own seed i, so the rates differ between logs; the default is 30 logs
        // of 2000 rows.
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(
                m_folder.Write("log" + std::to_string(i) + ".log", MrtgLog(poll, rows, i))
                    .string());
        return paths;
    }

    std::vector<std::string> CollectArgs(const fs::path& archive,
                                         const std::vector<std::string>& logs) {
        // --collect, --archive and the archive path go first, then the log paths.
        std::vector<std::string> args = {"--collect", "--archive", archive.string()};
        args.insert(args.end(), logs.begin(), logs.end());
        return args;
    }

    rodozez::test::ScratchFolder m_folder;
};

// Without --verbose, a successful run prints nothing. Moving the poll from 3007 to 3607, two 300 s
// steps later, adds 2 stretches. The archive end, 3300, is 3607 - 300 rounded down to the 300 s
// grid, as in MrtgLog.
TEST_F(CollectCliTest, IsSilentOnSuccessAndTellsWhatWasAddedWhenVerbose) {
    const std::string log = m_folder.Write("a.log", MrtgLog(3007, 10, 1)).string();
    const std::string archive = (m_folder.Path() / "archive.db").string();
    const RunResult quiet = Run({"--collect", "--archive", archive, log});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    // Rewrites the same path, so the second run sees a newer log under the name already in the
    // archive.
    m_folder.Write("a.log", MrtgLog(3607, 12, 1));
    const RunResult verbose = Run({"--collect", "--verbose", "--archive", archive, log});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out, log + ": 2 stretches added, archive up to 3300\n");
}

TEST_F(CollectCliTest, ALogThatFailsIsToldAndTheOthersAreCollected) {
    const std::string good = m_folder.Write("good.log", MrtgLog(3007, 10, 1)).string();
    const std::string bad = m_folder
                                .Write("bad.log", "3007 0 0\n3007 1 1 1 1\n2700 1x 1 1 1\n"
                                                  "2400 1 1 1 1\n")
                                .string();
    const std::string missing = (m_folder.Path() / "missing.log").string();
    const fs::path archive = m_folder.Path() / "archive.db";
    // The bad log's row at 2700 holds "1x". Errors are printed in argument order, each prefixed
    // with the program name and the log path. The run ends with 1, yet good.log is still
    // collected.
    const RunResult run = Run({"--collect", "--archive", archive.string(), bad, missing, good});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "rodozez-sum: " + bad +
                           ": '1x' is not a valid integer value.\n"
                           "rodozez-sum: " +
                           missing + ": File not found.\n");
    // Only one log is in the archive, so the failing log left no rows at all, not even those
    // before its bad one. The good log is keyed by its canonical path.
    const Contents contents = ArchiveContents(archive);
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].first, fs::canonical(good).string());
}

TEST_F(CollectCliTest, CollectsTheLogsOfAnMrtgConfiguration) {
    m_folder.Write("router.log", MrtgLog(3007, 10, 1));
    const std::string config = m_folder
                                   .Write("mrtg.cfg", "WorkDir: " + m_folder.Path().string() +
                                                          "\nTarget[Router]: 1:public@router\n")
                                   .string();
    const fs::path archive = m_folder.Path() / "archive.db";
    const RunResult run = Run({"--collect", "--archive", archive.string(), "--config", config});
    EXPECT_EQ(run.status, 0) << run.err;
    const Contents contents = ArchiveContents(archive);
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].first, fs::canonical(m_folder.Path() / "router.log").string());
    EXPECT_EQ(contents[0].second.size(), 9u);
}

// A text file given as the archive is refused with SQLite's "file is not a database" message and
// status 1, and its bytes stay as they were.
TEST_F(CollectCliTest, RefusesAForeignArchiveWithoutTouchingIt) {
    const std::string log = m_folder.Write("a.log", MrtgLog(3007, 10, 1)).string();
    const fs::path notes = m_folder.Write("notes.txt", "my notes, not an archive\n");
    const RunResult run = Run({"--collect", "--archive", notes.string(), log});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "rodozez-sum: " + notes.string() + ": file is not a database.\n");
    EXPECT_EQ(ReadFile(notes), "my notes, not an archive\n");
}

TEST_F(CollectCliTest, UsageErrorsEndWithStatusTwo) {
    const std::string log = m_folder.Write("a.log", MrtgLog(3007, 10, 1)).string();
    // The cases are: no --archive, no log, a config given together with logs, --archive twice, and
    // --by, which collect mode does not take. Each must exit with 2 and point to collect mode's
    // help.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--collect", log},
             {"--collect", "--archive", "a.db"},
             {"--collect", "--archive", "a.db", "--config", "m.cfg", log},
             {"--collect", "--archive", "a.db", "--archive", "b.db", log},
             {"--collect", "--archive", "a.db", "--by", "day", log}}) {
        const RunResult run = Run(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_THAT(run.err, HasSubstr("Try 'rodozez-sum --collect --help'"));
    }
}

// The reference is one uninterrupted run. Each round kills a collector on a fresh archive twice
// with SIGKILL, which cannot be caught, each time at a random moment within 150 ms. It then runs
// the collector to its end, and the result must equal the reference.
TEST_F(CollectCliTest, AKilledCollectorRunAgainLeavesWhatAnUninterruptedRunLeaves) {
    const std::vector<std::string> logs = ManyLogs(600007);
    const fs::path whole = m_folder.Path() / "whole.db";
    ASSERT_EQ(Run(CollectArgs(whole, logs)).status, 0);
    const Contents expected = ArchiveContents(whole);

    // A fixed seed makes the kill moments repeat from run to run, so a failing round can be
    // reproduced.
    std::mt19937 random(20261215);
    for (int round = 0; round < 6; ++round) {
        const fs::path killed = m_folder.Path() / ("killed" + std::to_string(round) + ".db");
        // Killed at a random moment of the run, twice, then run to its end.
        for (int kill = 0; kill < 2; ++kill) {
            const pid_t pid = Start(CollectArgs(killed, logs));
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150'000)(random)));
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        const RunResult again = Run(CollectArgs(killed, logs));
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(ArchiveContents(killed), expected) << "round " << round;
    }
}

// Four collectors write the same archive at once. Every one of them must exit with 0, and the
// archive must end up as a single run leaves it.
TEST_F(CollectCliTest, CollectorsAtOnceLeaveWhatOneLeaves) {
    const std::vector<std::string> logs = ManyLogs(600007, 20, 1500);
    const fs::path one = m_folder.Path() / "one.db";
    ASSERT_EQ(Run(CollectArgs(one, logs)).status, 0);
    const fs::path many = m_folder.Path() / "many.db";
    std::vector<pid_t> running;
    for (int i = 0; i < 4; ++i)
        running.push_back(Start(CollectArgs(many, logs)));
    for (const pid_t pid : running) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(ArchiveContents(many), ArchiveContents(one));
}

// A run reads the archive's ends for its logs a batch at a time: logs well past the first batch,
// some with new rows and some with none, each get their own rows, as collected one by one.
TEST_F(CollectCliTest, EachOfManyLogsGetsItsOwnRows) {
    constexpr int kCount = 150;
    const fs::path archive = m_folder.Path() / "archive.db";
    const fs::path byOne = m_folder.Path() / "by-one.db";
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> logs;
        for (int i = 0; i < kCount; ++i) {
            // Each log at a poll of its own; in the second round, every third has a new row.
            const int poll = 30007 + 300 * (i % 7) + (round == 1 && i % 3 == 0 ? 300 : 0);
            logs.push_back(
                m_folder.Write("port" + std::to_string(i) + ".log", MrtgLog(poll, 5 + i % 5, i))
                    .string());
        }
        // The reference archive is built in this process, log by log, through CollectLog over the
        // same two rounds. A new handle is opened each round, and the previous one is gone when
        // the loop body ends.
        auto reference = rodozez::OpenSqliteArchive(byOne.string(), rodozez::ArchiveMode::Collect);
        for (const std::string& log : logs)
            rodozez::CollectLog(*reference, log);
        std::vector<std::string> args = CollectArgs(archive, logs);
        // --verbose goes right after --collect, at index 1.
        args.insert(args.begin() + 1, "--verbose");
        const RunResult run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // Only the second round's report is checked. Log i gets 1 stretch when i % 3 is 0 and 0
        // otherwise, and its end is 29700 plus 300 for each step its poll is past 30007.
        if (round == 1) {
            std::string expected;
            for (int i = 0; i < kCount; ++i)
                expected += logs[static_cast<std::size_t>(i)] +
                            (i % 3 == 0 ? ": 1 stretch added" : ": 0 stretches added") +
                            ", archive up to " +
                            std::to_string(29700 + 300 * (i % 7 + (i % 3 == 0))) + "\n";
            EXPECT_EQ(run.out, expected);
        }
    }
    // After both rounds, the program's archive must hold exactly what the one-by-one reference
    // holds.
    EXPECT_EQ(ArchiveContents(archive), ArchiveContents(byOne));
}

} // namespace
