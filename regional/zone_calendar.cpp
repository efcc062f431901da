#include "zone_calendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <utility>

#include "date_time.h"

namespace rodozez {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kSecondsPerHour = 3'600;
constexpr std::int64_t kFirstSecond = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max();
// The day number (days since 1899-12-30) of 1970-01-01.
constexpr std::int64_t kUnixEpochDay = 25'569;

const QDate kFirstDate(1, 1, 1);
const QDate kEndDate(10000, 1, 1); // the day after the last one covered

std::int64_t FloorDivide(std::int64_t value, std::int64_t by) noexcept {
    const std::int64_t quotient = value / by;
    return value % by < 0 ? quotient - 1 : quotient;
}

// `value` modulo `by` (positive), from 0 to by - 1; unlike value - quotient * by, it cannot
// overflow at the far ends of the 64-bit range.
std::int64_t FloorModulo(std::int64_t value, std::int64_t by) noexcept {
    const std::int64_t remainder = value % by;
    return remainder < 0 ? remainder + by : remainder;
}

// The offset from UTC in force at `second`, which must lie within QDateTime's range.
int OffsetAt(const QTimeZone& zone, std::int64_t second) {
    return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(second, QTimeZone::utc()));
}

// Whether the system's zone data has a zone file named `name`. Qt lists only the zones of the
// data's main table, leaving out valid names such as "Etc/UTC" or "US/Eastern", yet takes any
// other word for a rule of its own ("Nowhere" would be UTC), so the files decide. Qt's own places
// for them, TZDIR first; where there are none (Windows), only Qt's list counts.
bool InZoneData(std::string_view name) {
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '/' || c == '_' || c == '-' || c == '+';
    });
    if (name.empty() || !plain || name.front() == '/')
        return false; // no climbing out of the folder: dots are not allowed at all
    const QString file = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    QStringList folders{"/usr/share/zoneinfo", "/usr/lib/zoneinfo", "/usr/share/lib/zoneinfo"};
    if (const QString tzdir = qEnvironmentVariable("TZDIR"); !tzdir.isEmpty())
        folders.prepend(tzdir);
    return std::any_of(folders.begin(), folders.end(), [&file](const QString& folder) {
        return QFileInfo(folder + '/' + file).isFile();
    });
}

// UTC under any of its names: the machine's own zone is often "Etc/UTC".
bool IsUtc(const QTimeZone& zone) {
    static constexpr const char* kNames[] = {"UTC",      "Etc/UTC", "Etc/UCT",   "Etc/Universal",
                                             "Etc/Zulu", "UCT",     "Universal", "Zulu"};
    const QByteArray id = zone.id();
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&id](const char* name) { return id == name; });
}

// The first day of a month with billing day `billingDay`: that day, or the month's last day
// when the month is shorter; `monthFirst` is any day of the month.
QDate BillingDate(QDate monthFirst, int billingDay) {
    return QDate(monthFirst.year(), monthFirst.month(),
                 std::min(billingDay, monthFirst.daysInMonth()));
}

void AppendDigits(std::string& text, std::int64_t value, int width) {
    std::string digits = std::to_string(value); // value >= 0
    if (digits.size() < static_cast<std::size_t>(width))
        text.append(static_cast<std::size_t>(width) - digits.size(), '0');
    text += digits;
}

} // namespace

QTimeZone FindZone(std::string_view name) {
    if (name == "UTC")
        return QTimeZone::utc();
    if (name == "local")
        return QTimeZone::systemTimeZone();
    const QByteArray id(name.data(), static_cast<qsizetype>(name.size()));
    if (QTimeZone::isTimeZoneIdAvailable(id) || InZoneData(name)) {
        QTimeZone zone(id);
        if (zone.isValid())
            return zone;
    }
    throw ZoneError("unknown time zone '" + std::string(name) + "'");
}

std::int64_t DayStartSeconds(QDate date, const QTimeZone& zone) {
    return date.startOfDay(zone).toSecsSinceEpoch();
}

std::int64_t ZoneSeconds(QDate date, QTime time, const QTimeZone& zone) {
    // The clock's reading counted as if it were UTC; the instant is that less the offset then
    // in force, and only the offsets of a day before and a day after can be in force.
    const std::int64_t clock = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
    const int before = OffsetAt(zone, clock - kSecondsPerDay);
    const int after = OffsetAt(zone, clock + kSecondsPerDay);
    const std::int64_t first = clock - std::max(before, after);
    const std::int64_t second = clock - std::min(before, after);
    if (OffsetAt(zone, first) == clock - first)
        return first;
    if (OffsetAt(zone, second) == clock - second)
        return second;
    return clock - before; // skipped: read with the offset before the change, so later
}

