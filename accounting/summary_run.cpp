/*
 * Sums logs into per-period rows for the command line and the window. Each log's stretches go
 * through one pass into a PeriodCharge, and into RatePercentiles when a percentile is asked for,
 * giving a LogResult whose failure is a message rather than an exception. A bill instead merges
 * its logs' rows by period start in BillSum, whose Result lays rows over the union of their spans.
 * LogCombiner adds outcomes per period for the combined block. SumInOrder hands outcomes to a
 * callback in log order, either on this thread or fed by worker threads through a ring of slots,
 * while SumInParallel fills a vector from a shared counter, each thread with its own calendar.
 */
#include "summary_run.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "errors.h"
#include "period_estimate.h"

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

namespace {

// The extremes stand for an open side of the range, serve as starting sentinels for BillSum's
// span, and mark a calendar period that has no length.
constexpr std::int64_t kFirstSecond = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max();

// Null without a percentile; an open range side is passed as the extreme second.
std::unique_ptr<RatePercentiles> PercentilesFor(const SummaryQuery& query,
                                                const PeriodCalendar& calendar) {
    if (!query.percentile)
        return nullptr;
    return std::make_unique<RatePercentiles>(calendar, query.step, *query.percentile,
                                             query.range.start.value_or(kFirstSecond),
                                             query.range.end.value_or(kLastSecond));
}

// The estimate of the newest row with covered seconds, when its calendar period runs on past
// `coveredEnd`; nothing for a period without a length (the whole range, beyond the calendar).
std::optional<RowEstimate> EstimateOf(const std::vector<PeriodTotals>& rows,
                                      const PeriodCalendar& calendar, std::int64_t coveredEnd) {
    // Walks from the newest row back, skipping rows that cover no seconds, since those give
    // nothing to scale up.
    auto row = rows.rbegin();
    while (row != rows.rend() && row->coveredSeconds <= 0)
        ++row;
    if (row == rows.rend())
        return std::nullopt;
    // A row may be cut by the range, so the estimate is taken over the whole calendar period that
    // holds the row's start, not over the row's own span.
    const std::int64_t start = calendar.PeriodStart(row->start);
    const std::int64_t end = calendar.NextPeriodStart(start);
    // Extreme bounds mean the period has no length; an end at or before the newest covered second
    // means the period is over and needs no estimate.
    if (start == kFirstSecond || end == kLastSecond || end <= coveredEnd)
        return std::nullopt;
    RowEstimate estimate;
    // Turns the reverse iterator into an index: with 5 rows and the newest one chosen, rend - row
    // is 5, so row 4; with the next older one chosen, row 3.
    estimate.row = static_cast<std::size_t>(rows.rend() - row) - 1;
    estimate.periodStart = start;
    estimate.periodSeconds = end - start;
    estimate.inBytes = EstimatePeriodBytes(row->inBytes, end - start, row->coveredSeconds);
    estimate.outBytes = EstimatePeriodBytes(row->outBytes, end - start, row->coveredSeconds);
    return estimate;
}

} // namespace

LogStretchOptions StretchOptionsFor(const SummaryQuery& query) {
    LogStretchOptions options;
    if (query.percentile) // the bound needs the maxima of the stretches longer than a sample
        options.readMaximaBeyond = static_cast<std::uint64_t>(query.step);
    return options;
}

namespace {

// One log as `query` asks, its percentiles gathered in `percentiles` (made for the query, null
// without a percentile), which is cleared first: a run keeps one for all its logs.
LogResult SumLogWith(const std::string& path, const SummaryQuery& query,
                     const PeriodCalendar& calendar, RatePercentiles* percentiles) {
    // Without a percentile or a source factory, the plain range-only path is enough.
    if (!query.percentile && !query.sources)
        return SumLog(path, query.range, calendar);
    LogResult result;
    try {
        // The optional keeps a file-read log alive in this scope, and `source` points at whichever
        // of the two was made.
        std::optional<LogStretches> file;
        std::unique_ptr<StretchSource> other;
        StretchSource* source = nullptr;
        if (query.sources) {
            other = query.sources(path, query.range, StretchOptionsFor(query));
            source = other.get();
        } else {
            source = &file.emplace(path, query.range, StretchOptionsFor(query));
        }
        // One pass over the stretches feeds the totals and the percentiles alike.
        PeriodCharge charge(calendar, query.range);
        if (percentiles) {
            // One RatePercentiles serves every log of a run or thread, so it is cleared before
            // each log to keep earlier logs' samples out.
            percentiles->Clear();
            percentiles->BeginLog();
            Feed(*source, charge, *percentiles);
            percentiles->EndLog();
        } else {
            Feed(*source, charge);
        }
        if (file)
            file->Close();
        result.rows = charge.Rows();
        if (percentiles) {
            // Percentile rows are asked for over the span from the first row's start to the last
            // row's end, and only when there are rows.
            if (!result.rows.empty())
                result.percentiles =
                    percentiles->Rows(result.rows.front().start, result.rows.back().end);
            result.estimate = EstimateOf(result.rows, calendar, charge.CoveredEnd());
        }
    } catch (const std::exception& error) {
        // The whole outcome is reset, so that no partial rows or percentiles are left beside the
        // message.
        result = LogResult{};
        result.error = WithFullStop(error.what());
    }
    return result;
}

} // namespace

