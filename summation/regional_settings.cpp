#include "regional_settings.h"

#include <utility>

namespace rodozez {

namespace {
RegionalSettings& Record() {
    static RegionalSettings record;
    return record;
}
} // namespace

RegionalSettings ReadRegionalSettings(const RegionalSource&) { return {}; }
std::string BuildTimePicture(bool, bool, bool) { return "h:mm:ss AMPM"; }
const RegionalSettings& CurrentRegionalSettings() noexcept { return Record(); }
void LoadRegionalSettings(const RegionalSource& source) { Record() = ReadRegionalSettings(source); }

ScopedRegionalSettings::ScopedRegionalSettings(RegionalSettings settings)
    : m_previous(std::exchange(Record(), std::move(settings))) {}
ScopedRegionalSettings::~ScopedRegionalSettings() { Record() = std::move(m_previous); }

} // namespace rodozez
