#pragma once
// The summary as the command line and the window ask for it: which logs, which range, which
// periods; each log's outcome with its message; and the logs combined period by period. Both
// callers are thin: they read their request, hand it here, and display what comes back.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exact_total.h"
#include "period_calendar.h"
#include "rate_percentile.h"
#include "summary.h"

namespace rodozez {

// What one row of a summary stands for.
enum class PeriodKind { WholeRange, Hour, Day, Week, Month, Year };

// A calendar that can also name its periods for people.
class SummaryCalendar : public PeriodCalendar {
public:
    // Appends the name of the period that starts at `periodStart` (a value PeriodStart
    // returned), such as "2026-03-29" for a day or "2026-03" for a month, and returns true; false,
    // with nothing appended, when the calendar's periods have no names.
    virtual bool AppendPeriodName(std::int64_t periodStart, std::string& out) const = 0;
};

// One period holding every second, without a name: a summary by it gives one row per log.
class WholeRangeCalendar final : public SummaryCalendar {
public:
    std::int64_t PeriodStart(std::int64_t second) const override {
        return m_whole.PeriodStart(second);
    }
    std::int64_t NextPeriodStart(std::int64_t periodStart) const override {
        return m_whole.NextPeriodStart(periodStart);
    }
    bool AppendPeriodName(std::int64_t, std::string&) const override { return false; }

private:
    WholeRange m_whole;
};

// Makes a calendar of the given kind. Calendars keep what they learn and are not for two threads
// at once, so a run on several threads asks for one per thread. The zone lies in the factory:
// regional/ has the one that the command line and the window use.
using CalendarFactory = std::function<std::unique_ptr<SummaryCalendar>(PeriodKind)>;

// One log to sum: where it is and how the output names it.
struct LogToSum {
    std::string path;
    std::string name;  // CSV and JSON: the path as given, or the target's name
    std::string title; // the table: the same, or the target's Title
};

// Where a log's stretches come from when not from its file alone (an archive joined to it, see
// archive_summary.h): given the log's path, the query's range and StretchOptionsFor(query), the
// source of its stretches, only those with seconds in the range. Throws as reading the log does.
using LogSourceFactory = std::function<std::unique_ptr<StretchSource>(
    const std::string& path, const SummaryRange& range, const LogStretchOptions& options)>;

struct SummaryQuery {
    std::vector<LogToSum> logs;
    SummaryRange range;
    PeriodKind by = PeriodKind::WholeRange;
    // With a percentile, every row also gets its billing figures (rate_percentile.h), sampled
    // every `step` seconds, and the running period its estimate.
    std::optional<Percentile> percentile{};
    std::int64_t step = 300;
    // With a name, all the logs are one bill of that name: one row per period, see SumBill.
    std::optional<std::string> bill{};
    // Empty: each log's stretches are read from its file.
    LogSourceFactory sources{};
};

// What the newest period still running comes to if the rest of it goes as its covered part went:
// bytes * (the calendar period's length) / covered seconds, rounded half up. Given for the newest
// row with covered seconds when its calendar period (not cut to the range) extends past the newest
// covered second; an estimate that does not fit in 64 bits is left empty.
struct RowEstimate {
    std::size_t row = 0;          // which row of the outcome
    std::int64_t periodStart = 0; // the calendar period, whole: [start, start + seconds)
    std::int64_t periodSeconds = 0;
    std::optional<std::int64_t> inBytes;
    std::optional<std::int64_t> outBytes;

    bool operator==(const RowEstimate&) const = default;
};

// One log's (or one bill's) outcome: its rows, oldest first, or the message that ended its
// summary, with a full stop, as the report writes its messages.
struct LogResult {
    std::vector<PeriodTotals> rows;
    // Only when the query asks for a percentile: one for each row, in the same order, and the
    // estimate of the running period, when there is one.
    std::vector<PercentileRow> percentiles{};
    std::optional<RowEstimate> estimate{};
    std::string error; // empty when the log was summed
};

// The sum of all logs' rows per period (matched by the period's start, not by position) and
// over everything, exact however large.
struct CombinedRows {
    std::vector<CombinedRow> periods; // oldest first
    CombinedRow overall;
};

// Sums one log; any failure becomes its message. Never throws for the log's sake.
LogResult SumLog(const std::string& path, const SummaryRange& range,
                 const PeriodCalendar& calendar);

// Sums one log as `query` asks: its totals, and with a percentile its billing figures from the
// same pass over the log (its maxima read for stretches longer than the step) and the estimate.
LogResult SumLog(const std::string& path, const SummaryQuery& query,
                 const PeriodCalendar& calendar);

// What a source of a log's stretches must read for `query`: the maxima of the stretches longer
// than a sample, where a percentile is asked for.
LogStretchOptions StretchOptionsFor(const SummaryQuery& query);

// Gathers the logs of one bill, one after another, then gives the bill's rows. The bill's range is
// the query's; an open side takes the oldest (newest) covered second of any of its logs. Per
// period of `calendar`: in and out bytes added over the logs; covered seconds the smallest of
// the logs' (so full only when every log covers the period); with a percentile, the figures
// from the per-piece sums of the logs' rates. A bill's bytes that do not fit in 64 bits fail the
// bill ("Incoming bytes do not fit in 64 bits."), as one log's would, so that no format prints a
// wrong number. `calendar` must outlive this.
class BillSum {
public:
    BillSum(const SummaryQuery& query, const PeriodCalendar& calendar);
    ~BillSum();
    BillSum(const BillSum&) = delete;
    BillSum& operator=(const BillSum&) = delete;

