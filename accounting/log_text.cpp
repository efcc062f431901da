/*
 * Hands out a log held in memory as lines, taking each from the front of the bytes not yet read.
 */
#include "log_text.h"

#include "line_breaks.h"

namespace rodozez {

bool LogText::ReadLine(std::string_view& line) noexcept {
    return TakeLine(m_rest, line);
}

} // namespace rodozez
