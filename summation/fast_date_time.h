#pragma once
// The date and time text of an entry for the fast path of a run: the date kept per day, and the
// time of day filled into a template made for each hour, where the settings' pictures have a
// shape it knows. It writes what DateTimeText writes, for time stamps from 0 on.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "date_time.h"
#include "fast_digits.h"
#include "regional_settings.h"

namespace rodozez::fast {

class FastDateTime {
public:
    // Room a Write may use past the text's end (it copies whole slots).
    static constexpr std::size_t kSlack = 32;
    // The most a text can take: a date of kDateSlot bytes, a time of two hour slots, the
    // minutes, the mark and the seconds.
    static constexpr std::size_t kDateSlot = 32;
    static constexpr std::size_t kHourSlot = 16;
    static constexpr std::size_t kMarkSlot = 8;
    static constexpr std::size_t kMaxSize = kDateSlot + 2 * kHourSlot + 4 + kMarkSlot;

    // Nothing when the time picture is not one that the clock flags build, the date picture
    // writes anything but the date, or a text is too long for its slot.
    static std::optional<FastDateTime> For(const RegionalSettings& settings);

    // Makes the date of `stamp` (0 or more) ready to be written; false when its text is longer
    // than a slot, so that the entry must take the reference path.
    bool Prepare(std::uint32_t stamp) {
        return stamp / kSecondsPerDay == m_day || PrepareDay(stamp);
    }

    // Writes DateTimeText(UnixToDateTime(stamp)) at `pos`, for the stamp last prepared, and
    // returns its end; `characters` is its length in characters. Up to kSlack bytes after the
    // end are written over.
    char* Write(char* pos, std::uint32_t stamp, std::size_t& characters) const noexcept {
        // Each piece is copied as its whole slot; the next is written over the spaces after it.
        std::memcpy(pos, m_date, kDateSlot);
        pos += m_dateSize;
        characters = m_dateCharacters;
        const std::uint32_t second = stamp % kSecondsPerDay;
        if (second == 0)
            return pos; // midnight: the date alone
        const std::uint32_t hour = second / 3600;
        const std::uint32_t minute = second / 60 % 60;
        const Slot& before = m_before[hour];
        const Slot& after = m_after[hour];
        std::memcpy(pos, before.text, kHourSlot);
        pos += before.size;
        Store2(pos, kDigitPairs.pairs[minute]);
        std::memcpy(pos + 2, m_mark, kMarkSlot);
        pos += 2 + m_markSize;
        Store2(pos, kDigitPairs.pairs[second % 60]);
        std::memcpy(pos + 2, after.text, kHourSlot);
        characters += before.characters + 2 + m_markCharacters + 2 + after.characters;
        return pos + 2 + after.size;
    }

private:
    struct Slot {
        char text[kHourSlot]; // the text, then spaces
        std::uint8_t size;
        std::uint8_t characters;
    };

    static constexpr std::uint32_t kSecondsPerDay = 86400;

    explicit FastDateTime(const RegionalSettings& settings);
    bool PrepareDay(std::uint32_t stamp);

    DateTimePicture m_datePicture;
    std::uint32_t m_day = UINT32_MAX; // whose date m_date holds; none yet
    char m_date[kDateSlot];           // the text, then spaces
    std::size_t m_dateSize = 0;
    std::size_t m_dateCharacters = 0;
    Slot m_before[24];      // by hour: a space, the marker and a space if it comes first, the hour
                            // and the time mark
    Slot m_after[24];       // by hour: a space and the marker if it comes last; else nothing
    char m_mark[kMarkSlot]; // the time mark, then spaces
    std::size_t m_markSize = 0;
    std::size_t m_markCharacters = 0;
};

} // namespace rodozez::fast