    // Sums one more log into the bill; returns its message (with a full stop), empty when it was
    // summed. After a failure the bill is of no use: a log that cannot be summed fails the bill.
    std::string Add(const std::string& path);
    // The same for any other source of one log's stretches, made with StretchOptionsFor(query)
    // and the query's range.
    std::string Add(StretchSource& source);

    // The bill's rows (its error, should its totals not fit). Throws std::logic_error after a
    // failed Add.
    LogResult Result() const;

private:
    struct Period;
    void AddStretches(StretchSource& source, LogStretches* file);

    const SummaryQuery& m_query;
    const PeriodCalendar& m_calendar;
    std::unique_ptr<RatePercentiles> m_percentiles;
    std::vector<std::pair<std::int64_t, Period>> m_periods; // by period start, ascending
    std::size_t m_logs = 0;
    bool m_failed = false;
    std::int64_t m_start; // the span of the logs' rows so far: [m_start, m_end)
    std::int64_t m_end;
    std::int64_t m_newestCovered;
};

// Adds up logs' rows per period of a calendar, which must outlive it.
class LogCombiner {
public:
    explicit LogCombiner(const PeriodCalendar& calendar) : m_calendar(calendar) {}
    void Add(const std::vector<PeriodTotals>& rows);
    CombinedRows Rows() const;

private:
    const PeriodCalendar& m_calendar;
    std::vector<std::pair<std::int64_t, CombinedRow>> m_periods; // by period start, ascending
    CombinedRow m_overall;
};

// Sums the logs of `query` one after another on this thread, handing each outcome to `each` as
// soon as it is known (so output can be written as it comes; it may take the rows), and returns the
// logs that were summed combined. For a bill (query.bill), `each` is called once: with the first
// log that could not be summed and its message, or with the bill itself, named by a LogToSum
// whose path, name and title are all the bill's name; the bill's rows are then also returned.
CombinedRows SumInOrder(const SummaryQuery& query, const SummaryCalendar& calendar,
                        const std::function<void(const LogToSum&, LogResult&)>& each);

// How many threads sum logs at once: one per core the machine reports, at least 1 and at most 16
// (reading logs from the page cache gains nothing past that).
unsigned SummaryThreads();

// As above, but the logs are summed on `threads` threads beside this one, each with a calendar of
// its own from `calendars`, while this one hands the outcomes to `each` in the logs' order, each
// as soon as it and all before it are known. At most a few logs per thread wait for their turn,
// so memory stays flat in the number of logs. A bill, or one thread, is summed as above.
CombinedRows SumInOrder(const SummaryQuery& query, const SummaryCalendar& calendar,
                        const CalendarFactory& calendars, unsigned threads,
                        const std::function<void(const LogToSum&, LogResult&)>& each);

// Sums the logs of `query` on up to `threads` threads (this one among them), each with a calendar
// of its own from `calendars`, each log on its own (a bill is summed by SumInOrder). Once
// `cancelled` is set, reads no further log and returns only the outcomes of the logs summed before
// the first one left out; otherwise one per log, in order.
std::vector<LogResult> SumInParallel(const SummaryQuery& query, const CalendarFactory& calendars,
                                     unsigned threads, const std::atomic<bool>& cancelled);

// `results`' logs combined, as SumInOrder combines them.
CombinedRows Combine(const std::vector<LogResult>& results, const PeriodCalendar& calendar);

// Appends the text of a row [start, end) of the table: the calendar's name of its period when
// the row is the whole period, otherwise its start and end instants, "START to END", as
// `instant` writes them.
void AppendRowText(const SummaryCalendar& calendar,
                   const std::function<void(std::int64_t, std::string&)>& instant,
                   std::int64_t start, std::int64_t end, std::string& out);

} // namespace rodozez
