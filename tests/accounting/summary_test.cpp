#include "summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"
#include "period_calendar.h"
#include "temp_folder.h"

// Counts the test program's heap allocations, so a test can show that a summary's memory does
// not grow with its log.
namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace rodozez {

void PrintTo(const PeriodTotals& row, std::ostream* out) {
    *out << "[" << row.start << ", " << row.end << ") in " << row.inBytes << " out " << row.outBytes
         << " covered " << row.coveredSeconds;
}

namespace {

using Rows = std::vector<PeriodTotals>;
using testing_support::TempFolder;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::optional<std::int64_t> kOpen;

// A calendar by its numbers: periods of `length` seconds aligned to `origin`, or the whole range
// as one period when `length` is 0.
struct Calendar {
    std::int64_t length = 0;
    std::int64_t origin = 0;
};

Rows Summarize(std::string_view log, const SummaryRange& range, Calendar calendar) {
    if (calendar.length == 0)
        return SummarizeLogText(log, range, WholeRange());
    return SummarizeLogText(log, range, FixedLengthPeriods(calendar.length, calendar.origin));
}

// Each log starts as MRTG's do, with a line of a time stamp and two counter readings; entries
// carry their maximum rates in fields 3 and 4, which the summary never reads.
struct SummaryCase {
    const char* name;
    std::string_view log;
    SummaryRange range;
    Calendar calendar;
    Rows want;
};

const SummaryCase kSummaryCases[] = {
    // (700, 1300] straddles 1000: 300 s on each side.
    {"StretchSplitAtAPeriodEdge",
     "1300 99999 99999\n1300 2 3 9 9\n700 5 7 9 9\n400 11 13 9 9\n",
     {0, 2000},
     {1000},
     {{0, 1000, 2 * 300 + 5 * 300, 3 * 300 + 7 * 300, 600}, {1000, 2000, 2 * 300, 3 * 300, 300}}},
    // Five-minute entries, then half-hour ones: 3000 averages the half hour back to 1200, not
    // the five minutes up to 3300.
    {"SectionBoundary",
     "3600 0 0\n3600 1 10 0 0\n3300 2 20 0 0\n3000 3 30 0 0\n1200 4 40 0 0\n-600 5 50 0 0\n",
     {},
     {3600},
     {{-600, 0, 600 * 4, 600 * 40, 600},
      {0, 3600, 300 * 1 + 300 * 2 + 1800 * 3 + 1200 * 4,
       300 * 10 + 300 * 20 + 1800 * 30 + 1200 * 40, 3600}}},
    // Were the three-field line an entry, it would cover (1000, 5000] at 999.
    {"FirstLineIsNoEntry",
     "5000 999 999\n1000 1 2 0 0\n400 7 7 0 0\n",
     {},
     {},
     {{400, 1000, 600, 1200, 600}}},
    // The last entry's own stretch, back from 400, is unknown.
    {"LastEntryCoversNothing",
     "1000 0 0\n1000 1 2 0 0\n400 7 7 0 0\n",
     {0, 1000},
     {},
     {{0, 1000, 600, 1200, 600}}},
    {"SingleEntryCoversNothing",
     "1000 0 0\n1000 1 2 0 0\n",
     {0, 2000},
     {1000},
     {{0, 1000, 0, 0, 0}, {1000, 2000, 0, 0, 0}}},
    {"SingleEntryWithAnOpenSide", "1000 0 0\n1000 1 2 0 0\n", {0, kOpen}, {1000}, {}},
    // 600 is not older than 2600 below it, so it covers nothing; 2600 and 2200 fall in periods
    // newer than the one met first, and 2200 splits at 2000.
    {"EntriesOutOfOrder",
     "2600 0 0\n1000 1 10 0 0\n600 2 20 0 0\n2600 3 30 0 0\n2200 4 40 0 0\n1800 5 50 0 0\n",
     {},
     {1000},
     {{600, 1000, 400, 4000, 400},
      {1000, 2000, 200 * 4, 200 * 40, 200},
      {2000, 2600, 400 * 3 + 200 * 4, 400 * 30 + 200 * 40, 600}}},
    // 1767312000 is midnight: the fourth entry's stretch ends one second past it, and that
    // second belongs to the day that starts there, though the entry before it was in that day's
    // past.
    {"OutOfOrderStretchEndsOneSecondPastMidnight",
     "1767312600 0 0 0 0\n1767312600 1 1 0 0\n1767311400 100 100 0 0\n1767312001 1000 0 0 0\n"
     "1767310800 5 5 0 0\n",
     {},
     {86400},
     {{1767310800, 1767312000, 600 + 1200 * 1000, 600, 1800},
      {1767312000, 1767312600, 1600, 600, 601}}},
    {"SameTimeStampCoversNothing",
     "1000 0 0\n1000 1 1 0 0\n1000 2 2 0 0\n700 3 3 0 0\n",
     {},
     {},
     {{700, 1000, 300 * 2, 300 * 2, 300}}},
    // Between 4000 and 7700 no entry says anything: those periods are listed, empty.
    {"GapListsEmptyPeriods",
     "4000 0 0\n4000 1 1 0 0\n3700 2 2 0 0\n9000 3 3 0 0\n8000 4 4 0 0\n7700 5 5 0 0\n",
     {},
     {1000},
     {{3700, 4000, 300, 300, 300},
      {4000, 5000, 0, 0, 0},
      {5000, 6000, 0, 0, 0},
      {6000, 7000, 0, 0, 0},
      {7000, 8000, 300 * 4, 300 * 4, 300},
      {8000, 9000, 1000 * 3, 1000 * 3, 1000}}},
    {"ClosedRangeBeyondTheLogListsEmptyPeriods",
     "3500 0 0\n3500 1 1 0 0\n3200 2 2 0 0\n",
     {0, 4000},
     {1000},
     {{0, 1000, 0, 0, 0},
      {1000, 2000, 0, 0, 0},
      {2000, 3000, 0, 0, 0},
      {3000, 4000, 300, 300, 300}}},
    // A 40G link: rates beyond 2^31, time stamps beyond 2^32, both read whole.
    {"SixtyFourBitRatesAndTimeStamps",
     "5000000000 0 0\n5000000000 3000000000 4294967296 0 0\n4999999700 1 1 0 0\n",
     {},
     {},
     {{4999999700, 5000000000, 300 * 3000000000LL, 300 * 4294967296LL, 300}}},
    // Rates read as the report reads them: 32-bit texts as ParseInt32 does, wider ones whole.
    {"RatesReadAsTheReportReadsThem",
     "1000 0 0\n1000 x1F -2 0 0\n900 $FFFFFFFF $100000000 0 0\n800 0 0 0 0\n",
     {},
     {},
     {{800, 1000, 100 * 31 + 100 * -1, 100 * -2 + 100 * 4294967296LL, 200}}},
    // Periods aligned to an origin of 250: the edges are 250, 1250, ...
    {"PeriodsAlignedToAnOrigin",
     "2000 0 0\n2000 1 1 0 0\n1000 2 2 0 0\n0 0 0 0 0\n",
     {100, 1900},
     {1000, 250},
     {{100, 250, 150 * 2, 150 * 2, 150},
      {250, 1250, 750 * 2 + 250 * 1, 750 * 2 + 250 * 1, 1000},
      {1250, 1900, 650, 650, 650}}},
    {"EmptyLog", "", {}, {1000}, {}},
    {"EmptyLogClosedRange", "", {0, 1000}, {1000}, {{0, 1000, 0, 0, 0}}},
    {"EmptyRange", "1000 0 0\n1000 1 1 0 0\n0 1 1 0 0\n", {500, 500}, {}, {}},
    {"ReversedRange", "1000 0 0\n1000 1 1 0 0\n0 1 1 0 0\n", {600, 500}, {}, {}},
    // Lines of fewer than four fields between entries do not part them.
    {"ShortLinesBetweenEntries",
     "1000 0 0\n1000 1 1 0 0\n\n5 6\n  \n400 2 2 0 0\n",
     {},
     {},
     {{400, 1000, 600, 600, 600}}},
};

TEST(SummarizeLog, FollowsTheDefinition) {
    for (const SummaryCase& c : kSummaryCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Summarize(c.log, c.range, c.calendar), c.want);
    }
}

// One log, every combination of open and closed sides: (2000, 3000] at 1 and 2, (1000, 2000]
// at 3 and 4.
struct RangeCase {
    const char* name;
    SummaryRange range;
    Rows want;
};
const RangeCase kRangeCases[] = {
    {"BothOpen", {}, {{1000, 3000, 1000 * 1 + 1000 * 3, 1000 * 2 + 1000 * 4, 2000}}},
    {"StartClosed", {1500, kOpen}, {{1500, 3000, 1000 * 1 + 500 * 3, 1000 * 2 + 500 * 4, 1500}}},
    {"EndClosed", {kOpen, 2500}, {{1000, 2500, 500 * 1 + 1000 * 3, 500 * 2 + 1000 * 4, 1500}}},
    {"BothClosedAroundTheLog", {0, 4000}, {{0, 4000, 4000, 6000, 2000}}},
    {"BothClosedAfterTheLog", {3000, 4000}, {{3000, 4000, 0, 0, 0}}},
    {"StartClosedAtTheNewestEntry", {3000, kOpen}, {}},
    {"EndClosedAtTheOldestEntry", {kOpen, 1000}, {}},
};

TEST(SummarizeLog, ClosesOpenSidesOnTheCoveredSeconds) {
    constexpr std::string_view kLog = "3000 0 0\n3000 1 2 0 0\n2000 3 4 0 0\n1000 5 6 0 0\n";
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Summarize(kLog, c.range, {}), c.want);
    }
}

