#pragma once
// How the summary window writes its figures and periods: in the user's regional formats, with
// bytes also as a 1024-based figure. Plain functions of their values, so each rule can be tested
// with a chosen locale and zone.

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <string>

#include "exact_total.h"

namespace rodozez {

// What one row of a summary stands for. The values are kept between runs: new ones go last.
enum class SummaryBy { Day, Month, WholeRange, Hour, Week, Year };

// `bytes` as the locale writes an integer, then its 1024-based figure: "1,610,612,736 (1.50 GiB)"
// in American English. std::nullopt (a sum beyond 64 bits) gives "too large".
QString BytesText(const QLocale& locale, std::optional<std::int64_t> bytes);
// A sum over logs: as above while it fits in 64 bits, beyond them whole, its digits ungrouped,
// with its figure in EiB.
QString BytesText(const QLocale& locale, const ExactTotal& bytes);

// The 1024-based figure alone, for the billing view where the rates need the room: "1.50 GiB";
// "too large" as above. A sum over logs beyond 64 bits in EiB.
QString ShortBytesText(const QLocale& locale, std::optional<std::int64_t> bytes);
QString ShortBytesText(const QLocale& locale, const ExactTotal& bytes);

// A figure text of the command line's (BitRateFigure, the table writer's rate cells: "411.4
// Mbit/s, at most 669.8"), which writes its decimal mark by hand as a full stop and groups no
// digits, with the locale's decimal mark in its place: "411,4 Mbit/s, at most 669,8" in German.
QString LocalFigureText(const QLocale& locale, const std::string& text);

// The share of `seconds` that `covered` takes, in percent with one decimal, rounded down so that
// only a wholly covered period shows "100%": "99.9%", "0%". Empty when `seconds` is not positive.
QString CoveredShareText(const QLocale& locale, std::int64_t covered, std::int64_t seconds);

// The name of the period [start, end) (Unix seconds) in `zone`, for the table: an hour as its
// day, its start and the zone's abbreviation there, so that the hour shown twice when clocks go
// back reads as two ("Sun 10/25/26 2:00 AM CEST", then "... CET"); a day as the locale's short
// weekday and short date ("Tue 12/1/26"); a whole month as its name and year ("December 2026");
// a whole year as its number; anything else, such as a week, a month from a billing day or one
// cut by the range, or the whole range, as its first and last day, the year once where both days
// are in it ("12/1 – 12/15/26", "12/15/26 – 1/14/27").
QString PeriodName(const QLocale& locale, const QTimeZone& zone, SummaryBy by, std::int64_t start,
                   std::int64_t end);

// A shorter name for the chart's axis: an hour as its start ("2:00 AM", "02:00"; never with
// seconds, which the C locale's short time format has), or its date where it
// starts a day; a day or a week without its year ("12/1"), or with it where the chart's days span
// years (`withYear`: "12/31/26"), a month as its short name and year ("Dec 2026"), a month from a
// billing day as its first and last day without the year ("1/31 – 2/27"), otherwise as
// PeriodName.
QString PeriodAxisName(const QLocale& locale, const QTimeZone& zone, SummaryBy by,
                       std::int64_t start, std::int64_t end, bool withYear = false);

// The locale's short date format without the year and the separator beside it: "M/d/yy" gives
// "M/d", "dd.MM.yy" gives "dd.MM", "yyyy-MM-dd" gives "MM-dd".
QString DateFormatWithoutYear(const QString& format);

// A time format without its seconds and the separator before them, quoted text kept:
// "HH:mm:ss" gives "HH:mm", "h:mm:ss AP" gives "h:mm AP"; a format without seconds is returned
// as it is.
QString TimeFormatWithoutSeconds(const QString& format);

} // namespace rodozez
