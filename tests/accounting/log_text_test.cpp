/*
 * Checks that LogText, splitting bytes held in memory, and LogFile, reading the same bytes from
 * disk, give identical lines. CR, LF and CRLF each end a line, and one final break adds no empty
 * line. A Ctrl-Z byte ends the text, keeping what came before it on its line, and NUL and high
 * bytes pass through.
 */
#include "log_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "log_file.h"
#include "temp_folder.h"

namespace rodozez {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;
using namespace std::string_view_literals;

// Works on any source with ReadLine, copying each line into its own string before asking for the
// next.
template <class Source> Lines ReadAll(Source& source) {
    Lines lines;
    std::string_view line;
    while (source.ReadLine(line))
        lines.emplace_back(line);
    return lines;
}

struct LinesCase {
    const char* name;
    std::string_view bytes;
    Lines want;
};

const LinesCase kLinesCases[] = {
    {"Empty", ""sv, {}},
    {"EveryLineEnd", "a\r\nb\rc\nd"sv, {"a", "b", "c", "d"}},
    {"OneFinalBreakAddsNoLine", "a\r\n"sv, {"a"}},
    {"TwoFinalBreaksAddOne", "a\n\n"sv, {"a", ""}},
    {"CarriageReturnLast", "a\r"sv, {"a"}},
    {"CarriageReturnsInARow", "a\r\r\nb"sv, {"a", "", "b"}},
    {"LineFeedThenCarriageReturn", "a\n\rb"sv, {"a", "", "b"}},
    {"CtrlZInALine",
     "a\nb\x1a"
     "c\nd"sv,
     {"a", "b"}},
    {"CtrlZStartingALine", "a\n\x1a\nb"sv, {"a"}},
    {"NulAndHighBytes", "a\0b\xff\n"sv, {"a\0b\xff"s}},
};

TEST(LogText, SplitsLinesAsALogFileDoes) {
    testing_support::TempFolder folder;
    for (const LinesCase& c : kLinesCases) {
        SCOPED_TRACE(c.name);
        LogText text(c.bytes);
        EXPECT_EQ(ReadAll(text), c.want);
        LogFile file(folder.Write("case.log", c.bytes));
        EXPECT_EQ(ReadAll(file), c.want);
    }
}

} // namespace
} // namespace rodozez
