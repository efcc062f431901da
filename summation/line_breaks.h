#pragma once
// Where a log's lines end. A carriage return followed by a line feed, a lone carriage return and
// a lone line feed each end a line; a Ctrl-Z byte (26), the old end-of-text mark, ends the data
// as the end of the file does, and nothing after it is data. A break at the very end adds no
// empty line. Every reader of lines (a file, a text in memory, the fast path) goes by these.

#include <cstddef>
#include <string_view>

namespace rodozez {

inline constexpr unsigned char kLineFeed = 10;
inline constexpr unsigned char kCarriageReturn = 13;
inline constexpr unsigned char kCtrlZ = 26;

// Whether `byte` ends a line or the data. Each is below 27, which the scanners look for first.
constexpr bool EndsLineOrData(unsigned char byte) noexcept {
    return byte == kLineFeed || byte == kCarriageReturn || byte == kCtrlZ;
}

// How many bytes the line break at the front of `rest` (a line feed or carriage return) takes:
// 2 for a CR LF pair, else 1; 0 for a carriage return that ends `rest`, whose line feed may come
// in bytes not read yet.
constexpr std::size_t BreakSize(std::string_view rest) noexcept {
    if (static_cast<unsigned char>(rest[0]) != kCarriageReturn)
        return 1;
    if (rest.size() == 1)
        return 0;
    return static_cast<unsigned char>(rest[1]) == kLineFeed ? 2 : 1;
}

// The rule as a plain loop, for a text that is all there: sets `line` to the first line of
// `rest` without its break, drops both from `rest` and returns true; returns false at the end of
// the data. The quicker readers are held to this one.
constexpr bool TakeLine(std::string_view& rest, std::string_view& line) noexcept {
    std::size_t stop = 0;
    while (stop < rest.size() && !EndsLineOrData(static_cast<unsigned char>(rest[stop])))
        ++stop;
    line = rest.substr(0, stop);
    if (stop == rest.size()) { // the end, or a last line without a break
        rest = {};
        return !line.empty();
    }
    if (static_cast<unsigned char>(rest[stop]) == kCtrlZ) {
        rest = {};
        return !line.empty(); // at the start of a line it ends the data like the end
    }
    const std::size_t size = BreakSize(rest.substr(stop));
    rest.remove_prefix(stop + (size == 0 ? 1 : size)); // nothing comes after a last CR
    return true;
}

} // namespace rodozez
