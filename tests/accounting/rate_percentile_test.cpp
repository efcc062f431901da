/*
 * Checks the bill that ranks rates. Each log's stretches are cut at step-long slots on a grid from
 * zero, at the range's ends and at the calendar's row edges. Each piece's bytes over the seconds
 * covered give a sample of 8 times the average, rounded half up. A bill's logs add their samples
 * piece by piece. Each row reports the nearest-rank percentile in, out and in total, a bound from
 * the entries' maxima, and its longest stretch. The bill needs BeginLog, Add for each stretch and
 * EndLog for every log before Rows, and a second-by-second count checks it on random logs.
 */
#include "rate_percentile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "period_calendar.h"
#include "period_table.h"

namespace rodozez {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

using Log = std::vector<Stretch>;
// 128-bit integers, a GCC and Clang extension, let the reference sums below run past 64 bits
// without wrapping.
__extension__ typedef __int128 Wide;

// Builds one stretch; its maxima stay unknown unless given.
Stretch Entry(std::int64_t from, std::int64_t to, std::int64_t in, std::int64_t out = 0,
              std::optional<std::int64_t> inMax = std::nullopt,
              std::optional<std::int64_t> outMax = std::nullopt) {
    return Stretch{from, to, in, out, inMax, outMax};
}

// The rows of a bill of `logs`, each fed newest first as MRTG writes them.
std::vector<PercentileRow> BillRows(const PeriodCalendar& calendar, std::int64_t step,
                                    const char* percentile, const std::vector<Log>& logs,
                                    std::int64_t start, std::int64_t end) {
    RatePercentiles bill(calendar, step, Percentile::FromText(percentile), start, end);
    for (const Log& log : logs) {
        bill.BeginLog();
        // Each log goes in newest first, between its own BeginLog and EndLog.
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
            bill.Add(*entry);
        bill.EndLog();
    }
    return bill.Rows(start, end);
}

PercentileRow OneRow(const std::vector<PercentileRow>& rows) {
    EXPECT_EQ(rows.size(), 1u);
    // Returns an empty row after the failed check, so the caller can go on without reading past
    // the end.
    return rows.empty() ? PercentileRow{} : rows.front();
}

// The rank is the nearest rank, p / 100 * n rounded up, worked from the decimal text. For example,
// 95 of the largest 64-bit count is 17524406870024074034.25, so the rank is ...035, from a product
// that does not fit in 64 bits.
TEST(Percentile, RanksExactlyAsWrittenWithoutBinaryRounding) {
    struct Case {
        const char* text;
        std::uint64_t n;
        std::uint64_t rank;
    };
    // 99.9 of 20 is 19.98, which rounds up to 20; 0.001 of 1 still ranks the single sample.
    const Case cases[] = {
        {"95", 1, 1},
        {"99.9", 1, 1},
        {"100", 1, 1},
        {"0.001", 1, 1},
        {"95", 20, 19}, // 0.95 * 20 is 19.000000000000004 in binary floating point
        {"99.9", 20, 20},
        {"100", 20, 20},
        {"50", 20, 10},
        {"5", 20, 1},
        {"95", 8640, 8208},
        {"99.9", 8640, 8632},
        {"100", 8640, 8640},
        {"95.0", 8640, 8208},
        {"99.99", 10000, 9999},
        {"0.0000000000000001", 1'000'000'000'000'000'000u, 1},
        {"95", 18'446'744'073'709'551'615u, 17'524'406'870'024'074'035u},
        {"100", 18'446'744'073'709'551'615u, 18'446'744'073'709'551'615u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " of " + std::to_string(c.n));
        EXPECT_EQ(Percentile::FromText(c.text).Rank(c.n), c.rank);
    }
}

// Accepts only digits with at most one inner point, above 0 and up to 100, with at most 16
// decimals. Text drops leading zeros, trailing fractional zeros, and the point when nothing
// follows it.
TEST(Percentile, ReadsDecimalsAndRefusesTheRest) {
    struct Case {
        const char* text;
        const char* shown; // or the message
        bool valid;
    };
    const Case cases[] = {
        {"95", "95", true},
        {"99.9", "99.9", true},
        {"099.900", "99.9", true},
        {"100", "100", true},
        {"100.0", "100", true},
        {"0.5", "0.5", true},
        {"12.34567890123456789", "more than 16 decimals", false},
        {"12.3456789012345678", "12.3456789012345678", true},
        {"0", "must be more than 0 and at most 100", false},
        {"0.000", "must be more than 0 and at most 100", false},
        {"100.01", "must be more than 0 and at most 100", false},
        {"1000", "must be more than 0 and at most 100", false},
        {"", "not a decimal number", false},
        {"-5", "not a decimal number", false},
        {"+5", "not a decimal number", false},
        {"95.", "not a decimal number", false},
        {".5", "not a decimal number", false},
        {"9e1", "not a decimal number", false},
        {"95 ", "not a decimal number", false},
        {"95,5", "not a decimal number", false},
        {"1.2.3", "not a decimal number", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.valid) {
            EXPECT_EQ(Percentile::FromText(c.text).Text(), c.shown);
        } else {
            EXPECT_THAT([&] { (void)Percentile::FromText(c.text); },
                        testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(c.shown)));
        }
    }
    // Trailing zeros are dropped even at the limit of 16 decimals.
    EXPECT_EQ(Percentile::FromText("12.3456789012345670").Text(), "12.345678901234567");
}