ZoneCalendar::ZoneCalendar(QTimeZone zone, CalendarUnit unit, int billingDay)
    : m_zone(std::move(zone)), m_unit(unit), m_billingDay(billingDay),
      m_first(DayStartSeconds(kFirstDate, m_zone)), m_last(DayStartSeconds(kEndDate, m_zone)) {
    if (billingDay < 1 || billingDay > 31)
        throw std::invalid_argument("a billing day must be from 1 to 31");
}

std::int64_t ZoneCalendar::PeriodStart(std::int64_t second) const {
    if (second < m_first)
        return kFirstSecond;
    if (second >= m_last)
        return m_last;
    const auto holds = [second](Known::const_iterator period) {
        return period->first <= second && second < period->second;
    };
    if (m_recent != m_known.end()) {
        if (holds(m_recent))
            return m_recent->first;
        if (const auto next = std::next(m_recent); next != m_known.end() && holds(next)) {
            m_recent = next;
            return next->first;
        }
        if (m_recent != m_known.begin() && holds(std::prev(m_recent))) { // logs run newest first
            --m_recent;
            return m_recent->first;
        }
    }
    if (auto after = m_known.upper_bound(second); after != m_known.begin() && holds(--after)) {
        m_recent = after;
        return after->first;
    }
    m_recent = m_known.insert(ComputePeriod(second)).first;
    return m_recent->first;
}

std::int64_t ZoneCalendar::NextPeriodStart(std::int64_t periodStart) const {
    if (periodStart < m_first)
        return m_first;
    if (periodStart >= m_last)
        return kLastSecond;
    if (m_recent != m_known.end()) {
        if (m_recent->first == periodStart)
            return m_recent->second;
        if (const auto next = std::next(m_recent);
            next != m_known.end() && next->first == periodStart) {
            m_recent = next;
            return next->second;
        }
    }
    auto known = m_known.find(periodStart);
    if (known == m_known.end())
        known = m_known.emplace(periodStart, ComputeNextPeriodStart(periodStart)).first;
    m_recent = known;
    return known->second;
}

QDate ZoneCalendar::FirstDate(QDate date) const {
    switch (m_unit) {
    case CalendarUnit::Week:
        return date.addDays(1 - date.dayOfWeek()); // ISO: Monday is 1
    case CalendarUnit::Month: {
        const QDate first = BillingDate(QDate(date.year(), date.month(), 1), m_billingDay);
        return date < first ? BillingDate(first.addMonths(-1), m_billingDay) : first;
    }
    case CalendarUnit::Year:
        return QDate(date.year(), 1, 1);
    case CalendarUnit::Hour:
    case CalendarUnit::Day:
        break;
    }
    return date;
}

QDate ZoneCalendar::Step(QDate date, int periods) const {
    switch (m_unit) {
    case CalendarUnit::Week:
        return date.addDays(7 * periods);
    case CalendarUnit::Month:
        // From the month's first day: the billing date of a short month is earlier than B.
        return BillingDate(QDate(date.year(), date.month(), 1).addMonths(periods), m_billingDay);
    case CalendarUnit::Year:
        return date.addYears(periods);
    case CalendarUnit::Hour:
    case CalendarUnit::Day:
        break;
    }
    return date.addDays(periods);
}

std::int64_t ZoneCalendar::DateStart(QDate date) const {
    // Weeks and billing months may begin before year 1 or end after year 9999.
    if (date < kFirstDate)
        return m_first;
    if (date >= kEndDate)
        return m_last;
    return DayStartSeconds(date, m_zone);
}

std::pair<std::int64_t, std::int64_t> ZoneCalendar::ComputePeriod(std::int64_t second) const {
    if (m_unit == CalendarUnit::Hour) {
        const std::int64_t start = HourStart(second);
        return {start, NextHourStart(start)};
    }
    QDate date = FirstDate(QDateTime::fromSecsSinceEpoch(second, m_zone).date());
    std::int64_t start = DateStart(date);
    // Clocks put back across midnight (St. John's, 2009-11-01: 00:01 back to 23:01) show the
    // same midnight twice, so the date a second shows can disagree with the day the second
    // lies in: the periods' edges, one start of each day, decide.
    while (start > second) {
        date = Step(date, -1);
        start = DateStart(date);
    }
    for (;;) {
        const std::int64_t next = DateStart(Step(date, 1));
        if (next > second)
            return {start, next};
        date = Step(date, 1);
        start = next;
    }
}

