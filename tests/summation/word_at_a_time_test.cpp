// The helpers that read and write many bytes at a time, each held to the plain rule it speeds
// up: the byte classifier to its predicates, the digit reader and writers to one digit at a
// time, and the line reader to the rule's own loop.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "byte_kinds.h"
#include "fast_digits.h"
#include "line_breaks.h"

namespace rodozez {
namespace {

// Each of the 256 byte values is set at each of the sixteen places, and the block's masks for
// AtMost, Equal and Digits are compared with PlainMaskOf16, which applies the one-byte predicate
// place by place; ASSERT stops at the first mismatch and names the value and limit.
TEST(SixteenBytes, GivesEveryByteValueItsKindAtEveryPlace) {
    // Every byte value at each of the sixteen places, among neighbours of other kinds.
    for (unsigned place = 0; place < 16; ++place) {
        for (unsigned value = 0; value < 256; ++value) {
            char bytes[16];
            for (unsigned i = 0; i < 16; ++i)
                bytes[i] = static_cast<char>((value + 97 * i) & 0xFF);
            bytes[place] = static_cast<char>(value);
            const SixteenBytes block(bytes);
            // The limits include both ends of the byte range and both sides of 127/128, where a
            // byte read as a signed char changes sign.
            for (const unsigned limitValue : {0u, 9u, 26u, 32u, 127u, 128u, 255u}) {
                const auto limit = static_cast<unsigned char>(limitValue);
                ASSERT_EQ(block.AtMost(limit), PlainMaskOf16(bytes,
                                                             [limit](unsigned char byte) {
                                                                 return byte_kind::AtMost(byte,
                                                                                          limit);
                                                             }))
                    << "value " << value << " limit " << unsigned{limit};
            }
            // Zero and 0xFF are both wanted here, so equality is checked at the two ends of the
            // byte range as well as at ordinary punctuation.
            for (const char wanted : {' ', ',', '"', '\0', '\xff'}) {
                ASSERT_EQ(block.Equal(wanted), PlainMaskOf16(bytes,
                                                             [wanted](unsigned char byte) {
                                                                 return byte_kind::Equal(byte,
                                                                                         wanted);
                                                             }))
                    << "value " << value;
            }
            ASSERT_EQ(block.Digits(), PlainMaskOf16(bytes, byte_kind::Digit)) << "value " << value;
        }
    }
}

// The value of `text`'s digits, one at a time.
std::uint64_t PlainValue(std::string_view text) {
    // Digits are folded left to right; for example "0042" goes 0, 0, 4, 42, so leading zeros add
    // nothing.
    std::uint64_t value = 0;
    for (const char digit : text)
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    return value;
}

// `value` as "%10d" writes it, one digit at a time.
std::string PlainTenPlaces(std::uint64_t value) {
    std::string digits;
    do {
        // Digits come out lowest first and are each inserted at the front; the do-while makes 0
        // give "0" rather than an empty string.
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    // Shorter results are padded on the left with spaces to ten places; longer ones keep every
    // digit, so 12345678901 stays eleven characters.
    return digits.size() < 10 ? std::string(10 - digits.size(), ' ') + digits : digits;
}

// Values at every length and at the edges where a lane or a word fills up.
std::vector<std::uint64_t> SampleValues(std::uint64_t below) {
    std::vector<std::uint64_t> values = {0, 1, 9, 10, 99, 100, 9999, 10000, 99999999, 100000000};
    // Each power of ten under `below` adds itself and both neighbours; with `below` at 10^10 this
    // runs from 9, 10, 11 up to 999999999, 1000000000, 1000000001.
    for (std::uint64_t power = 10; power < below; power *= 10) {
        values.push_back(power - 1);
        values.push_back(power);
        values.push_back(power + 1);
    }
    // A fixed seed makes the same values, and so any failure, repeat on every run.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i)
        values.push_back(random() % below >> (random() % 50));
    // Any value at or above `below` is dropped, so each caller sees only values under its own
    // bound.
    std::erase_if(values, [below](std::uint64_t value) { return value >= below; });
    return values;
}

TEST(FastDigits, ReadUpTo10DigitsReadsWhatOneDigitAtATimeReads) {
    for (const std::uint64_t value : SampleValues(10'000'000'000u)) {
        const std::string digits = std::to_string(value);
        // Each value is read with zero up to as many leading zeros as keep it at ten digits, so
        // 12345 is read as "12345" through "0000012345".
        for (std::size_t zeros = 0; digits.size() + zeros <= 10; ++zeros) {
            // Leading zeros, and other bytes after the digits that must not count.
            std::string text = std::string(zeros, '0') + digits;
            const auto count = static_cast<unsigned>(text.size());
            // The bytes after `count` include digits, so reading even one byte past the field
            // would change the result.
            text += " 9x\n0000000";
            ASSERT_EQ(fast::ReadUpTo10Digits(text.data(), count),
                      PlainValue(std::string_view(text).substr(0, count)))
                << text;
        }
    }
}

TEST(FastDigits, WritersWriteWhatOneDigitAtATimeWrites) {
    for (const std::uint64_t value : SampleValues(10'000'000'000'000'000u)) {
        char written[32];
        // Filling with '#' first shows which bytes the writer touched.
        std::memset(written, '#', sizeof written);
        // The returned size is compared too, so values of more than ten digits must come out in
        // full with no padding.
        const std::size_t size = fast::WriteAtLeastTenPlaces(written, value);
        ASSERT_EQ(std::string(written, size), PlainTenPlaces(value));
        if (value < 10'000'000'000u) {
            std::memset(written, '#', sizeof written);
            fast::WriteTenPlaces(written, value);
            ASSERT_EQ(std::string(written, 10), PlainTenPlaces(value));
            ASSERT_EQ(written[10], '#'); // exactly ten bytes
        }
        if (value < 100'000'000u) {
            // Lanes and value are checked as a round trip, only for values under 10^8 that fit
            // eight digits.
            const std::uint64_t lanes = fast::EightDigitLanes(static_cast<std::uint32_t>(value));
            ASSERT_EQ(fast::EightDigitsValue(lanes), value);
        }
    }
}

TEST(FastDigits, WriteDecimalWritesWhatToCharsWrites) {
    std::vector<std::uint64_t> values = SampleValues(10'000'000'000'000'000'000u);
    // The loop stops after 10^18, because 10^19 fails the test while still fitting in 64 bits, so
    // `power` never wraps.
    for (std::uint64_t power = 1; power <= 1'000'000'000'000'000'000u; power *= 10) {
        for (const std::uint64_t near : {power - 1, power, power + 1})
            values.push_back(near);
    }
    values.push_back(std::numeric_limits<std::uint64_t>::max());
    for (const std::uint64_t value : values) {
        char written[40];
        char wanted[40];
        const char* const end = fast::WriteDecimal(written, value);
        // std::to_chars is the reference, giving the shortest decimal form with no padding.
        const char* const wantedEnd = std::to_chars(wanted, wanted + sizeof wanted, value).ptr;
        ASSERT_EQ(std::string_view(written, end), std::string_view(wanted, wantedEnd)) << value;
        // The same value as a signed one, and its negative.
        for (const std::int64_t signedValue :
             {static_cast<std::int64_t>(value), -static_cast<std::int64_t>(value >> 1),
              std::numeric_limits<std::int64_t>::min()}) {
            const char* const signedEnd = fast::WriteDecimal(written, signedValue);
            const char* const wantedSigned =
                std::to_chars(wanted, wanted + sizeof wanted, signedValue).ptr;
            ASSERT_EQ(std::string_view(written, signedEnd), std::string_view(wanted, wantedSigned));
        }
    }
}

TEST(FastDigits, CopyTenPlacesRightAlignsTheFieldsOwnText) {
    for (const std::uint64_t value : SampleValues(10'000'000'000u)) {
        std::string from = std::to_string(value);
        const auto count = static_cast<unsigned>(from.size());
        // Spaces after the digits stand for the rest of a field that `count` excludes.
        from += "        ";
        char written[24];
        fast::CopyTenPlaces(written, from.data(), count);
        ASSERT_EQ(std::string(written, 10), PlainTenPlaces(value));
    }
}

// The lines TakeLine gives for `text`.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Each TakeLine call consumes from `text` and fills `line` until it returns false.
    for (std::string_view line; TakeLine(text, line);)
        lines.push_back(line);
    return lines;
}

TEST(TakeLine, EndsLinesAndTheDataByTheRule) {
    using V = std::vector<std::string_view>;
    struct Case {
        std::string_view text;
        V lines;
    };
    // CR LF, a lone CR and a lone LF each end one line; a final break adds no empty line; 0x1A
    // ends the data and everything after it is dropped; tabs and other control bytes stay inside
    // the line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\r\n\rb", {"a", "", "", "b"}},
        {"a\r", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\x1a"
         "b",
         {"a"}},
        {"a\n\x1a\nb", {"a"}},
        {"\x1a", {}},
        {"a\tb\x01\x19 c\r\n", {"a\tb\x01\x19 c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.text), c.lines) << testing::PrintToString(std::string(c.text));
}

TEST(BreakSize, LeavesALastCarriageReturnUndecided) {
    EXPECT_EQ(BreakSize("\n"), 1u);
    EXPECT_EQ(BreakSize("\r\n"), 2u);
    EXPECT_EQ(BreakSize("\rx"), 1u);
    EXPECT_EQ(BreakSize("\r\r"), 1u);
    // A CR at the end of the text gives 0, because whether an LF follows is not yet known; a CR
    // followed by anything else is a one-byte break.
    EXPECT_EQ(BreakSize("\r"), 0u);
}

} // namespace
} // namespace rodozez
