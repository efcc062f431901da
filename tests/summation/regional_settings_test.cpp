/*
 * Checks how ReadRegionalSettings builds a RegionalSettings record from the answers of a
 * RegionalSource, and when it keeps the defaults because an answer is missing or unusable. A
 * FakeSource replaces a real source: each test loads it with answers keyed by item and index,
 * reads a record from it and compares fields. One test also inspects the questions the source was
 * asked. The rules covered are one-character separators, integer flags, verbatim texts, fallback
 * to the English month and day names, the time picture built from three flags, and era letters
 * removed from the date picture. The last test checks that LoadRegionalSettings replaces the
 * current record and that nested ScopedRegionalSettings guards put back the earlier records.
 */
#include "regional_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace rodozez {

namespace {

// Answers what it was given and remembers every question.
class FakeSource : public RegionalSource {
public:
    // Stores the text under the pair (item, index), so a later call with the same pair overwrites
    // it, as the date picture test does. It returns the source itself so that answers can be
    // chained.
    FakeSource& Answer(RegionalItem item, std::string text, int index = 0) {
        m_answers[{item, index}] = std::move(text);
        return *this;
    }
    // Records every question, answered or not, so that Asked can later show which indices were
    // used. An unanswered pair gives nullopt, which the tests treat as "no answer".
    std::optional<std::string> Item(RegionalItem item, int index) const override {
        m_asked.insert({item, index});
        const auto found = m_answers.find({item, index});
        if (found == m_answers.end())
            return std::nullopt;
        return found->second;
    }
    const std::set<std::pair<RegionalItem, int>>& Asked() const { return m_asked; }

private:
    std::map<std::pair<RegionalItem, int>, std::string> m_answers;
    // This is mutable because Item is a const override yet must still record each question it
    // receives.
    mutable std::set<std::pair<RegionalItem, int>> m_asked;
};

// A source with no answers must give exactly a default record. The asserts also pin the default
// values that the other tests fall back to. The name arrays are zero-based, so index 11 is
// December and index 0 is Sunday.
TEST(ReadRegionalSettings, SourceAnsweringNothingGivesTheDefaults) {
    const RegionalSettings settings = ReadRegionalSettings(FakeSource{});
    EXPECT_EQ(settings, RegionalSettings{});
    EXPECT_EQ(settings.DecimalMark, ".");
    EXPECT_EQ(settings.DateMark, "/");
    EXPECT_EQ(settings.TimeMark, ":");
    EXPECT_EQ(settings.DatePicture, "m/d/yy");
    EXPECT_EQ(settings.TimePicture, "h:mm:ss AMPM");
    EXPECT_EQ(settings.AmText, "am");
    EXPECT_EQ(settings.PmText, "pm");
    EXPECT_FALSE(settings.HourLeadingZero || settings.TwentyFourHour || settings.MarkerBeforeTime);
    EXPECT_EQ(settings.MonthAbbrevs[11], "Dec");
    EXPECT_EQ(settings.MonthNames[8], "September");
    EXPECT_EQ(settings.DayAbbrevs[0], "Sun");
    EXPECT_EQ(settings.DayNames[6], "Saturday");
}

// Gives the three flag values and the picture expected from them.
struct TimePictureCase {
    bool twentyFourHour;
    bool markerBeforeTime;
    bool hourLeadingZero;
    const char* want;
};
// clang-format off
constexpr TimePictureCase kTimePictures[] = {
    {false, false, false, "h:mm:ss AMPM"}, {false, false, true, "hh:mm:ss AMPM"},
    {false, true,  false, "AMPM h:mm:ss"}, {false, true,  true, "AMPM hh:mm:ss"},
    {true,  false, false, "h:mm:ss"},      {true,  false, true, "hh:mm:ss"},
    {true,  true,  false, "h:mm:ss"},      {true,  true,  true, "hh:mm:ss"},
};
// clang-format on

TEST(ReadRegionalSettings, BuildsTheTimePictureFromTheThreeFlags) {
    // All eight flag combinations are covered. In 24-hour mode the picture has no AMPM part, so
    // the marker flag changes nothing. Each case is checked once directly through BuildTimePicture
    // and once through ReadRegionalSettings with "1"/"0" answers.
    for (const auto& c : kTimePictures) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(BuildTimePicture(c.hourLeadingZero, c.twentyFourHour, c.markerBeforeTime),
                  c.want);
        FakeSource source;
        source.Answer(RegionalItem::TwentyFourHour, c.twentyFourHour ? "1" : "0")
            .Answer(RegionalItem::MarkerBeforeTime, c.markerBeforeTime ? "1" : "0")
            .Answer(RegionalItem::HourLeadingZero, c.hourLeadingZero ? "1" : "0");
        const RegionalSettings settings = ReadRegionalSettings(source);
        EXPECT_EQ(settings.TimePicture, c.want);
        EXPECT_EQ(settings.TwentyFourHour, c.twentyFourHour);
        EXPECT_EQ(settings.MarkerBeforeTime, c.markerBeforeTime);
        EXPECT_EQ(settings.HourLeadingZero, c.hourLeadingZero);
    }
}

