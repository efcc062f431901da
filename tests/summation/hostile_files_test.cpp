// What administrators really feed the program: folders, missing and unreadable files, device
// files, pipes, lines of nothing but blanks, and junk. Whatever it is, a run either completes its
// report or ends with the right error; it never hangs and never reports a failure as success.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "errors.h"
#include "log_summation.h"
#include "regional_settings.h"
#include "temp_folder.h"

namespace rodozez {
namespace {

namespace fs = std::filesystem;

const std::string kSeparator(83, '=');

struct ReportLines final : ReportLog {
    std::vector<std::string> lines;
    void Append(std::string_view line) override { lines.emplace_back(line); }
};

// What a run left behind: its report and, when it ended early, the error's kind and message.
struct Outcome {
    std::vector<std::string> lines;
    std::optional<std::string> fileError;
    int fileErrorCode = 0;
    std::optional<std::string> numberError;
};

Outcome RunOver(const std::string& path) {
    Outcome outcome;
    ReportLines report;
    try {
        ParseLogFile(path, 0.0, 1e7, CurrentRegionalSettings(),
                     report); // every date a 32-bit time stamp can give
    } catch (const FileError& error) {
        outcome.fileError = error.what();
        outcome.fileErrorCode = error.Code();
    } catch (const InvalidNumberError& error) {
        outcome.numberError = error.what();
    }
    outcome.lines = std::move(report.lines);
    return outcome;
}

std::vector<std::string> Head(const std::string& path) {
    return {"Init vars...", "Opening: " + path, "Open", "Pharsing..."};
}

// The whole report of a file without a single log entry.
std::vector<std::string> EmptyReport(const std::string& path) {
    std::vector<std::string> lines = Head(path);
    lines.insert(lines.end(), {"Pharsing complette", "RESULT:", kSeparator,
                               "Incoming  : 0 (0.0000KB, 0.00MB, 0.0GB)",
                               "Outcoming : 0 (0.0000KB, 0.00MB, 0.0GB)", kSeparator, "File closed",
                               "Done", ""});
    return lines;
}

std::int64_t IntegerAfter(std::string_view line, std::string_view label) {
    const std::size_t at = line.rfind(label);
    if (at == std::string_view::npos)
        return INT64_MIN;
    return std::stoll(std::string(line.substr(at + label.size())));
}

std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// A report that ended either complete, with totals that add up its entry lines, or with an
// invalid number and no totals at all.
void ExpectCompleteOrInvalidNumber(const Outcome& outcome, const std::string& path) {
    EXPECT_FALSE(outcome.fileError) << *outcome.fileError;
    const std::vector<std::string> head = Head(path);
    ASSERT_GE(outcome.lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(outcome.lines.begin(), outcome.lines.begin() + 4), head);

    std::size_t at = head.size();
    std::int64_t sumIn = 0;
    std::int64_t sumOut = 0;
    for (; at < outcome.lines.size() && outcome.lines[at].starts_with('['); ++at) {
        sumIn = WrappingAdd(sumIn, IntegerAfter(outcome.lines[at], " IN:"));
        sumOut = WrappingAdd(sumOut, IntegerAfter(outcome.lines[at], ", OUT:"));
    }
    if (outcome.numberError) {
        EXPECT_THAT(*outcome.numberError, testing::EndsWith("' is not a valid integer value"));
        EXPECT_THAT(*outcome.numberError, testing::StartsWith("'"));
        EXPECT_EQ(at, outcome.lines.size()) << "no totals after a failure";
        return;
    }
    ASSERT_EQ(outcome.lines.size(), at + 9);
    const std::vector<std::string> tail(outcome.lines.begin() + static_cast<std::ptrdiff_t>(at),
                                        outcome.lines.end());
    EXPECT_EQ(tail[0], "Pharsing complette");
    EXPECT_EQ(tail[1], "RESULT:");
    EXPECT_EQ(tail[2], kSeparator);
    EXPECT_EQ(IntegerAfter(tail[3], "Incoming  : "), sumIn);
    EXPECT_EQ(IntegerAfter(tail[4], "Outcoming : "), sumOut);
    EXPECT_EQ(tail[5], kSeparator);
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 6, tail.end()),
              (std::vector<std::string>{"File closed", "Done", ""}));
}

// The device that reads as an empty file.
#ifdef _WIN32
const std::string kNullDevice = "NUL";
#else
const std::string kNullDevice = "/dev/null";
#endif

class HostileFiles : public testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return m_folder.PathOf(name); }

    std::string Write(const std::string& name, std::string_view bytes) const {
        return m_folder.Write(name, bytes);
    }

    testing_support::TempFolder m_folder;
    ScopedRegionalSettings m_settings{RegionalSettings{}}; // "." as the decimal mark
};

