#include "system_regional_settings.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "windows_regional_source.h"
#endif

namespace rodozez {

namespace {

// One piece of a Qt date or time format: a run of one unquoted ASCII letter, or literal text
// (quoted, or unquoted characters that are no ASCII letters).
struct FormatPiece {
    enum Kind { Run, Bare, Quoted } kind;
    char32_t letter = 0; // Run only
    int count = 0;       // Run only
    std::u32string text; // Bare and Quoted
};

bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Cuts a format as Qt reads it: text between single quotes is literal, two single quotes are
// one literal quote, inside or outside quoted text, and a quote without a partner quotes the rest.
std::vector<FormatPiece> SplitFormat(const QString& format) {
    std::u32string chars;
    for (const uint c : format.toUcs4())
        chars += static_cast<char32_t>(c);
    std::vector<FormatPiece> pieces;
    const auto addBare = [&pieces](char32_t c) {
        if (pieces.empty() || pieces.back().kind != FormatPiece::Bare)
            pieces.push_back({FormatPiece::Bare, 0, 0, {}});
        pieces.back().text += c;
    };
    std::size_t i = 0;
    while (i < chars.size()) {
        const char32_t c = chars[i];
        if (c == U'\'') {
            if (i + 1 < chars.size() && chars[i + 1] == U'\'') {
                addBare(U'\'');
                i += 2;
                continue;
            }
            pieces.push_back({FormatPiece::Quoted, 0, 0, {}});
            for (++i; i < chars.size(); ++i) {
                if (chars[i] != U'\'') {
                    pieces.back().text += chars[i];
                } else if (i + 1 < chars.size() && chars[i + 1] == U'\'') {
                    pieces.back().text += U'\'';
                    ++i;
                } else {
                    break;
                }
            }
            ++i; // past the closing quote, or the end
        } else if (IsAsciiLetter(c)) {
            std::size_t end = i;
            while (end < chars.size() && chars[end] == c)
                ++end;
            pieces.push_back({FormatPiece::Run, c, static_cast<int>(end - i), {}});
            i = end;
        } else {
            addBare(c);
            ++i;
        }
    }
    return pieces;
}

// The first unquoted character after a field that is not a letter, a space or an invisible
// format mark (the right-to-left marks of Arabic dates), or nothing when there is none.
std::optional<char32_t> SeparatorOf(const std::vector<FormatPiece>& pieces,
                                    std::u32string_view fieldLetters) {
    bool afterField = false;
    for (const FormatPiece& piece : pieces) {
        if (piece.kind == FormatPiece::Run) {
            afterField = afterField || fieldLetters.find(piece.letter) != std::u32string_view::npos;
        } else if (piece.kind == FormatPiece::Bare && afterField) {
            for (const char32_t c : piece.text) {
                if (!QChar::isLetter(c) && !QChar::isSpace(c) &&
                    QChar::category(c) != QChar::Other_Format)
                    return c;
            }
        }
    }
    return std::nullopt;
}

std::string Utf8(std::u32string_view text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Writes Qt's short date format as a picture. Qt knows only d and M (up to four letters each)
// and yy and yyyy there; every other character is literal, so letters, quotes and the two
// separator tokens are quoted unless they mean the same in the picture.
class DatePictureWriter {
public:
    explicit DatePictureWriter(std::optional<char32_t> dateMark) : m_dateMark(dateMark) {}

    std::string Write(const std::vector<FormatPiece>& pieces) {
        for (const FormatPiece& piece : pieces) {
            if (piece.kind == FormatPiece::Run)
                WriteRun(piece.letter, piece.count);
            else
                WriteLiteral(piece.text);
        }
        FlushQuoted();
        return Utf8(m_picture);
    }

private:
    void WriteRun(char32_t letter, int count) {
        if (letter != U'd' && letter != U'M' && letter != U'y') {
            WriteLiteral(std::u32string(static_cast<std::size_t>(count), letter));
            return;
        }
        while (count > 0) {
            int taken = std::min(count, 4); // d and M: one to four letters
            if (letter == U'y')
                taken = count >= 4 ? 4 : count >= 2 ? 2 : 0; // yyyy or yy; a lone y is literal
            if (taken == 0) {
                WriteLiteral(U"y");
                taken = 1;
            } else {
                WriteToken(letter, taken);
            }
            count -= taken;
        }
    }

    // Qt reads "ddddd" as "dddd" then "d"; the picture reads one run, so the second token
    // switches letter case, which the picture ignores for meaning but not for runs.
    void WriteToken(char32_t letter, int count) {
        FlushQuoted();
        if (m_lastToken == letter || m_lastToken == QChar::toUpper(letter) ||
            m_lastToken == QChar::toLower(letter))
            letter = QChar::isUpper(m_lastToken) ? QChar::toLower(m_lastToken)
                                                 : QChar::toUpper(m_lastToken);
        m_picture.append(static_cast<std::size_t>(count), letter);
        m_lastToken = letter;
    }

    void WriteLiteral(std::u32string_view text) {
        m_lastToken = 0;
        for (const char32_t c : text) {
            const bool meansItself =
                (c == U'/') ? m_dateMark == U'/'
                            : !QChar::isLetter(c) && c != U':' && c != U'\'' && c != U'"';
            if (meansItself) {
                FlushQuoted();
                m_picture += c;
            } else {
                m_quoted += c;
            }
        }
    }

    // A double quote cannot stand inside double quotes, so it goes between single ones.
    void FlushQuoted() {
        std::size_t start = 0;
        while (start < m_quoted.size()) {
            if (m_quoted[start] == U'"') {
                m_picture += U"'\"'";
                ++start;
                continue;
            }
            const std::size_t end = std::min(m_quoted.find(U'"', start), m_quoted.size());
            m_picture += U'"';
            m_picture.append(m_quoted, start, end - start);
            m_picture += U'"';
            start = end;
        }
        m_quoted.clear();
    }

    std::optional<char32_t> m_dateMark;
    std::u32string m_picture;
    std::u32string m_quoted; // literal characters waiting to be written between quotes
    char32_t m_lastToken = 0;
};

// What the short time format says about the clock: the hour field's length and whether a
// morning or afternoon marker (Qt's a, A, ap or AP) stands in it, before or after the hour.
struct Clock {
    int hourLetters = 0; // 0 when the format has no hour
    bool marker = false;
    bool markerBeforeHour = false;
};

Clock ClockOf(const std::vector<FormatPiece>& pieces) {
    Clock clock;
    for (const FormatPiece& piece : pieces) {
        if (piece.kind != FormatPiece::Run)
            continue;
        if ((piece.letter == U'h' || piece.letter == U'H') && clock.hourLetters == 0) {
            clock.hourLetters = piece.count;
        } else if (piece.letter == U'a' || piece.letter == U'A') {
            if (!clock.marker)
                clock.markerBeforeHour = clock.hourLetters == 0;
            clock.marker = true;
        }
    }
    return clock;
}

std::string Flag(bool on) {
    return on ? "1" : "0";
}

} // namespace

std::string DatePictureFromQtFormat(const QString& format) {
    const std::vector<FormatPiece> pieces = SplitFormat(format);
    return DatePictureWriter(SeparatorOf(pieces, U"dMy")).Write(pieces);
}

QtRegionalSource::QtRegionalSource(QLocale locale) : m_locale(std::move(locale)) {}

std::optional<std::string> QtRegionalSource::Item(RegionalItem item, int index) const {
    if (m_locale.language() == QLocale::C || m_locale.name() == u"C")
        return std::nullopt;
    const auto dateFormat = [this] {
        return SplitFormat(m_locale.dateFormat(QLocale::ShortFormat));
    };
    const auto timeFormat = [this] {
        return SplitFormat(m_locale.timeFormat(QLocale::ShortFormat));
    };
    const bool month = index >= 1 && index <= 12;
    const bool day = index >= 0 && index <= 6;
    const int qtDay = index == 0 ? 7 : index; // Qt counts Monday 1 to Sunday 7
    switch (item) {
    case RegionalItem::DecimalMark:
        return Utf8(m_locale.decimalPoint());
    case RegionalItem::DateMark:
        if (const auto mark = SeparatorOf(dateFormat(), U"dMy"))
            return Utf8(std::u32string(1, *mark));
        return std::nullopt;
    case RegionalItem::TimeMark:
        if (const auto mark = SeparatorOf(timeFormat(), U"hHms"))
            return Utf8(std::u32string(1, *mark));
        return std::nullopt;
    case RegionalItem::ShortDatePicture:
        return DatePictureFromQtFormat(m_locale.dateFormat(QLocale::ShortFormat));
    case RegionalItem::AmText:
        return Utf8(m_locale.amText());
    case RegionalItem::PmText:
        return Utf8(m_locale.pmText());
    case RegionalItem::HourLeadingZero:
        if (const Clock clock = ClockOf(timeFormat()); clock.hourLetters > 0)
            return Flag(clock.hourLetters >= 2);
        return std::nullopt;
    case RegionalItem::TwentyFourHour:
        return Flag(!ClockOf(timeFormat()).marker);
    case RegionalItem::MarkerBeforeTime:
        if (const Clock clock = ClockOf(timeFormat()); clock.hourLetters > 0)
            return Flag(clock.markerBeforeHour);
        return std::nullopt;
    case RegionalItem::CalendarType: // Qt formats every locale in the Gregorian calendar
        return std::nullopt;
    case RegionalItem::PrimaryLanguage:
        return Utf8(QLocale::languageToCode(m_locale.language()));
    case RegionalItem::MonthAbbrev:
        return month ? std::optional(Utf8(m_locale.monthName(index, QLocale::ShortFormat)))
                     : std::nullopt;
    case RegionalItem::MonthName:
        return month ? std::optional(Utf8(m_locale.monthName(index, QLocale::LongFormat)))
                     : std::nullopt;
    case RegionalItem::DayAbbrev:
        return day ? std::optional(Utf8(m_locale.dayName(qtDay, QLocale::ShortFormat)))
                   : std::nullopt;
    case RegionalItem::DayName:
        return day ? std::optional(Utf8(m_locale.dayName(qtDay, QLocale::LongFormat)))
                   : std::nullopt;
    }
    return std::nullopt;
}

void LoadRegionalSettings() {
#ifdef _WIN32
    LoadWindowsRegionalSettings(); // Qt's locale lacks some of the items Windows has
#else
    LoadRegionalSettings(QtRegionalSource(QLocale::system()));
#endif
}

} // namespace rodozez
