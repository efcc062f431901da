#pragma once
// What every fuzz target shares: a check that stops the run at the first broken invariant, with
// both sides printed so a finding reads without a debugger.

#include <cstdio>
#include <string>
#include <string_view>

namespace rodozez::fuzz {

// The text with every byte outside printable ASCII shown as \xNN, so a report line holding
// control characters prints readably.
inline std::string Visible(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && byte != '\\') {
            out += c;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
            out += buffer;
        }
    }
    return out;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::fflush(stderr);
    __builtin_trap();
}

[[noreturn]] inline void FailEqual(const char* file, int line, const char* what,
                                   std::string_view got, std::string_view want) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n  got:  '%s'\n  want: '%s'\n", file, line,
                 what, Visible(got).c_str(), Visible(want).c_str());
    std::fflush(stderr);
    __builtin_trap();
}

inline void CheckText(const char* file, int line, const char* what, std::string_view got,
                      std::string_view want) {
    if (got != want)
        FailEqual(file, line, what, got, want);
}

} // namespace rodozez::fuzz

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::rodozez::fuzz::Fail(__FILE__, __LINE__, #condition);                                 \
    } while (false)

// Both sides are texts (or convertible to std::string_view). A function call, so temporaries on
// either side live until the comparison is done.
#define FUZZ_CHECK_TEXT(got, want)                                                                 \
    ::rodozez::fuzz::CheckText(__FILE__, __LINE__, #got " == " #want, (got), (want))
