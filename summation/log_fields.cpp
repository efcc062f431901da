#include "log_fields.h"

#include <stdexcept>

namespace rodozez {

void SplitFields(std::string_view, FieldList& fields) { fields.Clear(); }
std::int32_t ParseInt32(std::string_view) { throw std::logic_error("ParseInt32: not built yet"); }
std::int64_t ParseInt64(std::string_view) { throw std::logic_error("ParseInt64: not built yet"); }

} // namespace rodozez
