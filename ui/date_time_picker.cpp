#include "date_time_picker.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace rodozez {

TDateTime DayNumberOf(QDate date) noexcept {
    return static_cast<TDateTime>(date.toJulianDay() - kJulianDayOfDayZero);
}

QDate DateOfDayNumber(TDateTime day) noexcept {
    // Beyond what any QDate can hold: an invalid date, which the editor refuses to show.
    if (!(std::fabs(day) < 1e15))
        return {};
    return QDate::fromJulianDay(static_cast<qint64>(day) + kJulianDayOfDayZero);
}

// The current local date and time, where a new picker starts.
TDateTime Now() {
    const QDateTime now = QDateTime::currentDateTime();
    return JoinDayAndTime(DayNumberOf(now.date()),
                          static_cast<TDateTime>(now.time().msecsSinceStartOfDay()) / 86400000.0);
}

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[i]) != word[i])
            return false;
    return true;
}

// Writes a date picture as a Qt display format, reading it as the report's writer does: a run
// of one letter is a token, text between quotes and any other character are literal, and "/"
// is the date mark. The picker shows a date alone, so the tokens of the time of day write
// nothing.
class DisplayFormatWriter {
public:
    explicit DisplayFormatWriter(const RegionalSettings& settings) : m_settings(settings) {}

    QString Write(std::string_view picture) {
        std::size_t pos = 0;
        while (pos < picture.size()) {
            const std::string_view rest = picture.substr(pos);
            const char c = rest.front();
            if (c == '\'' || c == '"')
                pos += WriteQuoted(rest);
            else if (IsAsciiLetter(c))
                pos += WriteLetters(rest);
            else
                pos += WriteOther(c);
        }
        FlushLiteral();
        return m_format;
    }

    bool HasDateField() const noexcept { return m_dateFields > 0; }

private:
    std::size_t WriteQuoted(std::string_view rest) {
        const std::size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos) {
            m_literal += rest.substr(1);
            return rest.size();
        }
        m_literal += rest.substr(1, close - 1);
        return close + 1;
    }

    std::size_t WriteOther(char c) {
        if (c == '/')
            m_literal += m_settings.DateMark;
        else if (c == ':')
            m_literal += m_settings.TimeMark;
        else
            m_literal += c; // bytes of UTF-8 sequences too; decoded whole when flushed
        return 1;
    }

    std::size_t WriteLetters(std::string_view rest) {
        std::size_t count = 1;
        while (count < rest.size() && rest[count] == rest.front())
            ++count;
        char token = Lower(rest.front());
        if (token == 'm' && m_lastLetter == 'h')
            token = 'n'; // minutes
        m_lastLetter = token;
        switch (token) {
        case 'y': // four digits whatever the picture says, so that editing the year can
                  // never move a date into another century
            WriteField("yyyy");
            break;
        case 'm':
            WriteField(count == 1 ? "M" : count == 2 ? "MM" : count == 3 ? "MMM" : "MMMM");
            break;
        case 'd':
            if (count <= 4)
                WriteField(count == 1 ? "d" : count == 2 ? "dd" : count == 3 ? "ddd" : "dddd");
            break;
        case 'h': // the time of day, the era and the platform's own pictures: not shown
        case 'n':
        case 's':
        case 'z':
        case 't':
        case 'g':
        case 'e':
        case 'c':
            break;
        case 'a':
            return WriteA(rest);
        default:
            m_literal += rest.substr(0, count);
            break;
        }
        return count;
    }

    std::size_t WriteA(std::string_view rest) {
        if (StartsWithNoCase(rest, "am/pm"))
            return 5;
        if (StartsWithNoCase(rest, "a/p"))
            return 3;
        if (StartsWithNoCase(rest, "ampm"))
            return 4;
        if (StartsWithNoCase(rest, "aaaa")) {
            WriteField("dddd");
            return 4;
        }
        if (StartsWithNoCase(rest, "aaa")) {
            WriteField("ddd");
            return 3;
        }
        m_literal += 'a';
        return 1;
    }

    void WriteField(const char* field) {
        FlushLiteral();
        m_format += QLatin1String(field);
        ++m_dateFields;
    }

    // Literal text goes between quotes wherever Qt would read a letter of it as a field; a
    // quote in it is doubled.
    void FlushLiteral() {
        if (m_literal.empty())
            return;
        const QString text = QString::fromStdString(m_literal);
        m_literal.clear();
        bool quote = false;
        for (const QChar c : text)
            quote = quote || c.isLetter() || c == u'\'';
        if (!quote) {
            m_format += text;
            return;
        }
        QString quoted = text;
        quoted.replace(u'\'', QLatin1String("''"));
        m_format += u'\'' + quoted + u'\'';
    }

    const RegionalSettings& m_settings;
    QString m_format;
    std::string m_literal; // literal text waiting to be written
    char m_lastLetter = 0;
    int m_dateFields = 0;
};

} // namespace

