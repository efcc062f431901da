#pragma once
// Thresholds as monitoring systems write them: a range "start:end" outside which a value alerts,
// or, after "@", inside which it alerts. "10" is "0:10", "10:" has no end, "~:10" no start; the
// ends belong to the range. Each number may carry a unit of the quantity it measures: bytes
// ("500GB", "2TiB"), bit rates ("1Gbit/s", "300Mbps") or seconds ("15min", "2h").

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rodozez {

// A threshold that cannot be read. The message names the text and what is wrong with it.
struct CheckRangeError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// What a threshold's numbers measure, and so which units they may carry. A number without a
// unit is in bytes, bits per second or seconds.
enum class CheckQuantity { Bytes, BitRate, Seconds };

// An exact number, numerator / 10^decimals, so that "1.5TiB" and "0.25" compare without
// rounding against the exact totals.
struct CheckNumber {
    std::int64_t numerator = 0; // the number's digits, the unit applied
    int decimals = 0;           // 0-9

    bool operator==(const CheckNumber&) const = default;
};

// One range. An empty side is open (minus or plus infinity).
struct CheckRange {
    std::optional<CheckNumber> start;
    std::optional<CheckNumber> end;
    bool alertInside = false; // "@": alert when start <= value <= end

    bool operator==(const CheckRange&) const = default;
};

// Reads `text` as a range of `quantity`. Throws CheckRangeError for an empty text, a bad number,
// an unknown unit, a start above its end, or a number that does not fit in 64 bits once its unit
// is applied.
CheckRange ParseCheckRange(std::string_view text, CheckQuantity quantity);

// Whether `value` raises the alert `range` describes.
bool CheckRangeAlerts(const CheckRange& range, std::int64_t value);

// The range as performance data writes it, in the quantity's base unit: "2199023255552",
// "10:", "~:10", "@10:20", "0.5".
std::string CheckRangeText(const CheckRange& range);

// The number as a decimal in the base unit, trailing zeros of a fraction dropped.
std::string CheckNumberText(const CheckNumber& number);

// The greatest value below which no alert is raised when the range is a plain upper limit
// ("0:N" or "~:N", not "@"): N rounded down to a whole number; otherwise empty. The check's
// text calls it the quota.
std::optional<std::int64_t> CheckRangeLimit(const CheckRange& range);

} // namespace rodozez
