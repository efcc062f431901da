#include "summary_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exact_total.h"
#include "period_calendar.h"
#include "temp_folder.h"

namespace rodozez {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::string Text(const ExactTotal& total) {
    std::string out;
    total.AppendText(out);
    return out;
}

TEST(ExactTotalTest, StaysExactBeyond64BitsAndSaysWhenItNoLongerFits) {
    struct Case {
        std::vector<std::int64_t> values;
        std::string text;
        std::optional<std::int64_t> fits;
    };
    const std::vector<Case> cases = {
        {{}, "0", 0},
        {{kMax}, "9223372036854775807", kMax},
        {{kMin}, "-9223372036854775808", kMin},
        {{kMax, 1}, "9223372036854775808", std::nullopt},
        {{kMin, -1}, "-9223372036854775809", std::nullopt},
        {{kMax, kMax, kMin, kMin}, "-2", -2},
        {{-5, 3}, "-2", -2},
        {{1'000'000'000'000'000'000, -1}, "999999999999999999", 999'999'999'999'999'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExactTotal total;
        for (const std::int64_t value : c.values)
            total.Add(value);
        EXPECT_EQ(Text(total), c.text);
        EXPECT_EQ(total.ToInt64(), c.fits);
    }
}

// Logs with different periods: a row is matched with the others by the start of its period,
// not by its place in its log, and a row cut by the range joins its whole period.
TEST(LogCombinerTest, AddsUpLogsByPeriodStart) {
    const FixedLengthPeriods hundreds(100);
    LogCombiner combiner(hundreds);
    combiner.Add({{0, 100, 1, 2, 100}, {100, 200, 3, 4, 100}});
    combiner.Add({{150, 200, 10, 20, 50}});                  // its first row is the other's second
    combiner.Add({{200, 250, kMax, kMax, 50}});              // a period only it has
    combiner.Add({{-100, 0, 5, 5, 100}, {0, 40, 7, 7, 40}}); // older, then the first period again
    const CombinedRows rows = combiner.Rows();
    ASSERT_EQ(rows.periods.size(), 4u);
    const std::vector<std::vector<std::string>> want = {
        {"-100", "0", "5", "5"},
        {"0", "100", "8", "9"},
        {"100", "200", "13", "24"},
        {"200", "250", "9223372036854775807", "9223372036854775807"},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::to_string(rows.periods[i].start), want[i][0]);
        EXPECT_EQ(std::to_string(rows.periods[i].end), want[i][1]);
        EXPECT_EQ(Text(rows.periods[i].in), want[i][2]);
        EXPECT_EQ(Text(rows.periods[i].out), want[i][3]);
    }
    EXPECT_EQ(Text(rows.overall.in), "9223372036854775833");
    EXPECT_EQ(Text(rows.overall.both), "18446744073709551678");
}

// The per-log loop: a log that fails gives its message and the others are still summed, the
// same in order on one thread as on several.
TEST(SumLogsTest, EachLogGivesRowsOrItsMessage) {
    const testing_support::TempFolder folder;
    const std::string good = (folder.Path() / "good.log").string();
    std::ofstream(good) << "300 0 0\n300 1 2 0 0\n0 3 4 0 0\n";
    const std::string bad = (folder.Path() / "bad.log").string();
    std::ofstream(bad) << "300 0 0\n300 x 2 0 0\n0 3 4 0 0\n";
    const SummaryQuery query{{{good, "g", "G"}, {bad, "b", "B"}, {good, "g2", "G2"}},
                             SummaryRange{},
                             PeriodKind::WholeRange};
    const CalendarFactory calendars = [](PeriodKind) {
        return std::make_unique<WholeRangeCalendar>();
    };
    const std::atomic<bool> running{false};
    const std::vector<LogResult> parallel = SumInParallel(query, calendars, 3, running);
    std::vector<LogResult> inOrder;
    const WholeRangeCalendar whole;
    const CombinedRows combined =
        SumInOrder(query, whole, [&](const LogToSum&, LogResult& r) { inOrder.push_back(r); });
    for (const std::vector<LogResult>* results : {&parallel, &std::as_const(inOrder)}) {
        ASSERT_EQ(results->size(), 3u);
        EXPECT_EQ((*results)[0].rows, (std::vector<PeriodTotals>{{0, 300, 300, 600, 300}}));
        EXPECT_TRUE((*results)[1].rows.empty());
        EXPECT_FALSE((*results)[1].error.empty());
        EXPECT_EQ((*results)[1].error.back(), '.');
        EXPECT_EQ((*results)[2].rows, (*results)[0].rows);
    }
    EXPECT_EQ(Text(combined.overall.in), "600");
    EXPECT_EQ(Text(Combine(parallel, whole).overall.out), "1200");
}

} // namespace
} // namespace rodozez
