#include "errors.h"

#include <cstddef>

namespace rodozez {

namespace {

// Longer directives are cut, so a runaway width in a pattern cannot flood the error box.
constexpr std::size_t kDirectiveShown = 31;

// The directive's first 31 characters, counted as UTF-8 code points so the cut never splits one.
std::string Quoted(std::string_view directive) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < directive.size(); ++end) {
        const auto byte = static_cast<unsigned char>(directive[end]);
        const bool startsCharacter = (byte & 0xC0U) != 0x80U;
        if (startsCharacter && characters++ == kDirectiveShown)
            break;
    }
    return "'" + std::string(directive.substr(0, end)) + "'";
}

} // namespace

void ThrowInvalidNumber(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    throw InvalidNumberError(message);
}

void ThrowFormatInvalid(std::string_view directive) {
    throw FormatError("Format " + Quoted(directive) + " invalid or incompatible with argument");
}

void ThrowFormatNoArgument(std::string_view directive) {
    throw FormatError("No argument for format " + Quoted(directive));
}

void ThrowFileError(FileFault fault, int platformCode) {
    switch (fault) {
    case FileFault::NotFound:
        throw FileError(2, "File not found");
    case FileFault::InvalidName:
        throw FileError(3, "Invalid filename");
    case FileFault::TooManyOpenFiles:
        throw FileError(4, "Too many open files");
    case FileFault::AccessDenied:
        throw FileError(5, "File access denied");
    case FileFault::Other:
        break;
    }
    throw FileError(platformCode, "I/O error " + std::to_string(platformCode));
}

std::string WithFullStop(std::string_view message) {
    std::string text(message);
    // Compared as an unsigned byte: the last byte of any multi-byte UTF-8 character is above '.',
    // just as that character's code is.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace rodozez
