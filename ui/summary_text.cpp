/*
 * Turns summary figures and period bounds into text in a given locale and time zone: byte counts
 * with their 1024-based figure, covered shares, and period names for the table and shorter ones
 * for the chart's axis. PeriodName picks a form by checking whether [start, end) lies on the
 * zone's midnights and which calendar unit it fills, and falls back to a span of dates or of
 * times. PeriodAxisName tries shorter forms first and hands everything else to PeriodName.
 * DateFormatWithoutYear and TimeFormatWithoutSeconds cut fields out of the locale's own format
 * strings so that the shortened texts still follow the user's order and separators.
 */
#include "summary_text.h"

#include <QDate>
#include <QDateTime>

#include <limits>
#include <string>

namespace rodozez {

namespace {

// The calendar day that holds `second` in `zone`; callers pass end - 1 to get the last day of a
// half-open range.
QDate DateIn(const QTimeZone& zone, std::int64_t second) {
    return QDateTime::fromSecsSinceEpoch(second, zone).date();
}

// Whether [start, end) runs from the zone's midnight of `first` to the one after `last`.
bool IsWholeDays(const QTimeZone& zone, QDate first, QDate last, std::int64_t start,
                 std::int64_t end) {
    // Both ends are compared as Unix seconds, so a day of 23 or 25 hours at a clock change still
    // counts as whole when it runs from midnight to midnight.
    return first.startOfDay(zone).toSecsSinceEpoch() == start &&
           last.addDays(1).startOfDay(zone).toSecsSinceEpoch() == end;
}

QString MonthAndYear(const QLocale& locale, QDate date, QLocale::FormatType format) {
    // The year as digits, never grouped: "2,026" would read as a number.
    return locale.standaloneMonthName(date.month(), format) + u' ' + QString::number(date.year());
}

// An hour's start as the locale writes a time, in its 12- or 24-hour style, without the seconds
// that every hour has as zero.
QString HourText(const QLocale& locale, const QDateTime& hour) {
    // The locale's short time format, minus its seconds, keeps a 12-hour locale's AM/PM marker and
    // a 24-hour locale's leading zeros.
    return locale.toString(hour.time(),
                           TimeFormatWithoutSeconds(locale.timeFormat(QLocale::ShortFormat)));
}

// One text when both ends read alike, otherwise both joined by a spaced en dash.
QString Span(const QString& first, const QString& last) {
    return first == last ? first : first + QStringLiteral(" \u2013 ") + last;
}

} // namespace

// The exact count comes first, grouped by the locale, and then the figure rounded to two decimals
// in 1024 steps.
QString BytesText(const QLocale& locale, std::optional<std::int64_t> bytes) {
    if (!bytes)
        return QStringLiteral("too large");
    return locale.toString(qint64{*bytes}) + QStringLiteral(" (") +
           locale.formattedDataSize(*bytes, 2, QLocale::DataSizeIecFormat) + u')';
}

// Only a total beyond 64 bits skips the optional overload; QLocale formats integers of at most 64
// bits, so its digits come from ExactTotal and stay ungrouped.
QString BytesText(const QLocale& locale, const ExactTotal& bytes) {
    if (const std::optional<std::int64_t> fits = bytes.ToInt64())
        return BytesText(locale, fits);
    std::string digits;
    bytes.AppendText(digits);
    // The long double value divided by 2^60: a total of 2^64 bytes gives "16.00 EiB".
    constexpr long double kExbibyte = 1152921504606846976.0L; // 2^60
    return QString::fromStdString(digits) + QStringLiteral(" (") +
           locale.toString(static_cast<double>(bytes.Value() / kExbibyte), 'f', 2) +
           QStringLiteral(" EiB)");
}

// The same split as BytesText, without the exact count in front.
QString ShortBytesText(const QLocale& locale, std::optional<std::int64_t> bytes) {
    if (!bytes)
        return QStringLiteral("too large");
    return locale.formattedDataSize(*bytes, 2, QLocale::DataSizeIecFormat);
}

QString ShortBytesText(const QLocale& locale, const ExactTotal& bytes) {
    if (const std::optional<std::int64_t> fits = bytes.ToInt64())
        return ShortBytesText(locale, fits);
    constexpr long double kExbibyte = 1152921504606846976.0L; // 2^60
    return locale.toString(static_cast<double>(bytes.Value() / kExbibyte), 'f', 2) +
           QStringLiteral(" EiB");
}

// Every full stop in the text is replaced, not only those between digits.
QString LocalFigureText(const QLocale& locale, const std::string& text) {
    QString local = QString::fromStdString(text);
    local.replace(u'.', locale.decimalPoint());
    return local;
}

// The ends are handled first, so 100% and 0% are written without a decimal and the division below
// only sees 0 < covered < seconds.
QString CoveredShareText(const QLocale& locale, std::int64_t covered, std::int64_t seconds) {
    if (seconds <= 0)
        return {};
    if (covered >= seconds)
        return locale.toString(100) + locale.percent();
    if (covered <= 0)
        return locale.toString(0) + locale.percent();
    // Tenths of a percent, from 0 to 999: rounded down, so a gap of a second still shows.
    constexpr std::int64_t kExact = std::numeric_limits<std::int64_t>::max() / 1000;
    // covered * 1000 cannot overflow while covered is at most max / 1000; past that the share is
    // taken in long double. Worked: 86,399 of 86,400 seconds gives 86,399,000 / 86,400 = 999 after
    // truncation, shown as "99.9%".
    const std::int64_t permille =
        covered <= kExact ? covered * 1000 / seconds
                          : static_cast<std::int64_t>(static_cast<long double>(covered) * 1000 /
                                                      static_cast<long double>(seconds));
    return locale.toString(static_cast<double>(permille) / 10, 'f', 1) + locale.percent();
}

QString PeriodName(const QLocale& locale, const QTimeZone& zone, SummaryBy by, std::int64_t start,
                   std::int64_t end) {
    // `last` is the day of end - 1 because `end` itself belongs to the next period.
    const QDate first = DateIn(zone, start);
    const QDate last = DateIn(zone, end - 1);
    // Only a row of one hour or less is named as an hour; a longer one, cut short or not, goes on
    // to the day and span forms.
    if (by == SummaryBy::Hour && end - start <= 3600) {
        const QDateTime hour = QDateTime::fromSecsSinceEpoch(start, zone);
        return locale.dayName(first.dayOfWeek(), QLocale::ShortFormat) + u' ' +
               locale.toString(first, QLocale::ShortFormat) + u' ' + HourText(locale, hour) + u' ' +
               hour.timeZoneAbbreviation();
    }
    // Checked before the day, month and year forms, so each of those only ever sees a range that
    // starts and ends at the zone's midnight.
    if (!IsWholeDays(zone, first, last, start, end)) {
        // Not a range the window asks for; said to the second, so nothing is hidden.
        return Span(
            locale.toString(QDateTime::fromSecsSinceEpoch(start, zone), QLocale::ShortFormat),
            locale.toString(QDateTime::fromSecsSinceEpoch(end, zone), QLocale::ShortFormat));
    }
    if (by == SummaryBy::Day && first == last)
        return locale.dayName(first.dayOfWeek(), QLocale::ShortFormat) + u' ' +
               locale.toString(first, QLocale::ShortFormat);
    // A calendar month: it starts on day 1 and its last day is the day before the same day of the
    // next month, which covers months of 28 to 31 days.
    if (by == SummaryBy::Month && first.day() == 1 && last == first.addMonths(1).addDays(-1))
        return MonthAndYear(locale, first, QLocale::LongFormat);
    if (by == SummaryBy::Year && first.day() == 1 && first.month() == 1 &&
        last == QDate(first.year(), 12, 31))
        return QString::number(first.year());
    // The year once where both days are in it: "7/15 – 8/14/26".
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // The first date drops its year only when both dates share a year and differ; a single day
    // keeps its year, and Span then writes it once.
    return Span(locale.toString(first, first.year() == last.year() && first != last
                                           ? DateFormatWithoutYear(format)
                                           : format),
                locale.toString(last, format));
}

QString PeriodAxisName(const QLocale& locale, const QTimeZone& zone, SummaryBy by,
                       std::int64_t start, std::int64_t end, bool withYear) {
    // As in PeriodName, the last day is that of end - 1.
    const QDate first = DateIn(zone, start);
    const QDate last = DateIn(zone, end - 1);
    const QString withoutYear = DateFormatWithoutYear(locale.dateFormat(QLocale::ShortFormat));
    if (by == SummaryBy::Hour && end - start <= 3600) {
        const QDateTime hour = QDateTime::fromSecsSinceEpoch(start, zone);
        // The hour that starts a day is shown as the date instead, so the axis shows where each
        // day begins.
        if (hour.time().hour() == 0 && hour.time().minute() == 0)
            return locale.toString(first, withYear ? locale.dateFormat(QLocale::ShortFormat)
                                                   : withoutYear);
        return HourText(locale, hour);
    }
    // A whole week is named by its first day alone.
    if (by == SummaryBy::Week && IsWholeDays(zone, first, last, start, end))
        return withYear ? locale.toString(first, QLocale::ShortFormat)
                        : locale.toString(first, withoutYear);
    // A month not starting on day 1 or not ending on its last day, such as one from a billing day,
    // becomes a span of dates without the year; with `withYear` it goes on to the forms below.
    if (by == SummaryBy::Month && IsWholeDays(zone, first, last, start, end) &&
        (first.day() != 1 || last != first.addMonths(1).addDays(-1)) && !withYear)
        return Span(locale.toString(first, withoutYear), locale.toString(last, withoutYear));
    if (by == SummaryBy::Day && first == last)
        return withYear ? locale.toString(first, QLocale::ShortFormat)
                        : locale.toString(first, DateFormatWithoutYear(
                                                     locale.dateFormat(QLocale::ShortFormat)));
    // Only a period within one calendar month gets the short month name; a billing month that
    // crosses into the next month falls through to PeriodName.
    if (by == SummaryBy::Month && first.year() == last.year() && first.month() == last.month())
        return MonthAndYear(locale, first, QLocale::ShortFormat);
    return PeriodName(locale, zone, by, start, end);
}

QString DateFormatWithoutYear(const QString& format) {
    // Only the first run of year letters is removed.
    const qsizetype first = format.indexOf(u'y');
    if (first < 0)
        return format;
    qsizetype last = first; // one past the year's letters
    while (last < format.size() && format[last] == u'y')
        ++last;
    const auto isSeparator = [&](qsizetype i) { return !format[i].isLetter(); };
    qsizetype from = first;
    qsizetype to = last;
    // A year in the middle or at the end loses the separators before it; a year at the start loses
    // those after it. Worked: "dd.MM.yy" has the year at 6 to 8, `from` steps back over the "." to
    // 5, and "dd.MM" remains.
    if (first > 0) {
        while (from > 0 && isSeparator(from - 1)) // "M/d/yy": the "/" before the year goes
            --from;
    } else {
        while (to < format.size() && isSeparator(to)) // "yyyy-MM-dd": the "-" after it goes
            ++to;
    }
    // trimmed() drops any space left at either end once the year and its separator have gone.
    return QString(format).remove(from, to - from).trimmed();
}

QString TimeFormatWithoutSeconds(const QString& format) {
    // The seconds' letters outside quoted text.
    qsizetype first = -1;
    bool quoted = false;
    // A quote mark toggles the quoted state, so an "s" inside literal text such as 'o''clock' is
    // not taken for the seconds.
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && format[i] == u's') {
            first = i;
            break;
        }
    }
    if (first < 0)
        return format;
    qsizetype last = first; // one past the seconds' letters
    while (last < format.size() && format[last] == u's')
        ++last;
    // Quote marks and spaces are not separators: in "h:mm:ss AP" only the ":" before the seconds
    // goes, and the space before "AP" stays between the minutes and the marker.
    const auto isSeparator = [&](qsizetype i) {
        return !format[i].isLetter() && format[i] != u'\'' && !format[i].isSpace();
    };
    qsizetype from = first;
    qsizetype to = last;
    while (from > 0 && isSeparator(from - 1)) // "HH:mm:ss": the ":" before the seconds goes
        --from;
    // Separators after the seconds are removed only when none before them were, as when the format
    // starts with the seconds.
    if (from == first) {
        while (to < format.size() && isSeparator(to)) // "ss:..." would lose the ":" after them
            ++to;
    }
    return QString(format).remove(from, to - from).trimmed();
}

} // namespace rodozez
