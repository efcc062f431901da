#pragma once
// How a failed run's message is finished before the user sees it, in the window's error box
// and on the command line alike.

#include <string>

namespace rodozez {

// The message with a full stop appended when it is not empty and its last character's code is
// above that of '.': "File not found" gains one; texts ending in '.', ' ', ')' or ',' do not.
std::string WithFullStop(std::string message);

} // namespace rodozez
