// Reading a log file through the Win32 calls.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>
#include <string>

#include "log_file_os.h"

namespace rodozez::os {

namespace {

HANDLE Handle(FileHandle file) noexcept {
    return reinterpret_cast<HANDLE>(file);
}

[[noreturn]] void ThrowWin32(DWORD error) {
    ThrowFileError(FaultFromWin32Error(error), static_cast<int>(error));
}

// The longest name of one file or folder that Windows' file systems hold, in UTF-16 units.
constexpr std::size_t kLongestName = 255;

// Whether a file or folder name on the path is longer than any file system holds. Windows
// answers such a path with 2, 3, 123 or 206 depending on its version and settings, and wine
// with 2 ("File not found"); the reader refuses it itself, so the user always reads that the
// name is not valid.
bool HasOverlongName(const std::wstring& path) {
    std::size_t length = 0;
    for (const wchar_t c : path) {
        length = (c == L'\\' || c == L'/') ? 0 : length + 1;
        if (length > kLongestName)
            return true;
    }
    return false;
}

// Paths arrive as UTF-8; the wide calls take every name the file system can hold.
std::wstring WidePath(const std::string& path) {
    if (path.empty())
        return {};
    if (path.size() > static_cast<std::size_t>(INT_MAX))
        ThrowWin32(ERROR_FILENAME_EXCED_RANGE);
    const int size = static_cast<int>(path.size());
    const int wideSize =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (wideSize <= 0)
        ThrowWin32(ERROR_INVALID_NAME);
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), wideSize);
    if (HasOverlongName(wide))
        ThrowWin32(ERROR_FILENAME_EXCED_RANGE);
    return wide;
}

} // namespace

// The numbers 2 to 5 are the ones the user is told by name. The reader also meets 123 (a
// character no file name may hold), 161 and 206 (a path or name too long) and 267 (a file where a
// folder should be): all are names that are not valid, so they read as 3. A sharing violation
// (32, another program writes the file or lets nobody read it) and everything else keep their own
// number in "I/O error N".
FileFault FaultFromWin32Error(unsigned long error) noexcept {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return FileFault::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return FileFault::InvalidName;
    case ERROR_TOO_MANY_OPEN_FILES:
        return FileFault::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
        return FileFault::AccessDenied;
    default:
        return FileFault::Other;
    }
}

FileHandle OpenForReading(const std::string& path) {
    // Others may read the file too; a writer already holding it makes this fail with a sharing
    // violation. A folder fails with ERROR_ACCESS_DENIED, as no backup semantics are asked for.
    const HANDLE file =
        CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        ThrowWin32(GetLastError());
    return reinterpret_cast<FileHandle>(file);
}

std::size_t ReadSome(FileHandle file, char* buffer, std::size_t size) {
    const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(Handle(file), buffer, wanted, &got, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return 0; // a pipe whose writer has gone ends like a file
        ThrowWin32(error);
    }
    return got;
}

void CloseFile(FileHandle file) {
    if (!CloseHandle(Handle(file)))
        ThrowWin32(GetLastError());
}

void CloseFileQuietly(FileHandle file) noexcept {
    (void)CloseHandle(Handle(file));
}

} // namespace rodozez::os
