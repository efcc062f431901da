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
#include "rate_percentile.h"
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

// Logs for the billing cases, written into one folder.
class BillingTest : public testing::Test {
protected:
    std::string Log(const std::string& name, const std::string& text) {
        const std::string path = (m_folder.Path() / name).string();
        std::ofstream(path) << text;
        return path;
    }

    static SummaryQuery Query(std::vector<std::string> paths, const char* percentile,
                              SummaryRange range = {}) {
        SummaryQuery query;
        for (std::string& path : paths)
            query.logs.push_back({path, path, path});
        query.range = range;
        query.percentile = Percentile::FromText(percentile);
        return query;
    }

    // The bill of `query` through SumInOrder, as the command line sums it.
    static LogResult Bill(SummaryQuery query, const PeriodCalendar& calendar) {
        query.bill = "bill";
        BillSum bill(query, calendar);
        for (const LogToSum& log : query.logs)
            EXPECT_EQ(bill.Add(log.path), "");
        return bill.Result();
    }

    testing_support::TempFolder m_folder;
};

// Two logs as one bill: log a covers [0, 600), log b only [300, 600). Bytes add up, the covered
// seconds are the smaller, and a slot's sample is the sum of the rates of the logs covering it.
TEST_F(BillingTest, ABillAddsTheLogsPerPeriodAndTheirRatesPerSlot) {
    const std::string a = Log("a.log", "600 0 0\n600 10 20 0 0\n300 1 2 0 0\n0 0 0 0 0\n");
    const std::string b = Log("b.log", "600 0 0\n600 5 5 0 0\n300 0 0 0 0\n");
    const FixedLengthPeriods hours(3600);
    struct Case {
        const char* percentile;
        PercentileRow figures;
    };
    const Case cases[] = {
        // The lower sample is a's alone, 8 * 1 and 8 * 2 bits per second.
        {"50", {0, 600, 2, 8, 16, 24, 8, 16, 24, 300}},
        // The higher is a's and b's: 8 * (10 + 5), 8 * (20 + 5).
        {"100", {0, 600, 2, 120, 200, 320, 120, 200, 320, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentile);
        const LogResult bill = Bill(Query({a, b}, c.percentile), hours);
        ASSERT_EQ(bill.error, "");
        EXPECT_EQ(bill.rows, (std::vector<PeriodTotals>{{0, 600, 4800, 8100, 300}}));
        ASSERT_EQ(bill.percentiles.size(), 1u);
        EXPECT_EQ(bill.percentiles[0], c.figures);
        // The hour runs on past the newest covered second: its bytes over the 300 seconds
        // both logs cover, times 3600.
        EXPECT_EQ(bill.estimate, (RowEstimate{0, 0, 3600, 57600, 97200}));
    }
}

// Open sides take the oldest and newest covered seconds of any log; a period between them that
// no log covers is a row of zeros, and a period one log does not cover has no covered seconds.
TEST_F(BillingTest, ABillsOpenSidesSpanAllItsLogs) {
    const std::string early = Log("early.log", "600 0 0\n600 1 1 0 0\n0 0 0 0 0\n");
    const std::string late = Log("late.log", "7500 0 0\n7500 2 2 0 0\n7200 0 0 0 0\n");
    const FixedLengthPeriods hours(3600);
    const LogResult bill = Bill(Query({early, late}, "95"), hours);
    ASSERT_EQ(bill.error, "");
    EXPECT_EQ(bill.rows,
              (std::vector<PeriodTotals>{
                  {0, 3600, 600, 600, 0}, {3600, 7200, 0, 0, 0}, {7200, 7500, 600, 600, 0}}));
    ASSERT_EQ(bill.percentiles.size(), 3u);
    EXPECT_EQ(bill.percentiles[0].samples, 2u);
    EXPECT_EQ(bill.percentiles[1].samples, 0u);
    EXPECT_EQ(bill.percentiles[1].inPercentile, std::nullopt);
    EXPECT_EQ(bill.percentiles[2].inPercentile, 16);
    // No period is covered by both logs, so none has covered seconds to estimate from.
    EXPECT_EQ(bill.estimate, std::nullopt);
}

// A bill's total beyond 64 bits is the bill's error, in every format alike, not a wrong number.
TEST_F(BillingTest, ABillWhoseTotalPasses64BitsFails) {
    const std::int64_t rate = kMax / 300; // one log's 300 seconds just fit
    const std::string text = "300 0 0\n300 " + std::to_string(rate) + " 1 0 0\n0 0 0 0 0\n";
    const std::string a = Log("a.log", text);
    const std::string b = Log("b.log", text);
    const WholeRangeCalendar whole;
    SummaryQuery query = Query({a, b}, "95");
    const LogResult bill = Bill(query, whole);
    EXPECT_EQ(bill.error, "Incoming bytes do not fit in 64 bits.");
    EXPECT_TRUE(bill.rows.empty());
    query.percentile.reset();
    EXPECT_EQ(Bill(query, whole).error, "Incoming bytes do not fit in 64 bits.");
}

// A log that cannot be summed fails its bill: its message once, no rows.
TEST_F(BillingTest, ALogThatFailsFailsItsBill) {
    const std::string good = Log("good.log", "600 0 0\n600 1 1 0 0\n0 0 0 0 0\n");
    const std::string bad = Log("bad.log", "600 0 0\n600 1 x 0 0\n0 0 0 0 0\n");
    SummaryQuery query = Query({good, bad, good}, "95");
    query.bill = "transit";
    const WholeRangeCalendar whole;
    std::vector<std::string> told;
    const CombinedRows combined =
        SumInOrder(query, whole, [&](const LogToSum& log, LogResult& result) {
            told.push_back(log.path + ": " + result.error);
            EXPECT_TRUE(result.rows.empty());
        });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].substr(0, bad.size() + 2), bad + ": ");
    EXPECT_EQ(told[0].back(), '.');
    EXPECT_TRUE(combined.periods.empty());
    // Without the bad log, the bill is told once under its own name.
    query.logs.erase(query.logs.begin() + 1);
    told.clear();
    SumInOrder(query, whole, [&](const LogToSum& log, LogResult& result) {
        told.push_back(log.name);
        EXPECT_EQ(result.rows, (std::vector<PeriodTotals>{{0, 600, 1200, 1200, 600}}));
    });
    EXPECT_EQ(told, std::vector<std::string>{"transit"});
}

