#include "zone_calendar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace rodozez {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Unix seconds of a UTC date-time, worked out by Qt independently of the code under test.
std::int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc())
        .toSecsSinceEpoch();
}

TEST(FindZone, KnowsUtcLocalAndIanaNames) {
    EXPECT_EQ(FindZone("UTC"), QTimeZone::utc());
    EXPECT_EQ(FindZone("local"), QTimeZone::systemTimeZone());
    EXPECT_EQ(FindZone("Europe/Berlin").id(), "Europe/Berlin");
    EXPECT_EQ(FindZone("America/Santiago").id(), "America/Santiago");
    EXPECT_EQ(FindZone("Etc/UTC").id(), "Etc/UTC"); // valid, though Qt does not list it
    EXPECT_EQ(FindZone("Etc/GMT+5").offsetFromUtc(QDateTime::fromSecsSinceEpoch(0)), -5 * 3600);
}

TEST(FindZone, RefusesUnknownNamesWithTheNameInTheMessage) {
    for (std::string_view name :
         {"", "Mars/Olympus", "Nowhere", "europe/berlin", "Local", "utc ", "Europe/Berlin/",
          "../../etc/passwd", "/etc/localtime", "Europe/../Europe/Berlin"}) {
        SCOPED_TRACE(name);
        EXPECT_THAT([&] { (void)FindZone(name); },
                    testing::ThrowsMessage<ZoneError>(
                        testing::StrEq("unknown time zone '" + std::string(name) + "'")));
    }
}

