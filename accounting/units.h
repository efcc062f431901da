#pragma once
// Figures for people: bytes in powers of 1000 beside ByteFigure's powers of 1024, and rates in
// bits per second, as operators quote their links. Written by hand, so that no locale moves the
// decimal mark, and from integers, so that the last digit is exact.

#include <cstdint>
#include <string>

namespace rodozez {

// "512 B" below 1000 bytes, else two decimals and the largest SI unit that keeps the figure
// below 1000: "1.50 kB", "999.99 kB", "1.00 MB"; units kB, MB, GB, TB, PB, EB. Rounded half up
// (away from zero for a negative figure, which gets a "-").
std::string SiByteFigure(std::int64_t bytes);

// "512 bit/s" below 1000, else one decimal and the largest SI unit that keeps the figure below
// 1000: "69.3 Mbit/s"; units kbit/s, Mbit/s, Gbit/s, Tbit/s, Pbit/s, Ebit/s. Rounded as above.
std::string BitRateFigure(std::int64_t bitsPerSecond);

} // namespace rodozez
