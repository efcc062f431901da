#pragma once
// The values of the billing options as typed on a command line or in a field of the window.
// Each reader returns the value or throws std::invalid_argument with a message that can follow
// "invalid --percentile 'X': " (or the option's own name).

#include <cstdint>
#include <string_view>

#include "rate_percentile.h"

namespace rodozez {

// --billing-day: a whole number from 1 to 31 ("1", "31", "07").
int ReadBillingDay(std::string_view text);

// --percentile: a decimal more than 0 and at most 100 ("95", "99.9", "100"), held exactly.
Percentile ReadPercentile(std::string_view text);

// --step: whole seconds, a positive divisor of 86,400 ("300", "60", "86400"), so that the slots
// of every day fall alike.
std::int64_t ReadStep(std::string_view text);

} // namespace rodozez
