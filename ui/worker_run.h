#pragma once
// A summation run on a worker thread, so that the window goes on painting while it reads: the
// report's lines come back to the GUI thread in batches, in the order the run appended them.

#include <cstddef>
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
