#pragma once
// Where the summary keeps its running totals: one record per period that some entry covers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "period_calendar.h"
#include "summary.h"

namespace rodozez {

// The periods met so far, in one flat vector, newest first: MRTG writes its entries newest first,
// so a new period almost always goes at the back, and the one in use is kept at hand. An entry
// out of order finds its period by bisection. The calendar is asked about each period once.
class PeriodTable {
public:
    // Keeps a reference to `calendar`, which must outlive the table.
    explicit PeriodTable(const PeriodCalendar& calendar) noexcept : m_calendar(calendar) {}

    // The totals of the period holding `second`, added with zero totals when it is new. The
    // reference stays valid until the next call. Throws std::logic_error when the calendar's
    // answers contradict each other.
    PeriodTotals& PeriodHolding(std::int64_t second);

    // One row for each period of the calendar from the one holding `start` to the one holding
    // `end - 1` (start < end), cut to [start, end), oldest first, with the totals of those met.
    // Throws std::logic_error when the calendar's answers contradict each other.
    std::vector<PeriodTotals> Rows(std::int64_t start, std::int64_t end) const;

private:
    const PeriodCalendar& m_calendar;
    std::vector<PeriodTotals> m_periods; // newest first; no two overlap
    std::size_t m_current = 0;           // the one found last, when there is one
};

} // namespace rodozez
