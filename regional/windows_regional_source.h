#pragma once
// The user's regional items through the Win32 locale calls. Windows only; no Qt, so it builds and
// is tested beside the core.

#include <optional>
#include <string>

#include "regional_settings.h"

namespace rodozez {

// Answers each regional item for one Windows locale, in UTF-8.
class WindowsRegionalSource : public RegionalSource {
public:
    // The calling thread's locale as it is now.
    WindowsRegionalSource();
    // A given locale ID, such as 0x0407 for de-DE.
    explicit WindowsRegionalSource(unsigned long locale);
    std::optional<std::string> Item(RegionalItem item, int index) const override;

private:
    unsigned long m_locale;
};

// Makes the user's default locale the thread's locale again, then fills the process-wide record
// from it.
void LoadWindowsRegionalSettings();

} // namespace rodozez
