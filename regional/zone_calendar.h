#pragma once
// The summary's calendars and times in a time zone: the days and months of a zone as periods
// of Unix seconds, civil times of the zone as Unix seconds, and instants written in ISO 8601
// with the zone's offset. The command line and the window both use these, so they cut the same
// days and write the same texts; the summary itself never sees a zone.

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "period_calendar.h"
#include "summary_run.h"

namespace rodozez {

// A zone name the system does not know.
struct ZoneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The zone named `name`: "UTC", "local" for the system's zone, or an IANA name such as
// "Europe/Berlin" from the system's zone data. Throws ZoneError "unknown time zone 'NAME'".
QTimeZone FindZone(std::string_view name);

// The Unix second at which `date` begins in `zone`: its midnight, or the first second of the
// day when a clock change skips midnight. Dates from 0001-01-01 to 9999-12-31, and the day after.
std::int64_t DayStartSeconds(QDate date, const QTimeZone& zone);

// The Unix second that the clocks of `zone` show as `date` `time` (whole seconds). A time that
// occurs twice (clocks put back) is the first of the two; a time the clocks skip (put forward)
// is moved on by the length of the skip, 02:30 becoming 03:30.
std::int64_t ZoneSeconds(QDate date, QTime time, const QTimeZone& zone);

enum class CalendarUnit { Hour, Day, Week, Month, Year };

// The hours, days, weeks, months or years of a zone as the summary's periods, on the zone's
// clock: a day lasts 23 or 25 hours when the clocks change in it. An hour starts at every instant
// the clock shows a whole hour, so the hour shown twice when the clocks go back is two periods,
// and an hour whose whole hour the clocks skip does not start at all: the hour before runs on
// (Lord Howe, forward from 02:00 to 02:30: the hour 01 lasts 90 minutes). A day starts at the
// first instant of its date, a week at the first instant of a Monday, a year at that of
// 1 January, and a month at that of day min(billing day, days in the month): with billing day 31,
// on 31 January, 28 or 29 February, 31 March, 30 April. Periods cover years 0001 to 9999 of the
// zone; the seconds before and after them form one period each. Answers are kept, so the zone is
// consulted about each period once however many logs are summed with this calendar; for that
// reason one calendar must not be used by two threads at once. Periods are named on the clock of
// their first instant, as ZoneInstantText writes it: an hour "2026-03-29 03:00" (with the offset,
// "2026-10-25 02:00+02:00", when the clocks show that hour twice), a day "2026-03-29", an ISO week
// "2026-W13", a month "2026-03" (a billing month by its first date, "2026-01-31"), a year "2026".
class ZoneCalendar final : public SummaryCalendar {
public:
    // Throws std::invalid_argument when `billingDay` is outside 1 to 31; other units ignore it.
    ZoneCalendar(QTimeZone zone, CalendarUnit unit, int billingDay = 1);
    ZoneCalendar(const ZoneCalendar&) = delete; // what it keeps points into itself
    ZoneCalendar& operator=(const ZoneCalendar&) = delete;

    std::int64_t PeriodStart(std::int64_t second) const override;
    std::int64_t NextPeriodStart(std::int64_t periodStart) const override;
    bool AppendPeriodName(std::int64_t periodStart, std::string& out) const override;

private:
    // The start of the period holding `second`, and of the one after, for the years covered.
    std::pair<std::int64_t, std::int64_t> ComputePeriod(std::int64_t second) const;
    std::int64_t ComputeNextPeriodStart(std::int64_t periodStart) const;
    // The same for hours, which follow the clock's changes rather than its dates.
    std::int64_t HourStart(std::int64_t second) const;
    std::int64_t NextHourStart(std::int64_t hourStart) const;
    // The first date of the day-based period holding `date`, and a period's first date moved on
    // by `periods` periods.
    QDate FirstDate(QDate date) const;
    QDate Step(QDate date, int periods) const;
    // The instant `date` begins, held to the years covered.
    std::int64_t DateStart(QDate date) const;

    QTimeZone m_zone;
    CalendarUnit m_unit;
    int m_billingDay;
    std::int64_t m_first; // 0001-01-01 begins
    std::int64_t m_last;  // 10000-01-01 begins: the start of the last period
    using Known = std::map<std::int64_t, std::int64_t>; // period start -> next period's start
    mutable Known m_known;
    // The period answered last, or end(): the summary and the writers ask about one period, or
    // a neighbour, several times running, and a search would cost more than all else.
    mutable Known::const_iterator m_recent = m_known.end();
};

// The summary's one calendar factory: the periods of each kind in `zone` (PeriodKind::WholeRange
// gives one period for every second), months starting on `billingDay`. Throws
// std::invalid_argument when `billingDay` is outside 1 to 31.
CalendarFactory ZoneCalendars(const QTimeZone& zone, int billingDay = 1);

// Writes instants as ISO 8601 texts in a zone, with the offset in force at that instant:
// "2026-03-29T00:00:00+01:00", and "Z" in place of the offset when the zone is UTC (by any of
// its names, such as "Etc/UTC"). Texts are
// kept, as the same period edges are written for every log. Not for two threads at once.
class ZoneInstantText {
public:
    explicit ZoneInstantText(QTimeZone zone);

    // Appends the text of `second` to `out`.
    void Append(std::int64_t second, std::string& out) const;
    std::string operator()(std::int64_t second) const;

private:
    struct Text {
        std::uint8_t size;
        char bytes[47]; // at most 37 are used
    };

    QTimeZone m_zone;
    bool m_utc;
    std::int64_t m_first; // the instants whose offset the zone is asked for
    std::int64_t m_last;
    mutable std::unordered_map<std::int64_t, Text> m_known;
};

// The ISO 8601 text of the instant `second` for a clock `offsetSeconds` ahead of UTC
// ("Z" for an offset in a UTC zone, else "+HH:MM", or "+HH:MM:SS" for an offset of odd seconds).
// Years beyond 0000 to 9999 get as many digits as they need and a sign.
std::string IsoInstantText(std::int64_t second, int offsetSeconds, bool utc);

} // namespace rodozez
