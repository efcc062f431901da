#include "log_text.h"

namespace rodozez {

bool LogText::ReadLine(std::string_view& line) noexcept {
    constexpr char kCtrlZ = '\x1a';
    if (m_rest.empty())
        return false;
    // A plain loop: find_first_of looks each byte up in the set, several times slower.
    std::size_t stop = 0;
    for (; stop < m_rest.size(); ++stop) {
        const char byte = m_rest[stop];
        if (byte == '\n' || byte == '\r' || byte == kCtrlZ)
            break;
    }
    if (stop == m_rest.size()) { // a last line without a break
        line = m_rest;
        m_rest = {};
        return true;
    }
    line = m_rest.substr(0, stop);
    if (m_rest[stop] == kCtrlZ) {
        m_rest = {};
        return !line.empty(); // at the start of a line it ends the data like the end
    }
    std::size_t next = stop + 1;
    if (m_rest[stop] == '\r' && next < m_rest.size() && m_rest[next] == '\n')
        ++next;
    m_rest.remove_prefix(next);
    return true;
}

} // namespace rodozez
