#pragma once
// What a summation run carries from one entry to the next. The run's reference path and its
// fast path (fast_entries.h) both read and update it, so each may take any line.

#include <cstdint>

namespace rodozez {

struct RunState {
    std::int64_t totalIn = 0; // the counted entries' byte counts, summed with wrap-around
    std::int64_t totalOut = 0;
    std::int32_t prevTime = 0; // the time stamp of the last entry read, counted or not
    // The newest entry only starts the count. Comparing with a PrevTime of 0 alone would count a
    // newest entry whose 32-bit stamp is negative, as every stamp from 2038 on is.
    bool firstEntry = true;
};

} // namespace rodozez
