#include "system_regional_settings.h"

#include <utility>

namespace rodozez {

QtRegionalSource::QtRegionalSource(QLocale locale) : m_locale(std::move(locale)) {}

std::optional<std::string> QtRegionalSource::Item(RegionalItem, int) const { return std::nullopt; }

void LoadRegionalSettings() { LoadRegionalSettings(QtRegionalSource(QLocale::system())); }

} // namespace rodozez
