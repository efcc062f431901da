/*
 * Checks WithFullStop against a table of messages, each paired with the text expected back. The
 * loop runs every row under a trace of its name, so a failure names its row. The rows expect a
 * stop to be added only when the last byte sorts above '.' (0x2E): '/' (0x2F), letters, digits and
 * bytes of 0x80 and up get one, while a quote, blank, ')', ',', '-', '.' itself or an empty
 * message stay as they are.
 */
#include "errors.h"

#include <string_view>

#include <gtest/gtest.h>

namespace rodozez {
namespace {

// One row: a name for the failure trace, the message passed in, and the text expected back.
struct FullStopCase {
    std::string_view name;
    std::string_view message;
    std::string_view shown;
};

// clang-format off
constexpr FullStopCase kFullStops[] = {
    {"file error",              "File not found",                       "File not found."},
    {"number at the end",       "I/O error 32",                         "I/O error 32."},
    {"quote at the end",        "'12abc' is not a valid integer value", "'12abc' is not a valid integer value."},
    {"quote is below the stop", "'x'",                                  "'x'"},
    {"stop already",            "Done.",                                "Done."},
    {"blank",                   "Trailing ",                            "Trailing "},
    {"parenthesis",             "(code 5)",                             "(code 5)"},
    {"comma",                   "a,",                                   "a,"},
    {"hyphen",                  "a-",                                   "a-"},
    {"slash is above the stop", "a/",                                   "a/."},
    {"empty",                   "",                                     ""},
    {"non-ASCII last",          "Datei fehlt: \xC3\xA4",                "Datei fehlt: \xC3\xA4."},
    {"highest byte last",       "\xF4\x8F\xBF\xBF",                     "\xF4\x8F\xBF\xBF."},
};
// clang-format on

TEST(WithFullStop, EndsMessagesAboveTheFullStopWithOne) {
    for (const auto& c : kFullStops) {
        SCOPED_TRACE(c.name);
        // Compared as string views, so the check is byte for byte, including non-ASCII bytes.
        EXPECT_EQ(WithFullStop(c.message), c.shown);
    }
}

} // namespace
} // namespace rodozez
