/*
 * Runs the --summary mode. ReadSummaryCommandLine turns the arguments into a SummaryRequest.
 * Summarize then takes the logs as given or from an MRTG configuration, opens the archive when one
 * is named, and builds the zone calendar and the writer for the chosen format. It writes that
 * writer's output to standard output as SumInOrder passes on each log's result. A UsageError ends
 * with status 2, whether it comes from reading the line or from the run itself. A failed
 * configuration, archive or log gives status 1, and a failed log does not stop the logs after it
 * from being written.
 */
#include "summary_command.h"

#include <QCommandLineParser>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive_summary.h"
#include "billing_options.h"
#include "command_line.h"
#include "errors.h"
#include "mrtg_config.h"
#include "period_calendar.h"
#include "program_messages.h"
#include "summary.h"
#include "summary_formats.h"
#include "summary_page.h"
#include "summary_run.h"
#include "when.h"
#include "zone_calendar.h"

namespace rodozez {
namespace {

// Each value picks one writer factory in Summarize; Text is the default a request starts with.
enum class Format { Text, Csv, Json, Html };

// Holds what the command line chose, with the defaults an absent option leaves: the whole range as
// one period, months from the 1st, 300-second samples, IEC units, text, and UTC.
// ReadSummaryCommandLine requires exactly one of config and logs.
struct SummaryRequest {
    PeriodKind by = PeriodKind::WholeRange;
    int billingDay = 1;
    std::optional<Percentile> percentile;
    std::int64_t step = 300;
    std::optional<std::string> combine;
    ByteUnits units = ByteUnits::Iec;
    Format format = Format::Text;
    QTimeZone zone = QTimeZone::utc();
    // Unix seconds, end excluded; a side left empty is open.
    SummaryRange range;
    std::optional<std::string> config;
    std::optional<std::string> archive;
    std::vector<std::string> logs;
};

// Shown after a usage error in this mode. Its help command includes --summary because a plain
// --help is answered by the report mode.
constexpr Usage kSummaryUsage{
    "--summary [--by hour|day|week|month|year] [--billing-day DAY] [--tz ZONE] "
    "[--format text|csv|json|html] [--units iec|si] [--percentile P] [--step SECONDS] "
    "[--combine NAME] [--start WHEN] [--end WHEN] [--archive FILE] LOGFILE...|--config MRTG.CFG",
    "--summary --help"};

// The one value of `option`, or nothing; a second value is a usage error.
std::optional<std::string> OneValue(const QCommandLineParser& parser,
                                    const QCommandLineOption& option) {
    // QCommandLineParser keeps every occurrence of an option, so a repeat is caught here instead
    // of the last value quietly winning.
    const QStringList values = parser.values(option);
    if (values.isEmpty())
        return std::nullopt;
    if (values.size() > 1)
        throw UsageError{"--" + Bytes(option.names().constFirst()) + " is given more than once"};
    return Bytes(values.constFirst());
}

// The Unix second a --start or --end text names in `zone`. A date alone is its midnight; for
// --end, the next midnight, so the whole day is in.
std::int64_t ReadEdge(const std::string& option, const std::string& text, RangeEdge edge,
                      const QTimeZone& zone) {
    // ReadWhenParts only splits the text. The zone makes it a Unix second: for a date D, --start D
    // gives D's midnight and --end D gives the next day's midnight, because the range excludes its
    // end.
    WhenParts parts;
    try {
        parts = ReadWhenParts(text);
    } catch (const WhenError& e) {
        throw UsageError{"invalid --" + option + " '" + text + "': " + e.what()};
    }
    // Refused instead of rounded, since the range edges are whole seconds.
    if (parts.hasFraction)
        throw UsageError{"invalid --" + option + " '" + text +
                         "': the summary counts whole seconds, without milliseconds"};
    const QDate date(parts.year, parts.month, parts.day);
    if (!parts.hasTime)
        return DayStartSeconds(edge == RangeEdge::End ? date.addDays(1) : date, zone);
    // A given time is read as the zone's wall clock; ZoneSeconds converts it.
    return ZoneSeconds(date, QTime(parts.hour, parts.minute, parts.second), zone);
}

// Reads the summary's command line into `request`. Answers --help and --version, returning the
// exit status to leave with; throws UsageError.
std::optional<int> ReadSummaryCommandLine(const QStringList& arguments, SummaryRequest& request) {
    QCommandLineParser parser;
    // The report mode's --help appends the same text, so both helps explain the summary.
    parser.setApplicationDescription(SummaryHelpText());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Registered only so the parser accepts --summary. main has already used it to choose this
    // mode, and nothing reads it here.
    const QCommandLineOption summaryOption("summary", "Write the summary, not the report.");
    const QCommandLineOption byOption("by",
                                      "One row per hour, day, week, month or year of the zone.",
                                      "hour|day|week|month|year");
    const QCommandLineOption billingDayOption(
        "billing-day", "With --by month: months start on this day (1-31; default 1).", "DAY");
    const QCommandLineOption percentileOption(
        "percentile", "Give each row this percentile of its rates (0 < P <= 100), e.g. 95.", "P");
    const QCommandLineOption stepOption(
        "step", "The percentile's samples: every SECONDS (a divisor of 86400; default 300).",
        "SECONDS");
    const QCommandLineOption combineOption("combine", "Sum all the logs as one bill named NAME.",
                                           "NAME");
    const QCommandLineOption unitsOption(
        "units", "The table's bytes in iec (1024-based, the default) or si (1000-based) units.",
        "iec|si");
    const QCommandLineOption tzOption("tz",
                                      "The time zone of WHEN and of days and months: UTC "
                                      "(the default), local, or an IANA name.",
                                      "ZONE");
    const QCommandLineOption formatOption("format", "text (the default), csv, json or html.",
                                          "text|csv|json|html");
    const QCommandLineOption startOption("start", "Sum from WHEN on.", "WHEN");
    const QCommandLineOption endOption(
        "end", "Sum up to WHEN, not included; a date alone: to the end of that day.", "WHEN");
    const QCommandLineOption configOption("config", "Sum the logs of this MRTG configuration.",
                                          "MRTG.CFG");
    const QCommandLineOption archiveOption(
        "archive", "Sum the archive's rows, and the logs' for the seconds it lacks.", "FILE");
    // The parser lists options in the order they are added, after help and version, so this order
    // is the one --help shows.
    for (const auto* option :
         {&summaryOption, &byOption, &billingDayOption, &tzOption, &formatOption, &unitsOption,
          &percentileOption, &stepOption, &combineOption, &startOption, &endOption, &configOption,
          &archiveOption})
        parser.addOption(*option);
    parser.addPositionalArgument("LOGFILE...", "The MRTG log files to sum.");

    // Help and version are answered before any option's value is checked. So "--summary --by
    // fortnight --help" prints help instead of an error.
    if (const auto answered = ParseOrAnswer(parser, arguments, helpOption, versionOption))
        return answered;

    // Read first because --billing-day below depends on it.
    if (const auto by = OneValue(parser, byOption)) {
        if (*by == "hour")
            request.by = PeriodKind::Hour;
        else if (*by == "day")
            request.by = PeriodKind::Day;
        else if (*by == "week")
            request.by = PeriodKind::Week;
        else if (*by == "month")
            request.by = PeriodKind::Month;
        else if (*by == "year")
            request.by = PeriodKind::Year;
        else
            throw UsageError{"invalid --by '" + *by + "': expected hour, day, week, month or year"};
    }
    // The billing options' values, each read by its one reader and told in the usual style.
    const auto read = [&parser](const QCommandLineOption& option, const auto& reader) {
        const auto text = OneValue(parser, option);
        using Value = decltype(reader(std::string_view()));
        // Both returns name std::optional<Value>, so the lambda has one return type.
        if (!text)
            return std::optional<Value>();
        try {
            return std::optional<Value>(reader(*text));
        } catch (const std::invalid_argument& e) {
            throw UsageError{"invalid --" + Bytes(option.names().constFirst()) + " '" + *text +
                             "': " + e.what()};
        }
    };
    // With --by absent the request is still WholeRange, so a --billing-day given alone is refused
    // too.
    if (const auto day = read(billingDayOption, ReadBillingDay)) {
        if (request.by != PeriodKind::Month)
            throw UsageError{"--billing-day is only for --by month"};
        request.billingDay = *day;
    }
    // An absent --percentile leaves the request without one, and every writer then receives
    // nothing for it.
    request.percentile = read(percentileOption, ReadPercentile);
    if (const auto step = read(stepOption, ReadStep))
        request.step = *step;
    request.combine = OneValue(parser, combineOption);
    if (const auto units = OneValue(parser, unitsOption)) {
        if (*units == "iec")
            request.units = ByteUnits::Iec;
        else if (*units == "si")
            request.units = ByteUnits::Si;
        else
            throw UsageError{"invalid --units '" + *units + "': expected iec or si"};
    }
    if (const auto format = OneValue(parser, formatOption)) {
        if (*format == "text")
            request.format = Format::Text;
        else if (*format == "csv")
            request.format = Format::Csv;
        else if (*format == "json")
            request.format = Format::Json;
        else if (*format == "html")
            request.format = Format::Html;
        else
            throw UsageError{"invalid --format '" + *format +
                             "': expected text, csv, json or html"};
    }
    // Read before --start and --end because their texts are wall-clock times in this zone.
    if (const auto tz = OneValue(parser, tzOption)) {
        try {
            request.zone = FindZone(*tz);
        } catch (const ZoneError& e) {
            throw UsageError{std::string("invalid --tz: ") + e.what()};
        }
    }
    if (const auto start = OneValue(parser, startOption))
        request.range.start = ReadEdge("start", *start, RangeEdge::Start, request.zone);
    if (const auto end = OneValue(parser, endOption))
        request.range.end = ReadEdge("end", *end, RangeEdge::End, request.zone);
    // By now both edges are in seconds, so "--start D --end D" passes: the end became the next
    // midnight, and the range covers all of D. Equal edges, an empty range, are refused.
    if (request.range.start && request.range.end && *request.range.end <= *request.range.start)
        throw UsageError{"--end is not later than --start"};

    request.config = OneValue(parser, configOption);
    request.archive = OneValue(parser, archiveOption);
    for (const QString& file : parser.positionalArguments())
        request.logs.push_back(Bytes(file));
    // The two sources are exclusive, and one of them is required.
    if (request.config && !request.logs.empty())
        throw UsageError{"LOGFILE and --config cannot be given together"};
    if (!request.config && request.logs.empty())
        throw UsageError{"no LOGFILE given"};
    return std::nullopt;
}

// The logs to sum: those given, or those of the configuration. Nothing when the configuration
// fails (told on standard error).
std::optional<std::vector<LogToSum>> LogsToSum(const SummaryRequest& request) {
    std::vector<LogToSum> logs;
    // A given path serves as the log's path, name and title alike, so rows and messages are
    // labelled with the path as typed.
    if (!request.config) {
        for (const std::string& path : request.logs)
            logs.push_back({path, path, path});
        return logs;
    }
    MrtgConfig config;
    try {
        config = ReadMrtgConfig(*request.config);
    } catch (const MrtgConfigError& e) {
        // A configuration that cannot be read stops the run before any log is summed.
        WriteError(WithFullStop(e.what()));
        return std::nullopt;
    }
    // With rrdtool logging there are no text logs to read, so no target is summed.
    if (config.rrdtool) {
        WriteError(
            *request.config +
            ": LogFormat is rrdtool: MRTG keeps its data in .rrd files, not in logs to sum.");
        return std::nullopt;
    }
    // The configuration is a local copy that is dropped on return, so its strings are moved, not
    // copied.
    for (MrtgTarget& target : config.targets)
        logs.push_back(
            {std::move(target.logPath), std::move(target.name), std::move(target.title)});
    return logs;
}

// Returns 0 when every log was summed, and 1 when the configuration, the archive or any log
// failed.
int Summarize(const SummaryRequest& request) {
    const std::optional<std::vector<LogToSum>> logs = LogsToSum(request);
    if (!logs)
        return kRunFailed;
    SummaryQuery query{*logs,        request.range,  request.by, request.percentile,
                       request.step, request.combine};
    std::unique_ptr<Archive> archive;
    if (request.archive) {
        try {
            // Opened for reading only; the archive is filled by the collector.
            archive = OpenSqliteArchive(*request.archive, ArchiveMode::Read);
        } catch (const ArchiveError& e) {
            WriteError(WithFullStop(e.what()));
            return kRunFailed;
        }
        // The archive stays open in this scope for the whole summation below.
        query.sources = ArchiveSources(*archive);
    }
    // ZoneCalendars is a factory over PeriodKind. This calendar, for the chosen --by, labels and
    // bounds the writers' rows, and SumInOrder gets the factory as well.
    const std::unique_ptr<SummaryCalendar> calendar =
        ZoneCalendars(request.zone, request.billingDay)(request.by);
    const ZoneInstantText instants(request.zone);
    // Captures instants by reference; both live in this scope, past every use by the writer.
    const InstantText instantText = [&instants](std::int64_t second, std::string& out) {
        instants.Append(second, out);
    };

    std::unique_ptr<SummaryWriter> writer;
    switch (request.format) {
    case Format::Csv:
        writer = MakeCsvWriter(instantText, request.percentile);
        break;
    case Format::Json:
        writer = MakeJsonWriter(instantText, request.percentile);
        break;
    case Format::Html:
        // The page needs the zone, the range, the calendar and the step to lay out its charts.
        writer = MakeSummaryPageWriter(request.zone, request.range, *calendar, instantText,
                                       request.percentile, request.step);
        break;
    case Format::Text:
        // The flag is true only when more than one log is summed without --combine, so the table
        // treats the logs separately only then.
        writer = MakeTextWriter(
            [&calendar, &instantText](std::int64_t start, std::int64_t end, std::string& out) {
                AppendRowText(*calendar, instantText, start, end, out);
            },
            logs->size() > 1 && !request.combine, request.percentile, request.units);
        break;
    }

    // Only the callback changes this, so it stays 0 unless a log fails.
    int status = 0;
    std::string out;
    // Begin, each Add and End append to out instead of writing, so the text leaves in large
    // pieces.
    writer->Begin(out);
    const CombinedRows combined =
        SumInOrder(query, *calendar, ZoneCalendars(request.zone, request.billingDay),
                   SummaryThreads(), [&](const LogToSum& log, LogResult& result) {
                       if (!result.error.empty()) {
                           Write(stdout, out); // what came before the failure comes first
                           out.clear();
                           WriteError(log.path + ": " + result.error);
                           status = kRunFailed;
                           return;
                       }
                       writer->Add(out, {log.name, log.title, std::move(result.rows),
                                         std::move(result.percentiles), result.estimate});
                       // Written once 64 KiB have gathered, so out does not hold the whole run's
                       // text.
                       if (out.size() >= 64 * 1024) {
                           Write(stdout, out);
                           out.clear();
                       }
                   });
    // End receives the combined rows, whatever the format does with them.
    writer->End(out, combined);
    Write(stdout, out);
    // Write does not check its result, but the stream's error flag is sticky, so one check here
    // covers every write of the run.
    if (OutputFailed()) {
        WriteError("cannot write the output.");
        return kRunFailed;
    }
    return status;
}

} // namespace

// True only when --summary appears before any "--".
bool WantsSummary(const QStringList& arguments) {
    return AsksForMode(arguments, QStringLiteral("--summary"));
}

// Printed by "--summary --help", and appended to the report mode's own --help.
QString SummaryHelpText() {
    return "With --summary, totals exactly how many bytes crossed each log's interface, per hour, "
           "day, week, month or year of a time zone, and with --percentile the rates it bills:"
           "\n\n"
           "  rodozez-sum --summary [--by hour|day|week|month|year] [--billing-day DAY]\n"
           "              [--tz ZONE] [--format text|csv|json|html] [--units iec|si]\n"
           "              [--percentile P] [--step SECONDS] [--combine NAME]\n"
           "              [--start WHEN] [--end WHEN] [--archive FILE] LOGFILE...\n"
           "  rodozez-sum --summary --config MRTG.CFG [the same options]\n\n"
           "Each entry's rates are charged for the seconds back to the next older entry, and "
           "those seconds are split at the edges of the periods, so every period gets exactly "
           "the bytes its seconds carried. The range is [--start, --end): WHEN is YYYY-MM-DD or "
           "YYYY-MM-DDTHH:MM[:SS] in the --tz zone; a date alone in --end means up to the next "
           "midnight; a side left out is open. --tz is UTC (the default), local, or an IANA name "
           "such as Europe/Berlin; periods follow its clock: an hour starts wherever the clock "
           "shows a whole hour (the hour shown twice when clocks go back is two rows), a week on "
           "Monday, a month on --billing-day (1-31, the last day of a shorter month). --by gives "
           "one row per log and period, else one row per log. The table (--format text) gives "
           "in, out and in + out in bytes and 1024-based units (--units si: 1000-based), marks a "
           "row its log does not wholly cover with the covered share, and with several logs adds "
           "them up. --format csv writes log,start,end,in_bytes,out_bytes,covered_seconds; json "
           "the same keys; html one web page of the same figures with charts per log "
           "(SOURCE_DATE_EPOCH fixes the time of writing it shows). --config sums the logs of an "
           "MRTG configuration's targets.\n\n"
           "--percentile P (0 < P <= 100) gives each row the nearest-rank percentile of its rates "
           "in bits per second, sampled every --step seconds (300 by default), with the longest "
           "stretch it comes from and an upper bound from MRTG's maximum columns, since MRTG's "
           "older averaged entries understate it; CSV and JSON gain samples, in_percentile_bps, "
           "out_percentile_bps, total_percentile_bps, in_upper_bps, out_upper_bps, "
           "total_upper_bps and longest_stretch_seconds; the table and JSON estimate the period "
           "still running. --combine NAME sums all the logs as one bill: bytes and rates added, "
           "covered seconds the smallest of the logs'.\n\n"
           "--archive FILE sums, for each log, the rows a collector (--collect) kept in the "
           "archive and the live log's rows for the seconds the archive lacks, so that rows MRTG "
           "has since averaged away count at their 5-minute resolution. A log that is gone but "
           "has rows in the archive is summed from the archive alone.\n\n"
           "November 2026 by day in Berlin:\n"
           "  rodozez-sum --summary --by day --tz Europe/Berlin --start 2026-11-01 "
           "--end 2026-11-30 router_2.log\n"
           "Billing months from the 31st with the 95th percentile of two ports together:\n"
           "  rodozez-sum --summary --by month --billing-day 31 --percentile 95 "
           "--combine transit port1.log port2.log\n\n"
           "Exit status: 0 when every log was summed, 1 when one failed (its message is on "
           "standard error; the others are still summed, but a bill fails whole), 2 for a usage "
           "error.";
}

// Returns 0, 1 or 2, as Summarize or the usage error decides; help and version return 0.
int RunSummary(const QStringList& arguments) {
    SummaryRequest request;
    try {
        if (const auto answered = ReadSummaryCommandLine(arguments, request))
            return *answered;
    } catch (const UsageError& e) {
        return ReportUsageError(e, kSummaryUsage);
    }
    // A UsageError can still come from the run itself, and it is reported in the same usage style.
    try {
        return Summarize(request);
    } catch (const UsageError& e) { // SOURCE_DATE_EPOCH, read only for a page
        return ReportUsageError(e, kSummaryUsage);
    }
}

} // namespace rodozez
