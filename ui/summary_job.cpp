#include "summary_job.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <string>

#include "errors.h"
#include "zone_calendar.h"

namespace rodozez {

namespace {

std::unique_ptr<PeriodCalendar> MakeCalendar(SummaryBy by, const QTimeZone& zone) {
    switch (by) {
    case SummaryBy::Day:
        return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Day);
    case SummaryBy::Month:
        return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Month);
    case SummaryBy::WholeRange:
        break;
    }
    return std::make_unique<WholeRange>();
}

} // namespace

SummaryOutcome SummarizeLogs(const SummaryRequest& request, const std::atomic<bool>& cancelled) {
    SummaryOutcome outcome;
    outcome.request = request;
    outcome.logs.reserve(static_cast<std::size_t>(request.paths.size()));
    // One calendar for all the logs: it keeps what it has worked out about each period.
    const std::unique_ptr<PeriodCalendar> calendar = MakeCalendar(request.by, request.zone);
    for (const QString& path : request.paths) {
        if (cancelled.load(std::memory_order_relaxed))
            break;
        LogOutcome& log = outcome.logs.emplace_back();
        log.path = path;
        const QByteArray utf8 = path.toUtf8();
        try {
            log.rows =
                SummarizeLog(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                             request.range, *calendar);
        } catch (const std::exception& error) {
            // One log's failure is that log's message; the others are still summed.
            log.error = QString::fromStdString(WithFullStop(error.what()));
        }
    }
    return outcome;
}

CoveredDays CoveredDaysOf(const SummaryOutcome& outcome, const QTimeZone& zone) {
    std::int64_t first = std::numeric_limits<std::int64_t>::max();
    std::int64_t end = std::numeric_limits<std::int64_t>::min();
    for (const LogOutcome& log : outcome.logs) {
        if (log.rows.empty())
            continue;
        first = std::min(first, log.rows.front().start);
        end = std::max(end, log.rows.back().end);
    }
    if (first >= end)
        return {};
    return {QDateTime::fromSecsSinceEpoch(first, zone).date(),
            QDateTime::fromSecsSinceEpoch(end - 1, zone).date()};
}

SummaryRange WholeDays(QDate from, QDate to, const QTimeZone& zone) {
    const std::int64_t start = DayStartSeconds(from, zone);
    if (to < from)
        return {start, start};
    return {start, DayStartSeconds(to.addDays(1), zone)};
}

} // namespace rodozez
