#include "period_estimate.h"

#include <limits>

namespace rodozez {

namespace {
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;
} // namespace

std::optional<std::int64_t> EstimatePeriodBytes(std::int64_t bytes, std::int64_t periodSeconds,
                                                std::int64_t coveredSeconds) {
    if (coveredSeconds <= 0 || periodSeconds < 0)
        return std::nullopt;
    // Entries out of order may cover a second twice: a period already covered in full (or more)
    // is expected to end with what it has, never with less.
    if (coveredSeconds >= periodSeconds)
        return bytes;
    // Below 2^126 in magnitude, so exact in 128 bits.
    const Wide product = static_cast<Wide>(bytes) * periodSeconds;
    const UWide magnitude =
        product < 0 ? static_cast<UWide>(-product) : static_cast<UWide>(product);
    const auto covered = static_cast<UWide>(coveredSeconds);
    const UWide rounded = (2 * magnitude + covered) / (2 * covered);
    const auto limit = static_cast<UWide>(std::numeric_limits<std::int64_t>::max());
    if (product >= 0) {
        if (rounded > limit)
            return std::nullopt;
        return static_cast<std::int64_t>(rounded);
    }
    if (rounded > limit + 1)
        return std::nullopt;
    return static_cast<std::int64_t>(-static_cast<Wide>(rounded));
}

} // namespace rodozez