// One log, one piece of [0, 300): what 8 * bytes / covered seconds comes to, rounded half up.
TEST(RatePercentiles, RoundsEachPiecesRateHalfUp) {
    struct Case {
        const char* name;
        Log log;
        std::int64_t in;
        std::int64_t out;
    };
    // One byte over 16 seconds is 8 / 16 = 0.5, which rounds up to 1, while 8 / 17 goes to 0, and
    // -0.5 rounds up to 0. Entry(100, 200, 10, 20) covers 100 seconds, so its rate is over those
    // alone. Two entries: 200 bytes out over 300 seconds give 5.33, so 5.
    const Case cases[] = {
        {"whole", {Entry(0, 300, 125'000, 3)}, 1'000'000, 24},
        {"half rounds up", {Entry(0, 1, 1, 0), Entry(1, 16, 0, 0)}, 1, 0},
        {"below half", {Entry(0, 1, 1, 0), Entry(1, 17, 0, 0)}, 0, 0},
        {"covered part only", {Entry(100, 200, 10, 20)}, 80, 160},
        {"two entries averaged", {Entry(0, 100, 3, 0), Entry(100, 300, 0, 1)}, 8, 5}, // 5.33
        {"negative half", {Entry(0, 1, -1, 0), Entry(1, 16, 0, 0)}, 0, 0},            // -0.5
        {"negative", {Entry(0, 300, -3, 0)}, -24, 0},
    };
    // Hour rows and the range [0, 300) leave exactly one piece.
    const FixedLengthPeriods hours(3600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PercentileRow row = OneRow(BillRows(hours, 300, "100", {c.log}, 0, 300));
        EXPECT_EQ(row.samples, 1u);
        EXPECT_EQ(row.inPercentile, c.in);
        EXPECT_EQ(row.outPercentile, c.out);
        // The total sample is in plus out per piece; with one piece it is their sum.
        EXPECT_EQ(row.totalPercentile, c.in + c.out);
    }
}

// n pieces of 300 seconds whose rates are 1 to n bytes per second, fed in a shuffled order:
// the percentile is 8 times the rank.
TEST(RatePercentiles, TakesTheNearestRank) {
    struct Case {
        std::int64_t n;
        const char* percentile;
        std::int64_t rank;
    };
    const Case cases[] = {{1, "95", 1},       {1, "99.9", 1},     {1, "100", 1},
                          {20, "95", 19},     {20, "99.9", 20},   {20, "100", 20},
                          {20, "0.1", 1},     {8640, "95", 8208}, {8640, "99.9", 8632},
                          {8640, "100", 8640}};
    const WholeRange whole;
    // A fixed seed keeps the shuffle the same on every run.
    std::mt19937_64 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " at " + c.percentile);
        std::vector<std::int64_t> rates(static_cast<std::size_t>(c.n));
        std::iota(rates.begin(), rates.end(), 1);
        std::shuffle(rates.begin(), rates.end(), random);
        Log log;
        // Piece i holds rate r in and 2r out, so its samples are 8r and 16r, and once sorted the
        // rate equals the rank.
        for (std::int64_t i = 0; i < c.n; ++i)
            log.push_back(Entry(i * 300, (i + 1) * 300, rates[static_cast<std::size_t>(i)],
                                2 * rates[static_cast<std::size_t>(i)]));
        const PercentileRow row = OneRow(BillRows(whole, 300, c.percentile, {log}, 0, c.n * 300));
        EXPECT_EQ(row.samples, static_cast<std::uint64_t>(c.n));
        EXPECT_EQ(row.inPercentile, 8 * c.rank);
        EXPECT_EQ(row.outPercentile, 16 * c.rank);
        EXPECT_EQ(row.totalPercentile, 24 * c.rank);
        // Every stretch one step long and on the grid: the bound is the percentile itself.
        EXPECT_EQ(row.inUpper, row.inPercentile);
        EXPECT_EQ(row.outUpper, row.outPercentile);
        EXPECT_EQ(row.totalUpper, row.totalPercentile);
        EXPECT_EQ(row.longestStretchSeconds, 300u);
    }
}

// The range and the rows cut slots into pieces, each with its own sample from the seconds it
// holds.
TEST(RatePercentiles, CutsSlotsAtTheRangesAndTheRowsEdges) {
    // Rows of an hour starting at 100: the slot [3600, 3900) is cut at 3700.
    const FixedLengthPeriods hours(3600, 100);
    // The range starts at 150: of the slot [0, 300) only [150, 300) counts.
    const Log log = {Entry(0, 150, 1000), Entry(150, 300, 10), Entry(300, 3600, 20),
                     Entry(3600, 3700, 30), Entry(3700, 3900, 40)};
    // Rows are [100, 3700) and [3700, 7300), trimmed to the range as [150, 3700) and [3700, 3900);
    // Entry(0, 150, 1000) lies outside the range and adds nothing.
    const std::vector<PercentileRow> rows = BillRows(hours, 300, "100", {log}, 150, 3900);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].start, 150);
    EXPECT_EQ(rows[0].end, 3700);
    EXPECT_EQ(rows[0].samples, 13u); // [150, 300), 11 whole slots, [3600, 3700)
    // The highest sample of the first row is 8 * 30 from [3600, 3700); the second row's only piece
    // gives 8 * 40.
    EXPECT_EQ(rows[0].inPercentile, 240);
    EXPECT_EQ(rows[0].longestStretchSeconds, 3300u);
    EXPECT_EQ(rows[1].start, 3700);
    EXPECT_EQ(rows[1].end, 3900);
    EXPECT_EQ(rows[1].samples, 1u);
    EXPECT_EQ(rows[1].inPercentile, 320);
    // The lowest sample of the first row is the edge piece's own rate, not the slot's average.
    const std::vector<PercentileRow> lowest = BillRows(hours, 300, "1", {log}, 150, 3900);
    // 80 is 8 * 10 from [150, 300); the whole slot's average would take in the 1000 that the range
    // leaves out.
    EXPECT_EQ(lowest[0].inPercentile, 80);
    // The whole stretch counts for the longest, though the range cuts it.
    const std::vector<PercentileRow> cut = BillRows(hours, 300, "1", {log}, 3000, 3900);
    EXPECT_EQ(cut[0].longestStretchSeconds, 3300u);
    // [3000, 3700) holds the slots [3000, 3300) and [3300, 3600) and the piece [3600, 3700).
    EXPECT_EQ(cut[0].samples, 3u);
}

