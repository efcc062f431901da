#pragma once
// What a period still running will come to if the rest of it goes as the covered part went, as
// vnStat estimates its running month.

#include <cstdint>
#include <optional>

namespace rodozez {

// bytes * periodSeconds / coveredSeconds, rounded half up (away from zero for negative bytes),
// exact for any 64-bit arguments; `bytes` itself once coveredSeconds reaches periodSeconds. Nothing
// when coveredSeconds is not positive, periodSeconds is negative, or the estimate does not fit in a
// signed 64-bit integer.
std::optional<std::int64_t> EstimatePeriodBytes(std::int64_t bytes, std::int64_t periodSeconds,
                                                std::int64_t coveredSeconds);

} // namespace rodozez
