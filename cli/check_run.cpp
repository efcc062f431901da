#include "check_run.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "billing_options.h"
#include "check_command.h"
#include "command_line.h"
#include "log_stretches.h"
#include "mrtg_config.h"
#include "program_messages.h"
#include "summary_run.h"
#include "traffic_check.h"
#include "zone_calendar.h"

namespace rodozez {
namespace {

// The check's "now": the clock, or RODOZEZ_NOW for tests that need a fixed one.
std::int64_t CheckNow() {
    const char* fixed = std::getenv("RODOZEZ_NOW");
    if (!fixed)
        return QDateTime::currentSecsSinceEpoch();
    const std::string_view text(fixed);
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw CheckUsageError("invalid RODOZEZ_NOW '" + std::string(text) +
                              "': expected Unix seconds");
    return seconds;
}

CalendarUnit UnitOf(const std::string& by) {
    if (by == "hour")
        return CalendarUnit::Hour;
    if (by == "day")
        return CalendarUnit::Day;
    if (by == "week")
        return CalendarUnit::Week;
    if (by == "year")
        return CalendarUnit::Year;
    return CalendarUnit::Month;
}

// A log's name in the check's line: its file name without ".log", as MRTG names its targets.
std::string LogName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    if (name.size() > 4 && name.ends_with(".log"))
        name.resize(name.size() - 4);
    return name.empty() ? path : name;
}

// The logs to check: those given, or the configuration's targets.
std::vector<LogToSum> LogsToCheck(const CheckRequest& request) {
    std::vector<LogToSum> logs;
    if (request.config.empty()) {
        for (const std::string& path : request.logs)
            logs.push_back({path, LogName(path), path});
        return logs;
    }
    MrtgConfig config = ReadMrtgConfig(request.config); // MrtgConfigError: UNKNOWN
    if (config.rrdtool)
        throw std::runtime_error(request.config +
                                 ": LogFormat is rrdtool: MRTG keeps its data in .rrd files, "
                                 "not in logs to sum");
    for (MrtgTarget& target : config.targets)
        logs.push_back({std::move(target.logPath), target.name, std::move(target.title)});
    if (logs.empty())
        throw std::runtime_error(request.config + ": no Target to check");
    return logs;
}

// The time stamp of a log's newest entry: the end of its first stretch, read without the rest
// of the log. Nothing when the log has no stretch at all.
std::optional<std::int64_t> NewestStamp(const std::string& path) {
    LogStretches stretches(path, SummaryRange{});
    Stretch newest;
    if (!stretches.Next(newest))
        return std::nullopt;
    return newest.to;
}

// For a bill, the newest entry of its stalest log: a bill is only as fresh as each of its ports.
std::optional<std::int64_t> StalestStamp(const std::vector<LogToSum>& logs) {
    std::optional<std::int64_t> stalest;
    for (const LogToSum& log : logs) {
        const std::optional<std::int64_t> newest = NewestStamp(log.path);
        if (!newest)
            return std::nullopt;
        stalest = stalest ? std::min(*stalest, *newest) : *newest;
    }
    return stalest;
}

// The day of [start, end) that holds `now` (1 first) and the days in it, on the zone's clock.
std::pair<int, int> DayOfPeriod(const QTimeZone& zone, std::int64_t start, std::int64_t end,
                                std::int64_t now) {
    const ZoneCalendar days(zone, CalendarUnit::Day);
    int day = 0;
    int count = 0;
    for (std::int64_t d = start; d < end; d = days.NextPeriodStart(d)) {
        ++count;
        if (d <= now)
            day = count;
    }
    return {day, count};
}

CheckResult Check(const CheckRequest& request) {
    const std::int64_t now = CheckNow();
    QTimeZone zone;
    try {
        zone = FindZone(request.zone.empty() ? "UTC" : request.zone);
    } catch (const ZoneError& e) {
        throw CheckUsageError(std::string("invalid --tz: ") + e.what());
    }
    const CalendarUnit unit = UnitOf(request.by);
    const ZoneCalendar calendar(zone, unit, request.billingDay.value_or(1));
    const std::int64_t periodStart = calendar.PeriodStart(now);
    const std::int64_t periodEnd = calendar.NextPeriodStart(periodStart);
    // Days count for weeks and longer; "day 1 of 1" would tell nothing.
    const auto [day, days] = unit == CalendarUnit::Hour || unit == CalendarUnit::Day
                                 ? std::pair<int, int>{0, 0}
                                 : DayOfPeriod(zone, periodStart, periodEnd, now);

    SummaryQuery query;
    query.logs = LogsToCheck(request);
    query.range = {periodStart, now};
    query.step = request.thresholds.stepSeconds;
    if (request.wantsPercentile)
        query.percentile = ReadPercentile(request.thresholds.percentile);
    if (!request.combine.empty())
        query.bill = request.combine;

    std::vector<CheckLog> checked;
    SumInOrder(query, calendar, [&](const LogToSum& log, LogResult& result) {
        CheckLog entry;
        entry.name = log.name;
        entry.periodStart = periodStart;
        entry.periodEnd = periodEnd;
        entry.day = day;
        entry.days = days;
        entry.error = result.error;
        entry.row = {log.name, periodStart, now, 0, 0, 0, std::nullopt};
        if (!result.rows.empty())
            entry.row =
                BillRowOf(log.name, result.rows.back(),
                          result.percentiles.empty() ? nullptr : &result.percentiles.back());
        if (entry.error.empty()) {
            try {
                entry.newest = query.bill ? StalestStamp(query.logs) : NewestStamp(log.path);
            } catch (const std::exception& e) {
                entry.error = e.what();
            }
        }
        checked.push_back(std::move(entry));
    });
    return EvaluateTrafficCheck(checked, request.thresholds, now);
}

} // namespace

bool WantsCheck(const QStringList& arguments) {
    return AsksForMode(arguments, QStringLiteral("--check"));
}

int RunCheck(const QStringList& arguments) {
    std::vector<std::string> bytes;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        bytes.push_back(Bytes(arguments[i]));
    CheckResult result;
    try {
        const CheckRequest request = ReadCheckArguments(bytes);
        if (request.help) {
            Write(stdout, CheckHelpText());
            return 0;
        }
        if (request.version) {
            Write(stdout, Bytes(QCoreApplication::applicationName() + ' ' +
                                QCoreApplication::applicationVersion() + '\n'));
            return 0;
        }
        result = Check(request);
    } catch (const std::exception& e) {
        // Whatever stops the check is the monitoring system's UNKNOWN, never a silent OK.
        result = UnknownCheckResult(e.what());
    }
    Write(stdout, result.line + "\n");
    if (OutputFailed())
        return CheckExitCode(CheckStatus::Unknown);
    return CheckExitCode(result.status);
}

} // namespace rodozez
