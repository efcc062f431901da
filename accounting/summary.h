#pragma once
// The summary: how many bytes an MRTG log says crossed its interface in each period of a range,
// counted exactly. Each entry's average rate is charged for the stretch of time it averages, the
// seconds back to the next older entry, and a stretch that crosses a period's edge is split by
// its seconds on either side.
//
// The definition, in full (log_stretches.cpp reads the entries, summary.cpp charges the periods,
// and neither holds anything else):
// - Lines and fields follow the report's rules (LogFile, SplitFields). An entry is a line of 4 or
//   more fields; every other line (MRTG's first line of 3 fields, empty lines) is passed over.
//   Field 0 is the entry's time stamp t, read whole with ParseInt64 (no 32-bit wrap); fields 1
//   and 2 are its incoming and outgoing rates in bytes per second, read with ParseRate as the
//   report reads them (every text the same value or the same message; fast links' rates whole).
// - An entry covers the half-open stretch (t_next, t], t_next being the time stamp of the next
//   entry below it in the file. The last entry covers nothing (its stretch is unknown), and so
//   does an entry whose t_next is not older than t.
// - For a period [a, b): coveredSeconds = the sum, over the entries, of the length of the overlap
//   of (t_next, t] with [a, b); inBytes = the sum of in-rate * that length; outBytes likewise.
//   So an entry stamped at midnight, averaging the five minutes before, counts for the day
//   that ends there.
// - Exact 64-bit integer arithmetic: a product, or a running sum, beyond 64 bits throws
//   TotalOverflowError rather than giving a wrong number. Sums over several logs, and in + out,
//   are kept exact beyond 64 bits (ExactTotal, exact_total.h).
//
// Which fields are read: field 0 of every entry; fields 1 and 2 only of an entry whose stretch
// has seconds in the range (for an open side, any covered second counts). So a bad rate in an
// entry outside the range, or in the last entry, ends nothing, while a bad time stamp anywhere
// does. Fields 3 and 4 (MRTG's maxima) only where a reader of the stream asks for them
// (LogStretchOptions), read as the rates are; the totals never do.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "log_stretches.h"
#include "period_calendar.h"

namespace rodozez {

// The totals of one period: its seconds [start, end), cut to the range, and what the log's
// entries say about them. coveredSeconds below end - start means part of the period is not
// covered by any entry (entries out of order may cover a second twice, and push it above).
struct PeriodTotals {
    std::int64_t start;
    std::int64_t end;
    std::int64_t inBytes;
    std::int64_t outBytes;
    std::int64_t coveredSeconds;

    bool operator==(const PeriodTotals&) const = default;
};

// A total (or one entry's share of it) does not fit in a signed 64-bit integer. The message says
// which: "Incoming bytes do not fit in 64 bits", "Outgoing bytes do not fit in 64 bits" or
// "Covered seconds do not fit in 64 bits".
struct TotalOverflowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PeriodTable;

// The charging of periods, as a reader of a stream of stretches: each stretch's rates are charged
// for its seconds within the range, split among the periods of `calendar` that hold them (which
// must outlive the charge). Any number of other readers may take the same stream beside it.
class PeriodCharge final : public StretchConsumer {
public:
    PeriodCharge(const PeriodCalendar& calendar, const SummaryRange& range);
    ~PeriodCharge() override;
    PeriodCharge(const PeriodCharge&) = delete;
    PeriodCharge& operator=(const PeriodCharge&) = delete;

    // Throws TotalOverflowError, and std::logic_error for a calendar whose periods overlap.
    void Add(const Stretch& stretch) override;

    // The rows, as SummarizeLog gives them, once the stream has ended.
    std::vector<PeriodTotals> Rows() const;

    // The end of the newest covered second of the range: INT64_MIN while none is covered.
    std::int64_t CoveredEnd() const noexcept { return m_newestCovered; }

private:
    std::unique_ptr<PeriodTable> m_table;
    SummaryRange m_range;
    std::int64_t m_low;
    std::int64_t m_high;
    std::int64_t m_oldestCovered; // [oldest, newest) holds every covered second of the range
    std::int64_t m_newestCovered;
};

// Sums the log file at `path` (UTF-8), read once from top to bottom. Returns one row for every
// period of `calendar` that overlaps the range, oldest first, the first and the last cut to the
// range; a period no entry covers is listed with zero totals. No rows when the range is empty,
// or when a side is open and no second in the range is covered. Throws FileError as the report
// does, InvalidNumberError with the report's message for a bad number in a field it reads (see
// above), TotalOverflowError; each ends this log's summary. Calls `calendar` a few times per
// period, however many entries fall in one; throws std::logic_error when its periods overlap or
// do not move on.
std::vector<PeriodTotals> SummarizeLog(const std::string& path, const SummaryRange& range,
                                       const PeriodCalendar& calendar);

// As SummarizeLog, for a log held in `text` (lines as in a file). Throws as above, without
// FileError.
std::vector<PeriodTotals> SummarizeLogText(std::string_view text, const SummaryRange& range,
                                           const PeriodCalendar& calendar);

} // namespace rodozez
