#pragma once
// A summation run on a worker thread, so that the window goes on painting while it reads: the
// report's lines come back to the GUI thread in batches, in the order the run appended them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "log_summation.h"

namespace rodozez {

// Lines of a report, one after another, each followed by a line break, as one block of bytes.
class ReportBatch {
public:
    void Add(std::string_view line) {
        m_bytes += line;
        m_bytes += '\n';
    }
    // Lines already in that form, each followed by '\n'.
    void AddLines(std::string_view lines) { m_bytes += lines; }
    // The lines, each followed by '\n'.
    std::string_view Text() const noexcept { return m_bytes; }
    std::size_t Bytes() const noexcept { return m_bytes.size(); }
    bool Empty() const noexcept { return m_bytes.empty(); }
    // Empties the batch and keeps its memory for the next lines.
    void Clear() noexcept { m_bytes.clear(); }
    void Swap(ReportBatch& other) noexcept { m_bytes.swap(other.m_bytes); }

private:
    std::string m_bytes;
};

// What a run over the whole of a log reports, within a few percent: a report line for each of
// its lines, of the length of an entry line. Read from the log's size and the lines in its
// first 64 KB; nothing when the log cannot be read. `path` is UTF-8.
struct ReportSize {
    std::int64_t bytes = 0;
    std::int64_t lines = 0;
};
ReportSize EstimateReportSize(const std::string& path);

// Runs `run` on a worker thread with a report log whose lines reach `show`, on the calling
// thread, a batch at a time and in the order appended. Meanwhile the calling thread's event
// loop runs without user input, which waits until the run is over as it would behind a run on
// this thread: windows paint, timers fire. Returns when the run has ended and all its lines
// have been shown; then rethrows what the run threw, if anything (or what `show` threw). The
// run's lines are held in at most two batches of about 1 MB at a time: the one being filled
// and the one being shown.
void RunInWorker(const std::function<void(ReportLog&)>& run,
                 const std::function<void(const ReportBatch&)>& show);

} // namespace rodozez