// taken means the answer replaces the default. nullopt means the source gives no answer at all.
struct SeparatorCase {
    std::optional<std::string> answer;
    bool taken;
};
// The length is counted in UTF-8 characters, not bytes, so a multi-byte character alone is taken.
// Empty text, two characters, or a multi-byte character followed by a dot are refused.
const SeparatorCase kSeparators[] = {
    {",", true},
    {"-", true},
    {" ", true},
    {"\xC2\xB7", true},     // U+00B7
    {"\xE2\x82\xAC", true}, // U+20AC
    {"", false},
    {"..", false},
    {", ", false},
    {"\xC2\xB7.", false},
    {std::nullopt, false},
};

TEST(ReadRegionalSettings, TakesASeparatorOnlyWhenItIsExactlyOneCharacter) {
    // Pairs a source item with a pointer to the field it fills, so the same separator cases run
    // over all three marks.
    struct Mark {
        RegionalItem item;
        std::string RegionalSettings::*field;
    };
    const Mark marks[] = {{RegionalItem::DecimalMark, &RegionalSettings::DecimalMark},
                          {RegionalItem::DateMark, &RegionalSettings::DateMark},
                          {RegionalItem::TimeMark, &RegionalSettings::TimeMark}};
    for (const Mark& mark : marks) {
        // The fallback is read from a default record, so the test follows the defaults rather than
        // repeating them.
        const std::string fallback = RegionalSettings{}.*mark.field;
        for (const auto& c : kSeparators) {
            SCOPED_TRACE(fallback + " <- " + c.answer.value_or("(no answer)"));
            FakeSource source;
            if (c.answer)
                source.Answer(mark.item, *c.answer);
            const RegionalSettings settings = ReadRegionalSettings(source);
            EXPECT_EQ(settings.*mark.field, c.taken ? *c.answer : fallback);
        }
    }
}

struct FlagCase {
    std::optional<std::string> answer;
    bool on;
};
// An answer counts as on only when it is an optional sign followed by decimal digits, fits a
// 32-bit int and is not zero. "2147483648" overflows and so is off. "00" and "-0" parse to zero.
// Spaces, hex, a lone sign and decimals are refused.
const FlagCase kFlags[] = {
    {"1", true},          {"2", true},           {"-1", true},          {"+1", true},
    {"2147483647", true}, {"-2147483648", true}, {"0", false},          {"00", false},
    {"-0", false},        {"", false},           {"x", false},          {" 1", false},
    {"1 ", false},        {"0x1", false},        {"$1", false},         {"+", false},
    {"-", false},         {"1.0", false},        {"2147483648", false}, {std::nullopt, false},
};

