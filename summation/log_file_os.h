#pragma once
// The few calls that reach the operating system to read a log file. LogFile builds the reading
// rules on top of them; each platform implements them in a file of its own, which holds nothing
// else.

#include <cstddef>
#include <cstdint>
#include <string>

#include "errors.h"

namespace rodozez::os {

// An open file: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Opens an existing file for reading only, letting others read it at the same time (and, where
// the platform has sharing modes, nobody write it). `path` is UTF-8. A folder is refused. Throws
// FileError.
FileHandle OpenForReading(const std::string& path);

// Reads up to `size` bytes into `buffer`; 0 only at the end of the file. Throws FileError.
std::size_t ReadSome(FileHandle file, char* buffer, std::size_t size);

// Closes the file; the handle is gone afterwards even when this throws FileError.
void CloseFile(FileHandle file);

// Closes the file on a path that is already failing; a further failure is not worth reporting.
void CloseFileQuietly(FileHandle file) noexcept;

// The calls above as one set, which a reader takes so that a test can stand in for the system
// where it cannot be made to fail on demand (a close that fails, say).
struct FileCalls {
    FileHandle (*open)(const std::string& path) = OpenForReading;
    std::size_t (*read)(FileHandle file, char* buffer, std::size_t size) = ReadSome;
    void (*close)(FileHandle file) = CloseFile;
    void (*closeQuietly)(FileHandle file) noexcept = CloseFileQuietly;
};

#ifdef _WIN32
// What a Windows error code means to the user.
FileFault FaultFromWin32Error(unsigned long error) noexcept;
#else
// What an errno value means to the user.
FileFault FaultFromErrno(int error) noexcept;
#endif

} // namespace rodozez::os
