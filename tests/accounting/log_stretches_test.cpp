/*
 * Checks the reader that turns an MRTG log's text into stretches. Each entry but the oldest covers
 * the span from the next older entry's time to its own, and these spans come newest first with
 * their average rates and, when asked, their maxima. The range decides which stretches come and
 * which fields get parsed, so a bad number fails only where it is read. The last test runs one
 * pass through Feed into a PeriodCharge and a second consumer, and checks that both see the same
 * stream.
 */
#include "log_stretches.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "errors.h"
#include "period_calendar.h"
#include "summary.h"

namespace rodozez {
namespace {

// An empty bound: a range end set to it leaves that side open.
constexpr std::optional<std::int64_t> kOpen;

// Drains a fresh reader with Next until it returns false, copying out each stretch in the order it
// is handed out.
std::vector<Stretch> ReadAll(std::string_view text, SummaryRange range,
                             LogStretchOptions options = {}) {
    LogStretches source(text, range, options);
    std::vector<Stretch> stretches;
    Stretch stretch;
    while (source.Next(stretch))
        stretches.push_back(stretch);
    return stretches;
}

// A statistic of its own beside the charge: it must see what the charge sees.
struct Recorder final : StretchConsumer {
    std::vector<Stretch> seen;
    void Add(const Stretch& stretch) override { seen.push_back(stretch); }
};

// Newest first, as MRTG writes; 600 -> 300 is a coarse stretch of 300 s, 300 -> 0 a fine one.
constexpr std::string_view kLog = "600 1 2\n"
                                  "600 10 20 11 21\n"
                                  "300 3 4 5\n"
                                  "0 7 8 9 9\n";

TEST(LogStretchesTest, HandsOutEachEntrysWholeStretchNewestFirst) {
    // Entries at 600, 300 and 0 give two stretches; the oldest only closes the one before it, and
    // the first line gives none.
    const std::vector<Stretch> want = {{300, 600, 10, 20, {}, {}}, {0, 300, 3, 4, {}, {}}};
    EXPECT_EQ(ReadAll(kLog, {kOpen, kOpen}), want);
    // Cut by the range only in which stretches come, never in their seconds.
    EXPECT_EQ(ReadAll(kLog, {350, 360}), std::vector<Stretch>{want[0]});
    // A range starting at 600 holds nothing of [300, 600), whose last second is 599.
    EXPECT_EQ(ReadAll(kLog, {600, kOpen}), std::vector<Stretch>{});
}

TEST(LogStretchesTest, ReadsTheMaximaOnlyOfStretchesLongerThanAsked) {
    const LogStretchOptions beyond299{299};
    const std::vector<Stretch> all = ReadAll(kLog, {kOpen, kOpen}, beyond299);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].inMax, 11);
    EXPECT_EQ(all[0].outMax, 21);
    EXPECT_EQ(all[1].inMax, 5);
    EXPECT_EQ(all[1].outMax, std::nullopt); // an entry of 4 fields: its out maximum is unknown
    const LogStretchOptions beyond300{300};
    // 300 seconds is not longer than 300, so the maxima stay unread.
    EXPECT_EQ(ReadAll(kLog, {kOpen, kOpen}, beyond300)[0].inMax, std::nullopt);
}

TEST(LogStretchesTest, ABadFieldEndsTheStreamOnlyWhereItIsRead) {
    constexpr std::string_view badRate = "600 1 2\n600 x 20 x x\n300 3 4 x x\n0 7 8 9 9\n";
    // Only the entry at 300 has its rates parsed here, and the default options leave its bad
    // maxima unread.
    EXPECT_EQ(ReadAll(badRate, {0, 300}).size(), 1u);
    EXPECT_THROW(ReadAll(badRate, {kOpen, kOpen}), InvalidNumberError);
    EXPECT_THROW(ReadAll(badRate, {0, 300}, LogStretchOptions{0}), InvalidNumberError);
    constexpr std::string_view badTime = "600 1 2\n600 1 2 3 4\nx 3 4 5 6\n0 7 8 9 9\n";
    // Times are parsed on the way down to older stretches, so a bad one throws though its rates
    // are never needed.
    EXPECT_THROW(ReadAll(badTime, {kOpen, 1}), InvalidNumberError);
}

TEST(LogStretchesTest, OnePassFeedsTheChargeAndAnyOtherReaderTheSameStream) {
    const SummaryRange range{100, 500};
    LogStretches source(kLog, range);
    const FixedLengthPeriods hundreds(100);
    PeriodCharge charge(hundreds, range);
    Recorder recorder;
    Feed(source, charge, recorder);
    EXPECT_EQ(recorder.seen, ReadAll(kLog, range));
    EXPECT_EQ(charge.Rows(), SummarizeLogText(kLog, range, hundreds));
    // The row [100, 200) takes 100 seconds of the stretch [0, 300) at 3 and 4, hence 300 and 400.
    EXPECT_EQ(charge.Rows().front(), (PeriodTotals{100, 200, 300, 400, 100}));
}

} // namespace
} // namespace rodozez