std::int64_t ZoneCalendar::ComputeNextPeriodStart(std::int64_t periodStart) const {
    if (m_unit == CalendarUnit::Hour)
        return NextHourStart(periodStart);
    return ComputePeriod(periodStart).second;
}

// Offsets change at most once within an hour in any zone's history, so an offset equal at both
// ends of a stretch of an hour or less held throughout, and a change inside is found by halving.
// An hour starts only where the clock shows a whole hour: when a change skips that instant, the
// hour before runs on to the next one the clock shows.
std::int64_t ZoneCalendar::HourStart(std::int64_t second) const {
    const int offset = OffsetAt(m_zone, second);
    const std::int64_t whole = second - FloorModulo(second + offset, kSecondsPerHour);
    if (whole <= m_first)
        return m_first;
    if (OffsetAt(m_zone, whole) == offset)
        return whole;
    std::int64_t before = whole;  // another offset
    std::int64_t change = second; // `offset` from here to `second`
    while (change - before > 1) {
        const std::int64_t middle = before + (change - before) / 2;
        (OffsetAt(m_zone, middle) == offset ? change : before) = middle;
    }
    // From the change to `second` the clock shows no whole hour (`whole` is earlier), so the
    // hour holding `second` is the one before the change.
    return HourStart(change - 1);
}

std::int64_t ZoneCalendar::NextHourStart(std::int64_t hourStart) const {
    std::int64_t at = hourStart;
    for (;;) {
        const int offset = OffsetAt(m_zone, at);
        const std::int64_t whole = at + kSecondsPerHour - FloorModulo(at + offset, kSecondsPerHour);
        if (whole >= m_last)
            return m_last;
        if (OffsetAt(m_zone, whole) == offset)
            return whole;
        std::int64_t before = at;    // `offset` from `at` to here
        std::int64_t change = whole; // another offset
        while (change - before > 1) {
            const std::int64_t middle = before + (change - before) / 2;
            (OffsetAt(m_zone, middle) == offset ? before : change) = middle;
        }
        if (FloorModulo(change + OffsetAt(m_zone, change), kSecondsPerHour) == 0)
            return change; // the clock lands on a whole hour
        at = change;       // no whole hour shown yet: look on from the change
    }
}

ZoneInstantText::ZoneInstantText(QTimeZone zone)
    : m_zone(std::move(zone)), m_utc(IsUtc(m_zone)), m_first(DayStartSeconds(kFirstDate, m_zone)),
      m_last(DayStartSeconds(kEndDate, m_zone)) {}

