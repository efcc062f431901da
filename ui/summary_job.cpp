#include "summary_job.h"

#include <QByteArray>
#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zone_calendar.h"

namespace rodozez {

namespace {

// Threads that read logs at once: beyond a few, the disk and the memory bus decide.
constexpr int kMaxThreads = 4;

PeriodKind KindOf(SummaryBy by) {
    switch (by) {
    case SummaryBy::Day:
        return PeriodKind::Day;
    case SummaryBy::Month:
        return PeriodKind::Month;
    case SummaryBy::WholeRange:
        break;
    }
    return PeriodKind::WholeRange;
}

std::string Utf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

} // namespace

SummaryOutcome SummarizeLogs(const SummaryRequest& request, const std::atomic<bool>& cancelled) {
    SummaryQuery query;
    query.range = request.range;
    query.by = KindOf(request.by);
    for (const QString& path : request.paths) {
        const std::string utf8 = Utf8(path);
        query.logs.push_back({utf8, utf8, utf8});
    }
    const CalendarFactory calendars = ZoneCalendars(request.zone);
    const auto threads =
        static_cast<unsigned>(std::clamp(QThread::idealThreadCount(), 1, kMaxThreads));
    std::vector<LogResult> results = SumInParallel(query, calendars, threads, cancelled);

    SummaryOutcome outcome;
    outcome.request = request;
    if (!cancelled.load())
        outcome.combined = Combine(results, *calendars(query.by));
    outcome.logs.resize(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        LogOutcome& log = outcome.logs[i];
        log.path = request.paths[static_cast<qsizetype>(i)];
        log.rows = std::move(results[i].rows);
        log.error = QString::fromStdString(results[i].error);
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
