#pragma once
// The date and time text of the report: the settings' date picture, then the time picture
// unless it is midnight, written for many values by a writer that keeps what comes again.

#include <cstdint>
#include <string>
#include <vector>

#include "date_arithmetic.h"
#include "date_picture.h"
#include "regional_settings.h"

namespace rodozez {

// Writes DateTimeText for many values with one settings record, as a run does for its entries.
// Entries in a row mostly share a day, so the date's text is kept for the last day written; and
// the entries of a log mostly fall on a few hundred times of day, so the time's text is kept
// for the last time of day written in each of a fixed number of slots.
class DateTimeWriter {
public:
    explicit DateTimeWriter(const RegionalSettings& settings);

    // Appends DateTimeText(value, settings) to `out`; nothing when that is empty.
    void AppendTo(std::string& out, TDateTime value);
    // As above, for a value already split by SplitDateTime or SplitUnixTime (parts within the
    // ranges these give).
    void AppendTo(std::string& out, const DateTimeParts& parts);

private:
    struct KeptTime {
        std::uint32_t millisecond = UINT32_MAX; // of the day; none yet
        std::string text;
    };

    void AppendTime(std::string& out, const DateTimeParts& parts);

    DateTimePicture m_date;
    DateTimePicture m_time;
    std::int64_t m_lastDay = 0; // the day number whose date m_lastDate holds
    bool m_haveLastDay = false;
    std::string m_lastDate;
    static constexpr std::uint32_t kTimesBeforeJudging = 4096;

    bool m_wroteTime = false;
    bool m_keepTimes = true;
    std::uint32_t m_timesWritten = 0; // kept or not, up to kTimesBeforeJudging
    std::uint32_t m_timesMetAgain = 0;
    std::vector<KeptTime> m_keptTimes; // made at the second time written
};

// The date in DatePicture, then a space and TimePicture unless hours, minutes and seconds are
// all zero; at most 256 characters (UTF-8 code points, never cut inside one). Empty when
// SplitDateTime gives nothing.
std::string DateTimeText(TDateTime value, const RegionalSettings& settings);

} // namespace rodozez
