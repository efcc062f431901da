/*
 * Implements the line endings shared by the report, summary and collector modes. ParseOrAnswer
 * parses once; for help or version it writes the answer and returns status 0, and ReportUsageError
 * writes the message and usage lines and returns status 2. AsksForMode scans the raw arguments
 * before any parser exists, so main can choose a mode first.
 */
#include "command_line.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

#include "program_messages.h"

namespace rodozez {

int ReportUsageError(const UsageError& error, const Usage& usage) {
    WriteError(error.message);
    Write(stderr, std::string("Usage: ") + kProgram + " " + usage.synopsis + "\nTry '" + kProgram +
                      " " + usage.helpCommand + "' for more information.\n");
    return kUsageError;
}

std::optional<int> ParseOrAnswer(QCommandLineParser& parser, const QStringList& arguments,
                                 const QCommandLineOption& helpOption,
                                 const QCommandLineOption& versionOption) {
    if (!parser.parse(arguments))
        throw UsageError{Bytes(parser.errorText())};
    // In the local encoding, as QCommandLineParser's own showHelp and showVersion write them.
    QString answer;
    if (parser.isSet(helpOption))
        answer = parser.helpText();
    else if (parser.isSet(versionOption))
        answer = QCoreApplication::applicationName() + ' ' +
                 QCoreApplication::applicationVersion() + '\n';
    else
        return std::nullopt;
    const QByteArray bytes = answer.toLocal8Bit();
    Write(stdout, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return 0;
}

bool OutputFailed() {
    return std::ferror(stdout) != 0;
}

bool AsksForMode(const QStringList& arguments, const QString& mode) {
    // Starts at 1 to skip the program's name. A "--" ends the search, so in "rodozez-sum --
    // --summary" the text "--summary" is a file name, not the mode.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--")
            return false;
        if (arguments[i] == mode)
            return true;
    }
    return false;
}

} // namespace rodozez
