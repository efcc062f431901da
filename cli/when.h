#pragma once
// The command line's date-times: "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM[:SS[.mmm]]" (a space may
// stand for the T), read into the TDateTime that the summation run compares log entries with.

#include <stdexcept>
#include <string_view>

#include "date_time.h"

namespace rodozez {

// Which end of the range a text names; a date without a time means the first millisecond of
// the day at the start and the last one at the end, so that both whole days are counted.
enum class RangeEdge { Start, End };

// The text is not a date-time that ParseWhen accepts; the message says why, without the text.
struct WhenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The fields of a date-time text, checked: a real date of years 0001 to 9999, a time of day
// from 00:00:00 to 23:59:59. Those a text leaves out are 0 (and hasTime, hasFraction false).
struct WhenParts {
    int year = 0;
    int month = 0;
    int day = 0;
    bool hasTime = false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool hasFraction = false; // ".mmm" was given, even ".000"
    int millisecond = 0;
};

// Reads `text` as ParseWhen does, without choosing a time for a date alone.
// Throws WhenError as ParseWhen does.
WhenParts ReadWhenParts(std::string_view text);

// The TDateTime nearest to the date and time of `text`: its day number joined with the time
// of day as a fraction of 86400000 ms. Years 0001 to 9999; one to three millisecond digits
// (".5" is 500 ms). Throws WhenError for any other text.
TDateTime ParseWhen(std::string_view text, RangeEdge edge);

} // namespace rodozez
