// Which of a log's entries make a stretch, and which of their fields are read (summary.h).

#include "log_stretches.h"

#include <algorithm>

namespace rodozez {

namespace {
constexpr std::int64_t kFirstSecond = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max();
} // namespace

LogStretches::LogStretches(const std::string& path, const SummaryRange& range,
                           LogStretchOptions options)
    : m_low(range.start.value_or(kFirstSecond)), m_high(range.end.value_or(kLastSecond)),
      m_options(options) {
    m_file.emplace(path);
}

LogStretches::LogStretches(std::string_view text, const SummaryRange& range,
                           LogStretchOptions options)
    : m_text(text), m_low(range.start.value_or(kFirstSecond)),
      m_high(range.end.value_or(kLastSecond)), m_options(options) {}

bool LogStretches::ReadLine(std::string_view& line) {
    return m_file ? m_file->ReadLine(line) : m_text.ReadLine(line);
}

void LogStretches::Close() {
    if (m_file)
        m_file->Close();
}

bool LogStretches::Next(Stretch& stretch) {
    const bool maxima = m_options.readMaximaBeyond != std::numeric_limits<std::uint64_t>::max();
    std::string_view line;
    while (ReadLine(line)) {
        SplitFields(line, m_fields, maxima ? 5 : 4); // later fields are never read
        if (m_fields.Size() < 4)
            continue; // MRTG's first line, or an empty one
        const std::int64_t time = ParseInt64(m_fields[0]);
        const bool had = m_havePending;
        const std::int64_t pendingTime = m_pendingTime;
        // Only the stretch (time, pendingTime] with seconds in [low, high) is handed out;
        // empty unless time is older.
        const bool inRange = had && std::max(time, m_low) < std::min(pendingTime, m_high);
        if (inRange) {
            stretch.from = time;
            stretch.to = pendingTime;
            stretch.inRate = ParseRate(m_pendingIn);
            stretch.outRate = ParseRate(m_pendingOut);
            stretch.inMax.reset();
            stretch.outMax.reset();
            const std::uint64_t length =
                static_cast<std::uint64_t>(pendingTime) - static_cast<std::uint64_t>(time);
            if (length > m_options.readMaximaBeyond) {
                stretch.inMax = ParseRate(m_pendingInMax);
                if (m_pendingFields >= 5)
                    stretch.outMax = ParseRate(m_pendingOutMax);
            }
        }
        m_havePending = true;
        m_pendingTime = time;
        m_pendingIn.assign(m_fields[1]); // the strings' storage is reused: no allocation
        m_pendingOut.assign(m_fields[2]);
        m_pendingFields = m_fields.Size();
        if (maxima) {
            m_pendingInMax.assign(m_fields[3]);
            if (m_pendingFields >= 5)
                m_pendingOutMax.assign(m_fields[4]);
        }
        if (inRange)
            return true;
    }
    return false;
}

} // namespace rodozez
