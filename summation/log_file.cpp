#include "log_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "byte_kinds.h"
#include "line_breaks.h"

namespace rodozez {

namespace {

// The position of the first byte below 27 (one that may end a line or the data) from `from`
// on, or `end`. A log line is almost all digits and blanks, so this passes over it sixteen bytes
// at a time.
std::size_t NextLowByte(const char* buffer, std::size_t from, std::size_t end) noexcept {
    while (end - from >= 16) {
        const std::uint32_t low = SixteenBytes(buffer + from).AtMost(kCtrlZ);
        if (low != 0)
            return from + static_cast<std::size_t>(std::countr_zero(low));
        from += 16;
    }
    for (; from < end; ++from) {
        if (byte_kind::AtMost(static_cast<unsigned char>(buffer[from]), kCtrlZ))
            break;
    }
    return from;
}

} // namespace

LogFile::LogFile(const std::string& path, std::size_t blockSize, const os::FileCalls& calls)
    : m_calls(calls), m_blockSize(std::max<std::size_t>(blockSize, 1)) {
    // An empty name names no file. Windows answers it as a path that is not valid (3); POSIX
    // would say the file is missing, so the answer is given here, the same on every platform.
    if (path.empty())
        ThrowFileError(FileFault::InvalidName, 0);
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
            if (EndsLineOrData(byte))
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
            const std::size_t breakSize =
                BreakSize(std::string_view(buffer + m_scan, m_end - m_scan));
            m_skipLineFeed = breakSize == 0; // whether a line feed follows is in the next block
            m_begin = m_scan = m_scan + std::max<std::size_t>(breakSize, 1);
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
