#pragma once
// The summary's one rule for totals that pass 64 bits. One log's totals are 64-bit integers and
// throw TotalOverflowError beyond them (the CSV and JSON print them as they are); sums over
// logs, and in + out, are kept exact however large, and each display decides what to show of
// a sum beyond 64 bits (the table writes it whole).

#include <cstdint>
#include <optional>
#include <string>

#include "summary.h"

namespace rodozez {

// An exact sum of any number of 64-bit values: high * 10^18 + low, low from 0 to 10^18 - 1.
class ExactTotal {
public:
    void Add(std::int64_t value) noexcept;
    // Appends the sum in decimal, with a '-' when negative.
    void AppendText(std::string& out) const;
    // Nearly the sum, for figures and shares.
    long double Value() const noexcept;
    // The sum, when it fits in 64 bits.
    std::optional<std::int64_t> ToInt64() const noexcept;

private:
    std::int64_t m_high = 0;
    std::int64_t m_low = 0;
};

// The sum of rows of one or more logs: a log's total line, one period of all logs, or all of it.
struct CombinedRow {
    std::int64_t start = INT64_MAX; // the earliest start and the latest end of the rows added
    std::int64_t end = INT64_MIN;
    ExactTotal in;
    ExactTotal out;
    ExactTotal both; // in + out
    ExactTotal covered;
    long double span = 0; // the rows' seconds added up, for the covered share

    void Add(const PeriodTotals& row) noexcept;
};

// Appends an integer in decimal.
void AppendNumber(std::string& out, long long value);

} // namespace rodozez
