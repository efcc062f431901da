#pragma once
// The user's regional values that shape the report's dates, times and decimal fractions.
// One process-wide record; only LoadRegionalSettings writes it. Texts are UTF-8.

#include <array>
#include <iosfwd>
#include <optional>
#include <string>

namespace rodozez {

struct RegionalSettings {
    std::string DecimalMark = "."; // always exactly one character
    std::string DateMark = "/";    // always exactly one character
    std::string TimeMark = ":";    // always exactly one character
    std::string DatePicture = "m/d/yy";
    std::string AmText = "am";
    std::string PmText = "pm";
    bool HourLeadingZero = false;
    bool TwentyFourHour = false;
    bool MarkerBeforeTime = false;
    std::string TimePicture = "h:mm:ss AMPM"; // built from the three flags, never read
    std::array<std::string, 12> MonthAbbrevs = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> MonthNames = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
    std::array<std::string, 7> DayAbbrevs = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};

    bool operator==(const RegionalSettings&) const = default;
};

// Writes every field of `settings` on one line, so a failed comparison shows which differs.
void PrintTo(const RegionalSettings& settings, std::ostream* os);

// The items a platform is asked for. Names take an index: months 1 to 12, days 0 (Sunday) to 6.
enum class RegionalItem {
    DecimalMark,
    DateMark,
    TimeMark,
    ShortDatePicture,
    AmText,
    PmText,
    HourLeadingZero,  // text of an integer: "0" off, anything else on
    TwentyFourHour,   // likewise
    MarkerBeforeTime, // likewise
    CalendarType,     // text of an integer; 3, 4 and 5 are the era calendars
    PrimaryLanguage,  // ISO 639 code, such as "en", "ja"
    MonthAbbrev,
    MonthName,
    DayAbbrev,
    DayName,
};

// Where the regional values come from: the platform, or a fake in tests.
class RegionalSource {
public:
    virtual ~RegionalSource() = default;
    // The item's text, or nothing when the platform does not answer for it.
    virtual std::optional<std::string> Item(RegionalItem item, int index) const = 0;
};

// Builds a record from `source`: items it does not answer, separators of two or more
// characters, flags that are not integers and empty names keep their defaults.
RegionalSettings ReadRegionalSettings(const RegionalSource& source);

// The time picture made from the three clock flags, such as "h:mm:ss AMPM" or "hh:mm:ss".
std::string BuildTimePicture(bool hourLeadingZero, bool twentyFourHour, bool markerBeforeTime);

// The process-wide record that all rendering reads.
const RegionalSettings& CurrentRegionalSettings() noexcept;

// Replaces the process-wide record with what `source` answers. Never fails.
void LoadRegionalSettings(const RegionalSource& source);

// Installs a record for the lifetime of the guard and restores the previous one after (tests).
class ScopedRegionalSettings {
public:
    explicit ScopedRegionalSettings(RegionalSettings settings);
    ~ScopedRegionalSettings();
    ScopedRegionalSettings(const ScopedRegionalSettings&) = delete;
    ScopedRegionalSettings& operator=(const ScopedRegionalSettings&) = delete;

private:
    RegionalSettings m_previous;
};

} // namespace rodozez
