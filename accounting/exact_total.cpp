/*
 * Keeps exact sums of 64-bit values in two int64 parts, a high part counting units of 10^18 and a
 * low part from 0 to 10^18 - 1, and prints or converts them. Add splits each value into quotient
 * and remainder, moves a negative remainder into range and carries overflow of the low part into
 * the high one. AppendText prints the high part followed by the low part padded to 18 digits,
 * writing a negative sum as its magnitude; ToInt64 checks the range before recombining.
 * CombinedRow::Add feeds one row's totals into several such sums.
 */
#include "exact_total.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "fast_digits.h"

namespace rodozez {

namespace {

constexpr std::int64_t kBillion = 1'000'000'000'000'000'000; // 10^18

// `value` (0 to 10^18 - 1) with leading zeros to 18 digits.
void AppendPadded(std::string& out, std::int64_t value) {
    // An int64 has at most 19 digits and a sign, so 24 bytes are enough.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // A value below 10^18 has at most 18 digits, so the pad is never negative: 42 gets 16 zeros.
    out.append(18 - static_cast<std::size_t>(end - digits), '0');
    out.append(digits, end);
}

} // namespace

void AppendNumber(std::string& out, long long value) {
    char digits[32]; // the writer stores eight bytes at a time
    const char* const end = fast::WriteDecimal(digits, static_cast<std::int64_t>(value));
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void ExactTotal::Add(std::int64_t value) noexcept {
    std::int64_t high = value / kBillion;
    std::int64_t low = value % kBillion; // -(10^18 - 1) to 10^18 - 1
    // Makes low non-negative: adding -5 gives high -1 and low 10^18 - 5, since -10^18 + 10^18 - 5
    // = -5.
    if (low < 0) {
        low += kBillion;
        --high;
    }
    m_low += low; // below 2 * 10^18 < 2^63
    if (m_low >= kBillion) {
        m_low -= kBillion;
        ++high;
    }
    m_high += high; // 10^18 a step: 9 * 10^18 additions before it could overflow
}

void ExactTotal::AppendText(std::string& out) const {
    if (m_high >= 0) {
        if (m_high > 0) {
            AppendNumber(out, m_high);
            AppendPadded(out, m_low);
        } else {
            AppendNumber(out, m_low);
        }
        return;
    }
    // Negative: the size is (-high - 1) * 10^18 + (10^18 - low), or -high * 10^18.
    const std::int64_t high = m_low == 0 ? -m_high : -m_high - 1;
    const std::int64_t low = m_low == 0 ? 0 : kBillion - m_low;
    out += '-';
    if (high == 0) {
        AppendNumber(out, low);
    } else {
        AppendNumber(out, high);
        AppendPadded(out, low);
    }
}

long double ExactTotal::Value() const noexcept {
    return static_cast<long double>(m_high) * 1e18L + static_cast<long double>(m_low);
}

std::optional<std::int64_t> ExactTotal::ToInt64() const noexcept {
    // high * 10^18 + low within [-2^63, 2^63 - 1]: high from -10 to 9, checked at the ends.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Ranges the high part first so the multiplications below cannot overflow.
    if (m_high > kMax / kBillion || m_high < kMin / kBillion - 1)
        return std::nullopt;
    if (m_high >= 0)
        return m_high > (kMax - m_low) / kBillion ? std::nullopt
                                                  : std::optional(m_high * kBillion + m_low);
    // Negative: high * 10^18 is at least kMin when high >= kMin / 10^18 (truncated toward 0).
    const std::int64_t highPart = m_high + 1;      // >= kMin / 10^18
    const std::int64_t lowPart = m_low - kBillion; // -(10^18) to -1
    if (highPart < kMin / kBillion || (highPart * kBillion < kMin - lowPart))
        return std::nullopt;
    return highPart * kBillion + lowPart;
}

void CombinedRow::Add(const PeriodTotals& row) noexcept {
    // The INT64_MAX and INT64_MIN defaults make the first row set both ends.
    start = std::min(start, row.start);
    end = std::max(end, row.end);
    in.Add(row.inBytes);
    out.Add(row.outBytes);
    both.Add(row.inBytes);
    both.Add(row.outBytes);
    covered.Add(row.coveredSeconds);
    span += static_cast<long double>(row.end) - static_cast<long double>(row.start);
}

} // namespace rodozez
