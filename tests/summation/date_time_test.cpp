/*
 * Tests the date-time layer. Day numbers count from 1899-12-30 (DaysFromCivil and CivilFromDays),
 * and 32-bit Unix stamps become TDateTime doubles holding the day number plus a fraction of a day.
 * SplitDateTime and SplitUnixTime split these into DateTimeParts, which a picture language writes
 * using RegionalSettings. DateTimeText joins the date and time pictures and cuts the result at 256
 * code points. The caching DateTimeWriter and UnixTimeSplitter must always give what the uncached
 * functions give. At and Composed build expectations independently of the parts under test, and
 * floating expectations are written in hexadecimal and compared exactly.
 */
#include "date_time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "example_settings.h"
#include "regional_settings.h"

namespace rodozez {
namespace {

// 25569 days, the day number of 1970-01-01, times 86400 seconds.
constexpr std::int64_t kEpochSeconds = 2209161600; // 1899-12-30 to 1970-01-01

using examples::DayMonthYear;
using examples::MonthDayYear;

// A date and time of day, built without UnixToDateTime.
TDateTime At(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    // Whole milliseconds of the day are exact in a double; only the division and the addition to
    // the day number round.
    const double msOfDay = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + ms;
    return static_cast<double>(
               DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) +
           msOfDay / 86400000.0;
}

// `value` written with `picture` alone, as the report's writer writes each of its pictures.
std::string PictureText(std::string_view picture, TDateTime value,
                        const RegionalSettings& settings) {
    std::string out;
    // SplitDateTime gives nothing outside years 1 to 9999, which leaves the text empty.
    if (const std::optional<DateTimeParts> parts = SplitDateTime(value))
        DateTimePicture(picture, settings).AppendTo(out, *parts);
    return out;
}

// ---- Calendar -----------------------------------------------------------------------------

bool IsLeap(std::int64_t y) {
    // Gregorian rule, for example 1900 is not a leap year and 2000 is. C++'s remainder on negative
    // years still gives 0 for multiples, so year -4000 counts as a leap year.
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

unsigned MonthLength(std::int64_t y, unsigned m) {
    constexpr unsigned kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must lie in 1 to 12, as it indexes the table with m - 1.
    return kLength[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
}

TEST(Calendar, EveryDayOfSixteenThousandYearsRoundTrips) {
    // Every day number from -4000-01-01 on must follow the previous day's by one, and must convert
    // back to its date.
    std::int64_t expected = DaysFromCivil(-4000, 1, 1);
    for (std::int64_t y = -4000; y <= 12000; ++y) {
        unsigned dayOfYear = 0;
        for (unsigned m = 1; m <= 12; ++m) {
            for (unsigned d = 1; d <= MonthLength(y, m); ++d) {
                ++dayOfYear;
                const std::int64_t days = DaysFromCivil(y, m, d);
                ASSERT_EQ(days, expected) << y << '-' << m << '-' << d;
                ASSERT_EQ(CivilFromDays(days), (CivilDate{y, m, d})) << days;
                if (y >= 1 && y <= 9999) {
                    // The day-number rule as the date encoder states it.
                    const std::int64_t p = y - 1;
                    // For 0001-01-01, p is 0 and dayOfYear is 1, giving 1 - 693594 = -693593, the
                    // day number the table below expects.
                    ASSERT_EQ(days, p * 365 + p / 4 - p / 100 + p / 400 + dayOfYear - 693594)
                        << y << '-' << m << '-' << d;
                }
                ++expected;
            }
        }
    }
}

TEST(Calendar, CivilFromDaysHandlesEverySixtyFourBitDayNumber) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Even the extreme day numbers must give a month in 1 to 12 and a day in 1 to 31, with no
    // overflow inside CivilFromDays.
    for (std::int64_t days : {kMin, kMin + 1, kMax - 1, kMax}) {
        SCOPED_TRACE(days);
        const CivilDate date = CivilFromDays(days);
        EXPECT_GE(date.month, 1u);
        EXPECT_LE(date.month, 12u);
        EXPECT_GE(date.day, 1u);
        EXPECT_LE(date.day, 31u);
    }
    // Consecutive extreme days still follow each other.
    EXPECT_EQ(CivilFromDays(kMax - 1).day + 1, CivilFromDays(kMax).day);
}

// ---- Day numbers of dates ------------------------------------------------------------------

TEST(DaysFromCivil, GivesTheDayNumberOfTheDate) {
    struct Case {
        std::int64_t y;
        unsigned m, d;
        std::int64_t want;
    };
    // Day 0 is 1899-12-30, so the day before is -1, and 1970-01-01 is day 25569, the day
    // kEpochSeconds counts.
    constexpr Case kCases[] = {
        {1899, 12, 30, 0},    {1970, 1, 1, 25569},    {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
        {2000, 2, 29, 36585}, {1600, 2, 29, -109512}, {1899, 12, 29, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d);
        EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.want);
    }
}

// ---- UnixToDateTime -----------------------------------------------------------------------

TEST(UnixToDateTime, GivesTheExtendedArithmeticResult) {
    struct Case {
        std::int32_t stamp;
        TDateTime want;
    };
    // Written in hexadecimal so that no decimal conversion stands between the test and the bits.
    constexpr Case kCases[] = {
        {0, 0x1.8f84p+14},
        {86400, 0x1.8f88p+14},
        {-86400, 0x1.8f8p+14},
        {1, 0x1.8f84000308b91p+14},
        {-1, 0x1.8f83fffcf746fp+14},
        {1000000000, 0x1.222e25ed097b4p+15},
        {std::numeric_limits<std::int32_t>::min(), 0x1.64eebe635dad5p+9},
        {std::numeric_limits<std::int32_t>::max(), 0x1.89f04504ee2ccp+15},
        // Plain double arithmetic gives ...bf2p+9 here.
        {-2147483646, 0x1.64eebf258bf26p+9},
        // A single rounding of the exact value gives ...085p+9 here.
        {-2147483408, 0x1.64ef19690e086p+9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(UnixToDateTime(c.stamp), c.want);
    }
}

TEST(UnixToDateTime, MatchesLongDoubleWhereItHasSixtyFourBits) {
    // Where long double has a 53-bit significand, the reference below would be plain double
    // arithmetic, so the comparison would be meaningless.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double has no 64-bit significand here";
    auto extended = [](std::int32_t t) {
        // The division and the addition each round to 64 bits before the final rounding to double.
        return static_cast<double>(25569.0L + static_cast<long double>(t) / 86400.0L);
    };
    std::vector<std::int32_t> stamps = {
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min() + 1,
        std::numeric_limits<std::int32_t>::max() - 1, std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t t = -100000; t <= 100000; ++t)
        stamps.push_back(t);
    // A fixed seed keeps the four million random stamps the same on every run.
    std::mt19937 random(20010909);
    std::uniform_int_distribution<std::int32_t> anyStamp(std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < 4000000; ++i)
        stamps.push_back(anyStamp(random));
    int mismatches = 0;
    for (std::int32_t t : stamps) {
        // All mismatches are counted, but only the first ten are reported.
        if (UnixToDateTime(t) != extended(t) && ++mismatches <= 10)
            ADD_FAILURE() << t << ": " << UnixToDateTime(t) << " != " << extended(t);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(UnixToDateTime, SplitsBackToTheStampsExactSecond) {
    std::vector<std::int64_t> stamps = {std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()};
    // Stepping by 997 lands on ever-changing seconds within the day across the whole 32-bit range.
    for (std::int64_t t = std::numeric_limits<std::int32_t>::min(); t <= INT32_MAX; t += 997)
        stamps.push_back(t);
    int mismatches = 0;
    for (std::int64_t t : stamps) {
        const TDateTime value = UnixToDateTime(static_cast<std::int32_t>(t));
        const std::optional<DateTimeParts> parts = SplitDateTime(value);
        ASSERT_TRUE(parts.has_value()) << t;
        const std::int64_t seconds =
            parts->dayNumber * 86400 + parts->hour * 3600 + parts->minute * 60 + parts->second;
        // Every 32-bit stamp maps to a positive value: INT32_MIN gives about day 714. So the
        // negative-value rules never apply here, and a value at or below zero is an error.
        if ((seconds != t + kEpochSeconds || parts->millisecond != 0 || value <= 0) &&
            ++mismatches <= 10)
            ADD_FAILURE() << t << " splits to " << seconds - kEpochSeconds << " s and "
                          << parts->millisecond << " ms";
    }
    EXPECT_EQ(mismatches, 0);
}

// Checked for every 32-bit stamp once; here every 997th, and each midnight with its neighbours.
TEST(SplitUnixTime, SplitsAsTheDateTimeOfTheStampSplits) {
    std::vector<std::int64_t> stamps = {INT32_MIN, INT32_MIN + 1, -1,       0,
                                        1,         INT32_MAX - 1, INT32_MAX};
    for (std::int64_t t = INT32_MIN; t <= INT32_MAX; t += 997)
        stamps.push_back(t);
    // 24855 days of 86400 s is 2147472000 s, the last whole midnight inside the 32-bit range on
    // each side.
    for (std::int64_t midnight = -24855 * 86400; midnight <= 24855 * 86400; midnight += 86400)
        for (const std::int64_t t : {midnight - 1, midnight, midnight + 1})
            stamps.push_back(t);
    int mismatches = 0;
    for (const std::int64_t t : stamps) {
        const auto stamp = static_cast<std::int32_t>(t);
        const std::optional<DateTimeParts> want = SplitDateTime(UnixToDateTime(stamp));
        ASSERT_TRUE(want.has_value()) << t;
        // The integer split must equal the split of the double for every field.
        if (SplitUnixTime(stamp) != *want && ++mismatches <= 10)
            ADD_FAILURE() << t << " splits to day " << SplitUnixTime(stamp).dayNumber << ", "
                          << SplitUnixTime(stamp).hour << " h, want day " << want->dayNumber << ", "
                          << want->hour << " h";
    }
    EXPECT_EQ(mismatches, 0);
}

// The splitter keeps the last day's date: stamps a log gives in a row (newest first, five minutes
// apart, across midnights), jumps back and forth between days and the 32-bit ends must each
// split as SplitUnixTime splits them alone.
TEST(UnixTimeSplitter, SplitsEachStampAsSplitUnixTime) {
    std::vector<std::int32_t> stamps;
    for (std::int32_t t = 1'700'000'000; t > 1'700'000'000 - 5 * 86400; t -= 300)
        stamps.push_back(t);
    for (std::int32_t t = -3 * 86400; t < 3 * 86400; t += 7 * 3600 + 1)
        stamps.push_back(t);
    // Jumps go back and forth across midnight, to the 32-bit ends and back, so a kept day cannot
    // be reused for the wrong stamp.
    for (const std::int32_t t : {86399, 86400, 86399, 0, -1, 0, -86400, -86401, INT32_MIN,
                                 INT32_MAX, INT32_MIN + 1, INT32_MAX, 951'782'400, 951'868'799})
        stamps.push_back(t);
    UnixTimeSplitter splitter;
    for (const std::int32_t stamp : stamps) {
        SCOPED_TRACE(stamp);
        EXPECT_EQ(splitter.Split(stamp), SplitUnixTime(stamp));
    }
}

// ---- SplitDateTime ------------------------------------------------------------------------

TEST(SplitDateTime, RoundsTheExactProductToTheMillisecond) {
    // 0x1.a955e831c2a52p+14 days is 2351935591400.5000005 ms; a double product rounds that to
    // exactly ...400.5 first, and then to the even ...400.
    const std::optional<DateTimeParts> parts = SplitDateTime(0x1.a955e831c2a52p+14);
    ASSERT_TRUE(parts.has_value());
    // The fields are the day number, the date, the weekday with 0 for Sunday, hour, minute, second
    // and millisecond. The exact product lies just above .5 ms, so it rounds up to 401.
    EXPECT_EQ(*parts, (DateTimeParts{27221, {1974, 7, 11}, 4, 11, 26, 31, 401}));
}

TEST(SplitDateTime, TakesANegativeValueAsTheDayOfItsWholePart) {
    struct Case {
        TDateTime value;
        DateTimeParts want;
    };
    // The day is the whole part truncated toward zero, and the fraction's magnitude is the time:
    // -1.25 is day -1 at 06:00. 0.9999999 of a day is 86399991.36 ms, which rounds to
    // 23:59:59.991.
    const Case kCases[] = {
        {0, {0, {1899, 12, 30}, 6, 0, 0, 0, 0}},
        {-0.0, {0, {1899, 12, 30}, 6, 0, 0, 0, 0}},
        {-0.5, {0, {1899, 12, 30}, 6, 12, 0, 0, 0}},
        {-1.25, {-1, {1899, 12, 29}, 5, 6, 0, 0, 0}},
        {-693593.5, {-693593, {1, 1, 1}, 1, 12, 0, 0, 0}},
        {std::numeric_limits<double>::denorm_min(), {0, {1899, 12, 30}, 6, 0, 0, 0, 0}},
        {2958465.9999999, {2958465, {9999, 12, 31}, 5, 23, 59, 59, 991}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SplitDateTime(c.value), c.want);
    }
}

TEST(SplitDateTime, GivesNothingOutsideTheYearsOneToNineThousandNineHundredNinetyNine) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Both the day and the time rounded to the millisecond must stay within 0001-01-01 to
    // 9999-12-31. Otherwise nothing is split.
    const double kValues[] = {
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        kInf,
        -kInf,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        1e300,
        -1e19,
        2958466.0,
        std::nextafter(2958466.0, 0.0), // rounds up to 10000-01-01 00:00
        -693594.0,
        -693593.9999999999,
    };
    for (double value : kValues) {
        SCOPED_TRACE(testing::Message() << value);
        EXPECT_EQ(SplitDateTime(value), std::nullopt);
        // DateTimeText writes an empty string whenever nothing can be split.
        EXPECT_EQ(DateTimeText(value, RegionalSettings{}), "");
    }
}

// ---- Pictures -----------------------------------------------------------------------------

struct PictureCase {
    std::string_view picture;
    std::string_view want;
};

// Sunday 2004-03-07 16:05:09.042: month, minute, hour and day all differ, so a token that
// takes the wrong one shows.
class Picture : public testing::Test {
protected:
    // The date and time marks differ from the pictures' "/" and ":", so the expected texts show
    // those characters being replaced by the marks.
    Picture() {
        m_settings.DateMark = "-";
        m_settings.TimeMark = ".";
        m_settings.AmText = "AM";
        m_settings.PmText = "PM";
    }
    void Check(const PictureCase& c, TDateTime value) const {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(PictureText(c.picture, value, m_settings), c.want);
    }
    RegionalSettings m_settings;
    const TDateTime m_value = At(2004, 3, 7, 16, 5, 9, 42);
};

// clang-format off
constexpr PictureCase kDateTokens[] = {
    {"yyyy/mm/dd",                 "2004-03-07"},
    {"y yy yyy yyyyy",             "04 04 2004 2004"},
    {"m mm mmm mmmm mmmmm",        "3 03 Mar March March"},
    {"M MM Mm",                    "3 03 33"},
    {"d dd ddd dddd",              "7 07 Sun Sunday"},
    {"[ddddd][dddddd]",            "[][]"},
    {"aaaa aaa AaA aaaaa",         "Sunday Sun Sun Sundaya"},
    {"a b x A",                    "a b x A"},
    {"[t][tt][c][cc][g][ee]",      "[][][ ][ ][][]"},
    {"'yyyy' \"mm\" yyyy",         "yyyy mm 2004"},
    {"yyyy 'mm",                   "2004 mm"},
    {"yyyy \"mm' dd",              "2004 mm' dd"},
    {"'it''s'",                    "its"},
    {"d. m. \xC3\xA9 #",           "7. 3. \xC3\xA9 #"},
    {"",                           ""},
};

// "m" right after an hour token is minutes, and otherwise it is months: in "h m m" only the first
// is minutes. An am/pm marker switches hours to the 12-hour clock, but "h h ampm" shows that only
// the second "h" switches and "h aaa ampm" that none does. A marker written in lowercase or mixed
// case keeps those letters, and "ampm" takes AmText and PmText from the settings.
constexpr PictureCase kTimeTokens[] = {
    {"h:m",                        "16.5"},
    {"hh/mm",                      "16-05"},
    {"h 'x' mm",                   "16 x 05"},
    {"h dd m",                     "16 07 3"},
    {"h m m",                      "16 5 3"},
    {"hhh nnn n sss s",            "16 05 5 09 9"},
    {"z zz zzz zzzz",              "42 42 042 042"},
    {"h ampm",                     "4 PM"},
    {"h AmPm",                     "4 PM"},
    {"h am/pm",                    "4 pm"},
    {"h Am/pM",                    "4 pM"},
    {"h a/p",                      "4 p"},
    {"h A/P",                      "4 P"},
    {"ampm h",                     "PM 4"},
    {"a/p h",                      "p 4"},
    {"h 'ampm'",                   "16 ampm"},
    {"h 'x",                       "16 x"},
    {"h aaa ampm",                 "16 Sun PM"},
    {"h h ampm",                   "16 4 PM"},
    {"h ampm hh",                  "4 PM 04"},
    {"h xa/p",                     "4 xp"},
};
// clang-format on

TEST_F(Picture, WritesDateTokens) {
    for (const PictureCase& c : kDateTokens)
        Check(c, m_value);
}

TEST_F(Picture, WritesTimeTokensAndTheTwelveHourClock) {
    for (const PictureCase& c : kTimeTokens)
        Check(c, m_value);
}

TEST_F(Picture, TwelveHourClockMapsMidnightAndNoon) {
    // clang-format off
    const struct { TDateTime value; std::string_view want; } kCases[] = {
        {At(2004, 3, 7, 0, 1, 0),   "00 12 AM"},
        {At(2004, 3, 7, 11, 59, 0), "11 11 AM"},
        {At(2004, 3, 7, 12, 0, 0),  "12 12 PM"},
        {At(2004, 3, 7, 13, 0, 0),  "13 1 PM"},
        {At(2004, 3, 7, 23, 0, 0),  "23 11 PM"},
    };
    // clang-format on
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(PictureText("hh h ampm", c.value, m_settings), c.want);
    }
}

TEST_F(Picture, WritesTheRegionalNamesAndMarks) {
    // Names and the date mark come from the settings, multi-byte UTF-8 included, in place of the
    // built-in English and "/".
    m_settings.MonthNames[2] = "b\xC5\x99"
                               "ezen";
    m_settings.DayAbbrevs[0] = "ne";
    m_settings.DateMark = "\xE2\x80\xA4";
    Check({"mmmm/ddd", "b\xC5\x99"
                       "ezen\xE2\x80\xA4"
                       "ne"},
          m_value);
}

// ---- DateTimeText -------------------------------------------------------------------------

TEST(DateTimeText, WritesEntryTimesUnderThreeSettings) {
    struct Case {
        std::int32_t stamp;
        std::string_view dayMonthYear, monthDayYear, defaults;
    };
    // Default settings write a two-digit year and lowercase am/pm. 1000080000 falls on a midnight,
    // so only the date is written.
    constexpr Case kCases[] = {
        {1000000000, "09.09.2001 01:46:40", "9/9/2001 1:46:40 AM", "9/9/01 1:46:40 am"},
        {1000080000, "10.09.2001", "9/10/2001", "9/10/01"},
        {0, "01.01.1970", "1/1/1970", "1/1/70"},
        {std::numeric_limits<std::int32_t>::min(), "13.12.1901 20:45:52", "12/13/1901 8:45:52 PM",
         "12/13/01 8:45:52 pm"},
        {std::numeric_limits<std::int32_t>::max(), "19.01.2038 03:14:07", "1/19/2038 3:14:07 AM",
         "1/19/38 3:14:07 am"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stamp);
        const TDateTime value = UnixToDateTime(c.stamp);
        EXPECT_EQ(DateTimeText(value, DayMonthYear()), c.dayMonthYear);
        EXPECT_EQ(DateTimeText(value, MonthDayYear()), c.monthDayYear);
        EXPECT_EQ(DateTimeText(value, RegionalSettings{}), c.defaults);
    }
}

TEST(DateTimeText, WritesTwelveAndTwentyFourHourTimes) {
    struct Case {
        int hour, minute;
        std::string_view dayMonthYear, monthDayYear;
    };
    constexpr Case kCases[] = {
        {16, 0, "16:00:00", "4:00:00 PM"},
        {12, 0, "12:00:00", "12:00:00 PM"},
        {0, 1, "00:01:00", "12:01:00 AM"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.monthDayYear);
        const TDateTime value = At(2001, 9, 10, c.hour, c.minute, 0);
        EXPECT_EQ(DateTimeText(value, DayMonthYear()), "10.09.2001 " + std::string(c.dayMonthYear));
        EXPECT_EQ(DateTimeText(value, MonthDayYear()), "9/10/2001 " + std::string(c.monthDayYear));
    }
}

TEST(DateTimeText, LeavesOutATimeOfOnlyMilliseconds) {
    // A time of 00:00:00.999 counts as midnight and is left out; one second later it is written.
    EXPECT_EQ(DateTimeText(At(2001, 9, 10, 0, 0, 0, 999), DayMonthYear()), "10.09.2001");
    EXPECT_EQ(DateTimeText(At(2001, 9, 10, 0, 0, 1), DayMonthYear()), "10.09.2001 00:00:01");
    // Negative values carry the time of day in the magnitude of their fraction.
    EXPECT_EQ(DateTimeText(-1.25, RegionalSettings{}), "12/29/99 6:00:00 am");
}

TEST(DateTimeText, KeepsAMarkerInTheDatePictureOutOfTheTime) {
    RegionalSettings settings;
    settings.DatePicture = "d/m ampm";
    settings.TimePicture = "h:nn";
    // The marker inside the date picture is written there as "pm" but does not turn the time
    // picture's hour to the 12-hour clock.
    EXPECT_EQ(DateTimeText(At(2004, 3, 7, 16, 5, 0), settings), "7/3 pm 16:05");
}

TEST(DateTimeText, CutsAtTwoHundredFiftySixCodePoints) {
    RegionalSettings settings;
    // A picture of 300 plain characters is cut to its first 256.
    settings.DatePicture = std::string(300, 'x');
    EXPECT_EQ(DateTimeText(At(2001, 9, 10, 1, 2, 3), settings), std::string(256, 'x'));

    // "září" is 4 code points in 6 bytes; with a space, 5 code points a name. 256 code points are
    // 51 names and the first letter of the next: counted in bytes, the cut would fall inside one.
    const std::string september = "z\xC3\xA1\xC5\x99\xC3\xAD";
    settings.MonthNames[8] = september;
    settings.DatePicture.clear();
    for (int i = 0; i < 70; ++i)
        settings.DatePicture += "mmmm ";
    std::string want;
    for (int i = 0; i < 51; ++i)
        want += september + " ";
    want += "z";
    EXPECT_EQ(DateTimeText(At(2001, 9, 10, 1, 2, 3), settings), want);
}

// ---- DateTimeWriter ------------------------------------------------------------------------

// The date and time text put together from the two pictures, each written on its own.
std::string Composed(TDateTime value, const RegionalSettings& settings) {
    // The time is added only when the date text is not empty and the clock is not at midnight. For
    // example, 00:00:00.999 writes "hnns" as "0000".
    std::string text = PictureText(settings.DatePicture, value, settings);
    const std::string time = PictureText("hnns", value, settings);
    if (!text.empty() && time != "0000" && time != "000")
        text += " " + PictureText(settings.TimePicture, value, settings);
    return text;
}

TEST(DateTimeWriter, WritesEachEntryAsTheTwoPicturesDo) {
    RegionalSettings timeInDate; // the date's text is then not one per day
    timeInDate.DatePicture = "d/m h:nn ampm c|";
    timeInDate.TimePicture = "AMPM hh:mm:ss";
    for (const RegionalSettings& settings :
         {RegionalSettings{}, DayMonthYear(), MonthDayYear(), timeInDate}) {
        SCOPED_TRACE(settings.DatePicture);
        // One writer serves all the stamps, so its kept date and time texts are reused across
        // entries.
        DateTimeWriter writer(settings);
        // Newest first in five-minute steps across midnights, then jumps both ways, back to a
        // day written before and to midnights, as the entries of a log may come.
        std::vector<std::int32_t> stamps;
        for (std::int32_t stamp = 1000080000 + 1200; stamp > 1000080000 - 3 * 86400; stamp -= 300)
            stamps.push_back(stamp);
        for (const std::int32_t stamp : {1000080000, 1000080000 - 86400, 1000080000, 0, -86400,
                                         1000000000, INT32_MIN, INT32_MAX, 1000080000 + 43200})
            stamps.push_back(stamp);
        for (const std::int32_t stamp : stamps) {
            const TDateTime value = UnixToDateTime(stamp);
            // Each text must be appended after "kept|" without touching it, from both the value
            // and the split stamp.
            std::string out = "kept|";
            writer.AppendTo(out, value);
            ASSERT_EQ(out, "kept|" + Composed(value, settings)) << stamp;
            out = "kept|";
            writer.AppendTo(out, SplitUnixTime(stamp));
            ASSERT_EQ(out, "kept|" + Composed(value, settings)) << stamp;
        }
    }
}

// Far more times of day than the writer keeps texts for, each met twice, the milliseconds
// telling some of them apart: every text must still be the one of its own time.
TEST(DateTimeWriter, WritesEachTimeOfDayAsItsOwn) {
    RegionalSettings settings = DayMonthYear();
    settings.TimePicture = "hh:nn:ss.zzz AMPM";
    DateTimeWriter writer(settings);
    std::vector<TDateTime> values;
    for (int i = 0; i < 3000; ++i) {
        // Groups of three lie 7919 ms apart, and within each group the times are 499 ms apart and
        // fall on three different days. For example, i = 4 gives 8418 ms, which is 00:00:08.418 on
        // the 11th.
        const int ms = i / 3 * 7919 + i % 3 * 499; // three of each second
        values.push_back(
            At(2001, 9, 10 + i % 3, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000));
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const TDateTime value : values) {
            std::string out;
            writer.AppendTo(out, value);
            ASSERT_EQ(out, Composed(value, settings)) << pass;
        }
        // The second pass goes in reverse order, so each time of day is met again after the
        // others.
        std::reverse(values.begin(), values.end());
    }
}

TEST(DateTimeWriter, CutsEachTextOnItsOwn) {
    RegionalSettings settings;
    settings.DatePicture = std::string(300, 'x');
    DateTimeWriter writer(settings);
    std::string out = "kept|";
    // 300 'x' characters are cut to 256, and the time of 01:02:03 is not written because the date
    // has used up the text.
    writer.AppendTo(out, At(2001, 9, 10, 1, 2, 3));
    EXPECT_EQ(out, "kept|" + std::string(256, 'x'));
    // Midnight writes the date alone, and its kept text is cut again to 256, not appended in full.
    writer.AppendTo(out, At(2001, 9, 10, 0, 0, 0)); // the cached date, again cut to 256
    EXPECT_EQ(out, "kept|" + std::string(512, 'x'));
    // A value that cannot be split leaves the output unchanged.
    writer.AppendTo(out, std::numeric_limits<double>::quiet_NaN()); // writes nothing
    EXPECT_EQ(out, "kept|" + std::string(512, 'x'));
}

} // namespace
} // namespace rodozez
