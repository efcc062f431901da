/*
 * Tests time-zone handling: FindZone turning names into QTimeZone values or throwing ZoneError,
 * and ZoneCalendar cutting the line of Unix seconds into hour, day, week, month and year periods
 * on a zone's local clock, with months optionally starting on a billing day. It also covers
 * ZoneSeconds, which reads a local date and time as Unix seconds, and IsoInstantText and
 * ZoneInstantText, which write instants as ISO 8601 text. Expected instants come from Utc, which
 * uses Qt's own conversion. PeriodStart gives the start of the period holding a second, and
 * NextPeriodStart, given a start, gives the next one. A calendar keeps answers between calls, so
 * many checks use a fresh calendar per query. Cases centre on clock changes and on the ends of
 * years 1 to 9999, beyond which each side forms one period reaching to the 64-bit limits.
 */
#include "zone_calendar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "rate_percentile.h"

namespace rodozez {
namespace {

// Outermost period bounds: PeriodStart gives kMin for any second before year 1, and
// NextPeriodStart gives kMax for the start of the period after year 9999.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Unix seconds of a UTC date-time, worked out by Qt independently of the code under test.
std::int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // The result does not go through ZoneSeconds or DayStartSeconds, so an error there cannot hide
    // in the expectation.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc())
        .toSecsSinceEpoch();
}

TEST(FindZone, KnowsUtcLocalAndIanaNames) {
    // "UTC" and "local" are matched as exact strings; the refusal test shows that "Local" and "utc
    // " are rejected.
    EXPECT_EQ(FindZone("UTC"), QTimeZone::utc());
    EXPECT_EQ(FindZone("local"), QTimeZone::systemTimeZone());
    EXPECT_EQ(FindZone("Europe/Berlin").id(), "Europe/Berlin");
    EXPECT_EQ(FindZone("America/Santiago").id(), "America/Santiago");
    EXPECT_EQ(FindZone("Etc/UTC").id(), "Etc/UTC"); // valid, though Qt does not list it
    // IANA's Etc names invert the sign, so Etc/GMT+5 is five hours behind UTC, an offset of -18000
    // seconds.
    EXPECT_EQ(FindZone("Etc/GMT+5").offsetFromUtc(QDateTime::fromSecsSinceEpoch(0)), -5 * 3600);
}

TEST(FindZone, RefusesUnknownNamesWithTheNameInTheMessage) {
    // Empty, wrongly cased, padded and path-like names must all be refused, including one that
    // would resolve to a valid zone once its ".." were followed.
    for (std::string_view name :
         {"", "Mars/Olympus", "Nowhere", "europe/berlin", "Local", "utc ", "Europe/Berlin/",
          "../../etc/passwd", "/etc/localtime", "Europe/../Europe/Berlin"}) {
        SCOPED_TRACE(name);
        // The message is compared character for character, quotes included, so any change to
        // ZoneError's wording breaks this test.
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
    // Each start is Berlin's local midnight in UTC: 23:00 the day before under +01:00, and 22:00
    // under +02:00. The "23 hours" day 2026-03-29 thus runs from 23:00 UTC on the 28th to 22:00
    // UTC on the 29th.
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
        // The same question after NextPeriodStart must get the same answer from whatever the
        // calendar kept.
        EXPECT_EQ(days.PeriodStart(c.inside), c.start); // answered again from what is kept
    }
    // The day lengths are checked directly: 23 hours when the clocks go forward and 25 when they
    // go back.
    EXPECT_EQ(days.NextPeriodStart(Utc(2026, 3, 28, 23)) - Utc(2026, 3, 28, 23), 23 * 3600);
    EXPECT_EQ(days.NextPeriodStart(Utc(2026, 10, 24, 22)) - Utc(2026, 10, 24, 22), 25 * 3600);
}

TEST(ZoneCalendar, MonthsRunFromTheFirstMidnightOfTheZone) {
    const ZoneCalendar months(FindZone("Europe/Berlin"), CalendarUnit::Month);
    // March starts at 1 March 00:00 +01:00, which is 23:00 UTC on 28 February. April starts at
    // 00:00 +02:00, which is 22:00 UTC on 31 March.
    EXPECT_EQ(months.PeriodStart(Utc(2026, 3, 15)), Utc(2026, 2, 28, 23));
    EXPECT_EQ(months.NextPeriodStart(Utc(2026, 2, 28, 23)), Utc(2026, 3, 31, 22)); // summer
    EXPECT_EQ(months.PeriodStart(Utc(2026, 3, 31, 22)), Utc(2026, 3, 31, 22));
    // One second before April's first second still lies in March.
    EXPECT_EQ(months.PeriodStart(Utc(2026, 3, 31, 21, 59, 59)), Utc(2026, 2, 28, 23));
    EXPECT_EQ(months.PeriodStart(Utc(2024, 2, 29, 12)), Utc(2024, 1, 31, 23)); // a leap February
    EXPECT_EQ(months.NextPeriodStart(Utc(2024, 1, 31, 23)), Utc(2024, 2, 29, 23));
    const ZoneCalendar utcMonths(QTimeZone::utc(), CalendarUnit::Month);
    // The next start after December carries into the following year.
    EXPECT_EQ(utcMonths.NextPeriodStart(Utc(2026, 12, 1)), Utc(2027, 1, 1));
}

// Santiago's clocks go forward at midnight: 2026-09-06 begins at 01:00.
TEST(ZoneCalendar, ADayWhoseMidnightIsSkippedBeginsAtItsFirstSecond) {
    const ZoneCalendar days(FindZone("America/Santiago"), CalendarUnit::Day);
    const std::int64_t start = Utc(2026, 9, 6, 4); // 01:00 -03:00
    // An hour into the day still maps back to its first second, 01:00 local.
    EXPECT_EQ(days.PeriodStart(start + 3600), start);
    // The day before runs 24 real hours, from 00:00 -04:00 to the skipped midnight, which becomes
    // 01:00 -03:00.
    EXPECT_EQ(days.NextPeriodStart(Utc(2026, 9, 5, 4)), start); // the day before: 00:00 -04:00
}

// St. John's put its clocks back from 00:01 to 23:01 on 2009-11-01, so a minute showing
// 2009-11-01 came round before the day (and the month) began for good, or after it began.
TEST(ZoneCalendar, EverySecondLiesInThePeriodItIsGivenWhenMidnightComesTwice) {
    for (const CalendarUnit unit : {CalendarUnit::Day, CalendarUnit::Month}) {
        // The loop steps through two UTC hours in 30-second steps, covering both showings of the
        // repeated local minute.
        for (std::int64_t second = Utc(2009, 11, 1, 2); second < Utc(2009, 11, 1, 4);
             second += 30) {
            SCOPED_TRACE(second);
            // A new calendar each time, so no answer kept for a neighbour is reused.
            const ZoneCalendar calendar(FindZone("America/St_Johns"), unit);
            const std::int64_t start = calendar.PeriodStart(second);
            // Whichever midnight the calendar picks as the start, the second must lie in [start,
            // next).
            EXPECT_LE(start, second);
            EXPECT_LT(second, calendar.NextPeriodStart(start));
        }
    }
}

// Walks three years of days both ways: periods join without gaps and hold what they are asked.
TEST(ZoneCalendar, PeriodsFollowOneAnotherWithoutGaps) {
    // UTC serves as a control with no changes. The others change their clocks by an hour, at
    // midnight, or by half an hour.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/Santiago", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zone);
        const ZoneCalendar days(FindZone(zone), CalendarUnit::Day);
        std::int64_t start = days.PeriodStart(Utc(2025, 1, 1, 12));
        // 3 * 366 steps cover at least three years of days.
        for (int i = 0; i < 3 * 366; ++i) {
            const std::int64_t next = days.NextPeriodStart(start);
            // Every day, including the 23- and 25-hour ones and Lord Howe's half-hour changes,
            // must stay within 22 to 25 hours.
            ASSERT_GE(next - start, 22 * 3600) << start;
            ASSERT_LE(next - start, 25 * 3600) << start;
            // The last second and the midpoint of each period must map back to its start, so
            // consecutive periods meet with no gap or overlap.
            ASSERT_EQ(days.PeriodStart(next - 1), start);
            ASSERT_EQ(days.PeriodStart(start + (next - start) / 2), start);
            start = next;
        }
    }
}

