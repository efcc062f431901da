#pragma once
// What the summary window asks of the core, and what it gets back: each log summed on its own
// over one range and one calendar, away from the window's thread. A thin caller of the summary's
// layer (summary_run.h), in the window's own types.

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "summary.h"
#include "summary_run.h"
#include "summary_text.h"

namespace rodozez {

// The logs, the range as Unix seconds (a side left empty is open), the calendar's kind and zone.
struct SummaryRequest {
    QStringList paths;
    SummaryRange range;
    SummaryBy by = SummaryBy::Day;
    QTimeZone zone = QTimeZone::utc();
    // The billing choices, as rodozez-sum's --billing-day, --percentile, --step and --combine
    // take them: the layer's query is built from them as the command line builds it.
    int billingDay = 1;
    std::optional<Percentile> percentile{};
    std::int64_t step = 300;
    bool combine = false;
    // The archive read beside the logs, as --archive reads it; empty: the logs alone. Only where
    // the program is built with the archive (RODOZEZ_ARCHIVE); elsewhere it is not offered.
    QString archive{};
};

// The name of the one bill that "Combine logs as one bill" makes of the logs.
QString BillName();

// One log's outcome: its rows, oldest first, or the message that ended its summary.
struct LogOutcome {
    QString path; // the bill's name for a combined bill
    std::vector<PeriodTotals> rows;
    QString error; // empty when the log was summed; for a bill, the failed log's path first
    // With a percentile: the rows' billing figures, and the running period's estimate.
    std::vector<PercentileRow> percentiles{};
    std::optional<RowEstimate> estimate{};
};

struct SummaryOutcome {
    SummaryRequest request;
    std::vector<LogOutcome> logs; // in the order of request.paths
    CombinedRows combined;        // the logs summed, per period; empty when cancelled
};

// `outcome` in the command line's CSV, by its own writer: the same bytes as rodozez-sum --summary
// --format csv for the same logs, range, zone, periods and billing choices.
std::string SummaryCsv(const SummaryOutcome& outcome);

// Sums every log of `request` with the summary's SumInParallel, on as many threads as there are
// cores (up to four, this one among them); the error that ends one log's summary is kept as its
// message and the others go on. An archive that cannot be opened is every log's message. Once
// `cancelled` is set, stops early and returns only the logs summed before the first one left out.
// Never throws for a log's sake.
SummaryOutcome SummarizeLogs(const SummaryRequest& request, const std::atomic<bool>& cancelled);

// The days that the logs' entries cover in `zone`, from the outcome of a summary with both sides
// open: the first and last covered day, and the oldest of the logs' last covered days. Invalid
// dates when nothing is covered.
struct CoveredDays {
    QDate first;
    QDate last;
    QDate oldestLast;
};
CoveredDays CoveredDaysOf(const SummaryOutcome& outcome, const QTimeZone& zone);

// What opening logs shows first: every log's newest month, that is the days from the first of the
// month of the oldest of the logs' last covered days (no earlier than the first covered day) to
// the newest covered day, summed as `request` asks over those days. `request`'s own range stays
// when the logs cover nothing.
struct OpenedLogs {
    CoveredDays days;
    SummaryOutcome outcome;
};
// The logs are read once, by day over both sides open, for their days and (for a request by
// day) the view too; by other periods the view is a second sum. Cancelled: an empty outcome.
OpenedLogs SummarizeOpenedLogs(SummaryRequest request, const std::atomic<bool>& cancelled);

// `whole`, summed by day with both sides open, as a sum by day over `range` (whole days within
// the logs' days) gives it: each log's rows of those days, the days it does not cover as empty
// rows, and the logs combined again.
SummaryOutcome CutToDays(const SummaryOutcome& whole, const SummaryRange& range);

// [the zone's midnight starting `from`, the one ending `to`), as Unix seconds: whole days, both
// included. An empty range when `to` is before `from`.
SummaryRange WholeDays(QDate from, QDate to, const QTimeZone& zone);

} // namespace rodozez
