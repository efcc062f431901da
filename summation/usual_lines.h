#pragma once
// The usual MRTG entry line, recognised a window of bytes at a time: the shape that the fast
// readers of a log (the report's and the summary's) take themselves, leaving every other line to
// the reference path. Both read a block of a log through these, so the shape is stated once.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_kinds.h"
#include "fast_digits.h"
#include "line_breaks.h"

namespace rodozez::fast {

// A line is looked at only when this many bytes of the block lie ahead of it, so that every
// fixed-size load below stays inside the block without a check.
inline constexpr std::size_t kLookahead = 64;

// What the first 32 bytes of a line are, one bit a byte, the first byte lowest.
struct ByteKinds {
    std::uint32_t blanks; // bytes 0 to 32: what ends a field, or the line
    std::uint32_t spaces;
    std::uint32_t digits;
};

// The three kinds, sixteen bytes at a time.
inline ByteKinds KindsOf32(const char* pos) noexcept {
    ByteKinds kinds{};
    for (unsigned half = 0; half < 2; ++half) {
        const SixteenBytes bytes(pos + 16 * half);
        const unsigned shift = 16 * half;
        kinds.blanks |= bytes.AtMost(32) << shift;
        kinds.spaces |= bytes.Equal(' ') << shift;
        kinds.digits |= bytes.Digits() << shift;
    }
    return kinds;
}

// Where the 64 bytes at `pos` are below 27, one bit a byte, the first byte lowest: every line
// feed, carriage return and Ctrl-Z among them, and the rarer other control bytes, which the
// caller passes over. Found for a whole window at a time, ahead of the lines, so that finding the
// next line is a bit scan and not a search that waits for the line before.
inline std::uint64_t LowBytesOf64(const char* pos) noexcept {
    std::uint64_t low = 0;
    for (unsigned quarter = 0; quarter < 4; ++quarter)
        low |= std::uint64_t{SixteenBytes(pos + 16 * quarter).AtMost(kCtrlZ)} << (16 * quarter);
    return low;
}

// The bytes below 27 of a block, in order, found a window of 64 bytes at a time; no further than
// a whole window before the block's end.
class LowByteScanner {
public:
    LowByteScanner(const char* begin, const char* end) noexcept
        : m_window(begin), m_end(end), m_low(LowBytesOf64(begin)) {}

    // The next one, or nullptr.
    const char* Next() noexcept {
        while (m_low == 0) {
            m_window += 64;
            if (m_end - m_window < 64)
                return nullptr;
            m_low = LowBytesOf64(m_window);
        }
        const char* const low = m_window + std::countr_zero(m_low);
        m_low &= m_low - 1;
        return low;
    }

private:
    const char* m_window; // the 64 bytes that m_low describes
    const char* m_end;
    std::uint64_t m_low;
};

// A usual line: "T A B F...": a time stamp T of 1 to 10 digits whose value is at most 2^31 - 1,
// rates A and B of 1 to 9 digits, each followed by exactly one space, then a field that starts
// with a digit; what follows that digit is never read by the run. The split then gives these
// four fields and maybe more, ParseInt64 reads T as its own 32-bit stamp, and ParseRate reads A
// and B as their 32-bit values: no sign, no prefix and no more than 9 digits leave nothing for a
// range check to refuse or widen.
struct UsualLine {
    std::uint32_t stamp;
    unsigned stampDigits;
    unsigned rateInDigits;
    unsigned rateOutDigits;
    const char* text;
    const char* rateInText;
    const char* rateOutText;
    const char* end; // the line break, once UsualLines::Next has found the line whole
};

// Reads the line at `pos` as a usual line; false for any other. The line ends at a line break,
// and the 64 bytes from `pos` are readable.
inline bool ReadUsualLine(const char* pos, UsualLine& line) noexcept {
    const ByteKinds kinds = KindsOf32(pos);
    // The first three blanks must be single spaces ending three nonempty digit runs, and a digit
    // must follow the third: no line break comes before that digit, as none is a digit or space.
    std::uint32_t blanks = kinds.blanks;
    const auto first = static_cast<unsigned>(std::countr_zero(blanks));
    blanks &= blanks - 1;
    const auto second = static_cast<unsigned>(std::countr_zero(blanks));
    blanks &= blanks - 1;
    const auto third = static_cast<unsigned>(std::countr_zero(blanks)); // 32 when none
    if (third >= 31)
        return false;
    const std::uint32_t upToThird = (std::uint32_t{2} << third) - 1;
    if (((kinds.digits | kinds.spaces) & upToThird) != upToThird ||
        ((kinds.digits >> (third + 1)) & 1u) == 0)
        return false;
    line.stampDigits = first;
    line.rateInDigits = second - first - 1;
    line.rateOutDigits = third - second - 1;
    if (line.stampDigits - 1 > 9 || line.rateInDigits - 1 > 8 || line.rateOutDigits - 1 > 8)
        return false; // an empty field (two spaces, a leading space) wraps around to large
    const std::uint64_t stamp = ReadUpTo10Digits(pos, line.stampDigits);
    if (stamp > 0x7FFF'FFFFu)
        return false; // its 32-bit stamp would be negative, or wrap
    line.stamp = static_cast<std::uint32_t>(stamp);
    line.text = pos;
    line.rateInText = pos + first + 1;
    line.rateOutText = pos + second + 1;
    return true;
}

// The usual lines at the front of a block, one after the other, each with its line break: the
// walk both fast readers make. It stops at the first line it cannot show to be usual and whole,
// at a Ctrl-Z (the end of the data is the reference path's to find), and within 64 bytes of the
// end; the rest of the block is then the reference path's, or the next block's.
class UsualLines {
public:
    // `bytes` must hold at least kLookahead bytes.
    explicit UsualLines(std::string_view bytes) noexcept
        : m_begin(bytes.data()), m_end(bytes.data() + bytes.size()), m_lineStart(m_begin),
          m_next(m_begin), m_scanner(m_begin, m_end) {}

    // Reads the line after those taken into `line` and returns true when it is usual; the caller
    // then takes it, or stops.
    bool Next(UsualLine& line) noexcept {
        while (const char* const lineBreak = m_scanner.Next()) {
            const auto byte = static_cast<unsigned char>(*lineBreak);
            if (lineBreak < m_lineStart)
                continue; // the line feed of a CR LF pair already taken
            if (byte == kCtrlZ)
                return false;
            if (!EndsLineOrData(byte))
                continue; // a control byte within the line
            const std::size_t breakSize =
                BreakSize(std::string_view(lineBreak, static_cast<std::size_t>(m_end - lineBreak)));
            if (breakSize == 0)
                return false; // whether a line feed follows is in the next block
            if (m_end - m_lineStart < static_cast<std::ptrdiff_t>(kLookahead) ||
                !ReadUsualLine(m_lineStart, line))
                return false;
            line.end = lineBreak;
            m_next = lineBreak + breakSize;
            return true;
        }
        return false;
    }

    // Takes the line Next read, with its line break.
    void Take() noexcept { m_lineStart = m_next; }

    // How many bytes from the front of the block the lines taken hold.
    std::size_t Taken() const noexcept { return static_cast<std::size_t>(m_lineStart - m_begin); }

private:
    const char* m_begin;
    const char* m_end;
    const char* m_lineStart; // of the line not yet taken
    const char* m_next;      // after the line Next read
    LowByteScanner m_scanner;
};

} // namespace rodozez::fast