TEST(ZoneCalendar, SecondsBeyondTheYearsCoveredFormOnePeriodEachSide) {
    const ZoneCalendar days(FindZone("Europe/Berlin"), CalendarUnit::Day);
    // DayStartSeconds gives the first second of a date in a zone. 0001-01-01 and 10000-01-01 bound
    // the years the calendar cuts.
    const std::int64_t first = DayStartSeconds(QDate(1, 1, 1), FindZone("Europe/Berlin"));
    const std::int64_t end = DayStartSeconds(QDate(10000, 1, 1), FindZone("Europe/Berlin"));
    // Everything before the first covered second is one period starting at kMin, whose next start
    // is that first second.
    EXPECT_EQ(days.PeriodStart(kMin), kMin);
    EXPECT_EQ(days.PeriodStart(first - 1), kMin);
    EXPECT_EQ(days.NextPeriodStart(kMin), first);
    EXPECT_EQ(days.PeriodStart(first), first);
    // The last covered day starts 24 hours before the end, and every second from the end onward is
    // one period ending at kMax.
    EXPECT_EQ(days.PeriodStart(end - 1), end - 24 * 3600);
    EXPECT_EQ(days.NextPeriodStart(end - 24 * 3600), end);
    EXPECT_EQ(days.PeriodStart(kMax), end);
    EXPECT_EQ(days.NextPeriodStart(end), kMax);
}

