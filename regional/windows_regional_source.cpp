// The regional items through the Win32 locale calls; built on Windows only.
#include "windows_regional_source.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace rodozez {

namespace {

// The LCTYPE of an item, or 0 when Windows has none or the index is out of range.
LCTYPE ItemType(RegionalItem item, int index) {
    const bool month = index >= 1 && index <= 12;
    const bool day = index >= 0 && index <= 6;
    // Windows counts days from Monday (NAME1) to Sunday (NAME7); the index counts from Sunday.
    const LCTYPE dayOffset = static_cast<LCTYPE>((index + 6) % 7);
    switch (item) {
    case RegionalItem::DecimalMark:
        return LOCALE_SDECIMAL;
    case RegionalItem::DateMark:
        return LOCALE_SDATE;
    case RegionalItem::TimeMark:
        return LOCALE_STIME;
    case RegionalItem::ShortDatePicture:
        return LOCALE_SSHORTDATE;
    case RegionalItem::AmText:
        return LOCALE_S1159;
    case RegionalItem::PmText:
        return LOCALE_S2359;
    case RegionalItem::HourLeadingZero:
        return LOCALE_ITLZERO;
    case RegionalItem::TwentyFourHour:
        return LOCALE_ITIME;
    case RegionalItem::MarkerBeforeTime:
        return LOCALE_ITIMEMARKPOSN;
    case RegionalItem::CalendarType:
        return LOCALE_ICALENDARTYPE;
    case RegionalItem::PrimaryLanguage:
        return LOCALE_SISO639LANGNAME;
    case RegionalItem::MonthAbbrev:
        return month ? LOCALE_SABBREVMONTHNAME1 + static_cast<LCTYPE>(index - 1) : 0;
    case RegionalItem::MonthName:
        return month ? LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(index - 1) : 0;
    case RegionalItem::DayAbbrev:
        return day ? LOCALE_SABBREVDAYNAME1 + dayOffset : 0;
    case RegionalItem::DayName:
        return day ? LOCALE_SDAYNAME1 + dayOffset : 0;
    }
    return 0;
}

std::optional<std::string> Utf8(const wchar_t* text, int length) {
    if (length == 0)
        return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::nullopt;
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

} // namespace

WindowsRegionalSource::WindowsRegionalSource() : m_locale(GetThreadLocale()) {}

WindowsRegionalSource::WindowsRegionalSource(unsigned long locale) : m_locale(locale) {}

std::optional<std::string> WindowsRegionalSource::Item(RegionalItem item, int index) const {
    const LCTYPE type = ItemType(item, index);
    if (type == 0)
        return std::nullopt;
    wchar_t text[256];
    const int length = GetLocaleInfoW(m_locale, type, text, 256); // with the terminator
    if (length <= 0)
        return std::nullopt;
    return Utf8(text, length - 1);
}

// The thread may still hold the locale of before a settings change; the user's default is
// what the user has just chosen.
void LoadWindowsRegionalSettings() {
    SetThreadLocale(LOCALE_USER_DEFAULT);
    LoadRegionalSettings(WindowsRegionalSource());
}

} // namespace rodozez
