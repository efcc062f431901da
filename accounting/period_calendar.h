#pragma once
// Where the periods of a summary begin, as Unix seconds. The summary knows no zones and no
// calendars: the command line and the window answer these questions from a time zone's days and
// months; the two calendars here serve tests, benchmarks and the summary of a whole range.

#include <cstdint>
#include <limits>

namespace rodozez {

// Cuts the line of Unix seconds into periods that follow one another without gaps. A period
// holds the seconds from its start up to, not including, the start of the next one. The first
// period may start at INT64_MIN and the last may end at INT64_MAX, where the seconds end.
class PeriodCalendar {
public:
    virtual ~PeriodCalendar() = default;

    // The first second of the period that holds `second`: never later than `second`.
    virtual std::int64_t PeriodStart(std::int64_t second) const = 0;

    // The first second of the period after the one that starts at `periodStart` (a value that
    // PeriodStart returned): later than `periodStart`, or INT64_MAX when no later period starts
    // before the seconds end.
    virtual std::int64_t NextPeriodStart(std::int64_t periodStart) const = 0;
};

// One period holding every second: a summary by it gives one row for the whole range.
class WholeRange final : public PeriodCalendar {
public:
    std::int64_t PeriodStart(std::int64_t) const override {
        return std::numeric_limits<std::int64_t>::min();
    }
    std::int64_t NextPeriodStart(std::int64_t) const override {
        return std::numeric_limits<std::int64_t>::max();
    }
};

// Periods of `length` seconds, one of them starting at `origin`: days of UTC are
// FixedLengthPeriods(86400). Throws std::invalid_argument when `length` is not positive.
class FixedLengthPeriods final : public PeriodCalendar {
public:
    explicit FixedLengthPeriods(std::int64_t length, std::int64_t origin = 0);

    std::int64_t PeriodStart(std::int64_t second) const override;
    std::int64_t NextPeriodStart(std::int64_t periodStart) const override;

private:
    // How far `second` lies past the start of its period: from 0 to m_length - 1.
    std::int64_t Offset(std::int64_t second) const noexcept;

    std::int64_t m_length;
    std::int64_t m_originOffset; // origin modulo length, from 0 to m_length - 1
};

} // namespace rodozez
