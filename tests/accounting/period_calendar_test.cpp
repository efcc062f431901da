/*
 * Checks the calendars that cut seconds into report periods. FixedLengthPeriods lays periods of
 * one length on a grid through an origin, while WholeRange makes all seconds one period.
 * PeriodStart floors a second to its period's start and NextPeriodStart gives that period's end.
 * Periods at either end of the 64-bit line are cut short rather than overflowing.
 */
#include "period_calendar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace rodozez {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// One second with the start of its period, and next as NextPeriodStart of that start.
struct PeriodCase {
    const char* name;
    std::int64_t length;
    std::int64_t origin;
    std::int64_t second;
    std::int64_t start;
    std::int64_t next;
};

// clang-format off
const PeriodCase kPeriodCases[] = {
    {"UtcDay",                86400, 0,    1767225599, 1767139200, 1767225600},
    {"UtcMidnight",           86400, 0,    1767225600, 1767225600, 1767312000},
    {"BeforeNineteenSeventy", 86400, 0,    -1,         -86400,     0},
    {"OriginFarAway",         1000,  7250, 100,        -750,       250},
    {"NegativeOrigin",        1000,  -250, 749,        -250,       750},
    {"OneSecond",             1,     5,    -9,         -9,         -8},
    {"CutShortAtTheFirst",    1000,  0,    kMin,       kMin,       kMin + 808},
    {"CutShortAtTheLast",     1000,  0,    kMax - 1,   kMax - 807, kMax},
    {"LongerThanHalfTheLine", kMax,  0,    -5,         kMin + 1,   0},
    {"LongAndCutShort",       kMax,  0,    kMin,       kMin,       kMin + 1},
    {"LongestFromTheOrigin",  kMax,  0,    kMax - 1,   0,          kMax},
};
// clang-format on

TEST(FixedLengthPeriods, StartsEachPeriodOnTheGrid) {
    // With length 1000 from 0, the grid line below kMin lies past the end of the line, so that
    // period starts at kMin and ends at kMin + 808; near kMax the end is held at kMax.
    for (const PeriodCase& c : kPeriodCases) {
        SCOPED_TRACE(c.name);
        const FixedLengthPeriods periods(c.length, c.origin);
        EXPECT_EQ(periods.PeriodStart(c.second), c.start);
        EXPECT_EQ(periods.NextPeriodStart(c.start), c.next);
    }
}

TEST(FixedLengthPeriods, TilesTheSecondsAroundZero) {
    for (std::int64_t length = 1; length <= 7; ++length) {
        for (std::int64_t origin = -10; origin <= 10; ++origin) {
            const FixedLengthPeriods periods(length, origin);
            for (std::int64_t second = -30; second <= 30; ++second) {
                SCOPED_TRACE(testing::Message() << length << " " << origin << " " << second);
                const std::int64_t start = periods.PeriodStart(second);
                EXPECT_LE(start, second);
                // C++'s % keeps the sign of its left side, so adding length and taking % again
                // makes the remainder non-negative for starts below the origin.
                EXPECT_EQ(((start - origin) % length + length) % length, 0);
                // Far from the ends of the line no period is cut short.
                EXPECT_EQ(periods.NextPeriodStart(start), start + length);
            }
        }
    }
}

TEST(FixedLengthPeriods, RefusesALengthBelowOneSecond) {
    for (std::int64_t length : {std::int64_t{0}, std::int64_t{-86400}, kMin}) {
        EXPECT_THAT([length] { FixedLengthPeriods periods(length); },
                    testing::ThrowsMessage<std::invalid_argument>(
                        testing::StrEq("a period must last at least one second")));
    }
}

TEST(WholeRange, HoldsEverySecondInOnePeriod) {
    const WholeRange whole;
    // kMax itself is left out: the one period ends there, so it holds no second.
    for (std::int64_t second : {kMin, std::int64_t{0}, kMax - 1}) {
        EXPECT_EQ(whole.PeriodStart(second), kMin);
    }
    EXPECT_EQ(whole.NextPeriodStart(kMin), kMax);
}

} // namespace
} // namespace rodozez