template <class Error> void ExpectThrows(std::string_view log, const std::string& message) {
    SCOPED_TRACE(log);
    EXPECT_THAT([&] { (void)Summarize(log, {}, {1000}); },
                testing::ThrowsMessage<Error>(testing::StrEq(message)));
}

TEST(SummarizeLog, RefusesTotalsBeyondSixtyFourBits) {
    // A product too large, a product too small, a sum of two products that fit, a stretch too long.
    ExpectThrows<TotalOverflowError>("1000 9223372036854775807 0 0 0\n998 0 0 0 0\n",
                                     "Incoming bytes do not fit in 64 bits");
    ExpectThrows<TotalOverflowError>("1000 0 -4611686018427387905 0 0\n998 0 0 0 0\n",
                                     "Outgoing bytes do not fit in 64 bits");
    ExpectThrows<TotalOverflowError>(
        "1000 0 4611686018427387904 0 0\n999 0 4611686018427387904 0 0\n998 0 0 0 0\n",
        "Outgoing bytes do not fit in 64 bits");
    EXPECT_THAT(
        [] {
            (void)SummarizeLogText("9223372036854775807 0 0 0 0\n-9223372036854775808 0 0 0 0\n",
                                   {}, WholeRange());
        },
        testing::ThrowsMessage<TotalOverflowError>(
            testing::StrEq("Covered seconds do not fit in 64 bits")));
}

