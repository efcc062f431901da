#pragma once
// Date and time pictures such as "m/d/yy" and "h:mm:ss AMPM": how one is read into its parts,
// and a picture read once to be written for many values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "date_arithmetic.h"
#include "regional_settings.h"

namespace rodozez {

// What a number or a name in a date or time picture stands for.
enum class PictureField : std::uint8_t {
    YearOfCentury,
    Year,
    Month,
    Day,
    Weekday,
    Hour,
    TwelveHour,
    Minute,
    Second,
    Millisecond
};

// Is told, in order, what a date or time picture is made of, as the report's writer reads it: a
// run of one letter is a token, quoted text and other characters are literal, "/" and ":" are the
// settings' marks.
class PictureParts {
public:
    virtual ~PictureParts() = default;
    // Literal text, possibly in several pieces one after another.
    virtual void Text(std::string_view text) = 0;
    // `field` in decimal, with at least `digits` digits.
    virtual void Number(PictureField field, std::size_t digits) = 0;
    // The name of the month or the weekday (`field`), whole or abbreviated.
    virtual void Name(PictureField field, bool full) = 0;
    // `before` before 12:00, `after` from 12:00 on.
    virtual void DayHalf(std::string_view before, std::string_view after) = 0;
    // A space unless the time of day is 00:00:00.
    virtual void SpaceIfTime() = 0;
};

// Reads `picture` with the marks and day-half texts of `settings`, telling `parts` what it holds.
void ReadPicture(std::string_view picture, const RegionalSettings& settings, PictureParts& parts);

// A picture read once, with the marks, names and day-half texts of one settings record, to be
// written for many values.
class DateTimePicture {
public:
    DateTimePicture(std::string_view picture, const RegionalSettings& settings);

    // Appends the picture written for `parts` (as SplitDateTime or SplitUnixTime give them): its
    // tokens filled from the parts, its literal texts as they stand.
    void AppendTo(std::string& out, const DateTimeParts& parts) const;

    // Whether it writes the date alone (no time of day, no marker): its text is then the same
    // for every value of one day number.
    bool DateOnly() const noexcept { return m_dateOnly; }
    // Whether it writes nothing of the date: its text is then the same for every value of one
    // time of day.
    bool TimeOnly() const noexcept { return m_timeOnly; }

private:
    enum class Kind : std::uint8_t {
        Text,        // text `index`
        Number,      // `field`, with at least `digits` digits
        Name,        // text index + month - 1, or index + weekday
        DayHalf,     // text `index` before 12:00, index + 1 from 12:00 on
        SpaceIfTime, // a space unless the time of day is 00:00:00
    };
    using Field = PictureField;
    struct Token {
        Kind kind;
        Field field;
        std::uint8_t digits;
        std::uint32_t index;
    };
    struct Span {
        std::size_t begin; // in m_pool
        std::size_t size;
    };
    class Reader;

    std::vector<std::string> m_texts; // while reading; then moved into m_pool
    std::string m_pool;               // every text, one after another, and slack after the last
    std::vector<Span> m_spans;        // the texts, by index
    std::vector<Token> m_tokens;
    std::size_t m_maxSize = 0; // the most that writing the picture can add
    bool m_dateOnly = true;
    bool m_timeOnly = true;
};

} // namespace rodozez
