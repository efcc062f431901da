#include "date_time.h"

#include <stdexcept>

namespace rodozez {

std::int64_t DaysFromCivil(std::int64_t, unsigned, unsigned) noexcept { return 0; }
CivilDate CivilFromDays(std::int64_t) noexcept { return {1899, 12, 30}; }
TDateTime EncodeDate(int, int, int) { throw std::logic_error("EncodeDate: not built yet"); }
TDateTime UnixToDateTime(std::int32_t) noexcept { return kUnixEpochDateTime; }
std::string FormatDateTime(std::string_view, TDateTime, const RegionalSettings&) { return {}; }
std::string DateTimeText(TDateTime, const RegionalSettings&) { return {}; }
std::string DateTimeText(TDateTime value) { return DateTimeText(value, CurrentRegionalSettings()); }

} // namespace rodozez
