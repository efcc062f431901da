#include "fast_entries.h"

#include <bit>
#include <cstring>

#include "fast_digits.h"
#include "line_breaks.h"
#include "usual_lines.h"

namespace rodozez {

namespace {

using fast::FastDateTime;
using fast::kLookahead;
using fast::UsualLine;
using fast::UsualLines;

// Report lines gather in a block of this size before they go to the log in one call; each
// line has kLineRoom bytes of room, more than the longest it writes and the slack of its stores.
constexpr std::size_t kOutBlock = 128 * 1024;
constexpr std::size_t kLineRoom = 256;

// Byte counts below this are written here; wider ones, and the wrap-around beyond 2^63, are the
// reference path's.
constexpr std::int64_t kSixteenDigits = 10'000'000'000'000'000;

// A field of the line in the ten places of "%10d": its own digits copied when they are the
// number's text as "%d" writes it (no leading zero), else its value written.
inline void WriteField(char* to, const char* text, unsigned digits, std::uint32_t value) noexcept {
    if (text[0] == '0' && digits > 1)
        fast::WriteTenPlaces(to, value);
    else
        fast::CopyTenPlaces(to, text, digits);
}

// The entry line, kEntryPattern filled, and its line feed at `to`, each
// piece stored at its place in order, so a store's slack is written over by the next piece;
// returns the end.
char* WriteEntryLine(char* to, const UsualLine& line, std::uint32_t rateIn, std::uint32_t rateOut,
                     const FastDateTime& dateTime, std::uint64_t inBytes,
                     std::uint64_t outBytes) noexcept {
    to[0] = '[';
    WriteField(to + 1, line.text, line.stampDigits, line.stamp);
    to[11] = ',';
    WriteField(to + 12, line.rateInText, line.rateInDigits, rateIn);
    to[22] = ',';
    WriteField(to + 23, line.rateOutText, line.rateOutDigits, rateOut);
    std::memcpy(to + 33, "]->", 3);
    std::size_t characters = 0;
    char* pos = dateTime.Write(to + 36, line.stamp, characters);
    // %-17s: spaces up to 17 characters; a 32-byte block of them covers any shortfall.
    std::memset(pos, ' ', 32);
    pos += characters < 17 ? 17 - characters : 0;
    std::memcpy(pos, " IN:", 4);
    pos += 4 + fast::WriteAtLeastTenPlaces(pos + 4, inBytes);
    std::memcpy(pos, ", OUT:", 6);
    pos += 6 + fast::WriteAtLeastTenPlaces(pos + 6, outBytes);
    *pos = '\n';
    return pos + 1;
}

std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

} // namespace

FastEntries::FastEntries(const RegionalSettings& settings, std::int64_t firstStamp,
                         std::int64_t lastStamp)
    : m_firstStamp(firstStamp), m_lastStamp(lastStamp) {
    // The word-at-a-time readers assume the first byte of a word is its lowest.
    if constexpr (std::endian::native == std::endian::little)
        m_dateTime = fast::FastDateTime::For(settings);
    if (m_dateTime)
        m_out = std::make_unique<char[]>(kOutBlock + kLineRoom);
}

std::size_t FastEntries::Take(std::string_view bytes, RunState& run, ReportLog& log) {
    if (!m_dateTime || bytes.size() < kLookahead)
        return 0;
    UsualLines lines(bytes);
    UsualLine line{};
    while (lines.Next(line)) {
        const auto time = static_cast<std::int32_t>(line.stamp);
        // From -(2^32 - 1) to 2^31 - 1, and rates below 10^9: the products stay under 2^61.
        const std::int64_t interval = std::int64_t{run.prevTime} - time;
        if (!run.firstEntry && interval > 0 && time >= m_firstStamp && time <= m_lastStamp) {
            const auto rateIn = static_cast<std::uint32_t>(
                fast::ReadUpTo10Digits(line.rateInText, line.rateInDigits));
            const auto rateOut = static_cast<std::uint32_t>(
                fast::ReadUpTo10Digits(line.rateOutText, line.rateOutDigits));
            const std::int64_t inBytes = std::int64_t{rateIn} * interval;
            const std::int64_t outBytes = std::int64_t{rateOut} * interval;
            if (inBytes >= kSixteenDigits || outBytes >= kSixteenDigits ||
                !m_dateTime->Prepare(line.stamp))
                break; // a wider number or a long date: the reference path writes that line
            run.totalIn = WrappingAdd(run.totalIn, inBytes);
            run.totalOut = WrappingAdd(run.totalOut, outBytes);
            char* const to = m_out.get() + m_outSize;
            m_outSize =
                static_cast<std::size_t>(WriteEntryLine(to, line, rateIn, rateOut, *m_dateTime,
                                                        static_cast<std::uint64_t>(inBytes),
                                                        static_cast<std::uint64_t>(outBytes)) -
                                         m_out.get());
            if (m_outSize >= kOutBlock)
                Flush(log);
        }
        run.prevTime = time;
        run.firstEntry = false;
        lines.Take();
    }
    Flush(log);
    return lines.Taken();
}

void FastEntries::Flush(ReportLog& log) {
    if (m_outSize == 0)
        return;
    const std::size_t size = m_outSize;
    m_outSize = 0; // whatever the log does with them, they are handed over once
    log.AppendLines(std::string_view(m_out.get(), size));
}

} // namespace rodozez
