// The command line's arguments on POSIX: argv's bytes, unchanged.
#include "arguments.h"

namespace rodozez {

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace rodozez
