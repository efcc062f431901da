// Reading a log file through the POSIX calls.

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log_file_os.h"

namespace rodozez::os {

namespace {

int Descriptor(FileHandle file) noexcept {
    return static_cast<int>(file);
}

[[noreturn]] void ThrowErrno(int error) {
    ThrowFileError(FaultFromErrno(error), error);
}

// POSIX answers ENOENT both for a missing file and for a missing folder on its path; the user
// is told the two apart ("File not found", "Invalid filename"), so ask about the folder.
bool FolderOfPathIsMissing(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return false; // the current folder
    const std::string folder = path.substr(0, slash == 0 ? 1 : slash);
    struct stat status {};
    return ::stat(folder.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

FileFault FaultFromErrno(int error) noexcept {
    switch (error) {
    case ENOENT:
        return FileFault::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileFault::InvalidName;
    case EMFILE:
    case ENFILE:
        return FileFault::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return FileFault::AccessDenied;
    default:
        return FileFault::Other;
    }
}

FileHandle OpenForReading(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting for one; it is cleared
    // below, so reading such a FIFO then ends at once, as an empty file.
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && FolderOfPathIsMissing(path))
            ThrowFileError(FileFault::InvalidName, error);
        ThrowErrno(error);
    }

    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        CloseFileQuietly(fd);
        ThrowErrno(error);
    }
    if (S_ISDIR(status.st_mode)) { // POSIX opens a folder for reading; a log is never one
        CloseFileQuietly(fd);
        ThrowFileError(FileFault::AccessDenied, EISDIR);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        CloseFileQuietly(fd);
        ThrowErrno(error);
    }
    return fd;
}

std::size_t ReadSome(FileHandle file, char* buffer, std::size_t size) {
    if (size > SSIZE_MAX)
        size = SSIZE_MAX;
    for (;;) {
        const ssize_t got = ::read(Descriptor(file), buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            ThrowErrno(errno);
    }
}

void CloseFile(FileHandle file) {
    // Not retried on EINTR: the descriptor is released whatever close() answers.
    if (::close(Descriptor(file)) != 0)
        ThrowErrno(errno);
}

void CloseFileQuietly(FileHandle file) noexcept {
    (void)::close(Descriptor(file));
}

} // namespace rodozez::os
