#include "tool/OutputPlace.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "d88/WindowsApi.h"
#else
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

constexpr wchar_t partialSuffix[] = L".d88cut-partial";
constexpr bool backslashSeparates = true;

int createPartial(const wchar_t* partialPath)
{
    return _wopen(partialPath, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

void removePartial(const wchar_t* partialPath) { _wunlink(partialPath); }

std::FILE* openInPlace(const char* fileName, int& error)
{
    std::FILE* stream = std::fopen(fileName, "wb");
    error = stream == nullptr ? errno : 0;
    return stream;
}

// The errno value for a Windows error of a move, for the not-written line.
int errnoFor(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    default:
        return 0;
    }
}

#else

constexpr char partialSuffix[] = ".d88cut-partial";
constexpr bool backslashSeparates = false;

int createPartial(const char* partialPath)
{
    return ::open(partialPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

void removePartial(const char* partialPath) { ::unlink(partialPath); }

std::FILE* openInPlace(const char* fileName, int& error)
{
    // Opened without waiting, so that a FIFO with no reader fails at once;
    // the writes then wait for a reader as usual.
    const int fd = ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* stream = flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1 ? ::fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
        error = errno;
        ::close(fd);
    }
    return stream;
}

#endif

// The temporary's name beside finalPath: its folder, a dot, its name and the
// suffix. False when that does not fit.
template <typename PathChar>
bool makePartialPath(const PathChar* finalPath, PathChar* partialPath, std::size_t size)
{
    std::size_t nameStart = 0;
    std::size_t length = 0;
    for (; finalPath[length] != 0; ++length) {
        const PathChar c = finalPath[length];
        if (c == '/' || (backslashSeparates && c == '\\')) {
            nameStart = length + 1;
        }
    }
    const std::size_t suffixLength = sizeof partialSuffix / sizeof partialSuffix[0] - 1;
    if (length + 1 + suffixLength >= size) {
        return false;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < nameStart; ++i) {
        partialPath[at++] = finalPath[i];
    }
    partialPath[at++] = '.';
    for (std::size_t i = nameStart; i < length; ++i) {
        partialPath[at++] = finalPath[i];
    }
    for (std::size_t i = 0; i <= suffixLength; ++i) {
        partialPath[at++] = partialSuffix[i];
    }
    return true;
}

// A temporary of that name can only be one that a killed run left: it goes,
// and the temporary is made afresh, once.
template <typename PathChar>
int createPartialAfresh(const PathChar* partialPath)
{
    int fd = createPartial(partialPath);
    if (fd < 0 && errno == EEXIST) {
        removePartial(partialPath);
        fd = createPartial(partialPath);
    }
    return fd;
}

// A folder that takes no new file (or a name too long for the suffix) may
// still hold a file that takes writing: that one is written in place, as
// before.
bool writeInPlaceInstead(int error) { return error == EACCES || error == EPERM || error == ENAMETOOLONG; }

}  // namespace

#ifdef _WIN32

std::FILE* OutputPlace::open(const char* fileName, int& error)
{
    replacing = false;
    // The manifest makes UTF-8 the program's code page, so the name is UTF-8.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName, -1, finalPath, static_cast<int>(pathSize)) == 0) {
        return openInPlace(fileName, error);
    }
    // Opened for no access, so that nothing waits for a reader; the handle
    // says what kind of file stands there and where a link leads.
    const HANDLE older = CreateFileW(finalPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (older == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            return openInPlace(fileName, error);
        }
    } else {
        BY_HANDLE_FILE_INFORMATION info;
        const bool regular = GetFileType(older) == FILE_TYPE_DISK && GetFileInformationByHandle(older, &info) != 0 &&
                             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        const DWORD length =
            regular ? GetFinalPathNameByHandleW(older, finalPath, static_cast<DWORD>(pathSize),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) : 0;
        CloseHandle(older);
        if (length == 0 || length >= pathSize) {
            return openInPlace(fileName, error);
        }
    }
    if (!makePartialPath(finalPath, partialPath, pathSize)) {
        return openInPlace(fileName, error);
    }
    const int fd = createPartialAfresh(partialPath);
    if (fd < 0) {
        error = errno;
        return writeInPlaceInstead(error) ? openInPlace(fileName, error) : nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        error = errno;
        _close(fd);
        removePartial(partialPath);
        return nullptr;
    }
    replacing = true;
    return stream;
}

bool OutputPlace::finish(int& error)
{
    if (!replacing) {
        return true;
    }
    replacing = false;
    if (MoveFileExW(partialPath, finalPath, MOVEFILE_REPLACE_EXISTING) == 0) {
        error = errnoFor(GetLastError());
        removePartial(partialPath);
        return false;
    }
    return true;
}

#else

std::FILE* OutputPlace::open(const char* fileName, int& error)
{
    replacing = false;
    struct stat named;
    struct stat older;
    const bool exists = ::lstat(fileName, &named) == 0;
    if (!exists && errno != ENOENT) {
        return openInPlace(fileName, error);
    }
    // A link is followed to what it names. A link that leads nowhere, and
    // anything but a regular file, is written in place.
    if (exists) {
        older = named;
        if (S_ISLNK(named.st_mode) && ::stat(fileName, &older) != 0) {
            return openInPlace(fileName, error);
        }
        if (!S_ISREG(older.st_mode)) {
            return openInPlace(fileName, error);
        }
    }
    const bool found = exists && S_ISLNK(named.st_mode)
                           ? ::realpath(fileName, finalPath) != nullptr
                           : std::snprintf(finalPath, pathSize, "%s", fileName) < static_cast<int>(pathSize);
    if (!found || !makePartialPath(finalPath, partialPath, pathSize)) {
        return openInPlace(fileName, error);
    }
    if (exists) {
        // An older file that does not take writing is not replaced either:
        // it fails as its open did before.
        if (::faccessat(AT_FDCWD, finalPath, W_OK, AT_EACCESS) != 0) {
            error = errno;
            return nullptr;
        }
    }
    const int fd = createPartialAfresh(partialPath);
    if (fd < 0) {
        error = errno;
        return writeInPlaceInstead(error) ? openInPlace(fileName, error) : nullptr;
    }
    if (exists) {
        // The file that replaces an older one keeps its permissions; where
        // they cannot be given, it has the usual ones.
        static_cast<void>(::fchmod(fd, older.st_mode & 07777));
    }
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        error = errno;
        ::close(fd);
        removePartial(partialPath);
        return nullptr;
    }
    replacing = true;
    return stream;
}

bool OutputPlace::finish(int& error)
{
    if (!replacing) {
        return true;
    }
    replacing = false;
    if (::rename(partialPath, finalPath) != 0) {
        error = errno;
        removePartial(partialPath);
        return false;
    }
    return true;
}

#endif

void OutputPlace::discard()
{
    if (replacing) {
        removePartial(partialPath);
    }
    replacing = false;
}
