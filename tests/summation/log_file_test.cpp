/*
 * Tests LogFile, which reads a file in blocks and hands back one line at a time through ReadLine
 * until it returns false, after which the caller calls Close. Most tests write exact bytes into a
 * TempFolder and compare what ReadAllLines collects. They repeat the read at block sizes down to
 * one byte, so every break, CR LF pair and Ctrl-Z also lands on a block boundary. The remaining
 * tests check the FileError code and message a failed open reports, how each platform's error
 * numbers map to FileFault, and how the reader copes with sharing on Windows and with devices and
 * FIFOs elsewhere.
 */
#include "log_file.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "errors.h"
#include "temp_folder.h"

namespace rodozez {
namespace {

using namespace std::literals;
using testing_support::TempFolder;
using Lines = std::vector<std::string>;

// Reads the whole file the way a caller must: construct, call ReadLine until it returns false,
// then Close. Each view is copied into a std::string at once. One more ReadLine after the end must
// return false again, so a reader that restarts or repeats data at its end fails every test that
// uses this helper.
Lines ReadAllLines(const std::string& path, std::size_t blockSize = LogFile::kBlockSize) {
    LogFile file(path, blockSize);
    Lines lines;
    std::string_view line;
    while (file.ReadLine(line))
        lines.emplace_back(line);
    EXPECT_FALSE(file.ReadLine(line)) << "the end of the data must stay the end";
    file.Close();
    return lines;
}

// One splitting case: name goes into the failure trace, bytes are written to the file unchanged,
// and lines is what ReadLine must yield in order. A break at the very end of the data adds no
// empty line, but a break followed by another break does, so "abc\n\n" gives {"abc", ""}.
struct LineCase {
    const char* name;
    std::string_view bytes;
    Lines lines;
};

// clang-format off
const LineCase kLineCases[] = {
    {"empty file",                  ""sv,                           {}},
    {"last line without a break",   "abc"sv,                        {"abc"}},
    {"CR LF at the end",            "abc\r\n"sv,                    {"abc"}},
    {"two CR LF at the end",        "abc\r\n\r\n"sv,                {"abc", ""}},
    {"only a break",                "\r\n"sv,                       {""}},
    {"CR LF lines",                 "1 2 3\r\n4 5 6 7\r\n"sv,       {"1 2 3", "4 5 6 7"}},
    {"bare LF lines",               "1 2 3\n4 5 6 7\n"sv,           {"1 2 3", "4 5 6 7"}},
    {"two LF at the end",           "abc\n\n"sv,                    {"abc", ""}},
    {"lone CR lines",               "a\rb\r"sv,                     {"a", "b"}},
    {"LF then CR is two breaks",    "a\n\rb"sv,                     {"a", "", "b"}},
    {"CR CR LF is two breaks",      "a\r\r\nb"sv,                   {"a", "", "b"}},
    {"mixed line ends",             "1\r\n2\n3\r4\r\n\n5"sv,        {"1", "2", "3", "4", "", "5"}},
    {"Ctrl-Z ends its line",        "ab\x1A" "cd\r\nef\r\n"sv,      {"ab"}},
    {"Ctrl-Z after a break",        "ab\r\n\x1A" "cd\r\n"sv,        {"ab"}},
    {"Ctrl-Z between CR and LF",    "ab\r\x1A\ncd"sv,               {"ab"}},
    {"Ctrl-Z first",                "\x1A" "abc"sv,                 {}},
    {"empty line before Ctrl-Z",    "ab\r\n\r\n\x1A"sv,             {"ab", ""}},
    {"bytes pass unchanged",        "a\0b\xFF\x80\t\f\v \r\n"sv,    {"a\0b\xFF\x80\t\f\v "s}},
    {"bytes near the line ends",    "\x8A\x8D\x9A\x1B\x1C\xFF\x80\x7F\x8A\n\x8D\x9A\x1B" "x\r\x9A"sv,
                                    {"\x8A\x8D\x9A\x1B\x1C\xFF\x80\x7F\x8A", "\x8D\x9A\x1B" "x", "\x9A"}},
    {"blanks stay",                 "  1  2  \r\n\t\r\n"sv,         {"  1  2  ", "\t"}},
};
// clang-format on

// Block sizes from one byte up put every break, pair and Ctrl-Z on a block boundary somewhere.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 4, 5, 7, LogFile::kBlockSize};

// Each test gets a fresh TempFolder. Write puts the bytes into a named file there and returns its
// path as a string, which is what LogFile takes.
class LogFileTest : public ::testing::Test {
protected:
    TempFolder m_folder;
};

// Writes each case once and reads it at every block size. With "abc\r\n" and block size 4, for
// example, the CR is the last byte of the first block and the LF the first of the second. The pair
// must still count as one break, giving {"abc"} and not {"abc", ""}.
TEST_F(LogFileTest, SplitsBytesIntoLinesAtEveryBlockSize) {
    for (const LineCase& c : kLineCases) {
        const std::string path = m_folder.Write("case.log", c.bytes);
        for (std::size_t blockSize : kBlockSizes) {
            SCOPED_TRACE(testing::Message() << c.name << ", block size " << blockSize);
            EXPECT_EQ(ReadAllLines(path, blockSize), c.lines);
        }
    }
}

// Lines are scanned many bytes at a time: a break must be found at every place of a long line,
// and bytes next to the breaks in value, or with only their top bit different, must not break it.
TEST_F(LogFileTest, FindsABreakAtEveryPlaceOfALongLine) {
    // Forty equal bytes, so one break can be moved through forty offsets of a single line.
    const std::string text(40, '7');
    for (std::size_t place = 0; place < text.size(); ++place) {
        SCOPED_TRACE(place);
        const std::string before = text.substr(0, place);
        const std::string after = text.substr(place + 1);
        // A break at the very end adds no empty line.
        const Lines split = after.empty() ? Lines{before} : Lines{before, after};
        // At place 0, for example, before is empty and after holds 39 bytes, so the expected lines
        // are {"", "777…"}; at place 39 only before remains.
        std::string bytes = text;
        bytes[place] = '\n';
        EXPECT_EQ(ReadAllLines(m_folder.Write("lf.log", bytes)), split);
        bytes[place] = '\r';
        EXPECT_EQ(ReadAllLines(m_folder.Write("cr.log", bytes)), split);
        // Ctrl-Z ends the data, so nothing after it is read; at place 0 not even an empty line is
        // yielded.
        bytes[place] = '\x1A';
        EXPECT_EQ(ReadAllLines(m_folder.Write("ctrl-z.log", bytes)),
                  place == 0 ? Lines{} : Lines{before});
        // None of these bytes may end a line, so the whole 40 bytes, with the byte in place, come
        // back as one line; int{kept} prints the byte's value on failure.
        for (const char kept : {'\x1B', '\x8A', '\x8D', '\x9A', '\xFF', '\0', '\t'}) {
            bytes[place] = kept;
            EXPECT_EQ(ReadAllLines(m_folder.Write("kept.log", bytes)), Lines{bytes}) << int{kept};
        }
    }
}

TEST_F(LogFileTest, JoinsCarriageReturnAndLineFeedAcrossBlocks) {
    const std::string first(LogFile::kBlockSize - 1, 'a'); // its CR is the block's last byte
    // The CR closes the first block and the LF opens the next. A reader that ended the line at the
    // CR and then took the LF for a second break would return an extra empty line between first
    // and "next".
    const std::string path = m_folder.Write("split.log", first + "\r\nnext\r\n");
    EXPECT_EQ(ReadAllLines(path), (Lines{first, "next"}));
}

TEST_F(LogFileTest, ReadsLinesLongerThanTheBlock) {
    std::string longLine;
    // Numbers with spaces build a line of at least 3 * kBlockSize + 17 bytes whose content never
    // repeats, so a piece lost or doubled at a block boundary changes the result.
    for (std::size_t i = 0; longLine.size() < 3 * LogFile::kBlockSize + 17; ++i)
        longLine += std::to_string(i) + ' ';
    const std::string path =
        m_folder.Write("long.log", "short\r\n" + longLine + "\r\n" + longLine + "\nend");
    EXPECT_EQ(ReadAllLines(path), (Lines{"short", longLine, longLine, "end"}));
    // Read again with a block size of 1000, which has no tie to kBlockSize, so the boundaries fall
    // at other places in the long lines.
    EXPECT_EQ(ReadAllLines(path, 1000), (Lines{"short", longLine, longLine, "end"}));
}

// A second Close after the first must not throw; the destructor then also runs on the already
// closed file.
TEST_F(LogFileTest, ClosingTwiceClosesOnce) {
    LogFile file(m_folder.Write("a.log", "a\r\n"));
    file.Close();
    EXPECT_NO_THROW(file.Close());
}

// A temporary folder whose name needs more than ASCII, as a user's own often does on Windows.
TEST_F(LogFileTest, ReadsAFileWhoseFolderAndNameAreNotAscii) {
    // PathFromUtf8 turns the UTF-8 name into a filesystem path, and the inner TempFolder then
    // writes inside that folder.
    const auto base = m_folder.Path() / testing_support::PathFromUtf8("Jürgen Ölçü 日本");
    std::filesystem::create_directory(base);
    const TempFolder inner(base);
    const std::string path = inner.Write("Zürich–Genève ✓.log", "1 2 3\r\n4 5 6 7\r\n");
    // The path Write returns must carry the folder name as the same UTF-8 bytes as the literal,
    // since LogFile gets this narrow string and must open it.
    EXPECT_NE(path.find("Jürgen Ölçü 日本"), std::string::npos) << path;
    EXPECT_EQ(ReadAllLines(path), (Lines{"1 2 3", "4 5 6 7"}));
}

// Returns the FileError that a failed open throws. If the file opens, it is closed as the try
// block ends and a failure is recorded. FileError(0, "") is then returned, so the caller's checks
// of code and message fail too instead of the test stopping.
FileError OpenExpectingFileError(const std::string& path) {
    try {
        LogFile file(path);
    } catch (const FileError& error) {
        return error;
    }
    ADD_FAILURE() << path << " opened";
    return FileError(0, "");
}

struct RefusalCase {
    std::string path;
    int code;
    const char* message;
};

// The trace keeps at most 100 characters of the path, since some cases use names thousands of
// characters long.
void ExpectRefusals(const std::vector<RefusalCase>& cases) {
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 100));
        const FileError error = OpenExpectingFileError(c.path);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_STREQ(error.what(), c.message);
    }
}

