#pragma once
// The figures of one period of one log or combined bill, as the check and the web page read
// them: the summary's CSV fields, with the percentile's where they were asked for. A view of the
// summary's own rows, filled only by BillRowOf, so that the page, the check and the CSV show the
// same figures by construction.

#include <cstdint>
#include <optional>
#include <string>

#include "rate_percentile.h"
#include "summary.h"

namespace rodozez {

// The percentile of a row's samples and its upper bound, in bits per second; a value is empty
// where it is unknown (no samples, or an entry without its maximum fields in a coarse stretch).
struct BillPercentile {
    std::int64_t samples = 0;
    std::optional<std::int64_t> inBps;
    std::optional<std::int64_t> outBps;
    std::optional<std::int64_t> totalBps;
    std::optional<std::int64_t> inUpperBps;
    std::optional<std::int64_t> outUpperBps;
    std::optional<std::int64_t> totalUpperBps;
    std::optional<std::int64_t> longestStretchSeconds;

    bool operator==(const BillPercentile&) const = default;
};

// One period [start, end) in Unix seconds, cut to the range, with its exact totals.
struct BillRow {
    std::string log;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t inBytes = 0;
    std::int64_t outBytes = 0;
    std::int64_t coveredSeconds = 0;
    std::optional<BillPercentile> percentile;

    bool operator==(const BillRow&) const = default;
};

// The row of the summary's `totals` for the log or bill named `log`, with the billing figures of
// the same period when the summary computed them.
BillRow BillRowOf(std::string log, const PeriodTotals& totals,
                  const PercentileRow* percentile = nullptr);

} // namespace rodozez
