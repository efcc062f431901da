/*
 * Implements StdoutLog's batching. Append and AppendLines gather text in m_pending and decide when
 * to pass it on. Write is the one place bytes reach the stream, and the one place a failure is
 * found. A failure sets m_failed, and from then on Append, AppendLines, Flush and Write all return
 * at once. So a caller's Flush after the throw writes nothing.
 */
#include "stdout_log.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace rodozez {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::chrono::milliseconds kMaxDelay{100};
// Lines between looks at the clock, which would otherwise cost more than copying the line.
constexpr unsigned kLinesPerClockCheck = 64;

} // namespace

StdoutLog::StdoutLog(std::FILE* out)
    : m_out(out), m_eachLine(isatty(fileno(out)) != 0),
      m_lastFlush(std::chrono::steady_clock::now()) {
    // Leaves room for a full block plus one more line, so a line of up to 4096 bytes added to an
    // almost full block does not reallocate.
    m_pending.reserve(kBlockSize + 4096);
}

void StdoutLog::Append(std::string_view line) {
    if (m_failed)
        return;
    m_pending.append(line);
    m_pending.push_back('\n');
    if (m_eachLine || m_pending.size() >= kBlockSize)
        Flush();
    else if (++m_linesSinceCheck == kLinesPerClockCheck) {
        m_linesSinceCheck = 0;
        if (std::chrono::steady_clock::now() - m_lastFlush >= kMaxDelay)
            Flush();
    }
}

void StdoutLog::AppendLines(std::string_view lines) {
    if (m_failed)
        return;
    // The block joins m_pending only if the total stays under a block. Otherwise it is written
    // straight after what gathered before it, so a large block is never copied.
    if (!m_eachLine && m_pending.size() + lines.size() < kBlockSize) {
        m_pending.append(lines);
        if (std::chrono::steady_clock::now() - m_lastFlush >= kMaxDelay)
            Flush();
        return;
    }
    Flush();
    Write(lines); // no copy into the pending block
}

void StdoutLog::Flush() {
    if (m_failed)
        return;
    Write(m_pending);
    m_pending.clear();
}

void StdoutLog::Write(std::string_view bytes) {
    if (m_failed)
        return;
    // Cleared so that a failure which sets no errno gives the message without a stale reason.
    errno = 0;
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), m_out);
    // The fflush counts too: fwrite can succeed into the stdio buffer, and the failure of a closed
    // pipe or a full disk may show only when the buffer is flushed.
    const bool ok = written == bytes.size() && std::fflush(m_out) == 0;
    // Set even when the write fails, so the 100 ms delay is measured from the last attempt.
    m_lastFlush = std::chrono::steady_clock::now();
    if (!ok) {
        const int code = errno;
        m_failed = true;
        throw OutputError(std::string("cannot write the report to standard output") +
                          (code != 0 ? std::string(": ") + std::strerror(code) : std::string()));
    }
}

} // namespace rodozez
