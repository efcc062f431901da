#include "full_stop.h"

namespace rodozez {

std::string WithFullStop(std::string message) {
    // Compared as unsigned bytes, so a message ending in a UTF-8 letter gains one too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message.push_back('.');
    return message;
}

} // namespace rodozez
