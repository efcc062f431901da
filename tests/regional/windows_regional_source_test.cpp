/*
 * Checks what WindowsRegionalSource reads for fixed locale identifiers, and what
 * ReadRegionalSettings builds from it, for German, American English and Japanese. Where a platform
 * may format short dates or day abbreviations in either of two ways, the expectation accepts both.
 * Further tests cover three things: Item's answers for indices outside the month and day names;
 * the date-time text the report writes once the settings read for a locale are made current
 * through ScopedRegionalSettings; and LoadWindowsRegionalSettings setting the thread's locale back
 * to the user's default before reading.
 */
#include "windows_regional_source.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "date_time.h"
#include "regional_settings.h"
#include "report_text.h"

namespace rodozez {
namespace {

constexpr unsigned long kGerman = 0x0407;   // de-DE
constexpr unsigned long kEnglish = 0x0409;  // en-US
constexpr unsigned long kJapanese = 0x0411; // ja-JP

TEST(WindowsRegionalSource, ReadsGermanSettings) {
    // The source is built for an explicit locale rather than the thread's, so the expectations
    // hold whatever the machine's own regional settings are.
    const RegionalSettings s = ReadRegionalSettings(WindowsRegionalSource(kGerman));
    EXPECT_EQ(s.DecimalMark, ",");
    EXPECT_EQ(s.DateMark, ".");
    EXPECT_EQ(s.TimeMark, ":");
    EXPECT_THAT(s.DatePicture, testing::AnyOf("dd.MM.yyyy", "d.M.yyyy")); // Windows 10, wine
    EXPECT_TRUE(s.HourLeadingZero);
    EXPECT_TRUE(s.TwentyFourHour);
    EXPECT_EQ(s.TimePicture, "hh:mm:ss");
    // Name arrays are indexed from zero: MonthNames[2] is the third month, and DayNames[0] is
    // Sunday.
    EXPECT_EQ(s.MonthNames[2], "März");
    EXPECT_EQ(s.MonthAbbrevs[0], "Jan");
    EXPECT_EQ(s.DayNames[0], "Sonntag");
    EXPECT_EQ(s.DayNames[1], "Montag");
    EXPECT_THAT(s.DayAbbrevs[6], testing::AnyOf("Sa", "Sa."));
}

TEST(WindowsRegionalSource, ReadsAmericanSettings) {
    const RegionalSettings s = ReadRegionalSettings(WindowsRegionalSource(kEnglish));
    // The whole struct is compared, so every field other than the three set here must equal what a
    // default-constructed RegionalSettings holds for en-US.
    RegionalSettings want;
    want.DatePicture = "M/d/yyyy";
    want.AmText = "AM";
    want.PmText = "PM";
    EXPECT_EQ(s, want);
}

TEST(WindowsRegionalSource, ReadsJapaneseSettingsInUtf8) {
    const RegionalSettings s = ReadRegionalSettings(WindowsRegionalSource(kJapanese));
    EXPECT_EQ(s.DecimalMark, ".");
    EXPECT_EQ(s.DateMark, "/");
    EXPECT_THAT(s.DatePicture, testing::AnyOf("yyyy/MM/dd", "yyyy/M/d"));
    // The expected names are UTF-8 literals, so the source must hand back the locale's names as
    // UTF-8.
    EXPECT_EQ(s.AmText, "午前");
    EXPECT_EQ(s.PmText, "午後");
    EXPECT_TRUE(s.TwentyFourHour);
    EXPECT_EQ(s.MonthNames[0], "1月");
    EXPECT_EQ(s.DayNames[0], "日曜日");
    EXPECT_EQ(s.DayAbbrevs[0], "日");
}

TEST(WindowsRegionalSource, AnswersNothingOutsideTheNames) {
    const WindowsRegionalSource source(kEnglish);
    // Month index 0 and 13 and day index 7 give nullopt rather than an error, while day indices 0
    // and 6 give Sunday and Saturday.
    EXPECT_EQ(source.Item(RegionalItem::MonthName, 0), std::nullopt);
    EXPECT_EQ(source.Item(RegionalItem::MonthName, 13), std::nullopt);
    EXPECT_EQ(source.Item(RegionalItem::DayName, 7), std::nullopt);
    EXPECT_EQ(source.Item(RegionalItem::DayName, 0), "Sunday");
    EXPECT_EQ(source.Item(RegionalItem::DayName, 6), "Saturday");
    // Items that are not names are asked with index 0.
    EXPECT_EQ(source.Item(RegionalItem::CalendarType, 0), "1");
    EXPECT_EQ(source.Item(RegionalItem::PrimaryLanguage, 0), "en");
}

// The date of the README's example under each locale, as the report writes it.
TEST(WindowsRegionalSource, ShapesTheReportsDates) {
    const TDateTime when = UnixToDateTime(1000000000); // 2001-09-09 01:46:40 UTC
    const struct {
        unsigned long locale;
        const char* windows;
        const char* wine; // wine's short dates have no leading zeros
    } cases[] = {
        {kGerman, "09.09.2001 01:46:40", "9.9.2001 01:46:40"},
        {kEnglish, "9/9/2001 1:46:40 AM", "9/9/2001 1:46:40 AM"},
        {kJapanese, "2001/09/09 1:46:40", "2001/9/9 1:46:40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The guard makes the settings read for this locale current for the loop body, where
        // DateTimeText takes them from CurrentRegionalSettings.
        const ScopedRegionalSettings guard(ReadRegionalSettings(WindowsRegionalSource(c.locale)));
        EXPECT_THAT(DateTimeText(when, CurrentRegionalSettings()),
                    testing::AnyOf(c.windows, c.wine));
    }
}

// After a settings change the thread may hold a stale locale; loading makes the user's default
// the thread's locale again and reads that.
TEST(LoadWindowsRegionalSettings, ReadsTheUsersDefaultLocale) {
    const LCID user = GetUserDefaultLCID();
    // A locale unlike the user's default is chosen so that the check on GetThreadLocale can tell
    // whether loading reset it.
    const LCID other = user == kGerman ? kJapanese : kGerman;
    // Without a changed thread locale the test would prove nothing, so it stops here if the change
    // fails.
    ASSERT_TRUE(SetThreadLocale(other));
    // The guard covers this test's scope while LoadWindowsRegionalSettings replaces the current
    // settings.
    const ScopedRegionalSettings guard{RegionalSettings{}};
    LoadWindowsRegionalSettings();
    EXPECT_EQ(GetThreadLocale(), user);
    EXPECT_EQ(CurrentRegionalSettings(), ReadRegionalSettings(WindowsRegionalSource(user)));
}

} // namespace
} // namespace rodozez