// Makes a RatePercentiles for this one call only.
LogResult SumLog(const std::string& path, const SummaryQuery& query,
                 const PeriodCalendar& calendar) {
    const std::unique_ptr<RatePercentiles> percentiles = PercentilesFor(query, calendar);
    return SumLogWith(path, query, calendar, percentiles.get());
}

// ExactTotal lets the sums grow past 64 bits; the overflow is found only in Result. leastCovered
// holds the smallest covered seconds among the logs that have a row for the period.
struct BillSum::Period {
    ExactTotal in;
    ExactTotal out;
    std::int64_t leastCovered = 0;
    std::size_t logs = 0; // how many of the bill's logs have a row for the period
};

// The span starts empty (start after end), so the first log's rows set it through min and max.
BillSum::BillSum(const SummaryQuery& query, const PeriodCalendar& calendar)
    : m_query(query), m_calendar(calendar), m_percentiles(PercentilesFor(query, calendar)),
      m_start(kLastSecond), m_end(kFirstSecond), m_newestCovered(kFirstSecond) {}

BillSum::~BillSum() = default;

// Any exception marks the bill failed; the file path passes its LogStretches on as well, so that
// AddStretches closes it after feeding.
std::string BillSum::Add(const std::string& path) {
    if (m_query.sources) {
        try {
            const std::unique_ptr<StretchSource> source =
                m_query.sources(path, m_query.range, StretchOptionsFor(m_query));
            AddStretches(*source, nullptr);
            return {};
        } catch (const std::exception& error) {
            m_failed = true;
            return WithFullStop(error.what());
        }
    }
    try {
        LogStretches source(path, m_query.range, StretchOptionsFor(m_query));
        AddStretches(source, &source);
        return {};
    } catch (const std::exception& error) {
        m_failed = true;
        return WithFullStop(error.what());
    }
}

std::string BillSum::Add(StretchSource& source) {
    try {
        AddStretches(source, nullptr);
        return {};
    } catch (const std::exception& error) {
        m_failed = true;
        return WithFullStop(error.what());
    }
}

// The bill's RatePercentiles is not cleared between logs: BeginLog and EndLog bracket each log,
// and the samples add up across them.
void BillSum::AddStretches(StretchSource& source, LogStretches* file) {
    PeriodCharge charge(m_calendar, m_query.range);
    if (m_percentiles) {
        m_percentiles->BeginLog();
        Feed(source, charge, *m_percentiles);
        m_percentiles->EndLog();
    } else {
        Feed(source, charge);
    }
    if (file)
        file->Close();
    const std::vector<PeriodTotals> rows = charge.Rows();
    // The rows come oldest first, so the hint only moves forward. For example, with keys {0, 200}
    // and a row keyed 100, it stops at 200 and inserts before it, giving {0, 100, 200}.
    auto period = m_periods.begin();
    for (const PeriodTotals& row : rows) {
        const std::int64_t key = m_calendar.PeriodStart(row.start);
        while (period != m_periods.end() && period->first < key)
            ++period;
        if (period == m_periods.end() || period->first != key)
            period = m_periods.insert(period, {key, Period{}});
        Period& sum = period->second;
        sum.in.Add(row.inBytes);
        sum.out.Add(row.outBytes);
        // The first log to reach a period sets its covered seconds, and each later log can only
        // lower them.
        sum.leastCovered =
            sum.logs == 0 ? row.coveredSeconds : std::min(sum.leastCovered, row.coveredSeconds);
        ++sum.logs;
    }
    // The bill's span is the union of the logs' row spans.
    if (!rows.empty()) {
        m_start = std::min(m_start, rows.front().start);
        m_end = std::max(m_end, rows.back().end);
    }
    // The newest covered second over all logs decides whether the running period gets an estimate.
    m_newestCovered = std::max(m_newestCovered, charge.CoveredEnd());
    ++m_logs;
}