TEST_F(HostileFiles, OpenFailuresEndTheRunAfterTheOpeningLine) {
    struct Case {
        const char* what;
        std::string path;
        int code;
        const char* message;
    };
    const std::string folder = PathOf("a-folder");
    fs::create_directory(m_folder.Path() / "a-folder");
    const Case cases[] = {
        {"a folder", folder, 5, "File access denied"},
        {"a missing file", PathOf("missing.log"), 2, "File not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunOver(c.path);
        ASSERT_TRUE(outcome.fileError);
        EXPECT_EQ(*outcome.fileError, c.message);
        EXPECT_EQ(outcome.fileErrorCode, c.code);
        EXPECT_EQ(outcome.lines, (std::vector<std::string>{"Init vars...", "Opening: " + c.path}));
    }
}

#ifdef _WIN32
// MRTG rewrites its log every five minutes; caught at that moment, the log is held open for
// writing, and the run ends with the system's sharing violation rather than reading half a file.
TEST_F(HostileFiles, LogBeingWrittenEndsTheRunWithASharingViolation) {
    const std::string path = Write("being-written.log", "1700000000 1 2 3 4\r\n");
    const std::wstring wide = testing_support::PathFromUtf8(path).wstring();
    const HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
    const Outcome outcome = RunOver(path);
    CloseHandle(writer);
    ASSERT_TRUE(outcome.fileError);
    EXPECT_EQ(*outcome.fileError, "I/O error 32");
    EXPECT_EQ(outcome.fileErrorCode, 32);
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{"Init vars...", "Opening: " + path}));
    EXPECT_EQ(RunOver(path).lines, EmptyReport(path)) << "read again once the writer is done";
}
#else
TEST_F(HostileFiles, UnreadableFileIsAccessDenied) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not stop root from reading";
    const std::string path = Write("unreadable.log", "1700000000 1 2 3 4\r\n");
    fs::permissions(path, fs::perms::none);
    const Outcome outcome = RunOver(path);
    ASSERT_TRUE(outcome.fileError);
    EXPECT_EQ(*outcome.fileError, "File access denied");
    EXPECT_EQ(outcome.fileErrorCode, 5);
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{"Init vars...", "Opening: " + path}));
}
#endif

TEST_F(HostileFiles, FilesWithoutEntriesGiveTheWholeReportWithZeroTotals) {
    std::string blankLines;
    for (int line = 0; line < 4; ++line)
        blankLines += std::string(64 * 1024, line % 2 == 0 ? ' ' : '\t') + "\r\n";
    const std::string log = "1700000300 5 6\r\n1700000000 10 20 30 40\r\n1699999700 1 2 3 4\r\n";

    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"the null device reads as an empty file", kNullDevice},
        {"every line 64 KB of blanks", Write("blank-lines.log", blankLines)},
        {"a Ctrl-Z in the first byte", Write("ctrl-z.log", "\x1A" + log)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunOver(c.path);
        EXPECT_FALSE(outcome.fileError) << *outcome.fileError;
        EXPECT_FALSE(outcome.numberError) << *outcome.numberError;
        EXPECT_EQ(outcome.lines, EmptyReport(c.path));
    }
}

// Lines of up to six random numbers (some negative, some too wide for 32 bits) between random
// separators and line ends: many entries get counted, so the totals get checked too.
std::string RandomEntries(std::mt19937& random, std::size_t size) {
    static constexpr const char* kSeparators[] = {" ", "\t", ",", " , ", "  "};
    static constexpr const char* kLineEnds[] = {"\r\n", "\r", "\n"};
    std::string bytes;
    while (bytes.size() < size) {
        const auto fields = random() % 7;
        for (std::mt19937::result_type i = 0; i < fields; ++i) {
            if (i > 0)
                bytes += kSeparators[random() % 5];
            if (random() % 8 == 0)
                bytes += '-';
            bytes += std::to_string(random() % (random() % 5000 == 0 ? 4000000000u : 100000u));
        }
        bytes += kLineEnds[random() % 3];
    }
    return bytes;
}

TEST_F(HostileFiles, RandomBytesCompleteTheReportOrEndWithAnInvalidNumber) {
    // Any byte at all; the punctuation of hand-edited logs; random entries.
    enum class Kind { AnyByte, Punctuation, Entries };
    const std::string punctuation = "0123456789 ,\r\n\"$x-\t";
    for (Kind kind : {Kind::AnyByte, Kind::Punctuation, Kind::Entries}) {
        for (std::uint32_t seed : {1u, 2u, 3u, 2026u}) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << static_cast<int>(kind) << ", seed " << seed);
            std::mt19937 random(seed);
            std::string bytes(64 * 1024, '\0');
            if (kind == Kind::Entries)
                bytes = RandomEntries(random, bytes.size());
            else
                for (char& c : bytes)
                    c = kind == Kind::AnyByte ? static_cast<char>(random() & 0xFF)
                                              : punctuation[random() % punctuation.size()];
            const std::string path = Write("random.log", bytes);
            ExpectCompleteOrInvalidNumber(RunOver(path), path);
        }
    }
}

#ifndef _WIN32
// A pipe that nobody writes to must not block the run: it reads as an empty file. The run goes
// in a child process, so a hang fails this test instead of stalling the whole suite.
TEST_F(HostileFiles, FifoWithoutWriterReadsAsEmptyAndDoesNotHang) {
    const std::string path = PathOf("pipe");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);

    enum ChildStatus { kEmptyReport = 0, kOtherReport = 1, kError = 2 };
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const Outcome outcome = RunOver(path);
        const bool failed = outcome.fileError || outcome.numberError;
        _exit(failed ? kError : outcome.lines == EmptyReport(path) ? kEmptyReport : kOtherReport);
    }

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the run over a FIFO without a writer did not end within 20 seconds";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the run crashed, status " << status;
    EXPECT_EQ(WEXITSTATUS(status), kEmptyReport)
        << "1: a report other than the empty one, 2: the run ended with an error";
}
#endif

} // namespace
} // namespace rodozez
