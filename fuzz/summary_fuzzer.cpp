// Runs the summary over arbitrary log bytes. When the input ends in 'S', the 33 bytes before it
// choose the summary: a byte whose bits 0 and 1 close the start and the end, the start, the end,
// a period length and an origin (eight bytes each, in the machine's order); a length below one
// means the whole range as one period. Any other input is summed by periods of 1000 seconds.
//
// Checked: the arithmetic under the sanitizers (no overflow slips through unchecked); the rows
// follow one another from the range's start to its end; the same log summed as one period
// gives the sum of the rows, or fails with the same bad number; and each row is the same log
// summed as one period over that row's own seconds.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "fuzz_check.h"
#include "period_calendar.h"
#include "summary.h"

namespace {

using rodozez::PeriodTotals;

// The rows' sums, which may pass 64 bits where no row does (GCC and clang have it; pedantic
// builds are told it is meant).
__extension__ typedef __int128 Wide;

// Ends a summary whose rows would be too many to be worth waiting for.
struct TooManyPeriods {};

class LimitedCalendar final : public rodozez::PeriodCalendar {
public:
    explicit LimitedCalendar(const rodozez::PeriodCalendar& calendar) : m_calendar(calendar) {}
    std::int64_t PeriodStart(std::int64_t second) const override {
        Count();
        return m_calendar.PeriodStart(second);
    }
    std::int64_t NextPeriodStart(std::int64_t periodStart) const override {
        Count();
        return m_calendar.NextPeriodStart(periodStart);
    }

private:
    void Count() const {
        if (++m_calls > 2000)
            throw TooManyPeriods();
    }
    const rodozez::PeriodCalendar& m_calendar;
    mutable int m_calls = 0;
};

struct Outcome {
    std::vector<PeriodTotals> rows;
    std::optional<std::string> invalidNumber;
    bool overflow = false;
};

Outcome Summarize(std::string_view log, const rodozez::SummaryRange& range,
                  const rodozez::PeriodCalendar& calendar) {
    Outcome out;
    try {
        out.rows = rodozez::SummarizeLogText(log, range, LimitedCalendar(calendar));
    } catch (const rodozez::InvalidNumberError& error) {
        out.invalidNumber = error.Message();
    } catch (const rodozez::TotalOverflowError&) {
        out.overflow = true;
    }
    return out;
}

std::int64_t ReadInt64(const std::uint8_t* bytes) {
    std::int64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view log(reinterpret_cast<const char*>(data), size);
    rodozez::SummaryRange range;
    std::int64_t length = 1000;
    std::int64_t origin = 0;
    constexpr std::size_t kChoices = 1 + 4 * 8;
    if (size > kChoices && data[size - 1] == 'S') {
        const std::uint8_t* choices = data + size - 1 - kChoices;
        if ((choices[0] & 1) != 0)
            range.start = ReadInt64(choices + 1);
        if ((choices[0] & 2) != 0)
            range.end = ReadInt64(choices + 9);
        length = ReadInt64(choices + 17);
        origin = ReadInt64(choices + 25);
        log = log.substr(0, size - 1 - kChoices);
    }

    const rodozez::WholeRange whole;
    std::optional<rodozez::FixedLengthPeriods> periods;
    if (length >= 1)
        periods.emplace(length, origin);
    Outcome byPeriod;
    try {
        byPeriod = Summarize(
            log, range, periods ? *periods : static_cast<const rodozez::PeriodCalendar&>(whole));
    } catch (const TooManyPeriods&) {
        return 0;
    }
    const Outcome once = Summarize(log, range, whole);

    // Sums in another order may overflow where these did not, and end the pass at another line.
    if (byPeriod.overflow || once.overflow)
        return 0;
    // Which fields are read depends on the range alone, never on the periods.
    FUZZ_CHECK(byPeriod.invalidNumber.has_value() == once.invalidNumber.has_value());
    if (once.invalidNumber) {
        FUZZ_CHECK_TEXT(*byPeriod.invalidNumber, *once.invalidNumber);
        return 0;
    }

    const std::vector<PeriodTotals>& rows = byPeriod.rows;
    FUZZ_CHECK(once.rows.size() <= 1);
    FUZZ_CHECK(rows.empty() == once.rows.empty());
    if (rows.empty())
        return 0;
    Wide in = 0, out = 0, covered = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(rows[i].start < rows[i].end);
        FUZZ_CHECK(i == 0 || rows[i].start == rows[i - 1].end);
        FUZZ_CHECK(rows[i].coveredSeconds >= 0);
        in += rows[i].inBytes;
        out += rows[i].outBytes;
        covered += rows[i].coveredSeconds;
    }
    const PeriodTotals& all = once.rows.front();
    FUZZ_CHECK(rows.front().start == all.start && rows.back().end == all.end);
    FUZZ_CHECK(!range.start || all.start == *range.start);
    FUZZ_CHECK(!range.end || all.end == *range.end);
    FUZZ_CHECK(in == all.inBytes && out == all.outBytes && covered == all.coveredSeconds);

    // A second moved from one period into the next keeps the sum; each row must also be the
    // summary of its own seconds alone. Rows are spread over the range when there are many.
    const auto checkAlone = [&](const PeriodTotals& row) {
        const Outcome alone = Summarize(log, {row.start, row.end}, whole);
        // Its fields are a part of those read for the whole range, and its sums a part of theirs.
        FUZZ_CHECK(!alone.invalidNumber && !alone.overflow);
        FUZZ_CHECK(alone.rows.size() == 1);
        FUZZ_CHECK(alone.rows.front() == row);
    };
    const std::size_t step = rows.size() / 64 + 1;
    for (std::size_t i = 0; i < rows.size(); i += step)
        checkAlone(rows[i]);
    if ((rows.size() - 1) % step != 0)
        checkAlone(rows.back());
    return 0;
}