// The names every platform refuses alike; a platform's own ones follow below.
TEST_F(LogFileTest, RefusesWhatIsNoReadableFile) {
    const std::string file = m_folder.Write("file.log", "1 2 3\r\n");
    // Codes 2, 3 and 5 come with fixed messages. An open of the folder itself is refused as access
    // denied, in line with the errno mapping below, where EISDIR gives AccessDenied.
    ExpectRefusals({
        {m_folder.PathOf("missing.log"), 2, "File not found"},
        {"", 3, "Invalid filename"}, // names no file at all; Windows itself answers 3
        {m_folder.PathOf("missing-folder/file.log"), 3, "Invalid filename"},
        {file + "/file.log", 3, "Invalid filename"}, // a file used as a folder
        {std::string(5000, 'a'), 3, "Invalid filename"},
        {m_folder.PathOf(std::string(256, 'a')), 3, "Invalid filename"}, // no system holds it
        {m_folder.FolderPath(), 5, "File access denied"},
    });
}

#ifdef _WIN32

// Every Win32 error the reader can meet on opening, reading or closing a file.
TEST(FaultFromWin32Error, NamesWhatTheUserIsTold) {
    struct Case {
        unsigned long error;
        FileFault fault;
    };
    // clang-format off
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, FileFault::NotFound},             // 2
        {ERROR_PATH_NOT_FOUND, FileFault::InvalidName},          // 3
        {ERROR_TOO_MANY_OPEN_FILES, FileFault::TooManyOpenFiles}, // 4
        {ERROR_ACCESS_DENIED, FileFault::AccessDenied},          // 5
        {ERROR_SHARING_VIOLATION, FileFault::Other},             // 32
        {ERROR_LOCK_VIOLATION, FileFault::Other},                // 33
        {ERROR_INVALID_NAME, FileFault::InvalidName},            // 123
        {ERROR_BAD_PATHNAME, FileFault::InvalidName},            // 161
        {ERROR_FILENAME_EXCED_RANGE, FileFault::InvalidName},    // 206
        {ERROR_DIRECTORY, FileFault::InvalidName},               // 267
        {ERROR_NOT_READY, FileFault::Other},                     // 21
        {ERROR_CRC, FileFault::Other},                           // 23
        {0, FileFault::Other},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // An error of 0, meaning no error, maps to Other as well.
        EXPECT_EQ(os::FaultFromWin32Error(c.error), c.fault);
    }
}

