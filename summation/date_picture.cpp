#include "date_picture.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace rodozez {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` starts with `word` (lower case), ignoring the letter case of `text`.
bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[i]) != word[i])
            return false;
    return true;
}

bool BeginsDayHalfMarker(std::string_view text) {
    return StartsWithNoCase(text, "am/pm") || StartsWithNoCase(text, "a/p") ||
           StartsWithNoCase(text, "ampm");
}

// Whether the hour token ending where `rest` starts is written on the 12-hour clock by what
// follows it: the first a outside quotes, before any further h, begins a morning/afternoon marker.
bool MarkerFollowsHour(std::string_view rest) {
    char quote = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == 'h' || c == 'H') {
            return false;
        } else if (c == 'a' || c == 'A') {
            return BeginsDayHalfMarker(rest.substr(i));
        }
    }
    return false;
}

std::size_t Min(std::size_t a, std::size_t b) {
    return a < b ? a : b;
}

unsigned TwelveHour(unsigned hour) {
    return hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
}

} // namespace

namespace {

// Reads a picture from left to right. Each Read... reads one token at the front of what is left
// of the picture, tells the parts what it writes and returns how many characters it took.
class PictureReader {
public:
    PictureReader(const RegionalSettings& settings, PictureParts& parts)
        : m_settings(settings), m_parts(parts) {}

    void Read(std::string_view picture) {
        std::size_t pos = 0;
        while (pos < picture.size()) {
            const std::string_view rest = picture.substr(pos);
            const char c = rest.front();
            if (c == '\'' || c == '"')
                pos += ReadQuoted(rest);
            else if (IsAsciiLetter(c))
                pos += ReadLetters(rest);
            else
                pos += ReadOther(c);
        }
    }

private:
    // Text up to the partner quote, or to the end of the picture when there is none.
    std::size_t ReadQuoted(std::string_view rest) {
        const std::size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos) {
            m_parts.Text(rest.substr(1));
            return rest.size();
        }
        m_parts.Text(rest.substr(1, close - 1));
        return close + 1;
    }

    std::size_t ReadOther(char c) {
        if (c == '/')
            m_parts.Text(m_settings.DateMark);
        else if (c == ':')
            m_parts.Text(m_settings.TimeMark);
        else
            m_parts.Text(std::string_view(&c, 1)); // bytes of UTF-8 sequences too, one at a time
        return 1;
    }

    std::size_t ReadLetters(std::string_view rest) {
        std::size_t count = 1;
        while (count < rest.size() && rest[count] == rest.front())
            ++count;
        char token = Lower(rest.front());
        if (token == 'm' && m_lastLetter == 'h')
            token = 'n';
        m_lastLetter = token;
        switch (token) {
        case 'y':
            if (count <= 2)
                m_parts.Number(PictureField::YearOfCentury, 2);
            else
                m_parts.Number(PictureField::Year, 4);
            break;
        case 'm':
            if (count <= 2)
                m_parts.Number(PictureField::Month, count);
            else
                m_parts.Name(PictureField::Month, count > 3);
            break;
        case 'd':
            if (count <= 2)
                m_parts.Number(PictureField::Day, count);
            else if (count <= 4)
                m_parts.Name(PictureField::Weekday, count == 4);
            break;
        case 'h': {
            const bool twelveHour = m_markerSeen || MarkerFollowsHour(rest.substr(count));
            m_parts.Number(twelveHour ? PictureField::TwelveHour : PictureField::Hour,
                           Min(count, 2));
            break;
        }
        case 'n':
            m_parts.Number(PictureField::Minute, Min(count, 2));
            break;
        case 's':
            m_parts.Number(PictureField::Second, Min(count, 2));
            break;
        case 'z':
            m_parts.Number(PictureField::Millisecond, Min(count, 3));
            break;
        case 't': // the platform's short and long time pictures take no part here
        case 'g': // era names and years: the Gregorian calendar has none
        case 'e':
            break;
        case 'c':
            m_parts.SpaceIfTime();
            break;
        case 'a':
            return ReadA(rest);
        default:
            m_parts.Text(rest.substr(0, count));
            break;
        }
        return count;
    }