// The rows are the summary's rows: the same periods, cut alike, with or without samples.
TEST(RatePercentiles, GivesTheSummarysRows) {
    const FixedLengthPeriods days(86'400, 3600);
    const Log log = {Entry(50'100, 50'400, 5)};
    // Day rows from 3600 over [1000, 300000) give five rows; only the second holds the entry, the
    // single slot 167 * 300.
    const std::vector<PercentileRow> rows = BillRows(days, 300, "95", {log}, 1000, 300'000);
    const std::vector<PeriodTotals> totals = PeriodTable(days).Rows(1000, 300'000);
    ASSERT_EQ(rows.size(), totals.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].start, totals[i].start);
        EXPECT_EQ(rows[i].end, totals[i].end);
        EXPECT_EQ(rows[i].samples, i == 1 ? 1u : 0u);
        EXPECT_EQ(rows[i].inPercentile.has_value(), i == 1);
        EXPECT_EQ(rows[i].inUpper.has_value(), i == 1);
    }
    // A row without samples still comes, with every figure unknown and a longest stretch of 0.
    EXPECT_EQ(rows[0], (PercentileRow{1000, 3600, 0, {}, {}, {}, {}, {}, {}, 0}));
}

// Two logs as one bill: where both cover a piece their rates add; where one does, its rate alone
// is the sample; a log that covers part of a piece has its rate over the part it covers.
TEST(RatePercentiles, AddsTheRatesOfABillsLogsPieceByPiece) {
    const WholeRange whole;
    const Log first = {Entry(0, 1200, 1, 2)};                             // slots 0 to 3
    const Log second = {Entry(600, 750, 10, 0), Entry(900, 1800, 10, 0)}; // half of 2, 3 to 5
    struct Case {
        const char* percentile;
        std::int64_t in;
    };
    // Samples in: 8, 8, 88, 88, 80, 80; out: 16, 16, 16, 16, 0, 0.
    const Case cases[] = {{"100", 88}, {"50", 80}, {"33.4", 80}, {"33.3", 8}, {"1", 8}};
    // Sorted: 8, 8, 80, 80, 88, 88. 33.4% of 6 is 2.004, rank 3, giving 80, while 33.3% is 1.998,
    // rank 2, giving 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentile);
        const PercentileRow row =
            OneRow(BillRows(whole, 300, c.percentile, {first, second}, 0, 1800));
        EXPECT_EQ(row.samples, 6u);
        EXPECT_EQ(row.inPercentile, c.in);
    }
    const PercentileRow top = OneRow(BillRows(whole, 300, "100", {first, second}, 0, 1800));
    EXPECT_EQ(top.outPercentile, 16);
    // Totals per piece are 24, 24, 104, 104, 80, 80.
    EXPECT_EQ(top.totalPercentile, 104);
    EXPECT_EQ(top.longestStretchSeconds, 1200u);
    // A bill with a log that covers nothing in the range is the other log's.
    const PercentileRow alone = OneRow(BillRows(whole, 300, "100", {first, Log{}}, 0, 1800));
    EXPECT_EQ(alone.samples, 4u);
    EXPECT_EQ(alone.inPercentile, 8);
}