TEST(SummarizeLog, SumsRightUpToTheLimits) {
    // 2^62 - 1 twice and one more: exactly INT64_MAX; the stretch of INT64_MAX seconds likewise.
    EXPECT_EQ(Summarize("1000 4611686018427387903 -4611686018427387904 0 0\n998 1 0 0 0\n"
                        "997 0 0 0 0\n",
                        {}, {}),
              (Rows{{997, 1000, kMax, kMin, 3}}));
    EXPECT_EQ(Summarize("9223372036854775807 1 0 0 0\n0 0 0 0 0\n", {}, {}),
              (Rows{{0, kMax, kMax, 0, kMax}}));
}

TEST(SummarizeLog, RefusesABadNumberItReadsWithTheReportsMessage) {
    // A signed hexadecimal rate is refused, as by the report; the time stamp below the rates is
    // read before them.
    ExpectThrows<InvalidNumberError>("1000 -$10 0 0 0\n700 0 0 0 0\n",
                                     "'-$10' is not a valid integer value");
    ExpectThrows<InvalidNumberError>("1000 0 99999999999999999999 0 0\n700 0 0 0 0\n",
                                     "'99999999999999999999' is not a valid integer value");
    ExpectThrows<InvalidNumberError>("1000 0 1.5 0 0\n700 0 0 0 0\n",
                                     "'1.5' is not a valid integer value");
    ExpectThrows<InvalidNumberError>("1000 x 0 0 0\n12abc 0 0 0 0\n",
                                     "'12abc' is not a valid integer value");
    ExpectThrows<InvalidNumberError>("1000 0 0\n1000 0 0 0 0\n,0 0 0 0\n",
                                     "'' is not a valid integer value");
}

