#pragma once
// A log already in memory, handed out as lines by the same rules as a LogFile, so the summary
// can be run on a text built in a test (or taken from anywhere else) without a file.

#include <cstddef>
#include <string_view>

namespace rodozez {

class LogText {
public:
    // Reads `text`, which must stay alive and unchanged while lines are read.
    explicit LogText(std::string_view text) noexcept : m_rest(text) {}

    // Sets `line` to the next line, without its line break, and returns true; returns false at
    // the end of the data. Line breaks and Ctrl-Z as for LogFile::ReadLine. Never fails.
    bool ReadLine(std::string_view& line) noexcept;

    // The bytes no line has taken yet, and dropping the first `count` of them (whole lines with
    // their breaks), for a reader that takes lines from the front itself, as from a LogFile.
    std::string_view Unread() const noexcept { return m_rest; }
    void Skip(std::size_t count) noexcept { m_rest.remove_prefix(count); }

private:
    std::string_view m_rest; // the bytes not yet handed out
};

} // namespace rodozez
