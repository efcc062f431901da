#pragma once
// The user's regional settings as this platform reports them, fed to the core's record.

#include <QLocale>
#include <QString>

#include <string>

#include "regional_settings.h"

namespace rodozez {

// Answers each regional item from a Qt locale. The C locale answers nothing, so every
// field keeps its default.
class QtRegionalSource : public RegionalSource {
public:
    explicit QtRegionalSource(QLocale locale);
    std::optional<std::string> Item(RegionalItem item, int index) const override;

private:
    QLocale m_locale;
};

// The picture that writes a date as Qt does with `format`, one of its date formats: Qt's d, M,
// yy and yyyy become the picture's tokens and all else is kept as literal text.
std::string DatePictureFromQtFormat(const QString& format);

// Fills the process-wide record from the user's locale (LC_ALL, LC_TIME, LC_NUMERIC, LANG;
// on Windows the user's default locale, which it first makes the thread's locale again).
// Called at start-up and whenever the system announces a change of its regional settings.
void LoadRegionalSettings();

} // namespace rodozez