TEST(SummarizeLog, LeavesRatesItDoesNotNeedUnread) {
    // Bad maximum rates, bad rates in an entry that covers nothing, in one outside the range and
    // in the last entry: none of them is read.
    constexpr std::string_view kLog = "3000 bad bad\n3000 1 1 bad bad\n2000 x x 0 0\n2000 2 2 0 0\n"
                                      "1000 bad 3 0 0\n0 worse 0 0 0\n";
    EXPECT_EQ(Summarize(kLog, {1500, kOpen}, {}),
              (Rows{{1500, 3000, 1000 * 1 + 500 * 2, 1000 * 1 + 500 * 2, 1500}}));
    EXPECT_THAT(
        [&] {
            (void)Summarize(kLog, {500, kOpen}, {});
        },
        testing::ThrowsMessage<InvalidNumberError>(
            testing::StrEq("'bad' is not a valid integer value")));
}

// An independent reckoning, one second at a time: second s (the span [s, s + 1)) is covered by
// an entry at t over an older t_next when t_next <= s < t.
struct Entry {
    std::int64_t time;
    std::int64_t in;
    std::int64_t out;
};

Rows ReckonBySecond(const std::vector<Entry>& entries, const SummaryRange& range,
                    std::int64_t length, std::int64_t origin) {
    std::map<std::int64_t, PeriodTotals> bySecond;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        for (std::int64_t s = entries[i + 1].time; s < entries[i].time; ++s) {
            if (s < range.start.value_or(kMin) || s >= range.end.value_or(kMax))
                continue;
            PeriodTotals& t =
                bySecond.try_emplace(s, PeriodTotals{s, s + 1, 0, 0, 0}).first->second;
            t.inBytes += entries[i].in;
            t.outBytes += entries[i].out;
            t.coveredSeconds += 1;
        }
    }
    if ((!range.start || !range.end) && bySecond.empty())
        return {};
    const std::int64_t start = range.start.value_or(bySecond.empty() ? 0 : bySecond.begin()->first);
    const std::int64_t end =
        range.end.value_or(bySecond.empty() ? 0 : bySecond.rbegin()->first + 1);
    Rows rows;
    for (std::int64_t s = start; s < end; ++s) {
        const bool periodStarts = rows.empty() || ((s - origin) % length + length) % length == 0;
        if (periodStarts)
            rows.push_back({s, s, 0, 0, 0});
        PeriodTotals& row = rows.back();
        row.end = s + 1;
        if (auto found = bySecond.find(s); found != bySecond.end()) {
            row.inBytes += found->second.inBytes;
            row.outBytes += found->second.outBytes;
            row.coveredSeconds += found->second.coveredSeconds;
        }
    }
    return rows;
}