// Upper samples: 8 * rate for an entry of one step or less, 8 * max(rate, maximum) for a longer
// one, the largest over a piece's entries, unknown when a needed maximum is missing.
TEST(RatePercentiles, BoundsThePercentileWithTheEntriesMaxima) {
    struct Case {
        const char* name;
        Log log;
        std::optional<std::int64_t> in;
        std::optional<std::int64_t> out;
        std::optional<std::int64_t> total;
    };
    const Case cases[] = {
        {"coarse with maxima", {Entry(0, 1800, 10, 20, 50, 30)}, 400, 240, 640},
        {"maximum below the rate", {Entry(0, 1800, 10, 20, 5, 30)}, 80, 240, 320},
        {"coarse without maxima", {Entry(0, 1800, 10, 20)}, {}, {}, {}},
        {"out maximum missing", {Entry(0, 1800, 10, 20, 50, {})}, 400, {}, {}},
        {"fine entries need none",
         {Entry(0, 300, 10, 20), Entry(300, 1800, 0, 0, 1, 1)},
         80,
         160,
         240},
        // A piece holding parts of two entries: the larger one's rate, above their average.
        {"two in a piece",
         {Entry(-150, 150, 10, 0), Entry(150, 450, 20, 0), Entry(450, 1800, 0, 0, 0, 0)},
         160,
         0,
         160},
        {"one coarse entry decides", {Entry(0, 300, 100, 0), Entry(300, 1800, 1, 1)}, {}, {}, {}},
    };
    // Over [0, 1800) the coarse entry's bound is 8 * max(10, 50) = 400, and the total bound adds
    // in and out per piece: 400 + 240.
    const WholeRange whole;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the two-in-a-piece case, slot 0 holds 10 and 20 for 150 seconds each, so its sample
        // is 120 and its bound is 8 * 20 = 160.
        const PercentileRow row = OneRow(BillRows(whole, 300, "100", {c.log}, 0, 1800));
        EXPECT_EQ(row.inUpper, c.in);
        EXPECT_EQ(row.outUpper, c.out);
        EXPECT_EQ(row.totalUpper, c.total);
        ASSERT_TRUE(row.inPercentile && row.outPercentile);
        if (c.in) {
            EXPECT_GE(*c.in, *row.inPercentile);
        }
    }
    // A bill sums the logs' upper samples piece by piece; one log's unknown makes the bill's.
    const Log coarse = {Entry(0, 1800, 10, 20, 50, 30)};
    const Log fine = {Entry(0, 300, 1, 1), Entry(300, 600, 2, 2)};
    const PercentileRow both = OneRow(BillRows(whole, 300, "100", {coarse, fine}, 0, 1800));
    // Slot 1 gives 400 + 16 = 416 and slots 2 to 5 only the coarse log's 400; the percentile there
    // is 80 + 16 = 96.
    EXPECT_EQ(both.inUpper, 416);
    EXPECT_EQ(both.inPercentile, 96);
    const PercentileRow unknown =
        OneRow(BillRows(whole, 300, "100", {fine, {Entry(0, 1800, 1, 1)}}, 0, 1800));
    // The second log's single coarse entry has no maxima, so every piece's bound is unknown, and
    // so is the row's, while its rates still rank.
    EXPECT_EQ(unknown.inUpper, std::nullopt);
    EXPECT_EQ(unknown.inPercentile, 24);
}

