#include "arguments.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
int g_argc = 0;
char** g_argv = nullptr;
} // namespace

namespace rodozez {
namespace {

using Arguments = std::vector<std::string>;

// ctest starts this program with a last argument of its own, a file name that no ANSI code page
// holds whole; it must arrive exactly, in UTF-8.
TEST(CommandLineArguments, ReachTheProgramWhole) {
    const Arguments arguments = CommandLineArguments(g_argc, g_argv);
    ASSERT_GE(arguments.size(), 2U);
    EXPECT_EQ(arguments.back(), "Zürich 日本 ✓.log");
}

#ifdef _WIN32

// The wide command line is split by the system's rules, and each argument arrives in UTF-8,
// whatever the ANSI code page could have held.
TEST(SplitCommandLine, GivesEachArgumentInUtf8) {
    const struct {
        const wchar_t* commandLine;
        Arguments want;
    } cases[] = {
        {L"rodozez-sum.exe --start 2001-05-14 router.log",
         {"rodozez-sum.exe", "--start", "2001-05-14", "router.log"}},
        {L"\"C:\\Program Files\\Rodozez\\rodozez-sum.exe\" \"C:\\Jürgen\\Zürich 日本.log\"",
         {"C:\\Program Files\\Rodozez\\rodozez-sum.exe", "C:\\Jürgen\\Zürich 日本.log"}},
        {L"rodozez-sum.exe \"\" a\"b c\"d \\\\server\\share\\\xD83D\xDCC8.log",
         {"rodozez-sum.exe", "", "ab cd", "\\\\server\\share\\\xF0\x9F\x93\x88.log"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.commandLine), c.want);
}

#else

// Every byte reaches the run as it was given, a name that is no UTF-8 included.
TEST(CommandLineArguments, AreArgvsBytes) {
    char program[] = "rodozez-sum";
    char option[] = "--end";
    char latin1[] = "caf\xe9 \xff.log";
    char* argv[] = {program, option, latin1, nullptr};
    EXPECT_EQ(CommandLineArguments(3, argv),
              (Arguments{"rodozez-sum", "--end", "caf\xe9 \xff.log"}));
}

#endif

} // namespace
} // namespace rodozez

int main(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
    std::vector<char*> forGoogleTest(argv, argv + argc + 1); // with its closing null
    int count = argc;
    testing::InitGoogleTest(&count, forGoogleTest.data());
    return RUN_ALL_TESTS();
}