TEST(ReadRegionalSettings, AFlagIsOnWhenItsTextIsAnIntegerOtherThanZero) {
    const std::pair<RegionalItem, bool RegionalSettings::*> flags[] = {
        {RegionalItem::HourLeadingZero, &RegionalSettings::HourLeadingZero},
        {RegionalItem::TwentyFourHour, &RegionalSettings::TwentyFourHour},
        {RegionalItem::MarkerBeforeTime, &RegionalSettings::MarkerBeforeTime}};
    for (const auto& [item, field] : flags) {
        for (const auto& c : kFlags) {
            SCOPED_TRACE("'" + c.answer.value_or("(no answer)") + "'");
            FakeSource source;
            if (c.answer)
                source.Answer(item, *c.answer);
            EXPECT_EQ(ReadRegionalSettings(source).*field, c.on);
        }
    }
}

// Unlike separators and names, these texts are stored even when empty.
TEST(ReadRegionalSettings, TakesTextsAsTheyAreEvenWhenEmpty) {
    FakeSource source;
    source.Answer(RegionalItem::AmText, "")
        .Answer(RegionalItem::PmText, "\xE5\x8D\x88\xE5\xBE\x8C") // 午後
        .Answer(RegionalItem::ShortDatePicture, "");
    const RegionalSettings settings = ReadRegionalSettings(source);
    EXPECT_EQ(settings.AmText, "");
    EXPECT_EQ(settings.PmText, "\xE5\x8D\x88\xE5\xBE\x8C");
    EXPECT_EQ(settings.DatePicture, "");

    // Overwrites the earlier empty answer in the same source. With no language or calendar given,
    // the quoted g stays, so the picture is not checked or changed.
    source.Answer(RegionalItem::ShortDatePicture, "dd.MM.yyyy 'g'");
    EXPECT_EQ(ReadRegionalSettings(source).DatePicture, "dd.MM.yyyy 'g'");
}

// Month items are asked at indices 1..12 and stored at 0..11. Day items are asked at 0..6, with
// Sunday at 0. Every other item must be asked at index 0.
TEST(ReadRegionalSettings, AsksForMonthsFromOneAndDaysFromSundayAtZero) {
    FakeSource source;
    for (int month = 1; month <= 12; ++month) {
        source.Answer(RegionalItem::MonthAbbrev, "a" + std::to_string(month), month)
            .Answer(RegionalItem::MonthName, "m" + std::to_string(month), month);
    }
    for (int day = 0; day <= 6; ++day) {
        source.Answer(RegionalItem::DayAbbrev, "b" + std::to_string(day), day)
            .Answer(RegionalItem::DayName, "d" + std::to_string(day), day);
    }
    const RegionalSettings settings = ReadRegionalSettings(source);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(settings.MonthAbbrevs[i], "a" + std::to_string(i + 1));
        EXPECT_EQ(settings.MonthNames[i], "m" + std::to_string(i + 1));
    }
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(settings.DayAbbrevs[i], "b" + std::to_string(i));
        EXPECT_EQ(settings.DayNames[i], "d" + std::to_string(i));
    }
    for (const auto& [item, index] : source.Asked()) {
        const bool month = item == RegionalItem::MonthAbbrev || item == RegionalItem::MonthName;
        const bool day = item == RegionalItem::DayAbbrev || item == RegionalItem::DayName;
        if (month)
            EXPECT_TRUE(index >= 1 && index <= 12) << index;
        else if (day)
            EXPECT_TRUE(index >= 0 && index <= 6) << index;
        else
            EXPECT_EQ(index, 0);
    }
}

// Index 1 fills MonthNames[0]. The empty answer at index 3 and the unanswered February both keep
// their English defaults.
TEST(ReadRegionalSettings, AMissingOrEmptyNameKeepsTheEnglishOne) {
    FakeSource source;
    source.Answer(RegionalItem::MonthName, "Januar", 1)
        .Answer(RegionalItem::MonthName, "", 3)
        .Answer(RegionalItem::MonthAbbrev, "", 12)
        .Answer(RegionalItem::DayName, "Sonntag", 0)
        .Answer(RegionalItem::DayAbbrev, "", 6);
    const RegionalSettings settings = ReadRegionalSettings(source);
    EXPECT_EQ(settings.MonthNames[0], "Januar");
    EXPECT_EQ(settings.MonthNames[1], "February");
    EXPECT_EQ(settings.MonthNames[2], "March");
    EXPECT_EQ(settings.MonthAbbrevs[11], "Dec");
    EXPECT_EQ(settings.DayNames[0], "Sonntag");
    EXPECT_EQ(settings.DayAbbrevs[6], "Sat");
}

