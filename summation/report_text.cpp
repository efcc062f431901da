#include "report_text.h"

#include <stdexcept>

namespace rodozez {

ExtendedFloat ExtendedFloat::FromInt64(std::int64_t) noexcept { return {}; }
ExtendedFloat ExtendedFloat::FromDouble(double) noexcept { return {}; }

std::string FormatReportText(std::string_view, std::span<const ReportArg>,
                             const RegionalSettings&) {
    throw std::logic_error("FormatReportText: not built yet");
}

std::string FormatReportText(std::string_view pattern, std::span<const ReportArg> args) {
    return FormatReportText(pattern, args, CurrentRegionalSettings());
}

} // namespace rodozez
