#pragma once
// How both modes of rodozez-sum, the report and the summary, end a command line that does not ask
// for a run: a usage error told in one style, and help or version answered by returning, so that
// only main leaves the program.

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <optional>
#include <string>

namespace rodozez {

// A command line that cannot be run: the message, as the user will read it after the program's
// name.
struct UsageError {
    std::string message;
};

// A mode's usage lines: its synopsis after the program's name, and how to ask for its help.
struct Usage {
    const char* synopsis;    // "[--start WHEN] [--end WHEN] LOGFILE"
    const char* helpCommand; // "--help"
};

// Writes "rodozez-sum: MESSAGE" and the usage lines on standard error; returns the usage error's
// exit status.
int ReportUsageError(const UsageError& error, const Usage& usage);

// Parses `arguments` with `parser`, throwing UsageError for what the parser refuses. When help
// or version is asked for, writes it on standard output and returns the exit status to leave
// with; otherwise nothing.
std::optional<int> ParseOrAnswer(QCommandLineParser& parser, const QStringList& arguments,
                                 const QCommandLineOption& helpOption,
                                 const QCommandLineOption& versionOption);

// Whether the arguments (the program's name first) name `mode` ("--summary", "--check", ...)
// among the options, before any "--" that ends them.
bool AsksForMode(const QStringList& arguments, const QString& mode);

// Whether what was written on standard output failed to arrive (a full disk, a closed pipe).
bool OutputFailed();

} // namespace rodozez
