// The command line's arguments on Windows: the wide command line, in UTF-8.
#include "arguments.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <memory>

namespace rodozez {

namespace {

struct FreeLocal {
    void operator()(wchar_t** arguments) const noexcept { LocalFree(arguments); }
};

std::string Utf8(const wchar_t* text) {
    const std::size_t length = std::wcslen(text);
    if (length == 0)
        return {};
    const int wideSize = static_cast<int>(length);
    // A lone surrogate has no UTF-8 form; it becomes U+FFFD, and the file it names is not found.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, wideSize, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, wideSize, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

} // namespace

std::vector<std::string> SplitCommandLine(const wchar_t* commandLine) {
    int count = 0;
    const std::unique_ptr<wchar_t*, FreeLocal> arguments(CommandLineToArgvW(commandLine, &count));
    std::vector<std::string> utf8;
    if (!arguments)
        return utf8;
    for (int i = 0; i < count; ++i)
        utf8.push_back(Utf8(arguments.get()[i]));
    return utf8;
}

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    std::vector<std::string> arguments = SplitCommandLine(GetCommandLineW());
    if (arguments.empty()) // no memory for the split: the ANSI arguments are better than none
        arguments.assign(argv, argv + argc);
    return arguments;
}

} // namespace rodozez
