#pragma once
// A date picker holding a whole TDateTime: it shows and edits the date, and carries the time
// of day along unseen, as PickerValue describes.

#include <QDate>
#include <QDateEdit>
#include <QLocale>
#include <QString>

#include "picker_value.h"

namespace rodozez {

// Day numbers (days since 1899-12-30) and the dates that show them. The Julian day of
// 1899-12-30 is 2415019.
inline constexpr qint64 kJulianDayOfDayZero = 2415019;
TDateTime DayNumberOf(QDate date) noexcept;
QDate DateOfDayNumber(TDateTime day) noexcept;

// The current local date and time.
TDateTime Now();

// The locale's short date format, with a two-digit year widened to four so that editing the
// year can never move a date into another century.
QString PickerDateFormat(const QLocale& locale);

class TDateTimePicker : public QDateEdit {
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DateEdited(QDate date);
    void ShowValue();

    PickerValue m_value;
    QWidget* m_calendarPopup = nullptr;
    bool m_calendarOpen = false;
    bool m_showingValue = false; // the display follows the value: not an edit
};

} // namespace rodozez
