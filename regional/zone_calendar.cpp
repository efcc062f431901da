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

ZoneCalendar::ZoneCalendar(QTimeZone zone, CalendarUnit unit)
    : m_zone(std::move(zone)), m_unit(unit), m_first(DayStartSeconds(kFirstDate, m_zone)),
      m_last(DayStartSeconds(kEndDate, m_zone)) {}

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

QDate ZoneCalendar::Step(QDate date, int periods) const {
    return m_unit == CalendarUnit::Month ? date.addMonths(periods) : date.addDays(periods);
}

std::pair<std::int64_t, std::int64_t> ZoneCalendar::ComputePeriod(std::int64_t second) const {
    QDate date = QDateTime::fromSecsSinceEpoch(second, m_zone).date();
    if (m_unit == CalendarUnit::Month)
        date = QDate(date.year(), date.month(), 1);
    std::int64_t start = DayStartSeconds(date, m_zone);
    // Clocks put back across midnight (St. John's, 2009-11-01: 00:01 back to 23:01) show the
    // same midnight twice, so the date a second shows can disagree with the day the second
    // lies in: the periods' edges, one start of each day, decide.
    while (start > second) {
        date = Step(date, -1);
        start = DayStartSeconds(date, m_zone);
    }
    for (;;) {
        const std::int64_t next = DayStartSeconds(Step(date, 1), m_zone);
        if (next > second)
            return {start, next};
        date = Step(date, 1);
        start = next;
    }
}

std::int64_t ZoneCalendar::ComputeNextPeriodStart(std::int64_t periodStart) const {
    const QDate date = QDateTime::fromSecsSinceEpoch(periodStart, m_zone).date();
    return DayStartSeconds(Step(date, 1), m_zone);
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
    const int offset =
        IsUtc(m_zone) ? 0 : OffsetAt(m_zone, std::clamp(periodStart, m_first, m_last));
    AppendIsoDate(out, CivilAt(periodStart, offset).first, m_unit == CalendarUnit::Day);
    return true;
}

CalendarFactory ZoneCalendars(const QTimeZone& zone) {
    return [zone](PeriodKind kind) -> std::unique_ptr<SummaryCalendar> {
        switch (kind) {
        case PeriodKind::Day:
            return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Day);
        case PeriodKind::Month:
            return std::make_unique<ZoneCalendar>(zone, CalendarUnit::Month);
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
