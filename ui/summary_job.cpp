#include "summary_job.h"

#include <QByteArray>
#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "errors.h"
#include "zone_calendar.h"

namespace rodozez {

namespace {

// Threads that read logs at once: beyond a few, the disk and the memory bus decide.
constexpr int kMaxThreads = 4;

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
    const std::size_t count = static_cast<std::size_t>(request.paths.size());
    outcome.logs.resize(count);
    std::vector<char> done(count, 0); // written by the thread that summed the log
    std::atomic<std::size_t> next{0};
    // Each thread takes the next log not yet taken, with a calendar of its own: a calendar
    // keeps what it has worked out about each period and is not for two threads at once.
    const auto work = [&] {
        const std::unique_ptr<PeriodCalendar> calendar = MakeCalendar(request.by, request.zone);
        for (std::size_t i; !cancelled.load(std::memory_order_relaxed) && (i = next++) < count;) {
            LogOutcome& log = outcome.logs[i];
            log.path = request.paths[static_cast<qsizetype>(i)];
            const QByteArray utf8 = log.path.toUtf8();
            try {
                log.rows = SummarizeLog(
                    std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                    request.range, *calendar);
            } catch (const std::exception& error) {
                // One log's failure is that log's message; the others are still summed.
                log.error = QString::fromStdString(WithFullStop(error.what()));
            }
            done[i] = 1;
        }
    };
    const std::size_t threads = std::min<std::size_t>(
        count, static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 1, kMaxThreads)));
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (cancelled.load()) {
        // Cut to the logs summed before the cancel, which nobody will look at anyway.
        const auto firstNotDone = std::find(done.begin(), done.end(), 0) - done.begin();
        outcome.logs.resize(static_cast<std::size_t>(firstNotDone));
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
