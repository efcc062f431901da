#include "period_calendar.h"

#include <stdexcept>

namespace rodozez {

namespace {

constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kFirstSecond = std::numeric_limits<std::int64_t>::min();

// `value` modulo `length` (positive), from 0 to length - 1, for any value: % alone keeps the
// sign of `value`.
std::int64_t FloorModulo(std::int64_t value, std::int64_t length) noexcept {
    const std::int64_t remainder = value % length; // from -(length - 1) to length - 1
    return remainder < 0 ? remainder + length : remainder;
}

} // namespace

FixedLengthPeriods::FixedLengthPeriods(std::int64_t length, std::int64_t origin)
    : m_length(length) {
    if (length <= 0)
        throw std::invalid_argument("a period must last at least one second");
    m_originOffset = FloorModulo(origin, length);
}

std::int64_t FixedLengthPeriods::Offset(std::int64_t second) const noexcept {
    // Both terms from 0 to m_length - 1, so neither the difference nor the sum can overflow.
    const std::int64_t offset = FloorModulo(second, m_length) - m_originOffset;
    return offset < 0 ? offset + m_length : offset;
}

std::int64_t FixedLengthPeriods::PeriodStart(std::int64_t second) const {
    const std::int64_t offset = Offset(second);
    // The first period is cut short where the seconds begin.
    return second < kFirstSecond + offset ? kFirstSecond : second - offset;
}

std::int64_t FixedLengthPeriods::NextPeriodStart(std::int64_t periodStart) const {
    // From 1 to m_length: a period cut short at the first second still ends where it would.
    const std::int64_t toNext = m_length - Offset(periodStart);
    return periodStart > kLastSecond - toNext ? kLastSecond : periodStart + toNext;
}

} // namespace rodozez
