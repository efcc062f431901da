#include "log_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace rodozez {

namespace {

constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kCtrlZ = 26; // the old end-of-text mark; nothing after it is data

// The position of the first byte below 27 (one that may end a line or the data) from `from`
// on, or `end`. A log line is almost all digits and blanks, so this passes over it sixteen bytes
// at a time where the machine has 16-byte vectors, else eight.
std::size_t NextLowByte(const char* buffer, std::size_t from, std::size_t end) noexcept {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i highest = _mm_set1_epi8(static_cast<char>(kCtrlZ));
    while (end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + from));
        // A byte is below 27 exactly when the unsigned minimum of it and 26 is the byte itself.
        const auto low = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes)));
        if (low != 0)
            return from + static_cast<std::size_t>(std::countr_zero(low));
        from += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kEachByte = 0x0101010101010101u;
        constexpr std::uint64_t kHighBits = 0x8080808080808080u;
        while (end - from >= sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, buffer + from, sizeof word);
            // The lowest high bit left set is that of the first byte below 27: bytes before
            // it are 27 or more, so nothing borrows until that byte, and a byte of 128 or more
            // loses its bit to ~word.
            const std::uint64_t low = (word - kEachByte * (kCtrlZ + 1)) & ~word & kHighBits;
            if (low != 0)
                return from + static_cast<std::size_t>(std::countr_zero(low)) / 8;
            from += sizeof word;
        }
    }
    for (; from < end; ++from) {
        if (static_cast<unsigned char>(buffer[from]) <= kCtrlZ)
            break;
    }
    return from;
}

} // namespace

LogFile::LogFile(const std::string& path, std::size_t blockSize, const os::FileCalls& calls)
    : m_calls(calls), m_blockSize(std::max<std::size_t>(blockSize, 1)) {
    Grow(); // first, so that a failure here cannot leave the file open
    m_file = m_calls.open(path);
}

LogFile::~LogFile() {
    if (m_file != os::kNoFile)
        m_calls.closeQuietly(m_file);
}

void LogFile::Close() {
    if (m_file != os::kNoFile)
        m_calls.close(std::exchange(m_file, os::kNoFile));
}

// realloc, because a large buffer then usually grows in place: a long line costs about its
// own size in memory, not that plus the copy a new[] and move would need.
void LogFile::Grow() {
    const std::size_t capacity = m_capacity + std::max(m_capacity / 2, m_blockSize);
    char* grown = static_cast<char*>(std::realloc(m_buffer.get(), capacity));
    if (grown == nullptr)
        throw std::bad_alloc();
    (void)m_buffer.release();
    m_buffer.reset(grown);
    m_capacity = capacity;
}

// Reads more bytes after the unfinished line, which first moves to the front of the buffer.
// Returns false, changing nothing, once no more bytes will come.
bool LogFile::Fill() {
    if (m_atEnd)
        return false;
    char* buffer = m_buffer.get();
    if (m_begin > 0) {
        std::memmove(buffer, buffer + m_begin, m_end - m_begin);
        m_scan -= m_begin;
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_end == m_capacity) {
        Grow();
        buffer = m_buffer.get();
    }
    const std::size_t got = m_calls.read(m_file, buffer + m_end, m_capacity - m_end);
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    m_end += got;
    return true;
}

std::string_view LogFile::Unread() const noexcept {
    if (m_skipLineFeed)
        return {};
    return std::string_view(m_buffer.get() + m_begin, m_end - m_begin);
}

void LogFile::Skip(std::size_t count) noexcept {
    m_begin += count;
    m_scan = m_begin; // the bytes after whole lines are not yet searched
}

bool LogFile::ReadLine(std::string_view& line) {
    if (m_skipLineFeed) { // the line feed of a CR LF pair split between two blocks
        m_skipLineFeed = false;
        if (m_begin < m_end || Fill()) {
            if (static_cast<unsigned char>(m_buffer.get()[m_begin]) == kLineFeed)
                m_scan = ++m_begin;
        }
    }
    for (;;) {
        const char* buffer = m_buffer.get();
        while ((m_scan = NextLowByte(buffer, m_scan, m_end)) < m_end) {
            const auto byte = static_cast<unsigned char>(buffer[m_scan]);
            if (byte == kLineFeed || byte == kCarriageReturn || byte == kCtrlZ)
                break;
            ++m_scan;
        }
        if (m_scan < m_end) {
            line = std::string_view(buffer + m_begin, m_scan - m_begin);
            const auto byte = static_cast<unsigned char>(buffer[m_scan]);
            if (byte == kCtrlZ) {
                m_begin = m_end = m_scan;
                m_atEnd = true;
                return !line.empty(); // at the start of a line it ends the data like the end
            }
            std::size_t next = m_scan + 1;
            if (byte == kCarriageReturn) {
                if (next == m_end)
                    m_skipLineFeed = true;
                else if (static_cast<unsigned char>(buffer[next]) == kLineFeed)
                    ++next;
            }
            m_begin = m_scan = next;
            return true;
        }
        if (!Fill()) {
            if (m_begin == m_end)
                return false;
            line = std::string_view(m_buffer.get() + m_begin, m_end - m_begin);
            m_begin = m_scan = m_end;
            return true;
        }
    }
}

} // namespace rodozez
