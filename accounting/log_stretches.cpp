// Which of a log's entries make a stretch, and which of their fields are read (summary.h).

#include "log_stretches.h"

#include <algorithm>
#include <bit>

#include "errors.h"
#include "usual_lines.h"

namespace rodozez {

namespace {
constexpr std::int64_t kFirstSecond = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max();

// The fast path reads words with their first byte lowest.
bool FastOn(const LogStretchOptions& options) {
    return options.fast && std::endian::native == std::endian::little;
}
} // namespace

LogStretches::LogStretches(const std::string& path, const SummaryRange& range,
                           LogStretchOptions options)
    : m_low(range.start.value_or(kFirstSecond)), m_high(range.end.value_or(kLastSecond)),
      m_options(options), m_fastOn(FastOn(options)) {
    m_file.emplace(path, options.blockSize, options.calls);
}

LogStretches::LogStretches(std::string_view text, const SummaryRange& range,
                           LogStretchOptions options)
    : m_text(text), m_low(range.start.value_or(kFirstSecond)),
      m_high(range.end.value_or(kLastSecond)), m_options(options), m_fastOn(FastOn(options)) {}

bool LogStretches::ReadLine(std::string_view& line) {
    return m_file ? m_file->ReadLine(line) : m_text.ReadLine(line);
}

void LogStretches::Close() {
    if (m_file)
        m_file->Close();
}

bool LogStretches::TakeFast() {
    const std::string_view bytes = m_file ? m_file->Unread() : m_text.Unread();
    if (bytes.size() < fast::kLookahead)
        return false;
    if (m_havePending && !m_pendingRead) {
        // The pending entry came from the reference reading, its rates kept as text; a rate it
        // cannot read may never be needed, so that line stays with the reference reading.
        try {
            m_fastPending.inRate = ParseRate(m_pendingIn);
            m_fastPending.outRate = ParseRate(m_pendingOut);
            if (m_options.readMaximaBeyond != std::numeric_limits<std::uint64_t>::max()) {
                m_fastPending.inMax = ParseRate(m_pendingInMax);
                m_fastPending.hasOutMax = m_pendingFields >= 5;
                if (m_fastPending.hasOutMax)
                    m_fastPending.outMax = ParseRate(m_pendingOutMax);
            }
        } catch (const InvalidNumberError&) {
            return false;
        }
        m_pendingRead = true;
    }
    m_fastPending.have = m_havePending;
    m_fastPending.time = m_pendingTime;
    const FastTake take = TakeUsualStretches(bytes, m_low, m_high, m_options.readMaximaBeyond,
                                             m_fastPending, m_batch, kBatch);
    if (m_file)
        m_file->Skip(take.bytes);
    else
        m_text.Skip(take.bytes);
    m_havePending = m_fastPending.have;
    m_pendingTime = m_fastPending.time;
    m_pendingRead = m_havePending;
    m_batchNext = 0;
    m_batchSize = take.stretches;
    return take.bytes > 0;
}

bool LogStretches::Next(Stretch& stretch) {
    const bool maxima = m_options.readMaximaBeyond != std::numeric_limits<std::uint64_t>::max();
    std::string_view line;
    for (;;) {
        if (m_batchNext < m_batchSize) {
            stretch = m_batch[m_batchNext++];
            return true;
        }
        if (m_fastOn && TakeFast())
            continue;
        if (!ReadLine(line))
            return false;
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
            stretch.inRate = m_pendingRead ? m_fastPending.inRate : ParseRate(m_pendingIn);
            stretch.outRate = m_pendingRead ? m_fastPending.outRate : ParseRate(m_pendingOut);
            stretch.inMax.reset();
            stretch.outMax.reset();
            const std::uint64_t length =
                static_cast<std::uint64_t>(pendingTime) - static_cast<std::uint64_t>(time);
            if (length > m_options.readMaximaBeyond && m_pendingRead) {
                stretch.inMax = m_fastPending.inMax;
                if (m_fastPending.hasOutMax)
                    stretch.outMax = m_fastPending.outMax;
            } else if (length > m_options.readMaximaBeyond) {
                stretch.inMax = ParseRate(m_pendingInMax);
                if (m_pendingFields >= 5)
                    stretch.outMax = ParseRate(m_pendingOutMax);
            }
        }
        m_havePending = true;
        m_pendingRead = false;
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
}

} // namespace rodozez