LogResult BillSum::Result() const {
    LogResult result;
    // SumInOrder returns before calling Result once an Add has failed.
    if (m_failed)
        throw std::logic_error("a bill whose log failed has no rows");
    // The rows span the union of the logs' rows: a side given is the same for every log, an
    // open one falls on the oldest (newest) covered second of any of them.
    if (m_start >= m_end)
        return result;
    try {
        auto period = m_periods.begin();
        // Steps from m_start one calendar period at a time, each row cut to m_end. For example, by
        // day from 10:00 on day 1 to 06:00 on day 3, the rows are [10:00 d1, d2), [d2, d3) and
        // [d3, 06:00 d3); a period that no log has stays at zeros.
        for (std::int64_t start = m_start; start < m_end;) {
            const std::int64_t key = m_calendar.PeriodStart(start);
            const std::int64_t end = std::min(m_calendar.NextPeriodStart(key), m_end);
            while (period != m_periods.end() && period->first < key)
                ++period;
            PeriodTotals row{start, end, 0, 0, 0};
            if (period != m_periods.end() && period->first == key) {
                const Period& sum = period->second;
                const std::optional<std::int64_t> in = sum.in.ToInt64();
                const std::optional<std::int64_t> out = sum.out.ToInt64();
                // These throws are caught below, where the whole result becomes the overflow
                // message.
                if (!in)
                    throw TotalOverflowError("Incoming bytes do not fit in 64 bits");
                if (!out)
                    throw TotalOverflowError("Outgoing bytes do not fit in 64 bits");
                row.inBytes = *in;
                row.outBytes = *out;
                // m_logs counts every added log, rows or not, so a period that any log lacks shows
                // as uncovered.
                row.coveredSeconds = sum.logs == m_logs ? sum.leastCovered : 0;
            }
            result.rows.push_back(row);
            start = end;
        }
        if (m_percentiles) {
            result.percentiles = m_percentiles->Rows(m_start, m_end);
            result.estimate = EstimateOf(result.rows, m_calendar, m_newestCovered);
        }
    } catch (const std::exception& error) {
        result = LogResult{};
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
        // When the hint already lies past the row's key, a binary search from the front finds it;
        // otherwise the loop below advances it in a straight line.
        if (period == m_periods.end() || period->first > key)
            period = std::lower_bound(m_periods.begin(), m_periods.end(), key,
                                      [](const auto& p, std::int64_t k) { return p.first < k; });
        while (period != m_periods.end() && period->first < key)
            ++period;
        if (period == m_periods.end() || period->first != key)
            period = m_periods.insert(period, {key, CombinedRow{}});
        period->second.Add(row);
        // Every row also goes into the overall total, whatever its period.
        m_overall.Add(row);
    }
}

CombinedRows LogCombiner::Rows() const {
    CombinedRows rows;
    rows.periods.reserve(m_periods.size());
    // The keys are dropped, and the periods come out in ascending order of start.
    for (const auto& [key, row] : m_periods)
        rows.periods.push_back(row);
    rows.overall = m_overall;
    return rows;
}

CombinedRows SumInOrder(const SummaryQuery& query, const SummaryCalendar& calendar,
                        const std::function<void(const LogToSum&, LogResult&)>& each) {
    LogCombiner combiner(calendar);
    if (query.bill) {
        BillSum bill(query, calendar);
        for (const LogToSum& log : query.logs) {
            if (std::string error = bill.Add(log.path); !error.empty()) {
                LogResult failed;
                failed.error = std::move(error);
                each(log, failed);
                // The combined rows stay empty and the callback has already had the failing log's
                // message, so no bill rows are written.
                return {}; // a log that cannot be summed fails the whole bill
            }
        }
        LogResult result = bill.Result();
        combiner.Add(result.rows);
        each(LogToSum{*query.bill, *query.bill, *query.bill}, result);
        return combiner.Rows();
    }
    // One RatePercentiles serves all the logs on this thread; SumLogWith clears it for each log.
    const std::unique_ptr<RatePercentiles> percentiles = PercentilesFor(query, calendar);
    for (const LogToSum& log : query.logs) {
        LogResult result = SumLogWith(log.path, query, calendar, percentiles.get());
        combiner.Add(result.rows);
        each(log, result);
    }
    return combiner.Rows();
}

