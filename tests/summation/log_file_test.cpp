#include "log_file.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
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

class LogFileTest : public ::testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(LogFileTest, SplitsBytesIntoLinesAtEveryBlockSize) {
    for (const LineCase& c : kLineCases) {
        const std::string path = m_folder.Write("case.log", c.bytes);
        for (std::size_t blockSize : kBlockSizes) {
            SCOPED_TRACE(testing::Message() << c.name << ", block size " << blockSize);
            EXPECT_EQ(ReadAllLines(path, blockSize), c.lines);
        }
    }
}

TEST_F(LogFileTest, JoinsCarriageReturnAndLineFeedAcrossBlocks) {
    const std::string first(LogFile::kBlockSize - 1, 'a'); // its CR is the block's last byte
    const std::string path = m_folder.Write("split.log", first + "\r\nnext\r\n");
    EXPECT_EQ(ReadAllLines(path), (Lines{first, "next"}));
}

TEST_F(LogFileTest, ReadsLinesLongerThanTheBlock) {
    std::string longLine;
    for (std::size_t i = 0; longLine.size() < 3 * LogFile::kBlockSize + 17; ++i)
        longLine += std::to_string(i) + ' ';
    const std::string path =
        m_folder.Write("long.log", "short\r\n" + longLine + "\r\n" + longLine + "\nend");
    EXPECT_EQ(ReadAllLines(path), (Lines{"short", longLine, longLine, "end"}));
    EXPECT_EQ(ReadAllLines(path, 1000), (Lines{"short", longLine, longLine, "end"}));
}

TEST_F(LogFileTest, ClosingTwiceClosesOnce) {
    LogFile file(m_folder.Write("a.log", "a\r\n"));
    file.Close();
    EXPECT_NO_THROW(file.Close());
}

#ifndef _WIN32

FileError OpenExpectingFileError(const std::string& path) {
    try {
        LogFile file(path);
    } catch (const FileError& error) {
        return error;
    }
    ADD_FAILURE() << path << " opened";
    return FileError(0, "");
}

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

TEST_F(LogFileTest, RefusesWhatIsNoReadableFile) {
    const std::string file = m_folder.Write("file.log", "1 2 3\r\n");
    struct Case {
        std::string path;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {m_folder.PathOf("missing.log"), 2, "File not found"},
        {"", 2, "File not found"},
        {m_folder.PathOf("missing-folder/file.log"), 3, "Invalid filename"},
        {file + "/file.log", 3, "Invalid filename"}, // a file used as a folder
        {std::string(5000, 'a'), 3, "Invalid filename"},
        {m_folder.Path().string(), 5, "File access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 100));
        const FileError error = OpenExpectingFileError(c.path);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_STREQ(error.what(), c.message);
    }
}

TEST_F(LogFileTest, RefusesAFileWithoutReadPermission) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file, so no file can be made unreadable";
    const std::string path = m_folder.Write("locked.log", "1 2 3\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const FileError error = OpenExpectingFileError(path);
    EXPECT_EQ(error.Code(), 5);
    EXPECT_STREQ(error.what(), "File access denied");
}

TEST(LogFile, ReadsTheNullDeviceAsEmpty) {
    EXPECT_EQ(ReadAllLines("/dev/null"), Lines{});
}

TEST_F(LogFileTest, ReadsAFifoWithoutWriterAsEmptyWithoutWaiting) {
    const std::string path = m_folder.PathOf("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadAllLines(path), Lines{});
}

TEST_F(LogFileTest, ReadsAFifoUntilItsWriterCloses) {
    const std::string path = m_folder.PathOf("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC); // never waits on Linux
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "one\r\n", 5), 5);

    LogFile file(path);
    std::string_view line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "one");
    // The reader now waits for more; whenever this runs, what it writes must still be read.
    std::thread late([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(::write(writer, "two\r\nthree", 10), 10);
        ::close(writer);
    });
    Lines rest;
    while (file.ReadLine(line))
        rest.emplace_back(line);
    late.join();
    EXPECT_EQ(rest, (Lines{"two", "three"}));
    file.Close();
}

#endif

} // namespace
} // namespace rodozez