// Figures are exact; one that is reported and does not fit in 64 bits is refused, not wrapped.
TEST(RatePercentiles, RefusesReportedRatesBeyond64Bits) {
    const WholeRange whole;
    struct Case {
        const char* name;
        std::vector<Log> logs;
        const char* percentile;
        const char* message; // nullptr: the rows are given
    };
    constexpr std::int64_t kQuarter = std::int64_t{1} << 59; // 8 times it is 2^62
    const Case cases[] = {
        {"in", {{Entry(0, 300, kMax)}}, "100", "Incoming bits per second do not fit in 64 bits"},
        {"out",
         {{Entry(0, 300, 0, kMax / 8 + 1)}},
         "100",
         "Outgoing bits per second do not fit in 64 bits"},
        {"total",
         {{Entry(0, 300, kQuarter, kQuarter)}},
         "100",
         "Total bits per second do not fit in 64 bits"},
        {"combined",
         {{Entry(0, 300, kQuarter)}, {Entry(0, 300, kQuarter)}},
         "100",
         "Incoming bits per second do not fit in 64 bits"},
        {"bound",
         {{Entry(0, 1800, 1, 0, kMax, 0)}},
         "100",
         "Incoming bits per second do not fit in 64 bits"},
        {"not reported", {{Entry(0, 300, kMax, kMax), Entry(300, 600, 1, 1)}}, "50", nullptr},
        {"just fits", {{Entry(0, 300, kMax / 8, 0)}}, "100", nullptr},
    };
    // Each case overflows a different figure. kMax / 8 + 1 times 8 passes kMax. 2^62 in and 2^62
    // out reach 2^63 only in the total, two logs of 2^62 do so only once added, and an inMax of
    // kMax overflows only the bound.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message) {
            EXPECT_THAT([&] { (void)BillRows(whole, 300, c.percentile, c.logs, 0, 1800); },
                        testing::ThrowsMessage<RateOverflowError>(testing::StrEq(c.message)));
        } else {
            // In the not-reported case the 50th percentile of two samples has rank 1, so the
            // overflowing slot is never the answer.
            EXPECT_NO_THROW((void)BillRows(whole, 300, c.percentile, c.logs, 0, 1800));
        }
    }
    EXPECT_EQ(
        OneRow(BillRows(whole, 300, "100", {{Entry(0, 300, kMax / 8, 0)}}, 0, 300)).inPercentile,
        kMax / 8 * 8);
    // Time stamps at the ends of the seconds: the longest stretch measured unsigned.
    const PercentileRow far = OneRow(
        BillRows(whole, 86'400, "100", {{Entry(kMin, kMax, 1, 1, 2, 2)}}, kMax - 86'400, kMax));
    // kMax - kMin is 2^64 - 1 seconds, which only an unsigned count holds.
    EXPECT_EQ(far.longestStretchSeconds, std::numeric_limits<std::uint64_t>::max());
    // The stretch is longer than the step, so its maxima give the bound: 8 * 2.
    EXPECT_EQ(far.inUpper, 16);
}

