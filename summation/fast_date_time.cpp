#include "fast_date_time.h"

#include <cstring>
#include <string>
#include <string_view>

#include "report_text.h"

namespace rodozez::fast {

namespace {

// The clock a time picture built from the three flags writes.
struct ClockShape {
    bool hourLeadingZero;
    bool twelveHour;
    bool markerBefore;
};

// The clock of the settings' three flags. A record whose time picture is not the one its flags
// build (one made by hand, as a test or fuzz target may) writes another clock: nothing then,
// and the reference path reads that picture.
std::optional<ClockShape> ShapeOf(const RegionalSettings& settings) {
    if (settings.TimePicture != BuildTimePicture(settings.HourLeadingZero, settings.TwentyFourHour,
                                                 settings.MarkerBeforeTime))
        return std::nullopt;
    return ClockShape{settings.HourLeadingZero, !settings.TwentyFourHour,
                      !settings.TwentyFourHour && settings.MarkerBeforeTime};
}

// `text` at the front of `slot`, spaces after it; false when it does not fit, or holds a line
// feed, which would split the report line where the fast path hands its lines over.
bool Fill(char* slot, std::size_t slotSize, std::string_view text) noexcept {
    if (text.size() > slotSize || text.find('\n') != std::string_view::npos)
        return false;
    std::memset(slot, ' ', slotSize);
    std::memcpy(slot, text.data(), text.size());
    return true;
}

} // namespace

std::optional<FastDateTime> FastDateTime::For(const RegionalSettings& settings) {
    const std::optional<ClockShape> shape = ShapeOf(settings);
    if (!shape)
        return std::nullopt;
    FastDateTime writer(settings);
    if (!writer.m_datePicture.DateOnly())
        return std::nullopt;
    if (!Fill(writer.m_mark, kMarkSlot, settings.TimeMark))
        return std::nullopt;
    writer.m_markSize = settings.TimeMark.size();
    writer.m_markCharacters = CharacterCount(settings.TimeMark);
    for (unsigned hour = 0; hour < 24; ++hour) {
        const unsigned shown = shape->twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        const std::string& marker = hour < 12 ? settings.AmText : settings.PmText;
        std::string before = " ";
        if (shape->markerBefore)
            before += marker + " ";
        if (shape->hourLeadingZero || shown >= 10)
            before += static_cast<char>('0' + shown / 10);
        before += static_cast<char>('0' + shown % 10);
        before += settings.TimeMark;
        const std::string after = shape->twelveHour && !shape->markerBefore ? " " + marker : "";
        Slot& first = writer.m_before[hour];
        Slot& last = writer.m_after[hour];
        if (!Fill(first.text, kHourSlot, before) || !Fill(last.text, kHourSlot, after))
            return std::nullopt;
        first.size = static_cast<std::uint8_t>(before.size());
        first.characters = static_cast<std::uint8_t>(CharacterCount(before));
        last.size = static_cast<std::uint8_t>(after.size());
        last.characters = static_cast<std::uint8_t>(CharacterCount(after));
    }
    return writer;
}

FastDateTime::FastDateTime(const RegionalSettings& settings)
    : m_datePicture(settings.DatePicture, settings) {}

bool FastDateTime::PrepareDay(std::uint32_t stamp) {
    const std::uint32_t day = stamp / kSecondsPerDay;
    // The reference picture writes the date, once a day: the date's rules stay in one place.
    std::string text;
    m_datePicture.AppendTo(text, SplitUnixTime(static_cast<std::int32_t>(stamp)));
    if (!Fill(m_date, kDateSlot, text)) {
        m_day = UINT32_MAX;
        return false;
    }
    m_day = day;
    m_dateSize = text.size();
    m_dateCharacters = CharacterCount(text);
    return true;
}

} // namespace rodozez::fast
