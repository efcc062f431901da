/*
 * Turns the items of a RegionalSource into a RegionalSettings record, keeping each field's default
 * wherever an item is missing or unfit. One process-wide record lives behind Record().
 * CurrentRegionalSettings reads it, LoadRegionalSettings replaces it as a whole, and
 * ScopedRegionalSettings swaps in another record for a scope. The readers below differ only in
 * what they accept: any text, one code point, a nonzero integer, or non-empty names.
 */
#include "regional_settings.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>

namespace rodozez {

namespace {

// A function-local static, built on the first call, so every caller shares the same object and a
// reference from CurrentRegionalSettings stays valid across later loads.
RegionalSettings& Record() {
    static RegionalSettings record;
    return record;
}

// Counts code points, not bytes: a UTF-8 text's lead bytes are those outside 0x80 to 0xBF.
std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // For "é", the bytes C3 and A9 give C0 and 80 here, so only C3 counts and the result is 1.
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U)
            ++count;
    }
    return count;
}

// Reads a plain decimal integer: an optional sign, then digits, nothing before or after, within
// the signed 32-bit range. Anything else is no integer at all.
std::optional<std::int32_t> ReadInteger(std::string_view text) {
    std::size_t pos = 0;
    // An empty text, or a lone "-" or "+", leaves pos equal to the size and is refused below.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++pos;
    if (pos == text.size())
        return std::nullopt;
    // The limit is one larger for a negative sign, so "-2147483648" reads while "2147483648" is
    // refused; checking after every digit keeps magnitude below limit * 10 + 9, well within int64.
    const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : std::int64_t{INT32_MAX};
    std::int64_t magnitude = 0; // 0 to limit
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    // Negating 2147483648 gives -2147483648, which still fits the 32-bit result.
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

void ReadText(const RegionalSource& source, RegionalItem item, std::string& field) {
    // A missing item keeps the default, but an empty text still replaces it.
    if (std::optional<std::string> text = source.Item(item, 0))
        field = std::move(*text);
}

// An empty separator is refused as well as a long one: an empty decimal mark would run the
// digits of every fraction into its whole part.
void ReadOneCharacter(const RegionalSource& source, RegionalItem item, std::string& field) {
    std::optional<std::string> text = source.Item(item, 0);
    if (text && CodePointCount(*text) == 1)
        field = std::move(*text);
}

bool ReadFlag(const RegionalSource& source, RegionalItem item) {
    const std::optional<std::string> text = source.Item(item, 0);
    // Unlike the other readers, a flag has no default to keep: a missing or unreadable item sets
    // it to false.
    if (!text)
        return false;
    const std::optional<std::int32_t> value = ReadInteger(*text);
    return value && *value != 0;
}

template <std::size_t N>
void ReadNames(const RegionalSource& source, RegionalItem item, int firstIndex,
               std::array<std::string, N>& names) {
    for (std::size_t i = 0; i < N; ++i) {
        // Months are read with firstIndex 1 and days with 0, so array slot i asks for item index
        // firstIndex + i; an empty name keeps the default.
        std::optional<std::string> name = source.Item(item, firstIndex + static_cast<int>(i));
        if (name && !name->empty())
            names[i] = std::move(*name);
    }
}

// The locale's language code up to any region or script part, in lower case.
std::string LanguageOf(const RegionalSource& source) {
    std::string language;
    if (std::optional<std::string> code = source.Item(RegionalItem::PrimaryLanguage, 0)) {
        for (const char c : *code) {
            if (c == '-' || c == '_')
                break;
            // Only ASCII letters are lowered, so "zh-Hans" gives "zh" and "JA_jp" gives "ja".
            language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return language;
}

// Era names cannot be written on this platform, so an era calendar keeps its years in the
// Gregorian count and loses only the era letters, as Chinese, Japanese and Korean pictures do.
std::string ConvertShortDatePicture(std::string picture, const RegionalSource& source) {
    const std::optional<std::string> calendar = source.Item(RegionalItem::CalendarType, 0);
    const std::optional<std::int32_t> calendarType =
        calendar ? ReadInteger(*calendar) : std::nullopt;
    // A calendar type from 3 to 5 is what this code treats as an era calendar; text that is not an
    // integer counts as none.
    const bool eraCalendar = calendarType && *calendarType >= 3 && *calendarType <= 5;
    const std::string language = LanguageOf(source);
    const bool eastAsian = language == "zh" || language == "ja" || language == "ko";
    if (!eraCalendar && !eastAsian)
        return picture;
    // Only the letters go, so "gg yyyy/MM/dd" becomes " yyyy/MM/dd" with its space kept.
    std::erase_if(picture, [](char c) { return c == 'g' || c == 'G'; });
    return picture;
}

} // namespace

RegionalSettings ReadRegionalSettings(const RegionalSource& source) {
    RegionalSettings settings;
    ReadOneCharacter(source, RegionalItem::DecimalMark, settings.DecimalMark);
    ReadOneCharacter(source, RegionalItem::DateMark, settings.DateMark);
    ReadOneCharacter(source, RegionalItem::TimeMark, settings.TimeMark);
    ReadText(source, RegionalItem::ShortDatePicture, settings.DatePicture);
    // The conversion runs even when the source gave no picture, and then applies to the default
    // picture.
    settings.DatePicture = ConvertShortDatePicture(std::move(settings.DatePicture), source);
    ReadText(source, RegionalItem::AmText, settings.AmText);
    ReadText(source, RegionalItem::PmText, settings.PmText);
    settings.HourLeadingZero = ReadFlag(source, RegionalItem::HourLeadingZero);
    settings.TwentyFourHour = ReadFlag(source, RegionalItem::TwentyFourHour);
    settings.MarkerBeforeTime = ReadFlag(source, RegionalItem::MarkerBeforeTime);
    // The time picture is built from the three flags rather than read from the source, so it must
    // come after them.
    settings.TimePicture = BuildTimePicture(settings.HourLeadingZero, settings.TwentyFourHour,
                                            settings.MarkerBeforeTime);
    ReadNames(source, RegionalItem::MonthAbbrev, 1, settings.MonthAbbrevs);
    ReadNames(source, RegionalItem::MonthName, 1, settings.MonthNames);
    ReadNames(source, RegionalItem::DayAbbrev, 0, settings.DayAbbrevs);
    ReadNames(source, RegionalItem::DayName, 0, settings.DayNames);
    return settings;
}

// A 24-hour clock outranks the marker flag; (false, false, true) gives "AMPM h:mm:ss" and (true,
// false, false) gives "hh:mm:ss AMPM".
std::string BuildTimePicture(bool hourLeadingZero, bool twentyFourHour, bool markerBeforeTime) {
    const std::string hours = hourLeadingZero ? "hh" : "h";
    if (twentyFourHour)
        return hours + ":mm:ss";
    if (markerBeforeTime)
        return "AMPM " + hours + ":mm:ss";
    return hours + ":mm:ss AMPM";
}

void PrintTo(const RegionalSettings& settings, std::ostream* os) {
    *os << "{DecimalMark=" << settings.DecimalMark << " DateMark=" << settings.DateMark
        << " TimeMark=" << settings.TimeMark << " DatePicture=" << settings.DatePicture
        << " AmText=" << settings.AmText << " PmText=" << settings.PmText
        << " HourLeadingZero=" << settings.HourLeadingZero
        << " TwentyFourHour=" << settings.TwentyFourHour
        << " MarkerBeforeTime=" << settings.MarkerBeforeTime
        << " TimePicture=" << settings.TimePicture << " Months=";
    for (std::size_t i = 0; i < 12; ++i)
        *os << settings.MonthAbbrevs[i] << '|' << settings.MonthNames[i] << ' ';
    *os << "Days=";
    for (std::size_t i = 0; i < 7; ++i)
        *os << settings.DayAbbrevs[i] << '|' << settings.DayNames[i] << ' ';
    *os << '}';
}

const RegionalSettings& CurrentRegionalSettings() noexcept {
    return Record();
}

void LoadRegionalSettings(const RegionalSource& source) {
    // The whole record is replaced at once, so fields the source lacks return to their defaults
    // rather than keeping earlier values.
    Record() = ReadRegionalSettings(source);
}

ScopedRegionalSettings::ScopedRegionalSettings(RegionalSettings settings)
    : m_previous(std::exchange(Record(), std::move(settings))) {}

ScopedRegionalSettings::~ScopedRegionalSettings() {
    Record() = std::move(m_previous);
}

} // namespace rodozez
