#include "date_time_writer.h"

#include <cstddef>
#include <utility>

namespace rodozez {

namespace {

// Cuts what `text` holds from `start` on after `limit` UTF-8 code points, never inside one.
void CutToCodePoints(std::string& text, std::size_t start, std::size_t limit) {
    if (text.size() - start <= limit)
        return; // fewer bytes than the limit: fewer code points too
    std::size_t points = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && points++ == limit) {
            text.resize(i);
            return;
        }
    }
}

constexpr std::size_t kDateTimeTextLimit = 256;

} // namespace

DateTimeWriter::DateTimeWriter(const RegionalSettings& settings)
    : m_date(settings.DatePicture, settings), m_time(settings.TimePicture, settings) {}

void DateTimeWriter::AppendTo(std::string& out, TDateTime value) {
    if (const std::optional<DateTimeParts> parts = SplitDateTime(value))
        AppendTo(out, *parts);
}

void DateTimeWriter::AppendTime(std::string& out, const DateTimeParts& parts) {
    // A writer that writes one value (DateTimeText) makes no slots, and one whose times of day
    // seldom come again stops keeping them: a kept text that is not met again only costs.
    if (!m_time.TimeOnly() || !m_keepTimes || !std::exchange(m_wroteTime, true)) {
        m_time.AppendTo(out, parts);
        return;
    }
    if (m_timesWritten < kTimesBeforeJudging && ++m_timesWritten == kTimesBeforeJudging &&
        m_timesMetAgain < kTimesBeforeJudging / 4) {
        m_keepTimes = false;
        m_keptTimes = {};
        m_time.AppendTo(out, parts);
        return;
    }
    constexpr int kSlotBits = 9; // 512 kept times: every five minutes of a day, and more
    if (m_keptTimes.empty())
        m_keptTimes.resize(std::size_t{1} << kSlotBits);
    const std::uint32_t millisecond =
        ((parts.hour * 60 + parts.minute) * 60 + parts.second) * 1000 + parts.millisecond;
    // Multiplying by a constant with well-mixed bits spreads times that are multiples of a
    // round interval over all slots.
    KeptTime& kept = m_keptTimes[(millisecond * 0x9E37'79B1u) >> (32 - kSlotBits)];
    if (kept.millisecond == millisecond) {
        ++m_timesMetAgain;
    } else {
        kept.text.clear();
        m_time.AppendTo(kept.text, parts);
        kept.millisecond = millisecond;
    }
    out += kept.text;
}

void DateTimeWriter::AppendTo(std::string& out, const DateTimeParts& parts) {
    const std::size_t start = out.size();
    // Separate pictures: a marker in the date picture does not put the time on the 12-hour clock.
    if (m_date.DateOnly()) {
        if (!m_haveLastDay || parts.dayNumber != m_lastDay) {
            m_lastDate.clear();
            m_date.AppendTo(m_lastDate, parts);
            m_lastDay = parts.dayNumber;
            m_haveLastDay = true;
        }
        out += m_lastDate;
    } else {
        m_date.AppendTo(out, parts);
    }
    if (parts.hour != 0 || parts.minute != 0 || parts.second != 0) {
        out += ' ';
        AppendTime(out, parts);
    }
    // Counted in code points, not bytes: a month name outside ASCII counts once per letter.
    CutToCodePoints(out, start, kDateTimeTextLimit);
}

std::string DateTimeText(TDateTime value, const RegionalSettings& settings) {
    std::string out;
    DateTimeWriter(settings).AppendTo(out, value);
    return out;
}

} // namespace rodozez
