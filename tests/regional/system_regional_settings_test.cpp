#include "system_regional_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace rodozez {
namespace {

struct ItemCase {
    const char* name;
    RegionalItem item;
    int index;
    std::optional<std::string> want;
};

void ExpectItems(const QLocale& locale, std::initializer_list<ItemCase> cases) {
    const QtRegionalSource source(locale);
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(source.Item(c.item, c.index), c.want);
    }
}

TEST(QtRegionalSource, AnswersForGermanGermany) {
    using enum RegionalItem;
    ExpectItems(QLocale(QLocale::German, QLocale::Germany),
                {
                    {"decimal mark", DecimalMark, 0, ","},
                    {"date mark", DateMark, 0, "."},
                    {"time mark", TimeMark, 0, ":"},
                    {"date picture", ShortDatePicture, 0, "dd.MM.yy"},
                    {"am", AmText, 0, "AM"},
                    {"pm", PmText, 0, "PM"},
                    {"HH has a leading zero", HourLeadingZero, 0, "1"},
                    {"no marker: 24 hours", TwentyFourHour, 0, "1"},
                    {"no marker before the hour", MarkerBeforeTime, 0, "0"},
                    {"calendar", CalendarType, 0, std::nullopt},
                    {"language", PrimaryLanguage, 0, "de"},
                    {"January short", MonthAbbrev, 1, "Jan."},
                    {"March short", MonthAbbrev, 3, "M\xC3\xA4rz"},
                    {"December long", MonthName, 12, "Dezember"},
                    {"Sunday short", DayAbbrev, 0, "So."},
                    {"Monday short", DayAbbrev, 1, "Mo."},
                    {"Sunday long", DayName, 0, "Sonntag"},
                    {"Saturday long", DayName, 6, "Samstag"},
                    {"month 0", MonthName, 0, std::nullopt},
                    {"month 13", MonthName, 13, std::nullopt},
                    {"day 7", DayName, 7, std::nullopt},
                    {"day -1", DayAbbrev, -1, std::nullopt},
                });
}

TEST(QtRegionalSource, AnswersForEnglishUnitedStates) {
    using enum RegionalItem;
    ExpectItems(QLocale(QLocale::English, QLocale::UnitedStates),
                {
                    {"decimal mark", DecimalMark, 0, "."},
                    {"date mark", DateMark, 0, "/"},
                    {"time mark", TimeMark, 0, ":"},
                    {"date picture", ShortDatePicture, 0, "M/d/yy"},
                    {"am", AmText, 0, "AM"},
                    {"pm", PmText, 0, "PM"},
                    {"h has no leading zero", HourLeadingZero, 0, "0"},
                    {"AP: 12 hours", TwentyFourHour, 0, "0"},
                    {"AP after the hour", MarkerBeforeTime, 0, "0"},
                    {"calendar", CalendarType, 0, std::nullopt},
                    {"language", PrimaryLanguage, 0, "en"},
                    {"September short", MonthAbbrev, 9, "Sep"},
                    {"January long", MonthName, 1, "January"},
                    {"Sunday short", DayAbbrev, 0, "Sun"},
                    {"Wednesday long", DayName, 3, "Wednesday"},
                    {"Saturday long", DayName, 6, "Saturday"},
                });
}