unsigned SummaryThreads() {
    // hardware_concurrency may report 0, which the clamp turns into 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

CombinedRows SumInOrder(const SummaryQuery& query, const SummaryCalendar& calendar,
                        const CalendarFactory& calendars, unsigned threads,
                        const std::function<void(const LogToSum&, LogResult&)>& each) {
    const std::size_t count = query.logs.size();
    // A bill, a single thread or at most one log gains nothing from workers.
    if (query.bill || threads <= 1 || count <= 1)
        return SumInOrder(query, calendar, each);
    // Outcomes wait in a ring of slots, log i in slot i % window, until their turn comes.
    const std::size_t window = 4 * std::size_t{threads};
    std::vector<std::optional<LogResult>> slots(window);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;   // the first log no thread has taken
    std::size_t handed = 0; // the logs handed to `each`
    bool stopped = false;   // `each` threw: no further log is read
    const auto work = [&] {
        // Each worker has its own calendar and percentiles, because calendars are not for two
        // threads at once.
        const std::unique_ptr<SummaryCalendar> own = calendars(query.by);
        const std::unique_ptr<RatePercentiles> percentiles = PercentilesFor(query, *own);
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                // Waits for a stop, for every log to be taken, or for room in the window.
                changed.wait(lock,
                             [&] { return stopped || next >= count || next < handed + window; });
                if (stopped || next >= count)
                    return;
                i = next++;
            }
            // Summed outside the lock, so that logs are read at the same time.
            LogResult result = SumLogWith(query.logs[i].path, query, *own, percentiles.get());
            {
                const std::lock_guard lock(mutex);
                slots[i % window] = std::move(result);
            }
            // Wakes the main thread if it waits on this slot.
            changed.notify_all();
        }
    };
    std::vector<std::thread> running;
    running.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        running.emplace_back(work);
    const auto stopAndJoin = [&] {
        {
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        changed.notify_all();
        for (std::thread& thread : running)
            thread.join();
    };
    LogCombiner combiner(calendar);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            LogResult result;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return slots[i % window].has_value(); });
                result = std::move(*slots[i % window]);
                slots[i % window].reset();
                // Counting the log as handed frees a slot, and the notify wakes workers blocked by
                // the window.
                ++handed;
            }
            changed.notify_all();
            // The combiner and the callback run outside the lock, so a slow callback does not hold
            // up the workers.
            combiner.Add(result.rows);
            each(query.logs[i], result);
        }
    } catch (...) {
        // Workers must be told to stop and be joined before rethrowing, because destroying a
        // joinable std::thread calls std::terminate.
        stopAndJoin();
        throw;
    }
    stopAndJoin();
    return combiner.Rows();
}

std::vector<LogResult> SumInParallel(const SummaryQuery& query, const CalendarFactory& calendars,
                                     unsigned threads, const std::atomic<bool>& cancelled) {
    const std::size_t count = query.logs.size();
    std::vector<LogResult> results(count);
    // A vector of char rather than of bool gives each thread its own byte, so threads writing
    // different logs do not share storage.
    std::vector<char> done(count, 0); // written by the thread that summed the log
    std::atomic<std::size_t> next{0};
    // Each thread takes the next log not yet taken, with a calendar of its own.
    const auto work = [&] {
        const std::unique_ptr<SummaryCalendar> calendar = calendars(query.by);
        const std::unique_ptr<RatePercentiles> percentiles = PercentilesFor(query, *calendar);
        // The cancel flag is checked before each log is taken; the atomic increment gives each
        // index to exactly one thread.
        for (std::size_t i; !cancelled.load(std::memory_order_relaxed) && (i = next++) < count;) {
            results[i] = SumLogWith(query.logs[i].path, query, *calendar, percentiles.get());
            done[i] = 1;
        }
    };
    // This thread works too, so one fewer helper is started: with 3 logs and 8 threads, min(3, 8)
    // - 1 = 2 helpers; with no logs, none.
    const std::size_t helpers = std::min<std::size_t>(count, std::max(threads, 1u)) - (count > 0);
    std::vector<std::thread> running;
    for (std::size_t t = 0; t < helpers; ++t)
        running.emplace_back(work);
    work();
    for (std::thread& thread : running)
        thread.join();
    // Logs after the first one not done may be summed too, but they are dropped so the result
    // stays a prefix in order.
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
    // The period's name is used only when the row is exactly one calendar period and the calendar
    // can name it; WholeRangeCalendar never can, and a row cut by the range falls back to "START
    // to END".
    if (calendar.PeriodStart(start) == start && calendar.NextPeriodStart(start) == end &&
        calendar.AppendPeriodName(start, out))
        return;
    instant(start, out);
    out += " to ";
    instant(end, out);
}

} // namespace rodozez
