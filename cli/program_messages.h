#pragma once
// What both modes of rodozez-sum, the report and the summary, share: the program's name, its
// exit statuses, and how an argument and a message cross between Qt and the byte streams.

#include <QString>

#include <cstdio>
#include <string>

namespace rodozez {

constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;
constexpr char kProgram[] = "rodozez-sum";

// The bytes of an argument, as the user gave them (arguments arrive as Latin-1, byte for byte).
inline std::string Bytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// Writes `text` to `stream` at once, so that it keeps its place among the other stream's lines.
inline void Write(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// Writes "rodozez-sum: MESSAGE" as a line on standard error.
inline void WriteError(const std::string& message) {
    Write(stderr, std::string(kProgram) + ": " + message + "\n");
}

} // namespace rodozez