// Periods of every kind, asked about a second inside: where they start and where the next one
// does, on the zone's clock.
TEST(ZoneCalendar, CutsHoursWeeksBillingMonthsAndYearsOnTheZonesClock) {
    struct Case {
        const char* name;
        const char* zone;
        CalendarUnit unit;
        // Every case except the Month ones uses 1 here.
        int billingDay;
        std::int64_t inside;
        std::int64_t start;
        std::int64_t next;
    };
    using enum CalendarUnit;
    // All instants are UTC. For example, Kolkata is at +05:30, so 12:00 UTC is 17:30 local, and
    // its hour starts at 17:00 local, which is 11:30 UTC. Weeks start on Monday. A billing month
    // of 15 in Berlin starts 15 March 00:00 +01:00, which is 23:00 UTC on the 14th.
    const Case cases[] = {
        // Berlin goes back from 03:00 to 02:00 at 01:00 UTC: the hour 02 is two periods.
        {"first 02 hour", "Europe/Berlin", Hour, 1, Utc(2026, 10, 25, 0, 30), Utc(2026, 10, 25, 0),
         Utc(2026, 10, 25, 1)},
        {"second 02 hour", "Europe/Berlin", Hour, 1, Utc(2026, 10, 25, 1, 30), Utc(2026, 10, 25, 1),
         Utc(2026, 10, 25, 2)},
        // ... and forward from 02:00 to 03:00: no hour 02.
        {"before skip", "Europe/Berlin", Hour, 1, Utc(2026, 3, 29, 0, 59, 59), Utc(2026, 3, 29, 0),
         Utc(2026, 3, 29, 1)},
        {"after skip", "Europe/Berlin", Hour, 1, Utc(2026, 3, 29, 1), Utc(2026, 3, 29, 1),
         Utc(2026, 3, 29, 2)},
        {"half-hour zone", "Asia/Kolkata", Hour, 1, Utc(2026, 5, 1, 12), Utc(2026, 5, 1, 11, 30),
         Utc(2026, 5, 1, 12, 30)},
        // Lord Howe goes forward from 02:00 to 02:30 (+10:30 to +11): the clock never shows
        // 02:00, so no hour starts there and the hour 01 runs on to 03:00, 90 minutes.
        {"hour runs on over a half skip", "Australia/Lord_Howe", Hour, 1, Utc(2026, 10, 3, 15),
         Utc(2026, 10, 3, 14, 30), Utc(2026, 10, 3, 16)},
        {"after the half skip", "Australia/Lord_Howe", Hour, 1, Utc(2026, 10, 3, 15, 45),
         Utc(2026, 10, 3, 14, 30), Utc(2026, 10, 3, 16)},
        {"hour 03 after it", "Australia/Lord_Howe", Hour, 1, Utc(2026, 10, 3, 16),
         Utc(2026, 10, 3, 16), Utc(2026, 10, 3, 17)},
        // Kathmandu went from +05:30 to +05:45 at midnight: 00:00 became 00:15, so the hour 23 of
        // 1985-12-31 runs on to 01:00 and across the day's start.
        {"hour across a skipped midnight", "Asia/Kathmandu", Hour, 1, Utc(1985, 12, 31, 18, 45),
         Utc(1985, 12, 31, 17, 30), Utc(1985, 12, 31, 19, 15)},
        // ... and back from 02:00 to 01:30: the hour 01 lasts 90 minutes.
        {"hour and a half", "Australia/Lord_Howe", Hour, 1, Utc(2026, 4, 4, 15, 10),
         Utc(2026, 4, 4, 14), Utc(2026, 4, 4, 15, 30)},
        {"midnight skipped", "America/Santiago", Hour, 1, Utc(2026, 9, 6, 3, 59, 59),
         Utc(2026, 9, 6, 3), Utc(2026, 9, 6, 4)},
        // 2026-01-01 is a Thursday: its week began on Monday 2025-12-29.
        {"week across new year", "UTC", Week, 1, Utc(2026, 1, 1, 12), Utc(2025, 12, 29),
         Utc(2026, 1, 5)},
        {"week 53", "UTC", Week, 1, Utc(2021, 1, 3, 23, 59, 59), Utc(2020, 12, 28),
         Utc(2021, 1, 4)},
        {"monday", "UTC", Week, 1, Utc(2021, 1, 4), Utc(2021, 1, 4), Utc(2021, 1, 11)},
        {"week of 167 hours", "Europe/Berlin", Week, 1, Utc(2026, 3, 29, 12), Utc(2026, 3, 22, 23),
         Utc(2026, 3, 29, 22)},
        {"year", "Europe/Berlin", Year, 1, Utc(2026, 7, 1), Utc(2025, 12, 31, 23),
         Utc(2026, 12, 31, 23)},
        {"leap year's last second", "UTC", Year, 1, Utc(2024, 12, 31, 23, 59, 59), Utc(2024, 1, 1),
         Utc(2025, 1, 1)},
        // A billing day of 31 falls on each month's last day when the month is shorter.
        {"31 into leap February", "UTC", Month, 31, Utc(2024, 2, 15), Utc(2024, 1, 31),
         Utc(2024, 2, 29)},
        {"31 leap February", "UTC", Month, 31, Utc(2024, 3, 30), Utc(2024, 2, 29),
         Utc(2024, 3, 31)},
        {"31 common February", "UTC", Month, 31, Utc(2023, 2, 28), Utc(2023, 2, 28),
         Utc(2023, 3, 31)},
        {"31 before February's", "UTC", Month, 31, Utc(2023, 2, 27, 23, 59, 59), Utc(2023, 1, 31),
         Utc(2023, 2, 28)},
        {"31 April", "UTC", Month, 31, Utc(2026, 5, 1), Utc(2026, 4, 30), Utc(2026, 5, 31)},
        {"31 across new year", "UTC", Month, 31, Utc(2027, 1, 1), Utc(2026, 12, 31),
         Utc(2027, 1, 31)},
        {"30 February", "UTC", Month, 30, Utc(2026, 3, 1), Utc(2026, 2, 28), Utc(2026, 3, 30)},
        {"29 leap February", "UTC", Month, 29, Utc(2024, 3, 1), Utc(2024, 2, 29), Utc(2024, 3, 29)},
        {"29 common February", "UTC", Month, 29, Utc(2023, 3, 1), Utc(2023, 2, 28),
         Utc(2023, 3, 29)},
        {"15 in Berlin", "Europe/Berlin", Month, 15, Utc(2026, 3, 20), Utc(2026, 3, 14, 23),
         Utc(2026, 4, 14, 22)},
        {"day before billing day", "Europe/Berlin", Month, 15, Utc(2026, 3, 14, 22, 59, 59),
         Utc(2026, 2, 14, 23), Utc(2026, 3, 14, 23)},
        {"billing day 1", "UTC", Month, 1, Utc(2026, 2, 28), Utc(2026, 2, 1), Utc(2026, 3, 1)},
        // Santiago's 2026-09-06 begins at 01:00: so does a month billed from the 6th.
        {"billing day skipped midnight", "America/Santiago", Month, 6, Utc(2026, 9, 20),
         Utc(2026, 9, 6, 4), Utc(2026, 10, 6, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoneCalendar calendar(FindZone(c.zone), c.unit, c.billingDay);
        // PeriodStart is asked first here, so NextPeriodStart may answer from what that call kept.
        EXPECT_EQ(calendar.PeriodStart(c.inside), c.start);
        EXPECT_EQ(calendar.NextPeriodStart(c.start), c.next);
        // A second, unused calendar is asked NextPeriodStart first, then both edges: the second
        // before next lies in the period, and next starts its own.
        const ZoneCalendar fresh(FindZone(c.zone), c.unit, c.billingDay);
        EXPECT_EQ(fresh.NextPeriodStart(c.start), c.next); // asked first about the start
        EXPECT_EQ(fresh.PeriodStart(c.next - 1), c.start);
        EXPECT_EQ(fresh.PeriodStart(c.next), c.next);
    }
}

TEST(ZoneCalendar, RefusesABillingDayOutsideTheMonth) {
    // Billing days must lie in 1 to 31; 0, 32 and -1 each make the constructor throw
    // std::invalid_argument.
    for (const int day : {0, 32, -1}) {
        EXPECT_THROW(ZoneCalendar(QTimeZone::utc(), CalendarUnit::Month, day),
                     std::invalid_argument);
    }
}

// Around each clock change, every 10 minutes (each asked of a fresh calendar, so nothing kept
// for a neighbour helps) lies in the period it is given, and the periods walked from the first
// join up without gaps.
TEST(ZoneCalendar, EverySecondLiesInItsPeriodOfEveryKindAcrossClockChanges) {
    struct Window {
        const char* zone;
        std::int64_t from;
        std::int64_t to;
    };
    // Each window is a UTC span around one clock change of the zone, and only seconds before "to"
    // are asked.
    const Window windows[] = {
        {"Europe/Berlin", Utc(2026, 10, 24, 20), Utc(2026, 10, 25, 4)},
        {"Europe/Berlin", Utc(2026, 3, 28, 20), Utc(2026, 3, 29, 4)},
        {"America/Santiago", Utc(2026, 9, 5, 22), Utc(2026, 9, 6, 8)},
        {"America/Santiago", Utc(2026, 4, 4, 22), Utc(2026, 4, 5, 8)},
        {"America/St_Johns", Utc(2009, 11, 1, 0), Utc(2009, 11, 1, 6)},
        {"America/Goose_Bay", Utc(2010, 11, 6, 22), Utc(2010, 11, 7, 8)},
        {"Australia/Lord_Howe", Utc(2026, 10, 3, 12), Utc(2026, 10, 3, 18)},
        {"Australia/Lord_Howe", Utc(2026, 4, 4, 12), Utc(2026, 4, 4, 18)},
        {"Asia/Kathmandu", Utc(1985, 12, 31, 16), Utc(1986, 1, 1, 0)},
    };
    struct Kind {
        CalendarUnit unit;
        int billingDay;
    };
    // A billing day of 31 makes the month cases also meet the fall back to a short month's last
    // day.
    const Kind kinds[] = {{CalendarUnit::Hour, 1},
                          {CalendarUnit::Day, 1},
                          {CalendarUnit::Week, 1},
                          {CalendarUnit::Month, 31},
                          {CalendarUnit::Year, 1}};
    for (const Window& w : windows) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(w.zone) + " unit " +
                         std::to_string(static_cast<int>(kind.unit)));
            const QTimeZone zone = FindZone(w.zone);
            // A fresh calendar for each 600-second step means every answer is worked out from
            // nothing.
            for (std::int64_t second = w.from; second < w.to; second += 600) {
                const ZoneCalendar calendar(zone, kind.unit, kind.billingDay);
                const std::int64_t start = calendar.PeriodStart(second);
                ASSERT_LE(start, second);
                ASSERT_LT(second, calendar.NextPeriodStart(start)) << second;
            }
            const ZoneCalendar walk(zone, kind.unit, kind.billingDay);
            // The walk starts at the period holding the window's first second and goes on until a
            // start reaches the window's end, so its last period may reach past it.
            for (std::int64_t start = walk.PeriodStart(w.from); start < w.to;) {
                const std::int64_t next = walk.NextPeriodStart(start);
                const ZoneCalendar fresh(zone, kind.unit, kind.billingDay);
                ASSERT_EQ(fresh.PeriodStart(next - 1), start) << start;
                ASSERT_EQ(fresh.PeriodStart(start), start) << start;
                if (kind.unit == CalendarUnit::Hour) {
                    // Hours may run from one second up to two hours, which admits Lord Howe's
                    // 90-minute hours.
                    ASSERT_GE(next - start, 1) << start;
                    ASSERT_LE(next - start, 2 * 3600) << start;
                    // An hour starts only where the clock shows a whole hour.
                    const int offset =
                        zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc()));
                    // Adding the offset gives the local clock in seconds. For example, Kathmandu's
                    // start at 17:30 UTC plus 19800 s is 23:00 local, a multiple of 3600.
                    ASSERT_EQ((start + offset) % 3600, 0) << start;
                }
                start = next;
            }
        }
    }
}