void ZoneInstantText::Append(std::int64_t second, std::string& out) const {
    auto known = m_known.find(second);
    if (known == m_known.end()) {
        if (m_known.size() >= 100'000) // a bound on memory; period edges come back quickly
            m_known.clear();
        // Beyond the years the zone data speaks of, the nearest offset it gives holds.
        const int offset = m_utc ? 0 : OffsetAt(m_zone, std::clamp(second, m_first, m_last));
        const std::string text = IsoInstantText(second, offset, m_utc);
        Text kept{static_cast<std::uint8_t>(text.size()), {}};
        text.copy(kept.bytes, text.size());
        known = m_known.emplace(second, kept).first;
    }
    out.append(known->second.bytes, known->second.size);
}

std::string ZoneInstantText::operator()(std::int64_t second) const {
    std::string text;
    Append(second, text);
    return text;
}

namespace {

// The civil date of `second` on a clock `offsetSeconds` ahead of UTC, and its time of day.
std::pair<CivilDate, std::int64_t> CivilAt(std::int64_t second, int offsetSeconds) {
    // Split first, so adding the offset cannot overflow at the far ends of the seconds.
    std::int64_t day = FloorDivide(second, kSecondsPerDay);
    std::int64_t clock = FloorModulo(second, kSecondsPerDay) + offsetSeconds; // -1 to 2 days
    const std::int64_t carry = FloorDivide(clock, kSecondsPerDay);
    day += carry;
    clock -= carry * kSecondsPerDay; // 0 to 86399
    return {CivilFromDays(day + kUnixEpochDay), clock};
}

// "2026-03-29", or "2026-03" without `withDay`; years beyond 0000 to 9999 with a sign.
void AppendIsoDate(std::string& text, const CivilDate& date, bool withDay) {
    if (date.year < 0 || date.year > 9999)
        text += date.year < 0 ? '-' : '+';
    AppendDigits(text, date.year < 0 ? -date.year : date.year, 4);
    text += '-';
    AppendDigits(text, date.month, 2);
    if (!withDay)
        return;
    text += '-';
    AppendDigits(text, date.day, 2);
}

} // namespace

bool ZoneCalendar::AppendPeriodName(std::int64_t periodStart, std::string& out) const {
    // The offset as ZoneInstantText finds it, so a name is the date its start is written with.
    const bool utc = IsUtc(m_zone);
    const int offset = utc ? 0 : OffsetAt(m_zone, std::clamp(periodStart, m_first, m_last));
    const auto [date, clock] = CivilAt(periodStart, offset);
    switch (m_unit) {
    case CalendarUnit::Hour: {
        AppendIsoDate(out, date, true);
        out += ' ';
        AppendDigits(out, clock / 3600, 2);
        out += ':';
        AppendDigits(out, clock / 60 % 60, 2);
        // The hour the clocks show twice when they go back needs its offset to be told apart.
        if (!utc && periodStart > m_first && periodStart < m_last) {
            const std::int64_t shown = periodStart + offset;
            bool twice = false;
            for (const std::int64_t near :
                 {periodStart - kSecondsPerDay, periodStart + kSecondsPerDay}) {
                const std::int64_t other =
                    shown - OffsetAt(m_zone, std::clamp(near, m_first, m_last));
                if (other != periodStart && other > m_first && other < m_last &&
                    OffsetAt(m_zone, other) + other == shown)
                    twice = true;
            }
            if (twice) {
                const std::string instant = IsoInstantText(periodStart, offset, false);
                out += instant.substr(instant.size() - 6); // "+02:00"
            }
        }
        return true;
    }
    case CalendarUnit::Week: {
        if (date.year < 1 || date.year > 9999)
            return false;
        int year = 0;
        const int week = QDate(static_cast<int>(date.year), static_cast<int>(date.month),
                               static_cast<int>(date.day))
                             .weekNumber(&year);
        AppendDigits(out, year, 4);
        out += "-W";
        AppendDigits(out, week, 2);
        return true;
    }
    case CalendarUnit::Year:
        if (date.year < 0 || date.year > 9999)
            out += date.year < 0 ? '-' : '+';
        AppendDigits(out, date.year < 0 ? -date.year : date.year, 4);
        return true;
    case CalendarUnit::Month:
        // A billing month is named by its first date: "2026-01-31" runs to 2026-02-28.
        AppendIsoDate(out, date, m_billingDay != 1);
        return true;
    case CalendarUnit::Day:
        break;
    }
    AppendIsoDate(out, date, true);
    return true;
}

CalendarFactory ZoneCalendars(const QTimeZone& zone, int billingDay) {
    if (billingDay < 1 || billingDay > 31)
        throw std::invalid_argument("a billing day must be from 1 to 31");
    return [zone, billingDay](PeriodKind kind) -> std::unique_ptr<SummaryCalendar> {
        switch (kind) {
        case PeriodKind::Hour:
            return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Hour);
        case PeriodKind::Day:
            return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Day);
        case PeriodKind::Week:
            return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Week);
        case PeriodKind::Month:
            return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Month, billingDay);
        case PeriodKind::Year:
            return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Year);
        case PeriodKind::WholeRange:
            break;
        }
        return std::make_unique<WholeRangeCalendar>();
    };
}

std::string IsoInstantText(std::int64_t second, int offsetSeconds, bool utc) {
    const auto [date, clock] = CivilAt(second, offsetSeconds);
    std::string text;
    AppendIsoDate(text, date, true);
    text += 'T';
    AppendDigits(text, clock / 3600, 2);
    text += ':';
    AppendDigits(text, clock / 60 % 60, 2);
    text += ':';
    AppendDigits(text, clock % 60, 2);
    if (utc && offsetSeconds == 0) {
        text += 'Z';
        return text;
    }
    text += offsetSeconds < 0 ? '-' : '+';
    const int size = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    AppendDigits(text, size / 3600, 2);
    text += ':';
    AppendDigits(text, size / 60 % 60, 2);
    if (size % 60 != 0) {
        text += ':';
        AppendDigits(text, size % 60, 2);
    }
    return text;
}

} // namespace rodozez
