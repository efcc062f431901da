#pragma once
// The fast path of a summation run: the usual MRTG entry line (a time stamp and two rates of
// plain decimal digits, each followed by one space, then a fourth field) read in one pass over
// its bytes, and its report line written at fixed places into a large block. Every other line
// is left to the reference path in log_summation.cpp, which states the rules; a line taken here
// gives the very same report and run state as there, which the differential fuzz target checks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "fast_date_time.h"
#include "log_summation.h"
#include "regional_settings.h"
#include "run_state.h"

namespace rodozez {

class FastEntries {
public:
    // For a run under `settings` that counts the time stamps from `firstStamp` to `lastStamp`.
    FastEntries(const RegionalSettings& settings, std::int64_t firstStamp, std::int64_t lastStamp);

    // Whether the settings' entry text has a shape this path writes; when not, Take takes nothing.
    bool Enabled() const noexcept { return m_dateTime.has_value(); }

    // Reads the usual lines at the front of `bytes`, each with its line break, as the reference
    // path would: updates `run` and appends the counted entries' report lines to `log`. Stops at
    // the first line that it cannot show to be usual, at a line whose report line it does not
    // write at fixed places, and within 64 bytes of the end. Returns how many bytes it took.
    std::size_t Take(std::string_view bytes, RunState& run, ReportLog& log);

private:
    void Flush(ReportLog& log);

    std::optional<fast::FastDateTime> m_dateTime;
    std::int64_t m_firstStamp;
    std::int64_t m_lastStamp;
    std::unique_ptr<char[]> m_out; // report lines waiting for the log
    std::size_t m_outSize = 0;
};

} // namespace rodozez