// A log of mostly descending entries, with sections of growing spacing, a few entries out of
// order or repeated, and short lines among them.
std::vector<Entry> GenerateEntries(std::mt19937_64& random, int count) {
    std::vector<Entry> entries;
    std::int64_t time = 3000;
    for (int i = 0; i < count; ++i) {
        const int kind = static_cast<int>(random() % 20);
        if (kind == 0)
            time += static_cast<std::int64_t>(random() % 200); // out of order or repeated
        else
            time -= 1 + static_cast<std::int64_t>(random() % (i < count / 2 ? 30 : 120));
        entries.push_back({time, static_cast<std::int64_t>(random() % 1000),
                           static_cast<std::int64_t>(random() % 1000) - 100});
    }
    return entries;
}

std::string LogOf(const std::vector<Entry>& entries, std::mt19937_64& random) {
    std::string log = "3000 123 456\n";
    for (const Entry& e : entries) {
        log += std::to_string(e.time) + ' ' + std::to_string(e.in) + ' ' + std::to_string(e.out) +
               " 0 0\n";
        if (random() % 10 == 0)
            log += "1 2\n";
    }
    return log;
}

TEST(SummarizeLog, AgreesWithASecondBySecondReckoning) {
    std::mt19937_64 random(20261215);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Entry> entries =
            GenerateEntries(random, 1 + static_cast<int>(random() % 60));
        const std::string log = LogOf(entries, random);
        const std::int64_t length = 1 + static_cast<std::int64_t>(random() % 500);
        const std::int64_t origin = static_cast<std::int64_t>(random() % 2000) - 1000;
        SummaryRange range;
        if (random() % 3 != 0)
            range.start = static_cast<std::int64_t>(random() % 4000) - 1000;
        if (random() % 3 != 0)
            range.end = static_cast<std::int64_t>(random() % 4000) - 1000;
        SCOPED_TRACE(log);
        EXPECT_EQ(Summarize(log, range, {length, origin}),
                  ReckonBySecond(entries, range, length, origin));
    }
}

TEST(SummarizeLog, RowsAddUpToTheWholeRange) {
    std::mt19937_64 random(9);
    // MRTG's usual log: a day of 5-minute entries, a week of half hours, two months of two
    // hours, then days; with a few entries out of order.
    std::string log = "1767225600 0 0\n";
    std::int64_t time = 1767225600;
    constexpr std::pair<int, int> kSections[] = {
        {300, 600}, {1800, 600}, {7200, 600}, {86400, 737}};
    for (const auto& [spacing, count] : kSections) {
        for (int i = 0; i < count; ++i) {
            time -= spacing;
            const std::int64_t shown = random() % 97 == 0 ? time + 5000 : time;
            log += std::to_string(shown) + ' ' + std::to_string(random() % 5000000000) + ' ' +
                   std::to_string(random() % 100000) + " 0 0\n";
        }
    }
    for (const SummaryRange& range : {SummaryRange{}, SummaryRange{1700000000, 1767000000}}) {
        const Rows whole = SummarizeLogText(log, range, WholeRange());
        const Rows days = SummarizeLogText(log, range, FixedLengthPeriods(86400));
        ASSERT_EQ(whole.size(), 1u);
        ASSERT_FALSE(days.empty());
        PeriodTotals sum{days.front().start, days.back().end, 0, 0, 0};
        for (std::size_t i = 0; i < days.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(days[i].start, days[i - 1].end);
            }
            sum.inBytes += days[i].inBytes;
            sum.outBytes += days[i].outBytes;
            sum.coveredSeconds += days[i].coveredSeconds;
        }
        EXPECT_EQ(sum, whole.front());
    }
}

// Counts how often the summary asks its calendar.
class CountingCalendar final : public PeriodCalendar {
public:
    std::int64_t PeriodStart(std::int64_t second) const override {
        ++calls;
        return m_days.PeriodStart(second);
    }
    std::int64_t NextPeriodStart(std::int64_t periodStart) const override {
        ++calls;
        return m_days.NextPeriodStart(periodStart);
    }
    mutable long calls = 0;

private:
    FixedLengthPeriods m_days{86400};
};