QString PickerDateFormat(const RegionalSettings& settings) {
    DisplayFormatWriter writer(settings);
    QString format = writer.Write(settings.DatePicture);
    if (writer.HasDateField())
        return format;
    // A picture without a day, a month or a year would leave nothing to edit.
    DisplayFormatWriter fallback(settings);
    return fallback.Write("m/d/yy");
}

TDateTimePicker::TDateTimePicker(QWidget* parent) : QDateEdit(parent), m_value(Now()) {
    setCalendarPopup(true);
    FollowRegionalSettings();
    // As wide a range as the editor offers: the program sets no limits of its own.
    setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    ShowValue();
    if (QCalendarWidget* calendar = calendarWidget()) {
        m_calendarPopup = calendar->window();
        m_calendarPopup->installEventFilter(this);
    }
    connect(this, &QDateEdit::dateChanged, this, &TDateTimePicker::DateEdited);
}

void TDateTimePicker::SetDate(TDateTime date) {
    m_value.SetDate(date);
    ShowValue();
}

void TDateTimePicker::SetTime(TDateTime time) {
    m_value.SetTime(time);
    ShowValue();
}

void TDateTimePicker::DateEdited(QDate date) {
    if (m_showingValue || !date.isValid())
        return;
    const TDateTime day = DayNumberOf(date);
    if (m_calendarOpen) {
        // The calendar reports a picked day at the time of day the picker holds.
        m_value.CalendarPicked(JoinDayAndTime(day, TimeOfDay(m_value.Value())));
    } else {
        m_value.SetDate(day);
    }
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_calendarPopup) {
        if (event->type() == QEvent::Show && !m_calendarOpen) {
            m_calendarOpen = true;
            m_value.CalendarOpened();
        } else if (event->type() == QEvent::Hide && m_calendarOpen) {
            m_calendarOpen = false;
            m_value.CalendarClosed();
            ShowValue();
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void TDateTimePicker::changeEvent(QEvent* event) {
    // The regional settings are loaded again on the same notice, perhaps after this picker has
    // had it: the picture is read once every window has.
    if (event->type() == QEvent::LocaleChange)
        QMetaObject::invokeMethod(this, &TDateTimePicker::FollowRegionalSettings,
                                  Qt::QueuedConnection);
    QDateEdit::changeEvent(event);
}

// Tab leaves the picker for the next control, as in any dialog; the fields of the date are
// reached with the arrow keys.
bool TDateTimePicker::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void TDateTimePicker::showEvent(QShowEvent* event) {
    FollowRegionalSettings();
    QDateEdit::showEvent(event);
}

void TDateTimePicker::keyPressEvent(QKeyEvent* event) {
    // The keys that open the calendar of a date picker: F4, and Alt with the down arrow.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier)) {
        event->accept();
        OpenCalendar();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' && modifiers == Qt::NoModifier &&
        TypeMonthDigit(text[0].digitValue())) {
        event->accept();
        return;
    }
    m_monthDigit = -1;
    QDateEdit::keyPressEvent(event);
}

bool TDateTimePicker::TypeMonthDigit(int digit) {
    // A month shown by name takes digits too: "1" is January until a "0", "1" or "2" after it
    // makes it October to December; "0" waits for the digit after it.
    if (currentSection() != MonthSection || !displayFormat().contains(QLatin1String("MMM")) ||
        !date().isValid())
        return false;
    int month = digit;
    if (m_monthDigit == 1 && digit <= 2)
        month = 10 + digit;
    m_monthDigit = (m_monthDigit < 0 && digit <= 1) ? digit : -1;
    if (month == 0)
        return true;
    const QDate shown = date();
    const int days = QDate(shown.year(), month, 1).daysInMonth();
    setDate(QDate(shown.year(), month, std::min(shown.day(), days)));
    setSelectedSection(MonthSection);
    return true;
}

void TDateTimePicker::OpenCalendar() {
    // QDateEdit opens its calendar only for a press on its drop-down button, so it is given one.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    combo.editable = true;
    combo.frame = option.frame;
    combo.subControls = QStyle::SC_All;
    const QRect arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, this);
    if (!arrow.isValid())
        return;
    const QPointF at = QRectF(arrow).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    mouseReleaseEvent(&release);
}

void TDateTimePicker::FollowRegionalSettings() {
    const QString format = PickerDateFormat(CurrentRegionalSettings());
    if (format == displayFormat())
        return;
    m_showingValue = true;
    setDisplayFormat(format);
    m_showingValue = false;
    ShowValue();
}

void TDateTimePicker::ShowValue() {
    m_showingValue = true;
    setDate(DateOfDayNumber(DayPart(m_value.Value())));
    m_showingValue = false;
}

} // namespace rodozez
