// rodozez-sum: the summation run from a shell, for servers without a desktop and for cron.
// It writes the same report lines as the window, in the same regional formats, to standard
// output; a failed run's message goes to standard error.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "arguments.h"
#include "check_run.h"
#include "collect_command.h"
#include "command_line.h"
#include "errors.h"
#include "log_summation.h"
#include "program_messages.h"
#include "stdout_log.h"
#include "summary_command.h"
#include "system_regional_settings.h"
#include "when.h"

namespace {

using rodozez::Bytes;
using rodozez::kProgram;
using rodozez::kRunFailed;
using rodozez::WriteError;

struct RunRequest {
    std::string path;
    rodozez::TDateTime startDate = -std::numeric_limits<double>::infinity();
    rodozez::TDateTime endDate = std::numeric_limits<double>::infinity();
};

// The arguments' bytes (UTF-8 on Windows), kept exact: Latin-1 maps each byte to one character
// and back, so a path in any encoding reaches the run unchanged.
QStringList ByteExactArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (const std::string& argument : rodozez::CommandLineArguments(argc, argv))
        arguments << QString::fromLatin1(argument.data(), static_cast<qsizetype>(argument.size()));
    return arguments;
}

using rodozez::UsageError;

constexpr rodozez::Usage kReportUsage{"[--start WHEN] [--end WHEN] LOGFILE", "--help"};

// The option's one value read as a range edge; nothing when the option is absent.
std::optional<rodozez::TDateTime> ReadEdge(const QCommandLineParser& parser,
                                           const QCommandLineOption& option,
                                           rodozez::RangeEdge edge) {
    const QString name = "--" + option.names().constFirst();
    const QStringList values = parser.values(option);
    if (values.isEmpty())
        return std::nullopt;
    if (values.size() > 1)
        throw UsageError{Bytes(name) + " is given more than once"};
    try {
        return rodozez::ParseWhen(Bytes(values.constFirst()), edge);
    } catch (const rodozez::WhenError& e) {
        throw UsageError{"invalid " + Bytes(name) + " '" + Bytes(values.constFirst()) +
                         "': " + e.what()};
    }
}

// Reads the command line into `request`. Answers --help and --version, returning the exit status
// to leave with; throws UsageError.
std::optional<int> ReadCommandLine(const QStringList& arguments, RunRequest& request) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Totals the traffic of an MRTG log file within a date range and writes the report, as the "
        "Rodozez window shows it, to standard output.\n\n"
        "WHEN is YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS[.mmm]] (a space may replace the T), compared "
        "with the log's time stamps as UTC. A date alone starts the range at 00:00:00.000 or ends "
        "it at 23:59:59.999 of that day; both ends are included. Without --start or --end that "
        "side of the range is open.\n\n"
        "Exit status: 0 when the report is complete, 1 when the run failed (its message is on "
        "standard error), 2 for a usage error.\n\n" +
        rodozez::SummaryHelpText());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption startOption("start", "Count entries from WHEN on.", "WHEN");
    const QCommandLineOption endOption("end", "Count entries up to WHEN.", "WHEN");
    parser.addOption(startOption);
    parser.addOption(endOption);
    parser.addPositionalArgument("LOGFILE", "The MRTG log file to read.");

    if (const auto answered = rodozez::ParseOrAnswer(parser, arguments, helpOption, versionOption))
        return answered;

    if (const auto start = ReadEdge(parser, startOption, rodozez::RangeEdge::Start))
        request.startDate = *start;
    if (const auto end = ReadEdge(parser, endOption, rodozez::RangeEdge::End))
        request.endDate = *end;
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        throw UsageError{"no LOGFILE given"};
    if (files.size() > 1)
        throw UsageError{"only one LOGFILE may be given"};
    request.path = Bytes(files.constFirst());
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    const QStringList arguments = ByteExactArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    QCoreApplication::setApplicationVersion(RODOZEZ_VERSION);
    if (rodozez::WantsCheck(arguments))
        return rodozez::RunCheck(arguments);
    if (rodozez::WantsCollect(arguments))
        return rodozez::RunCollect(arguments);
    if (rodozez::WantsSummary(arguments))
        return rodozez::RunSummary(arguments);
    RunRequest request;
    try {
        if (const auto answered = ReadCommandLine(arguments, request))
            return *answered;
    } catch (const UsageError& e) {
        return rodozez::ReportUsageError(e, kReportUsage);
    }

    rodozez::LoadRegionalSettings();
    rodozez::StdoutLog log(stdout);
    try {
        rodozez::ParseLogFile(request.path, request.startDate, request.endDate,
                              rodozez::CurrentRegionalSettings(), log);
        log.Flush();
    } catch (const std::exception& e) {
        // The lines of the run so far come first, as they stay in the window above the box.
        try {
            log.Flush();
        } catch (const rodozez::OutputError&) {
            // The run's own failure is the one to tell.
        }
        WriteError(rodozez::WithFullStop(e.what()));
        return kRunFailed;
    }
    return 0;
}