TEST(RatePercentiles, RefusesAStepThatDoesNotDivideADay) {
    const WholeRange whole;
    // A step must be positive and divide 86400 evenly: 7 leaves a remainder, and 172800, a
    // multiple, is longer than a day.
    for (const std::int64_t step : {0, -300, 7, 86'401, 172'800}) {
        SCOPED_TRACE(step);
        EXPECT_THROW(RatePercentiles(whole, step, Percentile::FromText("95")),
                     std::invalid_argument);
    }
    EXPECT_NO_THROW(RatePercentiles(whole, 86'400, Percentile::FromText("95")));
}

// The definition followed second by second: each second's row and slot name its piece; the
// logs' bytes and seconds per piece give the samples, sorted plainly.
TEST(RatePercentiles, AgreesWithAPlainSortOfSamplesCountedSecondBySecond) {
    std::mt19937_64 random(20261215);
    const auto uniform = [&random](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    const char* const percentiles[] = {"95", "99.9", "50", "100", "0.5", "37.25"};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::int64_t step =
            std::vector<std::int64_t>{60, 300, 900, 3600}[static_cast<std::size_t>(uniform(0, 3))];
        // Row length and origin vary, so row edges fall inside slots.
        const FixedLengthPeriods rows(uniform(200, 7200), uniform(-5000, 5000));
        const char* percentile = percentiles[uniform(0, 5)];
        const std::int64_t start = uniform(-3000, 3000);
        const std::int64_t end = start + uniform(1, 20'000);
        // Half the rounds keep the entries on the slots' grid, as MRTG's own averages lie, so
        // that stretches cover runs of whole slots; some logs come out of order.
        const bool onGrid = round % 2 == 0;
        std::vector<Log> logs(static_cast<std::size_t>(uniform(1, 3)));
        for (Log& log : logs) {
            // Oldest first, with gaps; some stretches reach beyond the range.
            std::int64_t t = start - uniform(0, 600);
            // Moves t down to the grid; the double % keeps that right for negative t.
            if (onGrid)
                t -= ((t % step) + step) % step;
            while (t < end) {
                const std::int64_t length = onGrid ? step * uniform(1, 12) : uniform(1, 1500);
                // One entry in five is dropped, leaving a hole in the log.
                if (uniform(0, 4) != 0) {
                    std::optional<std::int64_t> inMax, outMax;
                    // One maximum in six is left unknown.
                    if (uniform(0, 5) != 0)
                        inMax = uniform(0, 2'000'000);
                    if (uniform(0, 5) != 0)
                        outMax = uniform(0, 2000);
                    log.push_back(Entry(t, t + length, uniform(0, 1'000'000), uniform(0, 1000),
                                        inMax, outMax));
                }
                // One time in four, a gap follows the entry: one to four steps on the grid, or one
                // to four seconds off it.
                t += length + (uniform(0, 3) == 0 ? (onGrid ? step : 1) * uniform(1, 4) : 0);
            }
        }
        // Second by second: the piece of a second is its row's index and its slot.
        struct Sums {
            Wide in = 0, out = 0;
            std::int64_t covered = 0;
            std::optional<Wide> inUpper, outUpper; // empty: a maximum was needed and missing
            bool inSeen = false, outSeen = false;
        };
        // For each log, sums by piece, a piece being a row's uncut start with a slot index.
        std::vector<std::map<std::pair<std::int64_t, std::int64_t>, Sums>> perLog(logs.size());
        std::map<std::int64_t, std::uint64_t> longest; // by row start
        const auto rowStarts = PeriodTable(rows).Rows(start, end);
        for (std::size_t l = 0; l < logs.size(); ++l) {
            for (const Stretch& s : logs[l]) {
                // Coarse means longer than a step, the same rule the bill uses for its bound.
                const bool coarse = s.to - s.from > step;
                const auto upper = [coarse](std::int64_t rate, std::optional<std::int64_t> max) {
                    if (!coarse)
                        return std::optional<Wide>(Wide{8} * rate);
                    if (!max)
                        return std::optional<Wide>();
                    return std::optional<Wide>(Wide{8} * std::max(rate, *max));
                };
                for (std::int64_t second = std::max(s.from, start); second < std::min(s.to, end);
                     ++second) {
                    Sums& sums = perLog[l][{rows.PeriodStart(second),
                                            second >= 0 ? second / step : (second + 1) / step - 1}];
                    sums.in += s.inRate;
                    sums.out += s.outRate;
                    ++sums.covered;
                    // The first value is taken as it is; after that the larger of two known values
                    // stays, and one unknown leaves the piece unknown for good.
                    const auto fold = [](std::optional<Wide>& to, bool& seen,
                                         std::optional<Wide> value) {
                        if (!seen)
                            to = value;
                        else if (to && value)
                            to = std::max(*to, *value);
                        else
                            to.reset();
                        seen = true;
                    };
                    fold(sums.inUpper, sums.inSeen, upper(s.inRate, s.inMax));
                    fold(sums.outUpper, sums.outSeen, upper(s.outRate, s.outMax));
                    auto& most = longest[rows.PeriodStart(second)];
                    // The whole stretch's length counts, though only part of it may lie in the
                    // row.
                    most = std::max(most, static_cast<std::uint64_t>(s.to - s.from));
                }
            }
        }
        struct Sample {
            Wide in = 0, out = 0;
            // Bounds start at zero so the first log's value is added to nothing; any log's unknown
            // then clears them.
            std::optional<Wide> inUpper = 0, outUpper = 0;
        };
        std::map<std::pair<std::int64_t, std::int64_t>, Sample> samples;
        for (const auto& log : perLog) {
            for (const auto& [piece, sums] : log) {
                Sample& sample = samples[piece];
                // (16 * sum + covered) / (2 * covered) is 8 * sum / covered rounded half up for
                // sums that are not negative: a sum of 1 over 16 seconds gives 32 / 32 = 1.
                sample.in += (16 * sums.in + sums.covered) / (2 * sums.covered);
                sample.out += (16 * sums.out + sums.covered) / (2 * sums.covered);
                const auto add = [](std::optional<Wide>& to, const std::optional<Wide>& value) {
                    if (to && value)
                        *to += *value;
                    else
                        to.reset();
                };
                add(sample.inUpper, sums.inUpper);
                add(sample.outUpper, sums.outUpper);
            }
        }
        // Some rounds feed a log's stretches in a random order rather than newest first.
        RatePercentiles bill(rows, step, Percentile::FromText(percentile), start, end);
        // Each log is copied, so shuffling or reversing it leaves logs intact.
        for (Log log : logs) {
            if (uniform(0, 3) == 0)
                std::shuffle(log.begin(), log.end(), random);
            else
                std::reverse(log.begin(), log.end());
            bill.BeginLog();
            for (const Stretch& stretch : log)
                bill.Add(stretch);
            bill.EndLog();
        }
        const std::vector<PercentileRow> got = bill.Rows(start, end);
        ASSERT_EQ(got.size(), rowStarts.size());
        for (std::size_t r = 0; r < got.size(); ++r) {
            // Pieces are keyed by the uncut period start, while the first row starts at the range
            // start.
            const std::int64_t key = rows.PeriodStart(rowStarts[r].start);
            std::vector<std::int64_t> in, out, total, inUpper, outUpper, totalUpper;
            bool inKnown = true, outKnown = true;
            for (const auto& [piece, sample] : samples) {
                if (piece.first != key)
                    continue;
                in.push_back(static_cast<std::int64_t>(sample.in));
                out.push_back(static_cast<std::int64_t>(sample.out));
                total.push_back(static_cast<std::int64_t>(sample.in + sample.out));
                inKnown = inKnown && sample.inUpper;
                outKnown = outKnown && sample.outUpper;
                // Unknown bounds go in as 0; the lists are compared only when every piece's bound
                // is known.
                inUpper.push_back(static_cast<std::int64_t>(sample.inUpper.value_or(0)));
                outUpper.push_back(static_cast<std::int64_t>(sample.outUpper.value_or(0)));
                totalUpper.push_back(static_cast<std::int64_t>(sample.inUpper.value_or(0) +
                                                               sample.outUpper.value_or(0)));
            }
            ASSERT_EQ(got[r].samples, in.size()) << r;
            EXPECT_EQ(got[r].longestStretchSeconds, longest.contains(key) ? longest[key] : 0) << r;
            if (in.empty()) {
                EXPECT_FALSE(got[r].inPercentile);
                continue;
            }
            for (auto* list : {&in, &out, &total, &inUpper, &outUpper, &totalUpper})
                std::sort(list->begin(), list->end());
            // Ranks count from 1, so the answer sits at rank - 1 in each sorted list.
            const std::size_t rank = Percentile::FromText(percentile).Rank(in.size());
            EXPECT_EQ(got[r].inPercentile, in[rank - 1]) << r;
            EXPECT_EQ(got[r].outPercentile, out[rank - 1]) << r;
            EXPECT_EQ(got[r].totalPercentile, total[rank - 1]) << r;
            const auto expected = [rank](bool known, const std::vector<std::int64_t>& list) {
                return known ? std::optional<std::int64_t>(list[rank - 1]) : std::nullopt;
            };
            EXPECT_EQ(got[r].inUpper, expected(inKnown, inUpper)) << r;
            EXPECT_EQ(got[r].outUpper, expected(outKnown, outUpper)) << r;
            // The total's bound needs both the in and the out bound known in every piece.
            EXPECT_EQ(got[r].totalUpper, expected(inKnown && outKnown, totalUpper)) << r;
        }
    }
}

// MRTG's own averaging: 5-minute rates kept for the newest hours, 30-minute averages with their
// 5-minute maxima before. The bound from the averages is never below the percentile of the
// 5-minute rates they came from, while the percentile of the averages may be.
TEST(RatePercentiles, BoundFromAveragesHoldsTheTrueFiveMinutePercentile) {
    std::mt19937_64 random(95);
    const FixedLengthPeriods days(86'400);
    bool percentileFellShort = false;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // Three days of 5-minute slots, 288 a day.
        const std::int64_t slots = 3 * 288;
        std::vector<std::int64_t> in(slots), out(slots);
        std::lognormal_distribution<double> burst(10, 1.5);
        for (std::int64_t i = 0; i < slots; ++i) {
            in[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(burst(random));
            out[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(burst(random)) / 4;
        }
        // A multiple of 6 from 0 to 396 is taken off the 864 slots, so averages end on a 30-minute
        // edge and cover at least the first 468 slots.
        const std::int64_t fineFrom =
            slots - std::uniform_int_distribution<std::int64_t>(0, 400)(random) / 6 * 6;
        Log averaged, fine;
        for (std::int64_t i = 0; i < slots; ++i)
            fine.push_back(Entry(i * 300, (i + 1) * 300, in[static_cast<std::size_t>(i)],
                                 out[static_cast<std::size_t>(i)]));
        for (std::int64_t i = 0; i < fineFrom; i += 6) {
            std::int64_t inSum = 0, outSum = 0, inMax = 0, outMax = 0;
            for (std::int64_t j = i; j < i + 6; ++j) {
                inSum += in[static_cast<std::size_t>(j)];
                outSum += out[static_cast<std::size_t>(j)];
                inMax = std::max(inMax, in[static_cast<std::size_t>(j)]);
                outMax = std::max(outMax, out[static_cast<std::size_t>(j)]);
            }
            averaged.push_back(
                Entry(i * 300, (i + 6) * 300, (inSum + 3) / 6, (outSum + 3) / 6, inMax, outMax));
        }
        for (std::int64_t i = fineFrom; i < slots; ++i)
            averaged.push_back(fine[static_cast<std::size_t>(i)]);
        const std::vector<PercentileRow> truth = BillRows(days, 300, "95", {fine}, 0, slots * 300);
        const std::vector<PercentileRow> got =
            BillRows(days, 300, "95", {averaged}, 0, slots * 300);
        ASSERT_EQ(got.size(), 3u);
        for (std::size_t r = 0; r < got.size(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_TRUE(got[r].inUpper && got[r].outUpper && got[r].totalUpper);
            EXPECT_GE(*got[r].inUpper, *truth[r].inPercentile);
            EXPECT_GE(*got[r].outUpper, *truth[r].outPercentile);
            EXPECT_GE(*got[r].totalUpper, *truth[r].totalPercentile);
            EXPECT_GE(*got[r].inUpper, *got[r].inPercentile);
            // The fine log has only one-step stretches, so its bound is its percentile.
            EXPECT_EQ(truth[r].inUpper, truth[r].inPercentile);
            percentileFellShort =
                percentileFellShort || *got[r].inPercentile < *truth[r].inPercentile;
            // Rows are days of 288 slots, and fineFrom is at least 468. So rows 0 and 1 always
            // hold averages, and row 2 does when fineFrom passes 576.
            const bool averagedInRow = static_cast<std::int64_t>(r) * 288 < fineFrom;
            EXPECT_EQ(got[r].longestStretchSeconds, averagedInRow ? 1800u : 300u);
        }
    }
    EXPECT_TRUE(percentileFellShort); // else the test shows nothing about the bound
}

TEST(RatePercentiles, RefusesMisuse) {
    const WholeRange whole;
    RatePercentiles bill(whole, 300, Percentile::FromText("95"), 0, 600);
    // Add before BeginLog, Rows while a log is open, and a second BeginLog or EndLog each throw;
    // after them the bill still works.
    EXPECT_THROW(bill.Add(Entry(0, 300, 1)), std::logic_error);
    bill.BeginLog();
    bill.Add(Entry(0, 300, 1));
    EXPECT_THROW((void)bill.Rows(0, 600), std::logic_error);
    EXPECT_THROW(bill.BeginLog(), std::logic_error);
    bill.EndLog();
    EXPECT_THROW(bill.EndLog(), std::logic_error);
    EXPECT_EQ(bill.Rows(0, 600).size(), 1u);
}

} // namespace
} // namespace rodozez
