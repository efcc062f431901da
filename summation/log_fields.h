#pragma once
// How one log line is cut into fields, and how a field's text is read as an integer.
// Lines are byte strings: every byte value passes through unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rodozez {

// The fields of one line, in the order they stand in it. A field is a view: into the line that
// was split where its text stands there as it is, else (a quoted field with a doubled quote) into
// the list's own storage. Every field stays valid until the next SplitFields on this list, and
// as long as the line's text is neither changed nor freed (a LogFile line: until the next
// ReadLine). One list serves a whole run: its storage is kept, so once the list has grown,
// splitting a line allocates nothing.
class FieldList {
public:
    std::size_t Size() const noexcept { return m_size; }
    std::string_view operator[](std::size_t index) const noexcept { return m_fields[index]; }

    void Clear() noexcept {
        m_size = 0;
        m_unescaped.clear();
    }

    // A copy of the fields, for tests and diagnostics; the run never needs it.
    std::vector<std::string> ToVector() const {
        return {m_fields.begin(), m_fields.begin() + static_cast<std::ptrdiff_t>(m_size)};
    }

private:
    friend void SplitFields(std::string_view line, FieldList& fields, std::size_t maxFields);
    friend bool SplitPlainLine(std::string_view line, FieldList& fields, std::size_t maxFields);

    void Append(std::string_view field) {
        if (m_size == m_grown) {
            m_fields.emplace_back();
            m_grown = m_fields.size();
        }
        m_fields[m_size++] = field;
    }

    std::vector<std::string_view> m_fields; // the first m_size are this line's
    std::size_t m_size = 0;
    std::size_t m_grown = 0; // m_fields.size(), kept apart for the check of every field
    std::string m_unescaped; // the texts of this line's quoted fields that held a doubled quote
};

// Empties `fields`, then appends the fields of `line` to it. Bytes 1 to 32 are blanks, a comma
// ends a field, a double quote opening a field quotes it, and a byte 0 ends the line. Never fails.
void SplitFields(std::string_view line, FieldList& fields);

// As above, but stops once `maxFields` fields are in the list: the first fields are those of the
// whole split. A run needs only four, and a line of millions of fields then costs no memory.
void SplitFields(std::string_view line, FieldList& fields, std::size_t maxFields);

// Reads `text` as a signed 32-bit integer: spaces, then decimal with an optional sign, or
// hexadecimal after "$", "x", "X", "0x" or "0X" (its bit pattern). Throws InvalidNumberError.
std::int32_t ParseInt32(std::string_view text);

// Reads `text` as a signed 64-bit integer: spaces, an optional sign, then decimal or hexadecimal
// after "$", "0x" or "0X" (negated in two's complement after "-"). Throws InvalidNumberError.
std::int64_t ParseInt64(std::string_view text);

// Reads a log entry's rate: ParseInt32's value for every text that ParseInt32 accepts; for a text
// it refuses only because the value lies outside 32 bits (a fast link's rate), ParseInt64's value.
// Throws InvalidNumberError, with ParseInt32's message, for every other text.
std::int64_t ParseRate(std::string_view text);

} // namespace rodozez