TEST(QtRegionalSource, FillsTheRecordForGermanAndEnglish) {
    const RegionalSettings german =
        ReadRegionalSettings(QtRegionalSource(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(german.DecimalMark, ",");
    EXPECT_EQ(german.DatePicture, "dd.MM.yy");
    EXPECT_EQ(german.TimePicture, "hh:mm:ss");
    EXPECT_EQ(german.MonthNames[2], "M\xC3\xA4rz");
    EXPECT_EQ(german.DayAbbrevs[0], "So.");

    const RegionalSettings english =
        ReadRegionalSettings(QtRegionalSource(QLocale(QLocale::English, QLocale::UnitedStates)));
    RegionalSettings want; // English names are the defaults already
    want.DatePicture = "M/d/yy";
    want.AmText = "AM";
    want.PmText = "PM";
    EXPECT_EQ(english, want);
}

// Locales whose formats take the less travelled roads: a marker before the hour, right-to-left
// marks around the separator, a quoted word, a dot between hour and minute, no separator.
TEST(QtRegionalSource, FindsSeparatorsAndClockInOtherFormats) {
    using enum RegionalItem;
    // ko: "yy. M. d." and "AP h:mm"
    ExpectItems(QLocale(QLocale::Korean, QLocale::SouthKorea),
                {{"ko date mark", DateMark, 0, "."},
                 {"ko time mark", TimeMark, 0, ":"},
                 {"ko 12 hours", TwentyFourHour, 0, "0"},
                 {"ko marker first", MarkerBeforeTime, 0, "1"},
                 {"ko no leading zero", HourLeadingZero, 0, "0"},
                 {"ko language", PrimaryLanguage, 0, "ko"}});
    // ar_EG: "d\u200F/M\u200F/yyyy" and "h:mm AP", decimal mark U+066B
    ExpectItems(QLocale(QLocale::Arabic, QLocale::Egypt),
                {{"ar date mark", DateMark, 0, "/"},
                 {"ar date picture", ShortDatePicture, 0, "d\u200F/M\u200F/yyyy"},
                 {"ar decimal mark", DecimalMark, 0, "\u066B"}});
    // bg: "d.MM.yy 'г'." and "H:mm 'ч'."
    ExpectItems(QLocale(QLocale::Bulgarian, QLocale::Bulgaria),
                {{"bg date picture", ShortDatePicture, 0, "d.MM.yy \"\u0433\"."},
                 {"bg time mark", TimeMark, 0, ":"}});
    // fi: "H.mm"
    ExpectItems(QLocale(QLocale::Finnish, QLocale::Finland),
                {{"fi time mark", TimeMark, 0, "."}, {"fi 24 hours", TwentyFourHour, 0, "1"}});
    // fr_CA: "yyyy-MM-dd" and "HH 'h' mm": only a space and a quoted word between the fields
    ExpectItems(QLocale(QLocale::French, QLocale::Canada),
                {{"fr_CA date mark", DateMark, 0, "-"},
                 {"fr_CA time mark", TimeMark, 0, std::nullopt},
                 {"fr_CA leading zero", HourLeadingZero, 0, "1"}});
}

TEST(QtRegionalSource, TheCLocaleAnswersNothing) {
    const QtRegionalSource source(QLocale::c());
    for (int item = 0; item <= static_cast<int>(RegionalItem::DayName); ++item) {
        for (int index = -1; index <= 13; ++index) {
            SCOPED_TRACE(std::to_string(item) + "/" + std::to_string(index));
            EXPECT_EQ(source.Item(static_cast<RegionalItem>(item), index), std::nullopt);
        }
    }
    EXPECT_EQ(ReadRegionalSettings(source), RegionalSettings{});
    EXPECT_EQ(ReadRegionalSettings(QtRegionalSource(QLocale("C"))), RegionalSettings{});
    EXPECT_EQ(ReadRegionalSettings(QtRegionalSource(QLocale("POSIX"))), RegionalSettings{});
}

struct PictureCase {
    const char* format;
    const char* want;
};
// clang-format off
const PictureCase kPictures[] = {
    {"dd.MM.yy",        "dd.MM.yy"},
    {"M/d/yy",          "M/d/yy"},
    {"yyyy-MM-dd",      "yyyy-MM-dd"},
    {"ddd, d MMMM yyyy", "ddd, d MMMM yyyy"},
    // Qt's tokens stop at four letters, the picture's run on: the next token changes case.
    {"dddddd",          "ddddDD"},
    {"MMMMM",           "MMMMm"},
    {"yyyyyy",          "yyyyYY"},
    // Qt's years are yy and yyyy; a lone y is a letter like any other.
    {"yyy",             "yy\"y\""},
    {"d/M/y",           "d/M/\"y\""},
    // Letters that are no date token in Qt are literal there, and quoted here.
    {"d 'de' MMMM",     "d \"de\" MMMM"},
    {"HH:mm d",         "\"HH:mm\" d"},
    {"gg yy/M/d",       "\"gg\" yy/M/d"},
    {"d.M.yyyy\xD0\xB3",  "d.M.yyyy\"\xD0\xB3\""},
    // Quotes: two single quotes are one, a lone quote runs to the end, a double quote is text.
    {"'it''s' d",       "\"it's\" d"},
    {"d''M",            "d\"'\"M"},
    {"d 'x",            "d \"x\""},
    {"d '\"' M",        "d '\"' M"},
    {"d 'a\"b' M",      "d \"a\"'\"'\"b\" M"},
    // A slash that is not the date separator must not become it; a colon is never the time's.
    {"dd.MM/yy",        "dd.MM\"/\"yy"},
    {"d.M:yy",          "d.M\":\"yy"},
    {"",                ""},
};
// clang-format on

TEST(DatePictureFromQtFormat, KeepsTokensAndQuotesLiteralText) {
    for (const auto& c : kPictures) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(DatePictureFromQtFormat(QString::fromUtf8(c.format)), c.want);
    }
}

// The one test that reads the machine's locale; ctest runs it under LC_ALL=C.
TEST(LoadRegionalSettings, UnderTheCLocaleKeepsEveryDefault) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows reads the user's locale through its own calls";
#else
    const char* all = std::getenv("LC_ALL");
    if (all == nullptr || std::string_view(all) != "C")
        GTEST_SKIP() << "needs LC_ALL=C, as ctest sets it";
    RegionalSettings stale;
    stale.DecimalMark = ",";
    stale.DatePicture = "dd.MM.yyyy";
    const ScopedRegionalSettings guard(stale);
    LoadRegionalSettings();
    EXPECT_EQ(CurrentRegionalSettings(), RegionalSettings{});
#endif
}

} // namespace
} // namespace rodozez
