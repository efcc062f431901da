#include "log_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace rodozez {

namespace {

constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kCtrlZ = 26; // the old end-of-text mark; nothing after it is data

} // namespace

LogFile::LogFile(const std::string& path, std::size_t blockSize)
    : m_blockSize(std::max<std::size_t>(blockSize, 1)) {
    Grow(); // first, so that a failure here cannot leave the file open
    m_file = os::OpenForReading(path);
}

LogFile::~LogFile() {
    if (m_file != os::kNoFile)
        os::CloseFileQuietly(m_file);
}

void LogFile::Close() {
    if (m_file != os::kNoFile)
        os::CloseFile(std::exchange(m_file, os::kNoFile));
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
    const std::size_t got = os::ReadSome(m_file, buffer + m_end, m_capacity - m_end);
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    m_end += got;
    return true;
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
        for (; m_scan < m_end; ++m_scan) {
            const auto byte = static_cast<unsigned char>(buffer[m_scan]);
            if (byte > kCtrlZ)
                continue; // almost every byte of a log: one test and on
            if (byte == kLineFeed || byte == kCarriageReturn || byte == kCtrlZ)
                break;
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
