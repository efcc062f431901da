#include "period_table.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace rodozez {

namespace {

[[noreturn]] void ThrowBadCalendar() {
    throw std::logic_error("The period calendar's periods do not follow one another");
}

bool Holds(const PeriodTotals& period, std::int64_t second) noexcept {
    return period.start <= second && second < period.end;
}

} // namespace

PeriodTotals& PeriodTable::PeriodHolding(std::int64_t second) {
    const std::size_t count = m_periods.size();
    // The entries' stretches come newest first: mostly the same period, else the one before.
    if (m_current < count && Holds(m_periods[m_current], second))
        return m_periods[m_current];
    if (m_current + 1 < count && Holds(m_periods[m_current + 1], second))
        return m_periods[++m_current];

    // The first period that starts no later than `second`: the only one that may hold it.
    auto at = std::partition_point(m_periods.begin(), m_periods.end(),
                                   [second](const PeriodTotals& p) { return p.start > second; });
    if (at == m_periods.end() || !Holds(*at, second)) {
        const std::int64_t start = m_calendar.PeriodStart(second);
        const std::int64_t end = m_calendar.NextPeriodStart(start);
        const bool overlapsOlder = at != m_periods.end() && at->end > start;
        const bool overlapsNewer = at != m_periods.begin() && std::prev(at)->start < end;
        if (start > second || second >= end || overlapsOlder || overlapsNewer)
            ThrowBadCalendar();
        at = m_periods.insert(at, PeriodTotals{start, end, 0, 0, 0});
    }
    m_current = static_cast<std::size_t>(at - m_periods.begin());
    return *at;
}

std::vector<PeriodTotals> PeriodTable::Rows(std::int64_t start, std::int64_t end) const {
    std::vector<PeriodTotals> rows;
    auto met = m_periods.rbegin(); // oldest first, as the rows
    std::int64_t periodStart = m_calendar.PeriodStart(start);
    if (periodStart > start)
        ThrowBadCalendar();
    for (;;) {
        const std::int64_t periodEnd = m_calendar.NextPeriodStart(periodStart);
        if (periodEnd <= periodStart)
            ThrowBadCalendar();
        PeriodTotals row{std::max(periodStart, start), std::min(periodEnd, end), 0, 0, 0};
        if (met != m_periods.rend() && met->start == periodStart) {
            row.inBytes = met->inBytes;
            row.outBytes = met->outBytes;
            row.coveredSeconds = met->coveredSeconds;
            ++met;
        }
        rows.push_back(row);
        if (periodEnd >= end)
            break;
        periodStart = periodEnd;
    }
    // Every period met holds a second of the range, so the walk must have passed it.
    if (met != m_periods.rend())
        ThrowBadCalendar();
    return rows;
}

} // namespace rodozez
