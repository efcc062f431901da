#pragma once
// The failures of a summation run. Each is an exception carrying the message that the
// window's error box (or the command line) shows; each kind is thrown from one helper below,
// so each message is built in one place. Nothing in the core catches them.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rodozez {

// The log file could not be opened, read or closed.
class FileError : public std::runtime_error {
public:
    FileError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    // 2, 3, 4 or 5 for the named kinds below; the platform's own number for any other.
    int Code() const noexcept { return m_code; }

private:
    int m_code;
};

// A field's text is not an integer that the conversion accepts. The text may hold a byte 0, where
// what() stops; Message() is the whole message.
struct InvalidNumberError : std::runtime_error {
    explicit InvalidNumberError(const std::string& message)
        : std::runtime_error(message), m_message(std::make_shared<const std::string>(message)) {}
    const std::string& Message() const noexcept { return *m_message; }

private:
    std::shared_ptr<const std::string> m_message; // shared, so copying the error cannot throw
};

// A report pattern and its arguments do not agree.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws InvalidNumberError: "'TEXT' is not a valid integer value", the text whole and unchanged.
[[noreturn]] void ThrowInvalidNumber(std::string_view text);

// Throws FormatError: "Format 'DIRECTIVE' invalid or incompatible with argument".
// The directive is cut to its first 31 characters.
[[noreturn]] void ThrowFormatInvalid(std::string_view directive);

// Throws FormatError: "No argument for format 'DIRECTIVE'", cut as above.
[[noreturn]] void ThrowFormatNoArgument(std::string_view directive);

// What went wrong with the file, as the user is told it. Each platform's file layer maps its
// own error numbers onto these; everything it cannot name is Other.
enum class FileFault { NotFound, InvalidName, TooManyOpenFiles, AccessDenied, Other };

// Throws FileError. NotFound: code 2, "File not found"; InvalidName: 3, "Invalid filename";
// TooManyOpenFiles: 4, "Too many open files"; AccessDenied: 5, "File access denied";
// Other: code platformCode, "I/O error <platformCode>".
[[noreturn]] void ThrowFileError(FileFault fault, int platformCode);

// A failed run's message as the user is shown it, in the window's error box and on the command
// line alike: a full stop is appended when the message is not empty and its last character's code
// is above that of '.', so "File not found" gains one and texts ending in '.', ' ', ')' or ','
// do not. The message is UTF-8.
std::string WithFullStop(std::string_view message);

} // namespace rodozez
