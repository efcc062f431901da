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
#include <utility>

#include "date_time.h"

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

// Writes a date picture as a Qt display format, read as the report's writer reads it. The picker
// shows a date alone, so the parts of the time of day write nothing; a year of any length shows
// four digits, so that editing it can never move a date into another century.
class DisplayFormatWriter final : public PictureParts {
public:
    QString Write(std::string_view picture, const RegionalSettings& settings) {
        ReadPicture(picture, settings, *this);
        FlushLiteral();
        return m_format;
    }

    bool HasDateField() const noexcept { return m_dateFields > 0; }

    void Text(std::string_view text) override {
        m_literal += text; // bytes of UTF-8 sequences too; decoded whole when flushed
    }

    void Number(PictureField field, std::size_t digits) override {
        switch (field) {
        case PictureField::YearOfCentury:
        case PictureField::Year:
            WriteField("yyyy");
            break;
        case PictureField::Month:
            WriteField(digits == 1 ? "M" : "MM");
            break;
        case PictureField::Day:
            WriteField(digits == 1 ? "d" : "dd");
            break;
        default: // the time of day
            break;
        }
    }

    void Name(PictureField field, bool full) override {
        if (field == PictureField::Month)
            WriteField(full ? "MMMM" : "MMM");
        else
            WriteField(full ? "dddd" : "ddd");
    }

    void DayHalf(std::string_view, std::string_view) override {}
    void SpaceIfTime() override {}

private:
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

    QString m_format;
    std::string m_literal; // literal text waiting to be written
    int m_dateFields = 0;
};

} // namespace

QString PickerDateFormat(const RegionalSettings& settings) {
    DisplayFormatWriter writer;
    QString format = writer.Write(settings.DatePicture, settings);
    if (writer.HasDateField())
        return format;
    // A picture without a day, a month or a year would leave nothing to edit.
    return DisplayFormatWriter().Write("m/d/yy", settings);
}

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
}

namespace {

// What a person types between the fields of a date: anything but a letter or a digit.
bool IsSeparatorKey(const QKeyEvent& event) {
    const QString text = event.text();
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return modifiers == Qt::NoModifier && text.size() == 1 && text[0].isPrint() &&
           !text[0].isLetterOrNumber();
}

} // namespace

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    // The keys that open the calendar of a date picker: F4, and Alt with the down arrow.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier)) {
        event->accept();
        m_fieldCompleted = false;
        OpenCalendar();
        return;
    }
    // The editor moves on by itself once a field's digits complete it ("5" as a month, "05" as
    // a day), so the separator typed after them is that field's end, not a step past the next
    // field; and a separator never takes the focus out of the editor, as it would in Qt's.
    if (IsSeparatorKey(*event)) {
        event->accept();
        const bool completed = std::exchange(m_fieldCompleted, false);
        if (!completed && currentSectionIndex() + 1 < sectionCount())
            QDateEdit::focusNextPrevChild(true); // the next field, as Qt's separators do
        return;
    }
    const QString text = event->text();
    const bool digit =
        text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' && modifiers == Qt::NoModifier;
    const int field = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_fieldCompleted = digit && currentSectionIndex() != field;
}

void TDateEdit::OpenCalendar() {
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

TDateTimePicker::TDateTimePicker(QWidget* parent) : TDateEdit(parent), m_value(Now()) {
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
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QString text = event->text();
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' && modifiers == Qt::NoModifier &&
        TypeMonthDigit(text[0].digitValue())) {
        event->accept();
        ForgetCompletedField();
        return;
    }
    m_monthDigit = -1;
    TDateEdit::keyPressEvent(event);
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
