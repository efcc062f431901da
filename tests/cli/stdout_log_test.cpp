#include "stdout_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rodozez {
namespace {

// Standard output starts in text mode; a file opened with "w" is in the same mode, so what the
// log writes there is what a redirected report holds.
class StdoutLogTest : public testing::Test {
protected:
    void SetUp() override {
        m_path = std::filesystem::temp_directory_path() /
                 ("rodozez-stdout-" + std::to_string(std::random_device()()));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }

    std::string Written(const std::vector<std::string>& lines) {
        std::FILE* out = std::fopen(m_path.string().c_str(), "w");
        EXPECT_NE(out, nullptr);
        if (out == nullptr)
            return {};
        {
            StdoutLog log(out);
            for (const std::string& line : lines)
                log.Append(line);
            log.Flush();
        }
        std::fclose(out);
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_path;
};

#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n"; // Windows' own: the report reads right in Notepad
#else
constexpr const char* kLineEnd = "\n";
#endif

TEST_F(StdoutLogTest, EndsEachLineAsThePlatformsTextFilesDo) {
    const std::string end = kLineEnd;
    EXPECT_EQ(Written({"Init vars...", "", "Done", ""}),
              "Init vars..." + end + end + "Done" + end + end);
}

TEST_F(StdoutLogTest, KeepsEveryLineInOrderAcrossManyBlocks) {
    std::vector<std::string> lines;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        lines.push_back("[" + std::to_string(i) +
                        std::string(static_cast<std::size_t>(i % 97), ' ') + "]");
        expected += lines.back() + kLineEnd;
    }
    EXPECT_EQ(Written(lines), expected);
}

} // namespace
} // namespace rodozez
