// The summary's definition: which seconds each entry covers, how they are split among the
// periods, and the exact arithmetic (summary.h states it in words).

#include "summary.h"

#include <algorithm>
#include <limits>

#include "log_fields.h"
#include "log_file.h"
#include "log_text.h"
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

// One pass over the lines of a log, newest entry first; `Lines` is a LogFile or a LogText.
template <class Lines>
std::vector<PeriodTotals> Summarize(Lines& lines, const SummaryRange& range,
                                    const PeriodCalendar& calendar) {
    // An open side cuts nothing off; the covered seconds decide afterwards where it falls.
    const std::int64_t low = range.start.value_or(kFirstSecond);
    const std::int64_t high = range.end.value_or(kLastSecond);
    std::int64_t oldestCovered = kLastSecond;  // [oldestCovered, newestCovered) holds every
    std::int64_t newestCovered = kFirstSecond; // covered second of the range

    PeriodTable table(calendar);
    FieldList fields;
    // The entry above the current one, whose stretch starts at the current one's time stamp.
    // Its rates are kept as text and read only if that stretch has seconds in the range.
    bool havePending = false;
    std::int64_t pendingTime = 0;
    std::string pendingIn;
    std::string pendingOut;
    std::string_view line;
    while (lines.ReadLine(line)) {
        SplitFields(line, fields, 4); // fields 3 and later are never read
        if (fields.Size() < 4)
            continue; // MRTG's first line, or an empty one
        const std::int64_t time = ParseInt64(fields[0]);
        if (havePending) {
            // The stretch (time, pendingTime] within [low, high); empty unless time is older.
            const std::int64_t from = std::max(time, low);
            const std::int64_t to = std::min(pendingTime, high);
            if (from < to) {
                const std::int64_t rateIn = ParseRate(pendingIn);
                const std::int64_t rateOut = ParseRate(pendingOut);
                Charge(table, from, to, rateIn, rateOut);
                oldestCovered = std::min(oldestCovered, from);
                newestCovered = std::max(newestCovered, to);
            }
        }
        havePending = true;
        pendingTime = time;
        pendingIn.assign(fields[1]); // the strings' storage is reused: no allocation per line
        pendingOut.assign(fields[2]);
    }

    const std::int64_t start = range.start.value_or(oldestCovered);
    const std::int64_t end = range.end.value_or(newestCovered);
    if (start >= end)
        return {}; // an empty range, or an open side and nothing covered
    return table.Rows(start, end);
}

} // namespace

std::vector<PeriodTotals> SummarizeLog(const std::string& path, const SummaryRange& range,
                                       const PeriodCalendar& calendar) {
    LogFile file(path);
    std::vector<PeriodTotals> rows = Summarize(file, range, calendar);
    file.Close();
    return rows;
}

std::vector<PeriodTotals> SummarizeLogText(std::string_view text, const SummaryRange& range,
                                           const PeriodCalendar& calendar) {
    LogText lines(text);
    return Summarize(lines, range, calendar);
}

} // namespace rodozez