// Berlin's clocks go forward on 2026-03-29 and back on 2026-10-25.
TEST(ZoneCalendar, BerlinDaysLast23And25HoursWhenTheClocksChange) {
    const ZoneCalendar days(FindZone("Europe/Berlin"), CalendarUnit::Day);
    struct Case {
        const char* name;
        std::int64_t inside; // a second of the day
        std::int64_t start;  // midnight of Berlin's clocks, in UTC
        std::int64_t next;
    };
    const Case cases[] = {
        {"winter day", Utc(2026, 3, 28, 12), Utc(2026, 3, 27, 23), Utc(2026, 3, 28, 23)},
        {"23 hours", Utc(2026, 3, 29, 1, 30), Utc(2026, 3, 28, 23), Utc(2026, 3, 29, 22)},
        {"summer day", Utc(2026, 3, 29, 22), Utc(2026, 3, 29, 22), Utc(2026, 3, 30, 22)},
        {"25 hours", Utc(2026, 10, 25, 1, 30), Utc(2026, 10, 24, 22), Utc(2026, 10, 25, 23)},
        {"last second", Utc(2026, 10, 25, 22, 59, 59), Utc(2026, 10, 24, 22),
         Utc(2026, 10, 25, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(days.PeriodStart(c.inside), c.start);
        EXPECT_EQ(days.NextPeriodStart(c.start), c.next);
        EXPECT_EQ(days.PeriodStart(c.inside), c.start); // answered again from what is kept
    }
    EXPECT_EQ(days.NextPeriodStart(Utc(2026, 3, 28, 23)) - Utc(2026, 3, 28, 23), 23 * 3600);
    EXPECT_EQ(days.NextPeriodStart(Utc(2026, 10, 24, 22)) - Utc(2026, 10, 24, 22), 25 * 3600);
}

TEST(ZoneCalendar, MonthsRunFromTheFirstMidnightOfTheZone) {
    const ZoneCalendar months(FindZone("Europe/Berlin"), CalendarUnit::Month);
    EXPECT_EQ(months.PeriodStart(Utc(2026, 3, 15)), Utc(2026, 2, 28, 23));
    EXPECT_EQ(months.NextPeriodStart(Utc(2026, 2, 28, 23)), Utc(2026, 3, 31, 22)); // summer
    EXPECT_EQ(months.PeriodStart(Utc(2026, 3, 31, 22)), Utc(2026, 3, 31, 22));
    EXPECT_EQ(months.PeriodStart(Utc(2026, 3, 31, 21, 59, 59)), Utc(2026, 2, 28, 23));
    EXPECT_EQ(months.PeriodStart(Utc(2024, 2, 29, 12)), Utc(2024, 1, 31, 23)); // a leap February
    EXPECT_EQ(months.NextPeriodStart(Utc(2024, 1, 31, 23)), Utc(2024, 2, 29, 23));
    const ZoneCalendar utcMonths(QTimeZone::utc(), CalendarUnit::Month);
    EXPECT_EQ(utcMonths.NextPeriodStart(Utc(2026, 12, 1)), Utc(2027, 1, 1));
}

// Santiago's clocks go forward at midnight: 2026-09-06 begins at 01:00.
TEST(ZoneCalendar, ADayWhoseMidnightIsSkippedBeginsAtItsFirstSecond) {
    const ZoneCalendar days(FindZone("America/Santiago"), CalendarUnit::Day);
    const std::int64_t start = Utc(2026, 9, 6, 4); // 01:00 -03:00
    EXPECT_EQ(days.PeriodStart(start + 3600), start);
    EXPECT_EQ(days.NextPeriodStart(Utc(2026, 9, 5, 4)), start); // the day before: 00:00 -04:00
}

// St. John's put its clocks back from 00:01 to 23:01 on 2009-11-01, so a minute showing
// 2009-11-01 came round before the day (and the month) began for good, or after it began.
TEST(ZoneCalendar, EverySecondLiesInThePeriodItIsGivenWhenMidnightComesTwice) {
    for (const CalendarUnit unit : {CalendarUnit::Day, CalendarUnit::Month}) {
        for (std::int64_t second = Utc(2009, 11, 1, 2); second < Utc(2009, 11, 1, 4);
             second += 30) {
            SCOPED_TRACE(second);
            // A new calendar each time, so no answer kept for a neighbour is reused.
            const ZoneCalendar calendar(FindZone("America/St_Johns"), unit);
            const std::int64_t start = calendar.PeriodStart(second);
            EXPECT_LE(start, second);
            EXPECT_LT(second, calendar.NextPeriodStart(start));
        }
    }
}

// Walks three years of days both ways: periods join without gaps and hold what they are asked.
TEST(ZoneCalendar, PeriodsFollowOneAnotherWithoutGaps) {
    for (const char* zone : {"UTC", "Europe/Berlin", "America/Santiago", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zone);
        const ZoneCalendar days(FindZone(zone), CalendarUnit::Day);
        std::int64_t start = days.PeriodStart(Utc(2025, 1, 1, 12));
        for (int i = 0; i < 3 * 366; ++i) {
            const std::int64_t next = days.NextPeriodStart(start);
            ASSERT_GE(next - start, 22 * 3600) << start;
            ASSERT_LE(next - start, 25 * 3600) << start;
            ASSERT_EQ(days.PeriodStart(next - 1), start);
            ASSERT_EQ(days.PeriodStart(start + (next - start) / 2), start);
            start = next;
        }
    }
}

TEST(ZoneCalendar, SecondsBeyondTheYearsCoveredFormOnePeriodEachSide) {
    const ZoneCalendar days(FindZone("Europe/Berlin"), CalendarUnit::Day);
    const std::int64_t first = DayStartSeconds(QDate(1, 1, 1), FindZone("Europe/Berlin"));
    const std::int64_t end = DayStartSeconds(QDate(10000, 1, 1), FindZone("Europe/Berlin"));
    EXPECT_EQ(days.PeriodStart(kMin), kMin);
    EXPECT_EQ(days.PeriodStart(first - 1), kMin);
    EXPECT_EQ(days.NextPeriodStart(kMin), first);
    EXPECT_EQ(days.PeriodStart(first), first);
    EXPECT_EQ(days.PeriodStart(end - 1), end - 24 * 3600);
    EXPECT_EQ(days.NextPeriodStart(end - 24 * 3600), end);
    EXPECT_EQ(days.PeriodStart(kMax), end);
    EXPECT_EQ(days.NextPeriodStart(end), kMax);
}

TEST(ZoneSeconds, ReadsTheZonesClockAcrossItsChanges) {
    const QTimeZone berlin = FindZone("Europe/Berlin");
    struct Case {
        const char* name;
        QDate date;
        QTime time;
        std::int64_t want;
    };
    const Case cases[] = {
        {"winter", QDate(2026, 1, 15), QTime(12, 0), Utc(2026, 1, 15, 11)},
        {"summer", QDate(2026, 7, 15), QTime(12, 0), Utc(2026, 7, 15, 10)},
        {"skipped 02:30 moves on", QDate(2026, 3, 29), QTime(2, 30), Utc(2026, 3, 29, 1, 30)},
        {"03:00 after the skip", QDate(2026, 3, 29), QTime(3, 0), Utc(2026, 3, 29, 1)},
        {"twice-shown 02:30 is the first", QDate(2026, 10, 25), QTime(2, 30),
         Utc(2026, 10, 25, 0, 30)},
        {"03:00 after going back", QDate(2026, 10, 25), QTime(3, 0), Utc(2026, 10, 25, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZoneSeconds(c.date, c.time, berlin), c.want);
    }
    EXPECT_EQ(ZoneSeconds(QDate(2026, 3, 29), QTime(2, 30), QTimeZone::utc()),
              Utc(2026, 3, 29, 2, 30));
}

TEST(IsoInstantText, WritesTheClockAndTheOffset) {
    struct Case {
        std::int64_t second;
        int offset;
        bool utc;
        std::string_view want;
    };
    const Case cases[] = {
        {Utc(2026, 3, 28, 23), 3600, false, "2026-03-29T00:00:00+01:00"},
        {Utc(2026, 3, 28, 23), 0, true, "2026-03-28T23:00:00Z"},
        {Utc(2026, 3, 28, 23), 0, false, "2026-03-28T23:00:00+00:00"},
        {Utc(2026, 1, 1, 2, 29, 59), -9000, false, "2025-12-31T23:59:59-02:30"},
        {Utc(1893, 3, 31, 23, 6, 32), 3208, false, "1893-04-01T00:00:00+00:53:28"},
        {0, 0, true, "1970-01-01T00:00:00Z"},
        {-1, 0, true, "1969-12-31T23:59:59Z"},
        {Utc(1, 1, 1), 0, true, "0001-01-01T00:00:00Z"},
        {Utc(9999, 12, 31, 23, 59, 59) + 1, 0, true, "+10000-01-01T00:00:00Z"},
        {kMax, 0, true, "+292277026596-12-04T15:30:07Z"},
        {kMin, 3600, false, "-292277022657-01-27T09:29:52+01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(IsoInstantText(c.second, c.offset, c.utc), c.want);
    }
}

TEST(ZoneInstantText, TakesTheOffsetInForceAtTheInstant) {
    const ZoneInstantText berlin(FindZone("Europe/Berlin"));
    EXPECT_EQ(berlin(Utc(2026, 3, 28, 23)), "2026-03-29T00:00:00+01:00");
    EXPECT_EQ(berlin(Utc(2026, 3, 29, 22)), "2026-03-30T00:00:00+02:00");
    EXPECT_EQ(berlin(Utc(2026, 3, 29, 22)), "2026-03-30T00:00:00+02:00"); // kept
    EXPECT_EQ(berlin(Utc(2026, 10, 25, 0, 30)), "2026-10-25T02:30:00+02:00");
    EXPECT_EQ(berlin(Utc(2026, 10, 25, 1, 30)), "2026-10-25T02:30:00+01:00");
    EXPECT_EQ(ZoneInstantText(QTimeZone::utc())(Utc(2026, 3, 29)), "2026-03-29T00:00:00Z");
    EXPECT_EQ(ZoneInstantText(FindZone("UTC"))(kMin), "-292277022657-01-27T08:29:52Z");
    EXPECT_EQ(ZoneInstantText(FindZone("Etc/UTC"))(0), "1970-01-01T00:00:00Z");
    // Always at +00:00 since 1912, but not UTC.
    EXPECT_EQ(ZoneInstantText(FindZone("Africa/Abidjan"))(0), "1970-01-01T00:00:00+00:00");
}

} // namespace
} // namespace rodozez