TEST_F(LogFileTest, RefusesWhatWindowsDoesNotTakeAsAName) {
    // Characters Windows forbids in names give error 123, which is reported as code 3. The name
    // made of \xFF\xFE is no valid UTF-8 and must also be refused as an invalid name.
    ExpectRefusals({
        {m_folder.PathOf("a<b>.log"), 3, "Invalid filename"},             // 123
        {m_folder.PathOf("what?.log"), 3, "Invalid filename"},            // 123
        {m_folder.FolderPath() + "/\xFF\xFE.log", 3, "Invalid filename"}, // no UTF-8
        {std::string(40000, 'a'), 3, "Invalid filename"}, // beyond any path's length
    });
}

// Other programs may read the log while it is read; one that writes it, or lets nobody else
// read it, makes the open fail with the system's sharing violation, 32.
TEST_F(LogFileTest, SharesTheFileWithReadersOnly) {
    // Each holder opens the file first with its own access and sharing, and stays open while
    // LogFile opens it. Together the cases show that the reader asks only to read and lets others
    // read but not write. A holder sharing read and write lets it in, while one sharing nothing,
    // or one that writes, keeps it out.
    const std::string path = m_folder.Write("shared.log", "1 2 3\r\n");
    const std::wstring wide = testing_support::PathFromUtf8(path).wstring();
    struct Case {
        const char* holder;
        DWORD access;
        DWORD share;
        bool opens;
    };
    const Case cases[] = {
        {"a reader letting others read", GENERIC_READ, FILE_SHARE_READ, true},
        {"a reader letting others read and write", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
         true},
        {"a reader letting nobody in", GENERIC_READ, 0, false},
        {"a writer letting others read", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        const HANDLE holder = CreateFileW(wide.c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
        if (c.opens) {
            EXPECT_EQ(ReadAllLines(path), Lines{"1 2 3"});
        } else {
            const FileError error = OpenExpectingFileError(path);
            // A sharing violation is none of the named faults, so its code stays 32 and the
            // message is the generic "I/O error 32".
            EXPECT_EQ(error.Code(), 32);
            EXPECT_STREQ(error.what(), "I/O error 32");
        }
        // Closed before the next case, so each case has just one other opener.
        CloseHandle(holder);
    }
}

TEST(LogFile, ReadsTheNullDeviceAsEmpty) {
    // NUL is the Windows null device: the open must succeed and yield no lines.
    EXPECT_EQ(ReadAllLines("NUL"), Lines{});
}

#else

// Several errno values fold into one fault: EMFILE and ENFILE both mean too many open files, and a
// folder opened as a file (EISDIR) counts as access denied.
TEST(FaultFromErrno, NamesWhatTheUserIsTold) {
    struct Case {
        int error;
        FileFault fault;
    };
    // clang-format off
    const Case cases[] = {
        {ENOENT, FileFault::NotFound},
        {ENOTDIR, FileFault::InvalidName},      {ENAMETOOLONG, FileFault::InvalidName},
        {ELOOP, FileFault::InvalidName},
        {EMFILE, FileFault::TooManyOpenFiles},  {ENFILE, FileFault::TooManyOpenFiles},
        {EACCES, FileFault::AccessDenied},      {EPERM, FileFault::AccessDenied},
        {EISDIR, FileFault::AccessDenied},
        {EIO, FileFault::Other},                {EBUSY, FileFault::Other},
        {ETXTBSY, FileFault::Other},            {0, FileFault::Other},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(os::FaultFromErrno(c.error), c.fault);
    }
}

TEST_F(LogFileTest, RefusesAFileWithoutReadPermission) {
    // Root's reads ignore the permission bits, so the open could not be made to fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file, so no file can be made unreadable";
    const std::string path = m_folder.Write("locked.log", "1 2 3\r\n");
    // Mode 0 takes every permission away, so the open fails with EACCES.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const FileError error = OpenExpectingFileError(path);
    // The code is 5, the fault's own number, not the errno value.
    EXPECT_EQ(error.Code(), 5);
    EXPECT_STREQ(error.what(), "File access denied");
}

TEST(LogFile, ReadsTheNullDeviceAsEmpty) {
    EXPECT_EQ(ReadAllLines("/dev/null"), Lines{});
}

TEST_F(LogFileTest, ReadsAFifoWithoutWriterAsEmptyWithoutWaiting) {
    const std::string path = m_folder.PathOf("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // No process has the FIFO open for writing. A plain read-only open of a FIFO waits for a
    // writer, so the reader must open without waiting, find no data and yield no lines.
    EXPECT_EQ(ReadAllLines(path), Lines{});
}

TEST_F(LogFileTest, ReadsAFifoUntilItsWriterCloses) {
    const std::string path = m_folder.PathOf("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC); // never waits on Linux
    ASSERT_GE(writer, 0);
    // The writer stays open, so the FIFO does not report its end after "one\r\n" is read.
    ASSERT_EQ(::write(writer, "one\r\n", 5), 5);

    LogFile file(path);
    std::string_view line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "one");
    // The reader now waits for more; whenever this runs, what it writes must still be read.
    std::thread late([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // "three" has no break; it becomes the last line only once the writer closes and the
        // reader sees the end.
        EXPECT_EQ(::write(writer, "two\r\nthree", 10), 10);
        ::close(writer);
    });
    Lines rest;
    // ReadLine must wait while the FIFO is empty but still has a writer, instead of taking the
    // empty read as the end; otherwise rest would stay empty.
    while (file.ReadLine(line))
        rest.emplace_back(line);
    // Joined before the check, so the thread's own expectation has run.
    late.join();
    EXPECT_EQ(rest, (Lines{"two", "three"}));
    file.Close();
}

#endif

} // namespace
} // namespace rodozez
