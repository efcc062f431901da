#pragma once
// What every source of entries hands the statistics: each entry's stretch of time with the rates
// it averages. A log file is one source; an archive of earlier rows is another. The totals, the
// percentiles and any later statistic read the same stream, so none of them knows where the
// entries came from.

#include <cstdint>
#include <optional>

namespace rodozez {

// One entry's stretch: the seconds [from, to) it averages, i.e. the instants (t_next, t] of an
// entry stamped t whose next older entry is stamped t_next; from < to always. The rates are the
// entry's average incoming and outgoing bytes per second; the maxima, where the source has them
// and was asked for them, the highest 5-minute rates within the stretch (MRTG's fields 3 and 4).
// A log's time stamps are any 64-bit values, so to - from may not fit: measure it unsigned.
struct Stretch {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t inRate = 0;
    std::int64_t outRate = 0;
    std::optional<std::int64_t> inMax;
    std::optional<std::int64_t> outMax;

    bool operator==(const Stretch&) const = default;
};

} // namespace rodozez