// One log: the pieces are the slots cut by the range and by the rows; a stretch longer than the
// step bounds its samples by its maxima, and an entry of 4 fields leaves the outgoing bound
// unknown; a bad maximum where one is read is the log's error.
TEST_F(BillingTest, OneLogsFiguresComeFromTheSamePass) {
    const FixedLengthPeriods rows400(400);
    struct Case {
        const char* name;
        std::string log;
        SummaryRange range;
        std::vector<PercentileRow> figures;
        std::string error;
    };
    const Case cases[] = {
        // [150, 300) and [300, 400) in the first row, [400, 600) in the second.
        {"a piece at the range's edge",
         "600 0 0\n600 6 6 0 0\n300 3 3 0 0\n0 0 0 0 0\n",
         SummaryRange{150, std::nullopt},
         {{150, 400, 2, 48, 48, 96, 48, 48, 96, 300}, {400, 600, 1, 48, 48, 96, 48, 48, 96, 300}},
         ""},
        {"4 fields in a coarse stretch",
         "800 0 0\n800 10 20 30\n0 0 0 0 0\n",
         SummaryRange{},
         {{0, 400, 2, 80, 160, 240, 240, std::nullopt, std::nullopt, 800},
          {400, 800, 2, 80, 160, 240, 240, std::nullopt, std::nullopt, 800}},
         ""},
        {"a bad maximum", "800 0 0\n800 10 20 3x 40\n0 0 0 0 0\n", SummaryRange{}, {}, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Log("one.log", c.log);
        const LogResult result = SumLog(path, Query({path}, "100", c.range), rows400);
        if (!c.error.empty()) {
            EXPECT_NE(result.error, "");
            EXPECT_TRUE(result.rows.empty());
            continue;
        }
        ASSERT_EQ(result.error, "");
        EXPECT_EQ(result.percentiles, c.figures);
        ASSERT_EQ(result.rows.size(), c.figures.size());
    }
}

// A run keeps one gathering of samples for all its logs: each log's figures are its own, as if
// summed alone, in order and on threads.
TEST_F(BillingTest, EachLogOfARunHasItsOwnFigures) {
    const std::string a = Log("a.log", "600 0 0\n600 10 20 0 0\n300 1 2 0 0\n0 0 0 0 0\n");
    const std::string b = Log("b.log", "7500 0 0\n7500 500 500 0 0\n7200 0 0 0 0\n");
    const SummaryQuery query = Query({a, b, a}, "100");
    const WholeRangeCalendar whole;
    std::vector<LogResult> inOrder;
    SumInOrder(query, whole, [&](const LogToSum&, LogResult& r) { inOrder.push_back(r); });
    const std::atomic<bool> running{false};
    const std::vector<LogResult> parallel = SumInParallel(
        query, [](PeriodKind) { return std::make_unique<WholeRangeCalendar>(); }, 1, running);
    ASSERT_EQ(inOrder.size(), 3u);
    ASSERT_EQ(parallel.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LogResult alone = SumLog(query.logs[i].path, query, whole);
        ASSERT_EQ(alone.percentiles.size(), 1u);
        EXPECT_EQ(inOrder[i].percentiles, alone.percentiles);
        EXPECT_EQ(parallel[i].percentiles, alone.percentiles);
    }
    EXPECT_EQ(inOrder[1].percentiles.front().inPercentile, 4000);
    EXPECT_EQ(inOrder[2].percentiles, inOrder[0].percentiles);
}

} // namespace
} // namespace rodozez
