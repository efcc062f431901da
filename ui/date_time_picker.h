#pragma once
// A date picker holding a whole TDateTime: it shows and edits the date, and carries the time
// of day along unseen, as PickerValue describes.

#include <QDate>
#include <QDateEdit>
#include <QString>

#include "picker_value.h"
#include "regional_settings.h"

namespace rodozez {

// Day numbers (days since 1899-12-30) and the dates that show them. The Julian day of
// 1899-12-30 is 2415019.
inline constexpr qint64 kJulianDayOfDayZero = 2415019;
TDateTime DayNumberOf(QDate date) noexcept;
QDate DateOfDayNumber(TDateTime day) noexcept;

// The current local date and time.
TDateTime Now();

// The Qt display format of the short date picture of `settings` (the report's), with the year
// widened to four digits; a picture without a day, month or year field falls back to "m/d/yy".
QString PickerDateFormat(const RegionalSettings& settings);

// A date editor that takes a date typed as it is shown, separators included, and opens its
// calendar from the keyboard (F4, Alt+Down) as well as from its button.
class TDateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit TDateEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Opens the drop-down calendar, as a press on its button does.
    void OpenCalendar();
    // A key took the field that a digit completed: a separator after it ends nothing more.
    void ForgetCompletedField() noexcept { m_fieldCompleted = false; }

private:
    bool m_fieldCompleted = false; // the last digit completed its field, and the editor moved on
};

class TDateTimePicker : public TDateEdit {
    Q_OBJECT

public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    // The whole value, time of day included.
    TDateTime DateTime() const noexcept { return m_value.Value(); }
    // The `Date` and `Time` properties: set the day (keeping the time of day), or the time of
    // day (keeping the day).
    void SetDate(TDateTime date);
    void SetTime(TDateTime time);

protected:
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DateEdited(QDate date);
    void ShowValue();
    // Takes a digit typed into a month shown by name; false when the month is not the field
    // being edited or is shown in digits.
    bool TypeMonthDigit(int digit);
    // Shows the date in the short date picture of the current regional settings.
    void FollowRegionalSettings();

    PickerValue m_value;
    QWidget* m_calendarPopup = nullptr;
    bool m_calendarOpen = false;
    bool m_showingValue = false; // the display follows the value: not an edit
    int m_monthDigit = -1;       // a 0 or 1 typed into a month shown by name, or none
};

} // namespace rodozez