struct DatePictureCase {
    const char* name;
    std::string picture;
    std::optional<std::string> calendar;
    std::optional<std::string> language;
    std::string want;
};
// Both g and G are removed, even inside quotes, and the spaces around them stay: "gg yyyy/MM/dd"
// becomes " yyyy/MM/dd". Removal happens for the languages ja, ko and zh in any letter case and
// with a region suffix, but not for jv or jam. It also happens for calendar types 3, 4 and 5,
// whatever the language. A calendar answer that is not an integer, such as "3x", removes nothing.
const DatePictureCase kDatePictures[] = {
    {"Japanese", "gg yyyy/MM/dd", std::nullopt, "ja", " yyyy/MM/dd"},
    {"Korean", "Gyy. M. d.", "1", "ko", "yy. M. d."},
    {"Chinese with a region", "yyyy/M/d G", "1", "zh-TW", "yyyy/M/d "},
    {"language code in capitals", "ggyy", "1", "JA", "yy"},
    {"quoted g goes too", "d 'g' M", std::nullopt, "zh", "d '' M"},
    {"Japanese era calendar", "ggyy/MM/dd", "3", "ja", "yy/MM/dd"},
    {"Taiwan era calendar", "ggyy/MM/dd", "4", "en", "yy/MM/dd"},
    {"Korean era calendar", "ggyy/MM/dd", "5", "en", "yy/MM/dd"},
    {"Gregorian calendar", "ggyy/MM/dd", "1", "en", "ggyy/MM/dd"},
    {"Hijri calendar", "ggyy/MM/dd", "6", "ar", "ggyy/MM/dd"},
    {"calendar that is no integer", "ggyy", "3x", "en", "ggyy"},
    {"Javanese is not Japanese", "ggyy", std::nullopt, "jv", "ggyy"},
    {"three-letter code starting ja", "ggyy", std::nullopt, "jam", "ggyy"},
    {"no language", "ggyy", std::nullopt, std::nullopt, "ggyy"},
    {"German", "dd.MM.yyyy", "1", "de", "dd.MM.yyyy"},
};

TEST(ReadRegionalSettings, RemovesEraLettersForEastAsianLanguagesAndEraCalendars) {
    for (const auto& c : kDatePictures) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        source.Answer(RegionalItem::ShortDatePicture, c.picture);
        if (c.calendar)
            source.Answer(RegionalItem::CalendarType, *c.calendar);
        if (c.language)
            source.Answer(RegionalItem::PrimaryLanguage, *c.language);
        EXPECT_EQ(ReadRegionalSettings(source).DatePicture, c.want);
    }
}

// The inner guard installs defaults. LoadRegionalSettings then replaces the whole record instead
// of merging into it: DecimalMark reverts to "." because the source does not answer it, and it
// does not keep the outer ",". Leaving each scope restores the record that scope began with.
TEST(LoadRegionalSettings, ReplacesTheRecordAndTheGuardRestoresIt) {
    const RegionalSettings before = CurrentRegionalSettings();
    RegionalSettings outer;
    outer.DecimalMark = ",";
    {
        ScopedRegionalSettings outerGuard(outer);
        EXPECT_EQ(CurrentRegionalSettings(), outer);
        {
            ScopedRegionalSettings innerGuard(RegionalSettings{});
            FakeSource source;
            source.Answer(RegionalItem::DateMark, ".").Answer(RegionalItem::TwentyFourHour, "1");
            LoadRegionalSettings(source);
            EXPECT_EQ(CurrentRegionalSettings().DateMark, ".");
            EXPECT_EQ(CurrentRegionalSettings().TimePicture, "h:mm:ss");
            EXPECT_EQ(CurrentRegionalSettings().DecimalMark, ".");
        }
        EXPECT_EQ(CurrentRegionalSettings(), outer);
    }
    EXPECT_EQ(CurrentRegionalSettings(), before);
}

} // namespace
} // namespace rodozez
