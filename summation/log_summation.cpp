#include "log_summation.h"

#include <stdexcept>

namespace rodozez {

void ParseLogFile(const std::string&, TDateTime, TDateTime, ReportLog&) {
    throw std::logic_error("ParseLogFile: not built yet");
}

} // namespace rodozez