    // Markers and day names are read at a single a, in any letter case, so a run such as
    // "aaaaa" is a day name followed by a plain a.
    std::size_t ReadA(std::string_view rest) {
        if (StartsWithNoCase(rest, "am/pm")) {
            m_parts.DayHalf(rest.substr(0, 2), rest.substr(3, 2));
            m_markerSeen = true;
            return 5;
        }
        if (StartsWithNoCase(rest, "a/p")) {
            m_parts.DayHalf(rest.substr(0, 1), rest.substr(2, 1));
            m_markerSeen = true;
            return 3;
        }
        if (StartsWithNoCase(rest, "ampm")) {
            m_parts.DayHalf(m_settings.AmText, m_settings.PmText);
            m_markerSeen = true;
            return 4;
        }
        if (StartsWithNoCase(rest, "aaaa")) {
            m_parts.Name(PictureField::Weekday, true);
            return 4;
        }
        if (StartsWithNoCase(rest, "aaa")) {
            m_parts.Name(PictureField::Weekday, false);
            return 3;
        }
        m_parts.Text(rest.substr(0, 1));
        return 1;
    }

    const RegionalSettings& m_settings;
    PictureParts& m_parts;
    char m_lastLetter = 0;     // the last letter token, lower case: m after h means minutes
    bool m_markerSeen = false; // an ampm, am/pm or a/p was read: 12-hour clock from here on
};

} // namespace

void ReadPicture(std::string_view picture, const RegionalSettings& settings, PictureParts& parts) {
    PictureReader(settings, parts).Read(picture);
}

// Turns what a picture is made of into the tokens it is written from.
class DateTimePicture::Reader final : public PictureParts {
public:
    Reader(DateTimePicture& picture, const RegionalSettings& settings)
        : m_picture(picture), m_settings(settings) {}

    void Read(std::string_view picture) { ReadPicture(picture, m_settings, *this); }

    // Text next to text is written as one.
    void Text(std::string_view text) override {
        if (!m_picture.m_tokens.empty() && m_picture.m_tokens.back().kind == Kind::Text)
            m_picture.m_texts[m_picture.m_tokens.back().index] += text;
        else
            Add({Kind::Text, Field::Year, 0, AddTexts({text})});
    }

    void Number(Field field, std::size_t digits) override {
        Add({Kind::Number, field, static_cast<std::uint8_t>(digits), 0});
    }

    void Name(Field field, bool full) override {
        if (field == Field::Month)
            AddNames(full ? m_settings.MonthNames : m_settings.MonthAbbrevs, field);
        else
            AddNames(full ? m_settings.DayNames : m_settings.DayAbbrevs, field);
    }

    void DayHalf(std::string_view before, std::string_view after) override {
        Add({Kind::DayHalf, Field::Hour, 0, AddTexts({before, after})});
    }

    void SpaceIfTime() override { Add({Kind::SpaceIfTime, Field::Hour, 0, 0}); }

private:
    void Add(Token token) {
        const bool ofTheDate = token.kind == Kind::Name ||
                               (token.kind == Kind::Number && token.field <= Field::Weekday);
        if (token.kind != Kind::Text && !ofTheDate)
            m_picture.m_dateOnly = false;
        if (ofTheDate)
            m_picture.m_timeOnly = false;
        m_picture.m_tokens.push_back(token);
    }

    std::uint32_t AddTexts(std::initializer_list<std::string_view> texts) {
        const auto index = static_cast<std::uint32_t>(m_picture.m_texts.size());
        for (const std::string_view text : texts)
            m_picture.m_texts.emplace_back(text);
        return index;
    }

    template <std::size_t N> void AddNames(const std::array<std::string, N>& names, Field field) {
        const auto index = static_cast<std::uint32_t>(m_picture.m_texts.size());
        m_picture.m_texts.insert(m_picture.m_texts.end(), names.begin(), names.end());
        Add({Kind::Name, field, 0, index});
    }

    DateTimePicture& m_picture;
    const RegionalSettings& m_settings;
};