TEST(ZoneCalendar, WeeksAndBillingMonthsAreCutAtTheYearsCovered) {
    const QTimeZone utc = QTimeZone::utc();
    const std::int64_t first = DayStartSeconds(QDate(1, 1, 1), utc);
    const std::int64_t end = DayStartSeconds(QDate(10000, 1, 1), utc);
    // Billing day 15 tests where the covered years cut the first and last months.
    const ZoneCalendar months(utc, CalendarUnit::Month, 15);
    EXPECT_EQ(months.PeriodStart(first), first);
    // The first month runs from 0001-01-01 to 0001-01-15 instead of from a 15th before year 1.
    EXPECT_EQ(months.NextPeriodStart(first), DayStartSeconds(QDate(1, 1, 15), utc));
    // The last month starts 9999-12-15 and ends at the covered end instead of on 10000-01-15.
    EXPECT_EQ(months.PeriodStart(end - 1), DayStartSeconds(QDate(9999, 12, 15), utc));
    EXPECT_EQ(months.NextPeriodStart(DayStartSeconds(QDate(9999, 12, 15), utc)), end);
    EXPECT_EQ(months.PeriodStart(first - 1), kMin);
    const ZoneCalendar weeks(utc, CalendarUnit::Week); // 9999-12-31 is a Friday
    // The last week starts Monday 9999-12-27 and is cut after five days, at the covered end.
    EXPECT_EQ(weeks.PeriodStart(end - 1), DayStartSeconds(QDate(9999, 12, 27), utc));
    EXPECT_EQ(weeks.NextPeriodStart(DayStartSeconds(QDate(9999, 12, 27), utc)), end);
    EXPECT_EQ(weeks.PeriodStart(end), end);
    const ZoneCalendar hours(utc, CalendarUnit::Hour);
    EXPECT_EQ(hours.PeriodStart(end - 1), end - 3600);
    EXPECT_EQ(hours.NextPeriodStart(end - 3600), end);
    // The period from kMin ends at the first covered second for hours as for days.
    EXPECT_EQ(hours.NextPeriodStart(kMin), first);
}

