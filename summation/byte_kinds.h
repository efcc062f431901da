#pragma once
// Which of sixteen bytes are of a kind (below a limit, one value, a decimal digit), one bit a
// byte, the first byte lowest: the one classifier that the line and field scanners build on.
// The plain statement of each kind is a byte_kind predicate and PlainMaskOf16, which the portable
// branch is; where the machine has SSE2 the same masks come from one comparison each. Building with
// RODOZEZ_PORTABLE takes the portable branch on every machine, so that the tables of the fast path
// run over it too.

#include <cstdint>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(RODOZEZ_PORTABLE)
#include <emmintrin.h>
#define RODOZEZ_BYTE_KINDS_SSE2 1
#endif

namespace rodozez {

// The kinds, a byte at a time: the rules the masks below are held to.
namespace byte_kind {
constexpr bool AtMost(unsigned char byte, unsigned char limit) noexcept {
    return byte <= limit;
}
constexpr bool Equal(unsigned char byte, char value) noexcept {
    return byte == static_cast<unsigned char>(value);
}
constexpr bool Digit(unsigned char byte) noexcept {
    return byte >= '0' && byte <= '9';
}
} // namespace byte_kind

// The mask of the sixteen bytes from `pos` for which `isOfKind` holds, a byte at a time.
template <class Kind> std::uint32_t PlainMaskOf16(const char* pos, Kind isOfKind) noexcept {
    std::uint32_t mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        mask |= std::uint32_t{isOfKind(static_cast<unsigned char>(pos[i]))} << i;
    return mask;
}

class SixteenBytes {
public:
    // The sixteen bytes from `pos`, which must all be readable.
    explicit SixteenBytes(const char* pos) noexcept {
#ifdef RODOZEZ_BYTE_KINDS_SSE2
        m_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos));
#else
        for (unsigned i = 0; i < 16; ++i)
            m_bytes[i] = pos[i];
#endif
    }

    // Those from 0 to `limit`.
    std::uint32_t AtMost(unsigned char limit) const noexcept {
#ifdef RODOZEZ_BYTE_KINDS_SSE2
        // A byte is at most `limit` exactly when the unsigned minimum of the two is the byte.
        const __m128i bound = _mm_set1_epi8(static_cast<char>(limit));
        return Mask(_mm_cmpeq_epi8(_mm_min_epu8(m_bytes, bound), m_bytes));
#else
        return PlainMaskOf16(
            m_bytes, [limit](unsigned char byte) { return byte_kind::AtMost(byte, limit); });
#endif
    }

    // Those equal to `value`.
    std::uint32_t Equal(char value) const noexcept {
#ifdef RODOZEZ_BYTE_KINDS_SSE2
        return Mask(_mm_cmpeq_epi8(m_bytes, _mm_set1_epi8(value)));
#else
        return PlainMaskOf16(m_bytes,
                             [value](unsigned char byte) { return byte_kind::Equal(byte, value); });
#endif
    }

    // Those from '0' to '9'.
    std::uint32_t Digits() const noexcept {
#ifdef RODOZEZ_BYTE_KINDS_SSE2
        // A digit is a byte whose distance above '0', wrapping, is at most 9.
        const __m128i fromZero = _mm_sub_epi8(m_bytes, _mm_set1_epi8('0'));
        return Mask(_mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero));
#else
        return PlainMaskOf16(m_bytes, byte_kind::Digit);
#endif
    }

private:
#ifdef RODOZEZ_BYTE_KINDS_SSE2
    static std::uint32_t Mask(__m128i matches) noexcept {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(matches));
    }

    __m128i m_bytes;
#else
    char m_bytes[16];
#endif
};

} // namespace rodozez
