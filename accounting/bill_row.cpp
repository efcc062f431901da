/*
 * Copies one summary period into a BillRow: the byte totals and covered seconds always, and the
 * percentile figures only when a percentile row is passed.
 */
#include "bill_row.h"

#include <utility>

namespace rodozez {

BillRow BillRowOf(std::string log, const PeriodTotals& totals, const PercentileRow* percentile) {
    BillRow row{std::move(log),  totals.start,          totals.end,  totals.inBytes,
                totals.outBytes, totals.coveredSeconds, std::nullopt};
    if (percentile) {
        const PercentileRow& p = *percentile;
        // With zero samples the longest stretch is left empty rather than zero, matching the other
        // unknown values.
        row.percentile = BillPercentile{
            static_cast<std::int64_t>(p.samples),
            p.inPercentile,
            p.outPercentile,
            p.totalPercentile,
            p.inUpper,
            p.outUpper,
            p.totalUpper,
            p.samples == 0
                ? std::nullopt
                : std::optional<std::int64_t>(static_cast<std::int64_t>(p.longestStretchSeconds))};
    }
    return row;
}

} // namespace rodozez