// The percentiles' rows are the calendar's: a month billed from the 15th in Berlin loses the hour
// the clocks skip on 2026-03-29, so it holds 31 days of 5-minute samples less 12.
TEST(ZoneCalendar, GivesTheBillingStatisticsTheirRows) {
    const ZoneCalendar months(FindZone("Europe/Berlin"), CalendarUnit::Month, 15);
    // Both are Berlin midnights of the 15th: under +01:00 and then under +02:00.
    const std::int64_t start = Utc(2026, 3, 14, 23);
    const std::int64_t end = Utc(2026, 4, 14, 22);
    // The span reaches one 300-second sample past the month's end, so a second row appears.
    RatePercentiles bill(months, 300, Percentile::FromText("95"), start, end + 300);
    bill.BeginLog();
    // Stretches are added newest first, each 300 s long with a rate of (t - start) / 300. The
    // stretch ending at end + 300 has rate 8917 and is the only one in the second row.
    for (std::int64_t t = end + 300; t > start; t -= 300)
        bill.Add(Stretch{t - 300, t, (t - start) / 300, 0, {}, {}}); // 1, 2, ... bytes/s
    bill.EndLog();
    const std::vector<PercentileRow> rows = bill.Rows(start, end + 300);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].end, end);
    // 31 days of 288 samples each, less the 12 samples of the skipped hour, gives 8916.
    EXPECT_EQ(rows[0].samples, 31u * 288 - 12);
    // The month's samples carry rates 1 to 8916 in order, so the 8471st lowest has rate 8471; the
    // expected value is that scaled by 8.
    EXPECT_EQ(rows[0].inPercentile, 8 * 8471); // ceil(0.95 * 8916)
    EXPECT_EQ(rows[1].samples, 1u);
}

