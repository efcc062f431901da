// The summary's charging: how each stretch's seconds are split among the periods, and the exact
// arithmetic (summary.h states it in words; log_stretches.cpp says which seconds an entry
// covers).

#include "summary.h"

#include <algorithm>
#include <limits>

#include "period_table.h"

namespace rodozez {

namespace {

constexpr std::int64_t kFirstSecond = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max();

enum class Quantity { InBytes, OutBytes, CoveredSeconds };

[[noreturn]] void ThrowTotalOverflow(Quantity quantity) {
    switch (quantity) {
    case Quantity::InBytes:
        throw TotalOverflowError("Incoming bytes do not fit in 64 bits");
    case Quantity::OutBytes:
        throw TotalOverflowError("Outgoing bytes do not fit in 64 bits");
    case Quantity::CoveredSeconds:
        break;
    }
    throw TotalOverflowError("Covered seconds do not fit in 64 bits");
}

std::int64_t CheckedAdd(std::int64_t a, std::int64_t b, Quantity quantity) {
    if (b > 0 ? a > kLastSecond - b : a < kFirstSecond - b)
        ThrowTotalOverflow(quantity);
    return a + b;
}

// rate * seconds, for seconds of 1 or more.
std::int64_t CheckedMultiply(std::int64_t rate, std::int64_t seconds, Quantity quantity) {
    // Both below 2^31 in size, as nearly always: the product is below 2^62, and no division.
    constexpr std::int64_t kSmall = std::int64_t{1} << 31;
    const bool small = seconds < kSmall && rate < kSmall && rate > -kSmall;
    if (!small && (rate > kLastSecond / seconds || rate < kFirstSecond / seconds))
        ThrowTotalOverflow(quantity);
    return rate * seconds;
}

// The length of [from, to), from < to: from 1 to 2^64 - 1, exact in unsigned arithmetic.
std::int64_t Length(std::int64_t from, std::int64_t to) {
    const std::uint64_t length = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    if (length > static_cast<std::uint64_t>(kLastSecond))
        ThrowTotalOverflow(Quantity::CoveredSeconds);
    return static_cast<std::int64_t>(length);
}

// Charges an entry's rates for the seconds [from, to), from < to, split among the periods that
// hold them, the newest part first.
void Charge(PeriodTable& table, std::int64_t from, std::int64_t to, std::int64_t rateIn,
            std::int64_t rateOut) {
    while (to > from) {
        PeriodTotals& period = table.PeriodHolding(to - 1);
        const std::int64_t begin = std::max(from, period.start);
        const std::int64_t seconds = Length(begin, to);
        period.coveredSeconds =
            CheckedAdd(period.coveredSeconds, seconds, Quantity::CoveredSeconds);
        period.inBytes = CheckedAdd(
            period.inBytes, CheckedMultiply(rateIn, seconds, Quantity::InBytes), Quantity::InBytes);
        period.outBytes =
            CheckedAdd(period.outBytes, CheckedMultiply(rateOut, seconds, Quantity::OutBytes),
                       Quantity::OutBytes);
        to = begin;
    }
}

} // namespace

PeriodCharge::PeriodCharge(const PeriodCalendar& calendar, const SummaryRange& range)
    : m_table(std::make_unique<PeriodTable>(calendar)), m_range(range),
      m_low(range.start.value_or(kFirstSecond)), m_high(range.end.value_or(kLastSecond)),
      m_oldestCovered(kLastSecond), m_newestCovered(kFirstSecond) {}

PeriodCharge::~PeriodCharge() = default;

void PeriodCharge::Add(const Stretch& stretch) {
    // An open side cuts nothing off; the covered seconds decide afterwards where it falls.
    const std::int64_t from = std::max(stretch.from, m_low);
    const std::int64_t to = std::min(stretch.to, m_high);
    if (from >= to)
        return;
    Charge(*m_table, from, to, stretch.inRate, stretch.outRate);
    m_oldestCovered = std::min(m_oldestCovered, from);
    m_newestCovered = std::max(m_newestCovered, to);
}

std::vector<PeriodTotals> PeriodCharge::Rows() const {
    const std::int64_t start = m_range.start.value_or(m_oldestCovered);
    const std::int64_t end = m_range.end.value_or(m_newestCovered);
    if (start >= end)
        return {}; // an empty range, or an open side and nothing covered
    return m_table->Rows(start, end);
}

std::vector<PeriodTotals> SummarizeLog(const std::string& path, const SummaryRange& range,
                                       const PeriodCalendar& calendar) {
    LogStretches source(path, range);
    PeriodCharge charge(calendar, range);
    Feed(source, charge);
    source.Close();
    return charge.Rows();
}

std::vector<PeriodTotals> SummarizeLogText(std::string_view text, const SummaryRange& range,
                                           const PeriodCalendar& calendar) {
    LogStretches source(text, range);
    PeriodCharge charge(calendar, range);
    Feed(source, charge);
    return charge.Rows();
}

} // namespace rodozez
