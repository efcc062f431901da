#pragma once
// The summary as the command line and the window ask for it: which logs, which range, which
// periods; each log's outcome with its message; and the logs combined period by period. Both
// callers are thin: they read their request, hand it here, and display what comes back.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exact_total.h"
#include "period_calendar.h"
#include "summary.h"

namespace rodozez {

// What one row of a summary stands for.
enum class PeriodKind { WholeRange, Day, Month };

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

struct SummaryQuery {
    std::vector<LogToSum> logs;
    SummaryRange range;
    PeriodKind by = PeriodKind::WholeRange;
};

// One log's outcome: its rows, oldest first, or the message that ended its summary, with a full
// stop, as the report writes its messages.
struct LogResult {
    std::vector<PeriodTotals> rows;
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
// logs that were summed combined.
CombinedRows SumInOrder(const SummaryQuery& query, const SummaryCalendar& calendar,
                        const std::function<void(const LogToSum&, LogResult&)>& each);

// Sums the logs of `query` on up to `threads` threads (this one among them), each with a calendar
// of its own from `calendars`. Once `cancelled` is set, reads no further log and returns only the
// outcomes of the logs summed before the first one left out; otherwise one per log, in order.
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
