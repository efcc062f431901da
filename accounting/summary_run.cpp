#include "summary_run.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "errors.h"

namespace rodozez {

LogResult SumLog(const std::string& path, const SummaryRange& range,
                 const PeriodCalendar& calendar) {
    LogResult result;
    try {
        result.rows = SummarizeLog(path, range, calendar);
    } catch (const std::exception& error) {
        // One log's failure is that log's message; the others are still summed.
        result.rows.clear();
        result.error = WithFullStop(error.what());
    }
    return result;
}

void LogCombiner::Add(const std::vector<PeriodTotals>& rows) {
    // Rows come oldest first, so the periods are met in order: a hint moving along them finds
    // each row's period without a search.
    auto period = m_periods.begin();
    for (const PeriodTotals& row : rows) {
        const std::int64_t key = m_calendar.PeriodStart(row.start);
        if (period == m_periods.end() || period->first > key)
            period = std::lower_bound(m_periods.begin(), m_periods.end(), key,
                                      [](const auto& p, std::int64_t k) { return p.first < k; });
        while (period != m_periods.end() && period->first < key)
            ++period;
        if (period == m_periods.end() || period->first != key)
            period = m_periods.insert(period, {key, CombinedRow{}});
        period->second.Add(row);
        m_overall.Add(row);
    }
}

CombinedRows LogCombiner::Rows() const {
    CombinedRows rows;
    rows.periods.reserve(m_periods.size());
    for (const auto& [key, row] : m_periods)
        rows.periods.push_back(row);
    rows.overall = m_overall;
    return rows;
}

CombinedRows SumInOrder(const SummaryQuery& query, const SummaryCalendar& calendar,
                        const std::function<void(const LogToSum&, LogResult&)>& each) {
    LogCombiner combiner(calendar);
    for (const LogToSum& log : query.logs) {
        LogResult result = SumLog(log.path, query.range, calendar);
        combiner.Add(result.rows);
        each(log, result);
    }
    return combiner.Rows();
}

std::vector<LogResult> SumInParallel(const SummaryQuery& query, const CalendarFactory& calendars,
                                     unsigned threads, const std::atomic<bool>& cancelled) {
    const std::size_t count = query.logs.size();
    std::vector<LogResult> results(count);
    std::vector<char> done(count, 0); // written by the thread that summed the log
    std::atomic<std::size_t> next{0};
    // Each thread takes the next log not yet taken, with a calendar of its own.
    const auto work = [&] {
        const std::unique_ptr<SummaryCalendar> calendar = calendars(query.by);
        for (std::size_t i; !cancelled.load(std::memory_order_relaxed) && (i = next++) < count;) {
            results[i] = SumLog(query.logs[i].path, query.range, *calendar);
            done[i] = 1;
        }
    };
    const std::size_t helpers = std::min<std::size_t>(count, std::max(threads, 1u)) - (count > 0);
    std::vector<std::thread> running;
    for (std::size_t t = 0; t < helpers; ++t)
        running.emplace_back(work);
    work();
    for (std::thread& thread : running)
        thread.join();
    if (cancelled.load()) {
        // Cut to the logs summed before the cancel, which nobody will look at anyway.
        const auto firstNotDone = std::find(done.begin(), done.end(), 0) - done.begin();
        results.resize(static_cast<std::size_t>(firstNotDone));
    }
    return results;
}

CombinedRows Combine(const std::vector<LogResult>& results, const PeriodCalendar& calendar) {
    LogCombiner combiner(calendar);
    for (const LogResult& result : results)
        combiner.Add(result.rows);
    return combiner.Rows();
}

void AppendRowText(const SummaryCalendar& calendar,
                   const std::function<void(std::int64_t, std::string&)>& instant,
                   std::int64_t start, std::int64_t end, std::string& out) {
    if (calendar.PeriodStart(start) == start && calendar.NextPeriodStart(start) == end &&
        calendar.AppendPeriodName(start, out))
        return;
    instant(start, out);
    out += " to ";
    instant(end, out);
}

} // namespace rodozez