TEST(SummarizeLog, AsksTheCalendarAFewTimesPerPeriodNotPerEntry) {
    // 50 days of 5-minute entries, one in twenty out of order.
    std::string log = "5000000 0 0\n";
    for (std::int64_t i = 0; i < 50 * 288; ++i)
        log += std::to_string(5000000 - 300 * i + (i % 20 == 7 ? 900 : 0)) + " 1 1 0 0\n";
    CountingCalendar calendar;
    const Rows rows = SummarizeLogText(log, {}, calendar);
    EXPECT_EQ(rows.size(), 51u);
    EXPECT_LE(calendar.calls, 4 * static_cast<long>(rows.size()));
}

TEST(SummarizeLog, NeedsNoMoreMemoryForALongerLog) {
    const auto allocationsFor = [](int entries) {
        std::string log = "100000000 0 0\n";
        for (int i = 0; i < entries; ++i)
            log += std::to_string(100000000 - 300 * i) + " 1234567 7654321 1234567 7654321\n";
        const FixedLengthPeriods hundredDays(8640000);
        const long before = g_allocations.load();
        (void)SummarizeLogText(log, {}, hundredDays);
        return g_allocations.load() - before;
    };
    EXPECT_EQ(allocationsFor(100), allocationsFor(10000));
}

// A calendar whose periods do not move on must end the summary, not loop for ever.
class StuckCalendar final : public PeriodCalendar {
public:
    std::int64_t PeriodStart(std::int64_t second) const override { return second; }
    std::int64_t NextPeriodStart(std::int64_t periodStart) const override { return periodStart; }
};

// Periods start every 1000 seconds but last 2000, so each runs into the next one.
class OverlappingCalendar final : public PeriodCalendar {
public:
    std::int64_t PeriodStart(std::int64_t second) const override {
        return second >= 0 ? second / 1000 * 1000 : (second - 999) / 1000 * 1000;
    }
    std::int64_t NextPeriodStart(std::int64_t periodStart) const override {
        return periodStart + 2000;
    }
};

TEST(SummarizeLog, RefusesACalendarThatContradictsItself) {
    EXPECT_THROW((void)SummarizeLogText("10 0 0 0\n0 0 0 0\n", {}, StuckCalendar()),
                 std::logic_error);
    EXPECT_THROW((void)SummarizeLogText("", {0, 10}, StuckCalendar()), std::logic_error);
    // (2500, 3500] falls in [3000, 5000), then in [2000, 4000), which runs into it: refused there
    // and then, before the bad time stamp further down is read.
    EXPECT_THROW((void)SummarizeLogText("3500 1 1 0 0\n2500 1 1 0 0\nx 1 1 0 0\n", {},
                                        OverlappingCalendar()),
                 std::logic_error);
}

TEST(SummarizeLog, ReadsTheFileAsTheTextWithTheReportsLineRules) {
    // Line ends of every kind, then a Ctrl-Z that ends the data.
    const std::string bytes = "3000 0 0\r\n3000 1 2 0 0\r2000 3 4 0 0\n1000 5 6 0 0\r\n"
                              "500 7 8 0 0\x1a"
                              "0 9 9 0 0\n";
    TempFolder folder;
    const std::string path = folder.Write("router.log", bytes);
    const Rows want{
        {500, 3000, 1000 * 1 + 1000 * 3 + 500 * 5, 1000 * 2 + 1000 * 4 + 500 * 6, 2500}};
    EXPECT_EQ(SummarizeLog(path, {}, WholeRange()), want);
    EXPECT_EQ(SummarizeLogText(bytes, {}, WholeRange()), want);
}

TEST(SummarizeLog, GivesTheReportsFileError) {
    TempFolder folder;
    try {
        (void)SummarizeLog(folder.PathOf("missing.log"), {}, WholeRange());
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "File not found");
        EXPECT_EQ(error.Code(), 2);
    }
}

} // namespace
} // namespace rodozez
