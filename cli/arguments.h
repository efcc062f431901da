#pragma once
// The command line's arguments in the encoding the file reader takes.

#include <string>
#include <vector>

namespace rodozez {

// The program's arguments, its own name first. On POSIX the bytes of argv as they are, so a path
// in any encoding reaches the file unchanged. On Windows argv holds the ANSI code page, which
// cannot spell every file name; the arguments are taken from the wide command line instead and
// given in UTF-8, as the file reader expects.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

#ifdef _WIN32
// A Windows command line cut into arguments by the system's rules, each in UTF-8.
std::vector<std::string> SplitCommandLine(const wchar_t* commandLine);
#endif

} // namespace rodozez
