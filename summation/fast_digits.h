#pragma once
// Decimal digits read and written a machine word at a time, for the fast path of a run. Each
// helper reads or writes fixed-size blocks; the caller guarantees the room around them.

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace rodozez::fast {

inline constexpr std::uint64_t kEachByte = 0x0101'0101'0101'0101u;

// The eight bytes at `pos` as one word, the first byte lowest (little-endian machines only;
// the fast path is not taken elsewhere).
inline std::uint64_t Load8(const char* pos) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, pos, sizeof word);
    return word;
}

inline void Store8(char* pos, std::uint64_t word) noexcept {
    std::memcpy(pos, &word, sizeof word);
}

inline void Store2(char* pos, std::uint16_t pair) noexcept {
    std::memcpy(pos, &pair, sizeof pair);
}

// The value of eight digit values (0 to 9) in one word, the most significant lowest: pairs, then
// fours, then all eight are combined in parallel lanes by three multiplications.
inline std::uint32_t EightDigitsValue(std::uint64_t word) noexcept {
    word = word * 10 + (word >> 8); // pairs of digits in the even bytes: 0 to 99
    word = (((word & 0x0000'00FF'0000'00FFu) * (100 + (1000000ull << 32))) +
            (((word >> 16) & 0x0000'00FF'0000'00FFu) * (1 + (10000ull << 32)))) >>
           32;
    return static_cast<std::uint32_t>(word); // 0 to 99999999
}

// The value of the `count` (1 to 8) digits at `pos`, which are known to be digits; the eight
// bytes from `pos` must be readable. The bytes after the digits are shifted out of the word:
// subtracting '0' from them may borrow, but a borrow only runs towards the bytes shifted out.
inline std::uint32_t ReadUpTo8Digits(const char* pos, unsigned count) noexcept {
    const std::uint64_t word = (Load8(pos) - kEachByte * '0') << (8 * (8 - count));
    return EightDigitsValue(word);
}

// The value of the `count` (1 to 10) digits at `pos`, as above.
inline std::uint64_t ReadUpTo10Digits(const char* pos, unsigned count) noexcept {
    if (count <= 8)
        return ReadUpTo8Digits(pos, count);
    // The last eight whole, and the one or two before them.
    const std::uint64_t low = EightDigitsValue(Load8(pos + count - 8) - kEachByte * '0');
    const unsigned first = static_cast<unsigned>(pos[0] - '0');
    const std::uint64_t high =
        count == 10 ? first * 10u + static_cast<unsigned>(pos[1] - '0') : first;
    return high * 100'000'000u + low;
}

// The eight decimal digits of `value` (below 10^8) as digit values 0 to 9 in one word, the most
// significant lowest: the halves, the quarters, then the single digits are split in parallel
// lanes, one multiplication each instead of a division per digit.
inline std::uint64_t EightDigitLanes(std::uint32_t value) noexcept {
    // Lanes of 32 bits: the high four digits (lowest), then the low four; each below 10^4.
    std::uint64_t lanes = (value / 10000) | (std::uint64_t{value % 10000} << 32);
    // x * 10486 >> 20 is x / 100 for x below 10^4 (the product stays in its lane).
    const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000'007F'0000'007Fu;
    lanes = hundreds | ((lanes - hundreds * 100) << 16); // lanes of 16 bits, each below 100
    // x * 103 >> 10 is x / 10 for x below 100 (the product stays in its lane).
    const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F'000F'000F'000Fu;
    return tens | ((lanes - tens * 10) << 8); // lanes of 8 bits, each 0 to 9
}

// "00" to "99", two bytes each.
struct DigitPairs {
    std::uint16_t pairs[100];
    constexpr DigitPairs() : pairs() {
        for (unsigned i = 0; i < 100; ++i)
            pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | (('0' + i % 10) << 8));
    }
};
inline constexpr DigitPairs kDigitPairs;

// "  ", " 1" .. " 9", "10" .. "99": the first two places of a right-aligned ten-place field.
struct LeadingPairs {
    std::uint16_t pairs[100];
    constexpr LeadingPairs() : pairs() {
        for (unsigned i = 0; i < 100; ++i) {
            const unsigned tens = i < 10 ? ' ' : '0' + i / 10;
            const unsigned ones = i == 0 ? ' ' : '0' + i % 10;
            pairs[i] = static_cast<std::uint16_t>(tens | (ones << 8));
        }
    }
};
inline constexpr LeadingPairs kLeadingPairs;

// Writes `value` (below 10^10) right-aligned in ten places at `pos`, as "%10d" writes it. The
// leading zeros of the last eight places become spaces by one subtraction under a mask, when
// the first two places are blank; writes exactly ten bytes.
inline void WriteTenPlaces(char* pos, std::uint64_t value) noexcept {
    const auto high = static_cast<std::uint32_t>(value / 100'000'000u); // 0 to 99
    const auto low = static_cast<std::uint32_t>(value % 100'000'000u);
    const std::uint64_t lanes = EightDigitLanes(low);
    // Leading zero digits are the lowest zero lanes; a value of 0 keeps its last digit.
    const int zeros = lanes == 0 ? 7 : std::countr_zero(lanes) / 8; // 0 to 7
    const std::uint64_t leading = (std::uint64_t{1} << (8 * zeros)) - 1;
    const std::uint64_t blanks = high == 0 ? leading & (kEachByte * ('0' - ' ')) : 0;
    Store2(pos, kLeadingPairs.pairs[high]);
    Store8(pos + 2, lanes + kEachByte * '0' - blanks);
}

// Writes `value` (below 10^16) as "%10d" writes it: right-aligned in ten places, or in as many
// places as it has digits when it has more; returns how many. Up to 16 bytes at `pos` are
// written. The leading word's zero lanes are shifted out, and the last eight digits are stored
// over the zero bytes that the shift brings in.
inline std::size_t WriteAtLeastTenPlaces(char* pos, std::uint64_t value) noexcept {
    if (value < 10'000'000'000u) {
        WriteTenPlaces(pos, value);
        return 10;
    }
    const std::uint64_t high = EightDigitLanes(static_cast<std::uint32_t>(value / 100'000'000u));
    const int zeros = std::countr_zero(high) / 8; // 0 to 5: the high half is at least 100
    Store8(pos, (high + kEachByte * '0') >> (8 * zeros));
    Store8(pos + 8 - zeros,
           EightDigitLanes(static_cast<std::uint32_t>(value % 100'000'000u)) + kEachByte * '0');
    return static_cast<std::size_t>(16 - zeros);
}

// Writes the `count` (1 to 10) digits at `from`, which do not start with a 0 unless alone,
// right-aligned in ten places at `pos`: the field's own text, copied instead of converted. Up to
// eight bytes after the ten places are written over; the caller writes what belongs there
// afterwards. The eight bytes from `from` must be readable.
inline void CopyTenPlaces(char* pos, const char* from, unsigned count) noexcept {
    constexpr std::uint64_t kSpaces = kEachByte * ' ';
    Store8(pos, kSpaces);
    Store2(pos + 8, static_cast<std::uint16_t>(kSpaces));
    Store8(pos + 10 - count, Load8(from));
    if (count > 8)
        Store8(pos + 2, Load8(from + count - 8));
}

// Writes `value` in as many digits as it has, as std::to_chars does, at `pos`; returns the end.
// Up to 24 bytes from `pos` are written over. Eight digits at a time: the leading ones shifted
// down past their zero lanes, the rest whole.
inline char* WriteDecimal(char* pos, std::uint64_t value) noexcept {
    if constexpr (std::endian::native != std::endian::little)
        return std::to_chars(pos, pos + 20, value).ptr; // the lanes are little-endian words
    if (value < 100'000'000u) {
        const std::uint64_t lanes = EightDigitLanes(static_cast<std::uint32_t>(value));
        const int zeros = lanes == 0 ? 7 : std::countr_zero(lanes) / 8; // a 0 keeps its digit
        Store8(pos, (lanes + kEachByte * '0') >> (8 * zeros));
        return pos + 8 - zeros;
    }
    pos = WriteDecimal(pos, value / 100'000'000u); // below 1.9 * 10^11, then below 1,900
    Store8(pos,
           EightDigitLanes(static_cast<std::uint32_t>(value % 100'000'000u)) + kEachByte * '0');
    return pos + 8;
}

// The same for a signed value, with a '-' before a negative one; up to 25 bytes written over.
inline char* WriteDecimal(char* pos, std::int64_t value) noexcept {
    if (value >= 0)
        return WriteDecimal(pos, static_cast<std::uint64_t>(value));
    *pos++ = '-';
    return WriteDecimal(pos, std::uint64_t{0} - static_cast<std::uint64_t>(value));
}

} // namespace rodozez::fast
