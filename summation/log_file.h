#pragma once
// A log file read as lines of single bytes, one line in memory at a time.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "log_file_os.h"

namespace rodozez {

// Hands out the lines of a file in order. A carriage return followed by a line feed, a lone
// carriage return and a lone line feed each end a line; a Ctrl-Z byte (26) ends the data as the
// end of the file does. A break at the very end adds no empty line. Lines have no length limit.
class LogFile {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    // Opens the file at `path` (UTF-8) for reading only; a folder is refused. `blockSize` is how
    // much is asked of the system at a time; `calls` are how it is asked. Throws FileError.
    explicit LogFile(const std::string& path, std::size_t blockSize = kBlockSize,
                     const os::FileCalls& calls = {});
    // Closes the file if Close() was not reached; a failure to close is then not reported.
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Sets `line` to the next line, without its line break, and returns true; returns false at
    // the end of the data. The text stays valid until the next call. Throws FileError.
    bool ReadLine(std::string_view& line);

    // Closes the file now. Throws FileError; the file is closed either way.
    void Close();

    // The bytes read from the file that no line has taken yet, for a reader that takes whole
    // lines from their front itself and then calls Skip. Empty while a line feed may still
    // belong to the line before (its carriage return ended the last block). Valid until the
    // next call of ReadLine or Skip.
    std::string_view Unread() const noexcept;
    // Drops the first `count` bytes of Unread(), which must be whole lines with their breaks.
    void Skip(std::size_t count) noexcept;

private:
    struct FreeBuffer {
        void operator()(char* buffer) const noexcept { std::free(buffer); }
    };

    bool Fill();
    void Grow();

    os::FileCalls m_calls;
    os::FileHandle m_file = os::kNoFile;
    std::size_t m_blockSize;
    std::unique_ptr<char, FreeBuffer> m_buffer;
    std::size_t m_capacity = 0;
    // The unread bytes are [m_begin, m_end); [m_begin, m_scan) holds no line break.
    std::size_t m_begin = 0;
    std::size_t m_scan = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;        // no byte will come after m_end: end of file or Ctrl-Z seen
    bool m_skipLineFeed = false; // the last line ended with a carriage return at m_end
};

} // namespace rodozez
