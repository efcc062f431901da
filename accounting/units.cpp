#include "units.h"

#include <cstddef>
#include <iterator>

namespace rodozez {

namespace {

__extension__ typedef unsigned __int128 UWide;

// `magnitude` in the largest of `units` (each 1000 times the one before, the first 1000) that
// keeps it below 1000 once rounded half up to `decimals` decimals, or whole in `base` below 1000.
template <std::size_t N>
std::string Figure(std::int64_t value, int decimals, const char* base,
                   const char* const (&units)[N]) {
    // Unsigned, so that the magnitude of the most negative value is exact.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string text = value < 0 ? "-" : "";
    if (magnitude < 1000) {
        text += std::to_string(magnitude);
        text += ' ';
        text += base;
        return text;
    }
    const UWide scale = decimals == 1 ? 10 : 100;
    UWide divisor = 1000;
    std::size_t unit = 0;
    UWide scaled = (magnitude * scale * 2 + divisor) / (2 * divisor); // half up
    while (scaled >= 1000 * scale && unit + 1 < N) {
        divisor *= 1000;
        ++unit;
        scaled = (magnitude * scale * 2 + divisor) / (2 * divisor);
    }
    text += std::to_string(static_cast<std::uint64_t>(scaled / scale));
    text += '.';
    const auto fraction = static_cast<unsigned>(scaled % scale);
    if (decimals == 2)
        text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    text += ' ';
    text += units[unit];
    return text;
}

} // namespace

std::string SiByteFigure(std::int64_t bytes) {
    static constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    return Figure(bytes, 2, "B", kUnits);
}

std::string BitRateFigure(std::int64_t bitsPerSecond) {
    static constexpr const char* kUnits[] = {"kbit/s", "Mbit/s", "Gbit/s",
                                             "Tbit/s", "Pbit/s", "Ebit/s"};
    return Figure(bitsPerSecond, 1, "bit/s", kUnits);
}

} // namespace rodozez