namespace {

// Writing a picture leaves this many bytes of slack after its text, so that a short text is
// copied as one block of kSlack bytes, one move instead of a call.
constexpr std::size_t kSlack = 16;

constexpr std::string_view kDigitPairs = "00010203040506070809101112131415161718192021222324"
                                         "25262728293031323334353637383940414243444546474849"
                                         "50515253545556575859606162636465666768697071727374"
                                         "75767778798081828384858687888990919293949596979899";

// `value` in decimal with at least `minDigits` digits (1 to 20) at `pos`; returns its end.
char* WriteNumber(char* pos, std::uint64_t value, std::size_t minDigits) noexcept {
    if (value < 100 && minDigits <= 2) { // nearly every number of a date or a time
        if (value >= 10 || minDigits == 2) {
            std::memcpy(pos, kDigitPairs.data() + value * 2, 2);
            return pos + 2;
        }
        *pos = static_cast<char>('0' + value);
        return pos + 1;
    }
    char digits[20];
    char* const end = digits + sizeof digits;
    char* begin = end;
    do {
        *--begin = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (static_cast<std::size_t>(end - begin) < minDigits)
        *--begin = '0';
    std::memcpy(pos, begin, static_cast<std::size_t>(end - begin));
    return pos + (end - begin);
}

} // namespace

DateTimePicture::DateTimePicture(std::string_view picture, const RegionalSettings& settings) {
    Reader(*this, settings).Read(picture);
    for (const std::string& text : m_texts) {
        m_spans.push_back({m_pool.size(), text.size()});
        m_pool += text;
    }
    m_pool.append(kSlack, ' ');
    for (const Token& token : m_tokens) {
        switch (token.kind) {
        case Kind::Text:
            m_maxSize += m_spans[token.index].size;
            break;
        case Kind::Number: // a year is 64 bits wide, any other field 32
            m_maxSize += token.field <= Field::Year ? 20 : 10;
            break;
        case Kind::Name:
        case Kind::DayHalf: {
            const std::size_t count =
                token.kind == Kind::DayHalf ? 2 : (token.field == Field::Month ? 12 : 7);
            std::size_t longest = 0;
            for (std::size_t i = 0; i < count; ++i)
                longest = std::max(longest, m_spans[token.index + i].size);
            m_maxSize += longest;
            break;
        }
        case Kind::SpaceIfTime:
            m_maxSize += 1;
            break;
        }
    }
    m_texts = {};
}

void DateTimePicture::AppendTo(std::string& out, const DateTimeParts& parts) const {
    const std::size_t start = out.size();
    out.resize(start + m_maxSize + kSlack);
    char* const begin = out.data() + start;
    char* pos = begin;
    // Every token writes at most its share of m_maxSize, so a block copy of kSlack bytes at
    // `pos` always stays within the room made.
    const auto copy = [this, &pos](std::size_t index) {
        const Span& span = m_spans[index];
        std::memcpy(pos, m_pool.data() + span.begin, span.size <= kSlack ? kSlack : span.size);
        pos += span.size;
    };
    for (const Token& token : m_tokens) {
        switch (token.kind) {
        case Kind::Text:
            copy(token.index);
            break;
        case Kind::Number: {
            std::uint64_t value = 0;
            switch (token.field) {
            case Field::YearOfCentury:
                value = static_cast<std::uint64_t>(parts.date.year % 100);
                break;
            case Field::Year:
                value = static_cast<std::uint64_t>(parts.date.year);
                break;
            case Field::Month:
                value = parts.date.month;
                break;
            case Field::Day:
                value = parts.date.day;
                break;
            case Field::Weekday:
                value = parts.weekday;
                break;
            case Field::Hour:
                value = parts.hour;
                break;
            case Field::TwelveHour:
                value = TwelveHour(parts.hour);
                break;
            case Field::Minute:
                value = parts.minute;
                break;
            case Field::Second:
                value = parts.second;
                break;
            case Field::Millisecond:
                value = parts.millisecond;
                break;
            }
            pos = WriteNumber(pos, value, token.digits);
            break;
        }
        case Kind::Name:
            copy(token.index +
                 (token.field == Field::Month ? parts.date.month - 1 : parts.weekday));
            break;
        case Kind::DayHalf:
            copy(token.index + (parts.hour >= 12 ? 1 : 0));
            break;
        case Kind::SpaceIfTime:
            if (parts.hour != 0 || parts.minute != 0 || parts.second != 0)
                *pos++ = ' ';
            break;
        }
    }
    out.resize(start + static_cast<std::size_t>(pos - begin));
}

} // namespace rodozez
