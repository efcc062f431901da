// Runs the summary over arbitrary log bytes. When the input ends in 'S', the 33 bytes before it
// choose the summary: a byte whose bits 0 and 1 close the start and the end, the start, the end,
// a period length and an origin (eight bytes each, in the machine's order); a length below one
// means the whole range as one period. Any other input is summed by periods of 1000 seconds.
// When it ends in 'B', the same 33 bytes and then a percentile byte and a step byte come before
// it, and the log is a bill: one log, or two split at the first '~'.
//
// Checked: the arithmetic under the sanitizers (no overflow slips through unchecked); the rows
// follow one another from the range's start to its end; the same log summed as one period
// gives the sum of the rows, or fails with the same bad number; and each row is the same log
// summed as one period over that row's own seconds. For a bill: one log's bill has the log's
// rows; two logs' bill holds the bytes of both over the union of their rows; every row has its
// billing figures, none above its bound.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"
#include "fuzz_check.h"
#include "period_calendar.h"
#include "rate_percentile.h"
#include "summary.h"
#include "summary_run.h"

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

// Checks a bill of `logs` (one or two) against the logs summed alone.
void CheckBill(const std::vector<std::string_view>& logs, const rodozez::SummaryRange& range,
               const rodozez::PeriodCalendar& periods, std::uint8_t percentileByte,
               std::uint8_t stepByte) {
    static constexpr std::int64_t kSteps[] = {300, 1, 5, 60, 600, 3600, 7200, 86400};
    rodozez::SummaryQuery query;
    query.range = range;
    query.step = kSteps[stepByte % 8];
    query.percentile = rodozez::Percentile::FromText(
        percentileByte >= 200 ? "99.9" : std::to_string(1 + percentileByte % 100));
    query.bill = "bill";
    const rodozez::WholeRange whole;
    std::vector<Outcome> alone;
    for (const std::string_view log : logs) {
        alone.push_back(Summarize(log, range, whole));
        // The samples' memory grows with the slots covered: keep it to a few thousand, which
        // only a log summed alone can tell.
        const Outcome& outcome = alone.back();
        if (outcome.invalidNumber || outcome.overflow ||
            (!outcome.rows.empty() && outcome.rows.front().coveredSeconds / query.step > 20'000))
            return;
    }
    const LimitedCalendar calendar(periods);
    rodozez::LogResult bill;
    {
        rodozez::BillSum sum(query, calendar);
        std::string error;
        for (const std::string_view log : logs) {
            rodozez::LogStretches source(log, range, rodozez::StretchOptionsFor(query));
            error = sum.Add(source);
            if (!error.empty())
                break;
        }
        if (error.empty())
            bill = sum.Result();
        else
            bill.error = error;
    }
    // A bill may fail where its logs alone did not: its maxima, its sums beyond 64 bits.
    if (!bill.error.empty())
        return;
    const std::vector<PeriodTotals>& rows = bill.rows;
    FUZZ_CHECK(bill.percentiles.size() == rows.size());
    Wide in = 0, out = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(rows[i].start < rows[i].end);
        FUZZ_CHECK(i == 0 || rows[i].start == rows[i - 1].end);
        const rodozez::PercentileRow& figures = bill.percentiles[i];
        FUZZ_CHECK(figures.start == rows[i].start && figures.end == rows[i].end);
        FUZZ_CHECK((figures.samples == 0) == !figures.inPercentile.has_value());
        FUZZ_CHECK(figures.samples == 0 || figures.longestStretchSeconds > 0);
        const std::pair<const std::optional<std::int64_t>*, const std::optional<std::int64_t>*>
            bounded[] = {{&figures.inPercentile, &figures.inUpper},
                         {&figures.outPercentile, &figures.outUpper},
                         {&figures.totalPercentile, &figures.totalUpper}};
        for (const auto& [value, upper] : bounded)
            FUZZ_CHECK(!*value || !*upper || **value <= **upper);
        in += rows[i].inBytes;
        out += rows[i].outBytes;
    }
    Wide aloneIn = 0, aloneOut = 0;
    std::optional<std::int64_t> start, end;
    for (const Outcome& outcome : alone) {
        if (outcome.rows.empty())
            continue;
        aloneIn += outcome.rows.front().inBytes;
        aloneOut += outcome.rows.front().outBytes;
        start = std::min(start.value_or(outcome.rows.front().start), outcome.rows.front().start);
        end = std::max(end.value_or(outcome.rows.front().end), outcome.rows.front().end);
    }
    FUZZ_CHECK(in == aloneIn && out == aloneOut);
    FUZZ_CHECK(rows.empty() == !start.has_value());
    if (!rows.empty())
        FUZZ_CHECK(rows.front().start == *start && rows.back().end == *end);
    if (logs.size() == 1) {
        const Outcome byPeriod = Summarize(logs.front(), range, periods);
        FUZZ_CHECK(byPeriod.rows == rows);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view log(reinterpret_cast<const char*>(data), size);
    rodozez::SummaryRange range;
    std::int64_t length = 1000;
    std::int64_t origin = 0;
    constexpr std::size_t kChoices = 1 + 4 * 8;
    if (size > kChoices + 2 && data[size - 1] == 'B') {
        const std::uint8_t* choices = data + size - 3 - kChoices;
        if ((choices[0] & 1) != 0)
            range.start = ReadInt64(choices + 1);
        if ((choices[0] & 2) != 0)
            range.end = ReadInt64(choices + 9);
        if (range.start && range.end && *range.end <= *range.start)
            return 0;
        length = ReadInt64(choices + 17);
        origin = ReadInt64(choices + 25);
        log = log.substr(0, size - 3 - kChoices);
        std::vector<std::string_view> logs{log};
        if (const std::size_t split = log.find('~'); split != std::string_view::npos)
            logs = {log.substr(0, split), log.substr(split + 1)};
        const rodozez::WholeRange whole;
        std::optional<rodozez::FixedLengthPeriods> periods;
        if (length >= 1)
            periods.emplace(length, origin);
        try {
            CheckBill(logs, range,
                      periods ? *periods : static_cast<const rodozez::PeriodCalendar&>(whole),
                      data[size - 3], data[size - 2]);
        } catch (const TooManyPeriods&) {
        }
        return 0;
    }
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
