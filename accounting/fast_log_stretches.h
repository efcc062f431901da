#pragma once
// The fast path of a log's stretches: the usual entry line (usual_lines.h) read straight from a
// block of the log, its time stamp and rates taken a word at a time. Every other line is left to
// LogStretches' reference reading, which states the rules; a line taken here leaves the very same
// stretches and state as there, which the differential fuzz target and the tests check.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stretch.h"

namespace rodozez {

// The entry above the next line, whose stretch ends at its time stamp; its rates already read.
struct FastPendingEntry {
    bool have = false;
    std::int64_t time = 0;
    std::int64_t inRate = 0;
    std::int64_t outRate = 0;
    // Its maxima, where they are read: fields 3 and 4, the second missing from an entry of 4
    // fields. Plain integers, copied for every line: an optional's copy stalls on its own flag.
    std::int64_t inMax = 0;
    std::int64_t outMax = 0;
    bool hasOutMax = false;
};

struct FastTake {
    std::size_t bytes = 0;     // taken from the front, whole lines with their breaks
    std::size_t stretches = 0; // written
};

// Reads the usual lines at the front of `bytes` as LogStretches would: each line moves `pending`
// on, and each stretch with seconds in [low, high) goes to `out`, at most `capacity` of them,
// with its maxima when it is longer than `readMaximaBeyond` seconds. Stops at the first line it
// cannot show to be usual, within 64 bytes of the end of `bytes`, and once `out` is full. Where
// maxima are read, a line stamped after `low` is taken only when it ends in one or two more
// fields of 1 to 9 digits, each after one space: its maxima, which its stretch may need.
FastTake TakeUsualStretches(std::string_view bytes, std::int64_t low, std::int64_t high,
                            std::uint64_t readMaximaBeyond, FastPendingEntry& pending, Stretch* out,
                            std::size_t capacity);

} // namespace rodozez
