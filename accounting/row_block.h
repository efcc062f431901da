#pragma once
// Rows of a printer written into a block of bytes and handed to the output a block at a time,
// numbers by the word-at-a-time digit writer: a row of many figures costs a few stores, not the
// growing of a string per field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "fast_digits.h"
#include "summary_formats.h"

namespace rodozez {

class RowBlock {
public:
    // Fields longer than this go to the output by themselves.
    static constexpr std::size_t kLongestField = 64;

    // What is written reaches `out` at Flush, which the writer calls when its rows are done.
    explicit RowBlock(std::string& out) noexcept : m_out(out), m_pos(m_bytes) {}
    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;

    void Put(char c) {
        Room();
        *m_pos++ = c;
    }
    void Put(std::string_view text) {
        if (text.size() > kLongestField) {
            Flush();
            m_out += text;
            return;
        }
        Room();
        std::memcpy(m_pos, text.data(), text.size());
        m_pos += text.size();
    }
    void PutNumber(std::int64_t value) {
        Room();
        m_pos = fast::WriteDecimal(m_pos, value);
    }
    void PutNumber(std::uint64_t value) {
        Room();
        m_pos = fast::WriteDecimal(m_pos, value);
    }
    // Hands what is written to the output.
    void Flush() {
        m_out.append(m_bytes, static_cast<std::size_t>(m_pos - m_bytes));
        m_pos = m_bytes;
    }

private:
    // Room for one more field, of at most kLongestField bytes (a number takes 25 at most).
    void Room() {
        if (m_bytes + sizeof m_bytes - m_pos < static_cast<std::ptrdiff_t>(kLongestField))
            Flush();
    }

    std::string& m_out;
    char* m_pos;
    char m_bytes[16 * 1024];
};

// The text of the instant written last, as a printer escapes it: a row's end is the next row's
// start, so half the instants are written again straight away. An instant's text depends on the
// instant alone.
class LastInstant {
public:
    // `escape` appends a text as the printer writes it.
    using Escape = void (*)(std::string& out, std::string_view text);
    LastInstant(InstantText instantText, Escape escape)
        : m_instantText(std::move(instantText)), m_escape(escape) {}

    // Puts the (escaped) text of `second` into `block`.
    void Put(RowBlock& block, std::int64_t second) {
        if (!m_have || second != m_second) {
            m_text.clear();
            m_instantText(second, m_text);
            m_escaped.clear();
            m_escape(m_escaped, m_text);
            m_have = true;
            m_second = second;
        }
        block.Put(m_escaped);
    }

private:
    InstantText m_instantText;
    Escape m_escape;
    bool m_have = false;
    std::int64_t m_second = 0;
    std::string m_text;
    std::string m_escaped;
};

} // namespace rodozez
