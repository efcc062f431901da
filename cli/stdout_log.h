#pragma once
// The report log of the command line: each appended line, with "\n", on standard output.

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "log_summation.h"

namespace rodozez {

// Standard output could not be written (a full disk, a closed pipe reader).
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Collects lines and writes them in large blocks. On a terminal every line is written at once,
// as someone is watching; elsewhere (a file, a pipe, /dev/null) lines are written when 64 KiB
// have gathered or, looking every 64 lines, 100 ms have passed since the last write, and
// whatever is left by Flush.
// A million-line report then costs a few hundred writes instead of a million.
class StdoutLog final : public ReportLog {
public:
    explicit StdoutLog(std::FILE* out);
    void Append(std::string_view line) override;
    // A block of lines is written as it is, once what gathered before it is out, unless it is
    // small enough to gather too.
    void AppendLines(std::string_view lines) override;
    // Writes what has gathered. Throws OutputError when the output fails; after that the log
    // drops all further lines, so the caller can still report the failure and stop.
    void Flush();

private:
    void Write(std::string_view bytes);

    std::FILE* m_out;
    bool m_eachLine;
    bool m_failed = false;
    unsigned m_linesSinceCheck = 0;
    std::string m_pending;
    std::chrono::steady_clock::time_point m_lastFlush;
};

} // namespace rodozez
