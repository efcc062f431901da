/*
 * Runs the collector mode: reads its command line with QCommandLineParser, takes the logs from the
 * positional arguments or from an MRTG configuration, opens the SQLite archive for collecting, and
 * collects each log in turn. Usage errors go to ReportUsageError with the collector's usage lines.
 * Every other failure is written to standard error. A failing log marks the run failed without
 * stopping the others. The archive's held ends are fetched for up to 64 logs in one call, and each
 * log's entry is handed to CollectLog.
 */
#include "collect_command.h"

#include <QCommandLineParser>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive.h"
#include "collector.h"
#include "command_line.h"
#include "errors.h"
#include "mrtg_config.h"
#include "program_messages.h"

namespace rodozez {
namespace {

// Once ReadCollectCommandLine returns without an answer, exactly one of config and logs is set.
struct CollectRequest {
    std::string archive;
    std::optional<std::string> config;
    std::vector<std::string> logs;
    bool verbose = false;
};

// The usage lines ReportUsageError prints after a usage error.
constexpr Usage kCollectUsage{"--collect --archive FILE [--verbose] LOGFILE...|--config MRTG.CFG",
                              "--collect --help"};

// Reads the collector's command line into `request`; returns the exit status instead when help or
// version was asked for and answered. Throws UsageError.
std::optional<int> ReadCollectCommandLine(const QStringList& arguments, CollectRequest& request) {
    QCommandLineParser parser;
    // The help text doubles as the parser's description, so --help prints it above the option
    // list.
    parser.setApplicationDescription(CollectHelpText());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Declared so that "--collect" itself, which selected this mode, parses as a known option;
    // whether it is set is never read.
    const QCommandLineOption collectOption("collect",
                                           "Store the logs' new settled rows in the archive.");
    const QCommandLineOption archiveOption("archive", "The archive file (SQLite).", "FILE");
    const QCommandLineOption configOption("config", "Collect the logs of this MRTG configuration.",
                                          "MRTG.CFG");
    const QCommandLineOption verboseOption("verbose", "Tell per log what was added.");
    for (const auto* option : {&collectOption, &archiveOption, &configOption, &verboseOption})
        parser.addOption(*option);
    parser.addPositionalArgument("LOGFILE...", "The MRTG log files to collect.");

    // Once help or version has been printed, its exit status is returned and nothing else is
    // checked.
    if (const std::optional<int> answered =
            ParseOrAnswer(parser, arguments, helpOption, versionOption))
        return answered;

    // The parser keeps every occurrence of an option, so a repeated --archive or --config is
    // refused here rather than one value being taken. A repeated --verbose is allowed.
    for (const auto* option : {&archiveOption, &configOption})
        if (parser.values(*option).size() > 1)
            throw UsageError{"--" + Bytes(option->names().constFirst()) +
                             " is given more than once"};
    if (!parser.isSet(archiveOption))
        throw UsageError{"no --archive FILE given"};
    request.archive = Bytes(parser.value(archiveOption));
    if (parser.isSet(configOption))
        request.config = Bytes(parser.value(configOption));
    request.verbose = parser.isSet(verboseOption);
    for (const QString& file : parser.positionalArguments())
        request.logs.push_back(Bytes(file));
    // Positional logs and --config exclude each other, and one of them is required.
    if (request.config && !request.logs.empty())
        throw UsageError{"LOGFILE and --config cannot be given together"};
    if (!request.config && request.logs.empty())
        throw UsageError{"no LOGFILE given"};
    return std::nullopt;
}

// The logs to collect: those given, or those of the configuration; nothing when the
// configuration fails (told on standard error).
std::optional<std::vector<std::string>> LogsToCollect(const CollectRequest& request) {
    // A configuration that fails is reported here with a full stop and becomes no list. Collect
    // then returns kRunFailed without opening the archive.
    if (!request.config)
        return request.logs;
    MrtgConfig config;
    try {
        config = ReadMrtgConfig(*request.config);
    } catch (const MrtgConfigError& e) {
        WriteError(WithFullStop(e.what()));
        return std::nullopt;
    }
    if (config.rrdtool) {
        WriteError(*request.config +
                   ": LogFormat is rrdtool: MRTG keeps its data in .rrd files, not in logs to "
                   "collect.");
        return std::nullopt;
    }
    // A configuration with no Target yields an empty list; Collect then opens the archive,
    // collects nothing and returns 0.
    std::vector<std::string> logs;
    for (const MrtgTarget& target : config.targets)
        logs.push_back(target.logPath);
    return logs;
}

int Collect(const CollectRequest& request) {
    const std::optional<std::vector<std::string>> logs = LogsToCollect(request);
    if (!logs)
        return kRunFailed;
    std::unique_ptr<Archive> archive;
    try {
        // An archive that cannot be opened stops the run before any log is read.
        archive = OpenSqliteArchive(request.archive, ArchiveMode::Collect);
    } catch (const ArchiveError& e) {
        WriteError(WithFullStop(e.what()));
        return kRunFailed;
    }
    // The archive's ends for a batch of logs at a time: one read for the batch, and its pages
    // still in SQLite's cache when each log's own transaction comes, which a batch of the whole
    // run would not leave (nor memory flat in the number of logs).
    constexpr std::size_t kBatch = 64;
    int status = 0;
    LogIdentities identities;
    std::vector<std::string> batch;
    std::optional<HeldEnds> known;
    for (std::size_t i = 0; i < logs->size(); ++i) {
        const std::string& path = (*logs)[i];
        // At each multiple of kBatch, up to 64 logs' identities are gathered and their held ends
        // read in one call. With 150 logs, batches start at 0, 64 and 128; the last holds 22 logs,
        // and log 130 uses batch[2].
        if (i % kBatch == 0) {
            batch.clear();
            for (std::size_t j = i; j < std::min(i + kBatch, logs->size()); ++j)
                batch.push_back(identities((*logs)[j]));
            try {
                known = archive->HeldEndsOf(batch);
            } catch (const ArchiveError&) {
                known.reset(); // each log then reads its end itself, and tells what fails
            }
        }
        // Without a successful batch read, `before` stays empty and CollectLog gets nullptr. With
        // one, a log missing from the result is passed with an empty heldEnd.
        std::optional<HeldBefore> before;
        if (known) {
            before = HeldBefore{batch[i % kBatch], std::nullopt};
            if (const auto it = known->find(before->log); it != known->end())
                before->heldEnd = it->second;
        }
        try {
            const CollectResult result =
                CollectLog(*archive, path, {}, before ? &*before : nullptr);
            if (request.verbose) {
                // With --verbose this prints, e.g., "a.log: 3 stretches added, archive up to N";
                // the singular " stretch" appears only when exactly one was added.
                std::string line = path + ": " + std::to_string(result.added) +
                                   (result.added == 1 ? " stretch" : " stretches") + " added";
                if (result.heldEnd)
                    line += ", archive up to " + std::to_string(*result.heldEnd);
                if (result.readOld)
                    line += " (read from the .old file: the log was missing)";
                Write(stdout, line + "\n");
            }
        } catch (const InvalidNumberError& e) {
            // InvalidNumberError is caught ahead of the general handler and reported through its
            // Message() instead of what().
            WriteError(path + ": " + WithFullStop(e.Message()));
            // A failed log marks the run failed, but the loop goes on to the next log, and the
            // status is never set back to 0.
            status = kRunFailed;
        } catch (const std::exception& e) {
            WriteError(path + ": " + WithFullStop(e.what()));
            status = kRunFailed;
        }
    }
    return status;
}

} // namespace

bool WantsCollect(const QStringList& arguments) {
    return AsksForMode(arguments, QStringLiteral("--collect"));
}

QString CollectHelpText() {
    return "With --collect, keeps every settled row of MRTG logs in an archive before MRTG "
           "averages it away:\n\n"
           "  rodozez-sum --collect --archive FILE [--verbose] LOGFILE...\n"
           "  rodozez-sum --collect --archive FILE [--verbose] --config MRTG.CFG\n\n"
           "Each log is read from its top only as far as the archive already holds it, and its "
           "new rows are stored in one transaction. MRTG's newest one or two rows change at its "
           "next run, so they wait for a later collection. Run it at least every 48 hours (a "
           "timer every 15 minutes is cheap): older rows survive in the log only as 30-minute "
           "and coarser averages, and are stored as such. The archive is an SQLite file, made "
           "when missing; a file that is not an archive is refused and left untouched. Silent "
           "on success; --verbose tells per log what was added.\n\n"
           "Exit status: 0 when every log was collected, 1 when one failed (its message is on "
           "standard error; the others are still collected), 2 for a usage error.";
}

// Only UsageError becomes the usage report; any other exception from reading the command line
// propagates to the caller.
int RunCollect(const QStringList& arguments) {
    CollectRequest request;
    try {
        if (const std::optional<int> answered = ReadCollectCommandLine(arguments, request))
            return *answered;
    } catch (const UsageError& e) {
        return ReportUsageError(e, kCollectUsage);
    }
    return Collect(request);
}

} // namespace rodozez