TEST(ZoneSeconds, ReadsTheZonesClockAcrossItsChanges) {
    const QTimeZone berlin = FindZone("Europe/Berlin");
    struct Case {
        const char* name;
        QDate date;
        QTime time;
        std::int64_t want;
    };
    // A skipped local time moves on by the gap: 02:30 on 2026-03-29 becomes 03:30 +02:00, which is
    // 01:30 UTC. A time shown twice takes its first showing, under +02:00.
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
    // In UTC no local time is skipped, so 02:30 stays as given.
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
    // With utc set, the text ends in Z. Otherwise it ends in the signed offset, with seconds when
    // the offset has them: 3208 s is +00:53:28 and -9000 s is -02:30. Years outside 0001 to 9999
    // get a sign and as many digits as needed.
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
    // The text takes the offset in force at each instant. The two October lines show the same
    // local 02:30 under +02:00 and then +01:00.
    const ZoneInstantText berlin(FindZone("Europe/Berlin"));
    EXPECT_EQ(berlin(Utc(2026, 3, 28, 23)), "2026-03-29T00:00:00+01:00");
    EXPECT_EQ(berlin(Utc(2026, 3, 29, 22)), "2026-03-30T00:00:00+02:00");
    // Asked again, the writer must give the same text from what it kept.
    EXPECT_EQ(berlin(Utc(2026, 3, 29, 22)), "2026-03-30T00:00:00+02:00"); // kept
    EXPECT_EQ(berlin(Utc(2026, 10, 25, 0, 30)), "2026-10-25T02:30:00+02:00");
    EXPECT_EQ(berlin(Utc(2026, 10, 25, 1, 30)), "2026-10-25T02:30:00+01:00");
    EXPECT_EQ(ZoneInstantText(QTimeZone::utc())(Utc(2026, 3, 29)), "2026-03-29T00:00:00Z");
    // The zones found for "UTC" and "Etc/UTC" both write Z. kMin is written one hour earlier on
    // the clock than under the +01:00 offset above.
    EXPECT_EQ(ZoneInstantText(FindZone("UTC"))(kMin), "-292277022657-01-27T08:29:52Z");
    EXPECT_EQ(ZoneInstantText(FindZone("Etc/UTC"))(0), "1970-01-01T00:00:00Z");
    // Always at +00:00 since 1912, but not UTC.
    EXPECT_EQ(ZoneInstantText(FindZone("Africa/Abidjan"))(0), "1970-01-01T00:00:00+00:00");
}

} // namespace
} // namespace rodozez
