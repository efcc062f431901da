/*
 * Turns the window's request into the summary layer's query and its results back into one outcome
 * per log. SummarizeLogs builds a SummaryQuery with each path as UTF-8 and, when logs are
 * combined, a bill named by BillName. It then sums the bill's logs in turn on one calendar, or
 * sums every log in parallel and combines the results. SummarizeOpenedLogs first calls it by day
 * with both sides of the range open to learn the covered days. It then narrows the range to the
 * newest month and either cuts that first reading with CutToDays or sums again. SummaryCsv hands a
 * finished outcome to the command line's CSV writer.
 */
#include "summary_job.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "summary_formats.h"
#include "zone_calendar.h"
#ifdef RODOZEZ_ARCHIVE
#include "archive_summary.h"
#endif

namespace rodozez {

namespace {

// Threads that read logs at once: beyond a few, the disk and the memory bus decide.
constexpr int kMaxThreads = 4;

// Maps the window's choice of period to the calendar's kind. WholeRange, and any value outside the
// listed cases, fall through to PeriodKind::WholeRange.
PeriodKind KindOf(SummaryBy by) {
    switch (by) {
    case SummaryBy::Hour:
        return PeriodKind::Hour;
    case SummaryBy::Day:
        return PeriodKind::Day;
    case SummaryBy::Week:
        return PeriodKind::Week;
    case SummaryBy::Month:
        return PeriodKind::Month;
    case SummaryBy::Year:
        return PeriodKind::Year;
    case SummaryBy::WholeRange:
        break;
    }
    return PeriodKind::WholeRange;
}

// Copies by explicit length, so a zero byte inside the text is kept rather than ending the string.
std::string Utf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

} // namespace

// The writer's callback borrows `instants`, which writes each second as text in the request's
// zone, so `instants` must outlive the writer. The log's path is passed as both of its first two
// fields.
std::string SummaryCsv(const SummaryOutcome& outcome) {
    const ZoneInstantText instants(outcome.request.zone);
    const std::unique_ptr<SummaryWriter> writer = MakeCsvWriter(
        [&instants](std::int64_t second, std::string& out) { instants.Append(second, out); },
        outcome.request.percentile);
    std::string csv;
    writer->Begin(csv);
    for (const LogOutcome& log : outcome.logs) {
        if (!log.error.isEmpty())
            continue; // as on the command line: a failed log has no rows
        const std::string name = Utf8(log.path);
        writer->Add(csv, {name, name, log.rows, log.percentiles, log.estimate});
    }
    // The combined rows close the CSV after every summed log.
    writer->End(csv, outcome.combined);
    return csv;
}

QString BillName() {
    return QObject::tr("All logs");
}

// With `combine` set, the query carries a bill, which sends the sum down the in-order path below;
// each path fills all three of a log's fields in UTF-8.
SummaryOutcome SummarizeLogs(const SummaryRequest& request, const std::atomic<bool>& cancelled) {
    SummaryQuery query;
    query.range = request.range;
    query.by = KindOf(request.by);
    query.percentile = request.percentile;
    query.step = request.step;
    if (request.combine)
        query.bill = Utf8(BillName());
    for (const QString& path : request.paths) {
        const std::string utf8 = Utf8(path);
        query.logs.push_back({utf8, utf8, utf8});
    }
    // A factory: each call below makes a fresh calendar for the kind it is given, using the
    // request's zone and billing day.
    const CalendarFactory calendars = ZoneCalendars(request.zone, request.billingDay);

    SummaryOutcome outcome;
    outcome.request = request;
#ifdef RODOZEZ_ARCHIVE
    // Opened for this sum alone: the collector may be writing to it between two sums.
    std::unique_ptr<Archive> archive;
    // If the archive cannot be opened, nothing is summed. The outcome holds one failed entry per
    // path, or a single entry for the bill, each carrying the error as a sentence, and it has no
    // combined rows.
    if (!request.archive.isEmpty()) {
        try {
            archive = OpenSqliteArchive(Utf8(request.archive), ArchiveMode::Read);
        } catch (const ArchiveError& e) {
            const QString message = QString::fromStdString(WithFullStop(e.what()));
            for (const QString& path : query.bill ? QStringList{BillName()} : request.paths)
                outcome.logs.push_back({path, {}, message});
            return outcome;
        }
        query.sources = ArchiveSources(*archive);
    }
#endif
    if (query.bill) {
        // One bill, its logs read in turn as the command line reads them.
        if (cancelled.load())
            return outcome;
        const std::unique_ptr<SummaryCalendar> calendar = calendars(query.by);
        // Each call of the callback appends an entry named after the bill and moves the result's
        // rows and figures into it. An error is prefixed with the path of the log that raised it.
        outcome.combined =
            SumInOrder(query, *calendar, [&](const LogToSum& log, LogResult& result) {
                LogOutcome& bill = outcome.logs.emplace_back();
                bill.path = BillName();
                bill.rows = std::move(result.rows);
                bill.percentiles = std::move(result.percentiles);
                bill.estimate = result.estimate;
                if (!result.error.empty())
                    bill.error = QString::fromStdString(log.path + ": " + result.error);
            });
        return outcome;
    }
    // The result stays between 1 and kMaxThreads; on 16 cores it gives 4.
    const auto threads =
        static_cast<unsigned>(std::clamp(QThread::idealThreadCount(), 1, kMaxThreads));
    std::vector<LogResult> results = SumInParallel(query, calendars, threads, cancelled);
    // The logs are combined only when not cancelled, so a cancelled outcome has empty combined
    // rows.
    if (!cancelled.load())
        outcome.combined = Combine(results, *calendars(query.by));
    outcome.logs.resize(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        LogOutcome& log = outcome.logs[i];
        // Results are indexed like request.paths, so the i-th result is named by the i-th path.
        log.path = request.paths[static_cast<qsizetype>(i)];
        log.rows = std::move(results[i].rows);
        log.percentiles = std::move(results[i].percentiles);
        log.estimate = results[i].estimate;
        log.error = QString::fromStdString(results[i].error);
    }
    return outcome;
}

// `first` becomes the earliest row start over all logs, `end` the latest row end, and `oldestEnd`
// the earliest of the logs' last row ends. Logs without rows are skipped.
CoveredDays CoveredDaysOf(const SummaryOutcome& outcome, const QTimeZone& zone) {
    std::int64_t first = std::numeric_limits<std::int64_t>::max();
    std::int64_t end = std::numeric_limits<std::int64_t>::min();
    std::int64_t oldestEnd = std::numeric_limits<std::int64_t>::max();
    for (const LogOutcome& log : outcome.logs) {
        if (log.rows.empty())
            continue;
        first = std::min(first, log.rows.front().start);
        end = std::max(end, log.rows.back().end);
        oldestEnd = std::min(oldestEnd, log.rows.back().end);
    }
    // With no rows at all, `first` is still the maximum and `end` the minimum, so this returns
    // invalid dates.
    if (first >= end)
        return {};
    const auto day = [&zone](std::int64_t second) {
        return QDateTime::fromSecsSinceEpoch(second, zone).date();
    };
    // Ends are exclusive, so one second is taken off: a last row ending at midnight on 10 March
    // gives 9 March. The max keeps the oldest last day from falling before the first covered day.
    return {day(first), day(end - 1), day(std::max(first + 1, oldestEnd) - 1)};
}

// The first reading is by day, with an open range, no percentile and no bill, so that it yields
// every log's covered days and can also serve as the day view.
OpenedLogs SummarizeOpenedLogs(SummaryRequest request, const std::atomic<bool>& cancelled) {
    SummaryRequest open = request;
    open.range = {};
    open.by = SummaryBy::Day;
    open.percentile.reset();
    open.combine = false;
    SummaryOutcome whole = SummarizeLogs(open, cancelled);
    if (cancelled.load())
        return {};
    OpenedLogs opened;
    opened.days = CoveredDaysOf(whole, request.zone);
    // When nothing is covered, the request is summed over its own range.
    if (!opened.days.first.isValid()) {
        opened.outcome = SummarizeLogs(request, cancelled);
        return opened;
    }
    // For example, an oldest last day of 14 February and a newest day of 3 March give 1 February
    // to 3 March, both included, unless the first covered day is later.
    const QDate newestMonth(opened.days.oldestLast.year(), opened.days.oldestLast.month(), 1);
    request.range =
        WholeDays(std::max(opened.days.first, newestMonth), opened.days.last, request.zone);
    // Cut from the reading by day where that is the view; billing figures and other periods
    // need a sum of their own.
    const bool cut = request.by == SummaryBy::Day && !request.percentile && !request.combine;
    opened.outcome = cut ? CutToDays(whole, request.range) : SummarizeLogs(request, cancelled);
    // Replaced so that it carries the narrowed range; CutToDays starts from the open request of
    // the first reading.
    opened.outcome.request = request;
    return opened;
}

// An open start counts from second 0, and an open end equals the start, which gives no days at
// all.
SummaryOutcome CutToDays(const SummaryOutcome& whole, const SummaryRange& range) {
    SummaryOutcome cut;
    cut.request = whole.request;
    cut.request.range = range;
    const std::unique_ptr<SummaryCalendar> days =
        ZoneCalendars(whole.request.zone)(PeriodKind::Day);
    LogCombiner combiner(*days);
    const std::int64_t start = range.start.value_or(0);
    const std::int64_t end = range.end.value_or(start);
    for (const LogOutcome& log : whole.logs) {
        LogOutcome& rows = cut.logs.emplace_back();
        rows.path = log.path;
        rows.error = log.error;
        if (!log.error.isEmpty())
            continue;
        // The log's rows lie within its own days; a day holds at most one of them.
        auto next = std::lower_bound(log.rows.begin(), log.rows.end(), start,
                                     [&days](const PeriodTotals& row, std::int64_t day) {
                                         return days->PeriodStart(row.start) < day;
                                     });
        // One output row per day of the range; the last day is clipped at `end`.
        for (std::int64_t day = start; day < end; day = days->NextPeriodStart(day)) {
            const std::int64_t dayEnd = std::min(end, days->NextPeriodStart(day));
            PeriodTotals row{day, dayEnd, 0, 0, 0};
            // The log's next row fills this day only if it starts before the day ends; otherwise
            // the day stays a zero row.
            if (next != log.rows.end() && next->start < dayEnd) {
                row.inBytes = next->inBytes;
                row.outBytes = next->outBytes;
                row.coveredSeconds = next->coveredSeconds;
                ++next;
            }
            rows.rows.push_back(row);
        }
        // Failed logs are skipped above, so they add nothing to the combined rows.
        combiner.Add(rows.rows);
    }
    cut.combined = combiner.Rows();
    return cut;
}

SummaryRange WholeDays(QDate from, QDate to, const QTimeZone& zone) {
    const std::int64_t start = DayStartSeconds(from, zone);
    // Both sides sit at `from`'s midnight; for from = to = 5 March the result is instead [midnight
    // of 5 March, midnight of 6 March).
    if (to < from)
        return {start, start};
    return {start, DayStartSeconds(to.addDays(1), zone)};
}

} // namespace rodozez
