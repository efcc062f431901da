#include "when.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using rodozez::ParseWhen;
using rodozez::RangeEdge;
using rodozez::WhenError;

namespace {

struct WhenCase {
    std::string_view text;
    RangeEdge edge;
    double want; // the double nearest the exact day number plus time of day
};

// clang-format off
constexpr WhenCase kValid[] = {
    {"1970-01-01",              RangeEdge::Start, 25569.0},
    {"1970-01-01",              RangeEdge::End,   25569.999999988426},  // 23:59:59.999
    {"2001-05-14T22:37:23.745", RangeEdge::Start, 37025.9426359375},    // the window's start
    {"2001-05-14T22:37:34.570", RangeEdge::End,   37025.94276122685},   // the window's end
    {"2001-05-14 22:37:34.570", RangeEdge::End,   37025.94276122685},
    {"2001-05-14T22:37",        RangeEdge::End,   37025.94236111111},   // a given time is kept
    {"2001-05-14T22:37:23",     RangeEdge::End,   37025.94262731481},
    {"2001-05-14T00:00:00.5",   RangeEdge::Start, 37025.000005787035},   // ".5" is 500 ms
    {"2001-05-14T00:00:00.05",  RangeEdge::Start, 37025.0000005787},
    // Here day + ms / 86400000.0 rounds twice and lands one step off.
    {"2001-05-14T19:09:18.554", RangeEdge::Start, 37025.79813141203},
    {"1970-01-01T09:34:39.277", RangeEdge::Start, 25569.399065706017},
    {"2000-02-29",              RangeEdge::Start, 36585.0},
    {"1899-12-30T12:00",        RangeEdge::Start, 0.5},
    // Before day 0 the time of day counts away from zero, as TDateTime keeps it.
    {"1899-12-29T12:00",        RangeEdge::Start, -1.5},
    {"0001-01-01",              RangeEdge::Start, -693593.0},
    {"9999-12-31",              RangeEdge::End,   2958465.9999999884},
};
// clang-format on

TEST(ParseWhen, ReadsDatesAndTimesToTheNearestDouble) {
    for (const auto& c : kValid) {
        SCOPED_TRACE(c.text);
        const double got = ParseWhen(c.text, c.edge);
        EXPECT_EQ(got, c.want) << std::setprecision(17) << got << " instead of " << c.want;
    }
}

TEST(ParseWhen, DateAloneSpansTheWholeDay) {
    EXPECT_EQ(ParseWhen("2001-05-14", RangeEdge::Start),
              ParseWhen("2001-05-14T00:00", RangeEdge::End));
    EXPECT_EQ(ParseWhen("2001-05-14", RangeEdge::End),
              ParseWhen("2001-05-14T23:59:59.999", RangeEdge::Start));
}

// The window's stored end value is a ten-decimal rounding of 22:37:34.570, a few microseconds
// earlier; both lie strictly between the whole seconds 22:37:34 and 22:37:35 that log entries
// can carry, so they select the same entries.
TEST(ParseWhen, WindowEndValueAndExactEndSelectAlike) {
    const double end = ParseWhen("2001-05-14T22:37:34.570", RangeEdge::End);
    const double windowEnd = 37025.9427612268;
    const double second34 = 25569.0 + 989879854 / 86400.0;
    const double second35 = 25569.0 + 989879855 / 86400.0;
    for (double value : {end, windowEnd}) {
        EXPECT_LT(second34, value);
        EXPECT_LT(value, second35);
    }
    EXPECT_NEAR(end, windowEnd, 1e-10);
}

// Every result must be the double nearest ticks / 86400000: no neighbour of it may lie closer.
// fma gives each distance exactly, as it is a small multiple of the value's last bit.
TEST(ParseWhen, EveryTimeOfDayRoundsOnce) {
    struct Day {
        const char* date;
        std::int64_t number;
    };
    constexpr Day kDays[] = {{"1899-12-29", -1},
                             {"1970-01-01", 25569},
                             {"2001-05-14", 37025},
                             {"2038-01-19", 50424},
                             {"9999-12-31", 2958465}};
    constexpr double kMsPerDay = 86400000.0;
    for (const auto& day : kDays) {
        SCOPED_TRACE(day.date);
        int failures = 0;
        for (std::int64_t ms = 0; ms < 86400000 && failures < 5; ms += 863) {
            char text[32];
            std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d.%03d", day.date,
                          static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
            const double ticks =
                static_cast<double>(day.number * 86400000 + (day.number < 0 ? -ms : ms));
            const double got = ParseWhen(text, RangeEdge::Start);
            const double distance = std::abs(std::fma(got, kMsPerDay, -ticks));
            if (distance >= 0.5) { // not even the right millisecond
                ADD_FAILURE() << text << " gives " << got;
                ++failures;
                continue;
            }
            for (double neighbour :
                 {std::nextafter(got, -INFINITY), std::nextafter(got, INFINITY)}) {
                if (std::abs(std::fma(neighbour, kMsPerDay, -ticks)) < distance) {
                    ADD_FAILURE() << text << " gives " << got << ", but " << neighbour
                                  << " is nearer";
                    ++failures;
                }
            }
        }
    }
}

struct BadCase {
    std::string_view text;
    std::string_view message;
};

constexpr std::string_view kShape = "expected YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS[.mmm]]";

// clang-format off
constexpr BadCase kInvalid[] = {
    {"",                         kShape},
    {"2001-5-14",                kShape},
    {"2001/05/14",               kShape},
    {"+2001-05-14",              kShape},
    {" 2001-05-14",              kShape},
    {"2001-05-14 ",              kShape},
    {"2001-05-14T",              kShape},
    {"2001-05-14t22:37",         kShape},
    {"2001-05-14T22",            kShape},
    {"2001-05-14T2:37",          kShape},
    {"2001-05-14T22:37:",        kShape},
    {"2001-05-14T22:37:23.",     kShape},
    {"2001-05-14T22:37:23.745Z", kShape},
    {"2001-05-14T22:37:23,745",  kShape},
    {"2001-05-14T22:37:23.7451", "milliseconds take 1 to 3 digits"},
    {"0000-01-01",               "year 0000 is not from 0001 to 9999"},
    {"2001-00-10",               "month 00 is not from 01 to 12"},
    {"2001-13-10",               "month 13 is not from 01 to 12"},
    {"2001-05-00",               "day 00 is not from 01 to 31 in 2001-05"},
    {"2001-04-31",               "day 31 is not from 01 to 30 in 2001-04"},
    {"2001-02-29",               "day 29 is not from 01 to 28 in 2001-02"},
    {"1900-02-29",               "day 29 is not from 01 to 28 in 1900-02"},
    {"2001-05-14T24:00",         "hour 24 is not from 00 to 23"},
    {"2001-05-14T23:60",         "minute 60 is not from 00 to 59"},
    {"2001-05-14T23:59:60",      "second 60 is not from 00 to 59"},
};
// clang-format on

TEST(ParseWhen, RejectsWithTheReason) {
    for (const auto& c : kInvalid) {
        for (RangeEdge edge : {RangeEdge::Start, RangeEdge::End}) {
            SCOPED_TRACE(c.text);
            EXPECT_THAT([&] { (void)ParseWhen(c.text, edge); },
                        testing::ThrowsMessage<WhenError>(testing::StrEq(std::string(c.message))));
        }
    }
}

// The summary reads the same texts into their fields and must tell a date alone, and a fraction of
// a second (even ".000"), from the rest.
TEST(ReadWhenParts, KeepsTheFieldsAndWhatWasGiven) {
    using rodozez::ReadWhenParts;
    using rodozez::WhenParts;
    const WhenParts date = ReadWhenParts("2026-03-29");
    EXPECT_EQ((std::vector<int>{date.year, date.month, date.day}), (std::vector<int>{2026, 3, 29}));
    EXPECT_FALSE(date.hasTime);
    EXPECT_FALSE(date.hasFraction);
    const WhenParts time = ReadWhenParts("2026-03-29 02:30:05");
    EXPECT_TRUE(time.hasTime);
    EXPECT_FALSE(time.hasFraction);
    EXPECT_EQ((std::vector<int>{time.hour, time.minute, time.second}),
              (std::vector<int>{2, 30, 5}));
    const WhenParts zeroMs = ReadWhenParts("2026-03-29T02:30:05.000");
    EXPECT_TRUE(zeroMs.hasFraction);
    EXPECT_EQ(zeroMs.millisecond, 0);
    EXPECT_EQ(ReadWhenParts("2026-03-29T02:30:05.25").millisecond, 250);
    for (const auto& c : kInvalid) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { (void)ReadWhenParts(c.text); },
                    testing::ThrowsMessage<WhenError>(testing::StrEq(std::string(c.message))));
    }
}

} // namespace
