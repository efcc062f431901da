#include "billing_options.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace rodozez {

namespace {

// The value of a text of digits, or nothing when it is not one; a value past 86,400 is any
// number past it, as no option here takes one.
std::optional<std::int64_t> SmallWholeNumber(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
        if (value > 86'400)
            return 86'401;
    }
    return value;
}

} // namespace

int ReadBillingDay(std::string_view text) {
    const std::optional<std::int64_t> day = SmallWholeNumber(text);
    if (!day || *day < 1 || *day > 31)
        throw std::invalid_argument("not a day of the month from 1 to 31");
    return static_cast<int>(*day);
}

Percentile ReadPercentile(std::string_view text) {
    return Percentile::FromText(text);
}

std::int64_t ReadStep(std::string_view text) {
    const std::optional<std::int64_t> step = SmallWholeNumber(text);
    if (!step)
        throw std::invalid_argument("not a whole number of seconds");
    if (*step < 1 || 86'400 % *step != 0)
        throw std::invalid_argument("not a divisor of 86400 seconds");
    return *step;
}

} // namespace rodozez
