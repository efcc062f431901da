#pragma once
// The summation run: reads an MRTG log once, counts the entries within a date range and
// appends the report, line by line, to a report log.

#include <cstddef>
#include <string>
#include <string_view>

#include "date_time.h"
#include "log_file_os.h"
#include "regional_settings.h"

namespace rodozez {

// The report line of a counted entry: its time stamp, rates, date and time, and byte counts.
// The fast path writes the same line at fixed places (fast_entries.cpp).
inline constexpr std::string_view kEntryPattern = "[%10d,%10d,%10d]->%-17s IN:%10d, OUT:%10d";

// Where a run's report goes: the window's memo, standard output, or a list in a test.
class ReportLog {
public:
    virtual ~ReportLog() = default;
    // Appends one line; an empty text appends an empty line.
    virtual void Append(std::string_view line) = 0;
    // Appends each line of `lines`, every one ended by a line feed that is not part of it: the
    // fast path hands over its lines so, many at a time. Appends them one by one unless a log
    // has a quicker way.
    virtual void AppendLines(std::string_view lines);
};

// Which way a run reads its entries.
enum class EntryPath {
    Fast,      // the usual lines through the fast path, every other line as the rules state it
    Reference, // every line as the rules state it (to compare the fast path against)
};

// How a run reads: what tests and benchmarks vary, the program never.
struct RunOptions {
    os::FileCalls calls;                   // reach the system for the file; a test may stand in
    EntryPath entryPath = EntryPath::Fast; // to hold the fast path to the reference path
    std::size_t blockSize = 64 * 1024;     // asked of the system at a time: a test varies it to
                                           // put the edges of blocks at every place of a line
};

// Reads the log file at `path` (UTF-8) and appends the report of the entries whose time lies from
// `startDate` to `endDate`, both included, its dates, times and fractions written as `settings`
// say: the caller reads the regional settings, so one run sees one record throughout. Throws
// FileError or InvalidNumberError, which end the run; the lines appended before stay, and the
// file is closed.
void ParseLogFile(const std::string& path, TDateTime startDate, TDateTime endDate,
                  const RegionalSettings& settings, ReportLog& log, const RunOptions& options = {});

} // namespace rodozez
