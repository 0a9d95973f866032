#include "d88/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

FileSource::~FileSource() { close(); }

void FileSource::close()
{
    if (descriptor >= 0) {
#ifdef _WIN32
        (void)_close(descriptor);
#else
        (void)::close(descriptor);
#endif
    }
    descriptor = -1;
#ifdef _WIN32
    handle = nullptr;
#endif
    length = 0;
    regular = false;
}

#ifdef _WIN32

// _open takes the path in the process's code page, as fopen does, and that is
// UTF-8 by the programs' manifest. It refuses a folder.
bool FileSource::open(const char* path)
{
    close();
    const int fd = _open(path, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        return false;
    }
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER fileSize{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &fileSize) != 0 && fileSize.QuadPart >= 0) {
        length = fileSize.QuadPart;
        regular = true;
    } else {
        length = unknownSize;
    }
    descriptor = fd;
    handle = file;
    return true;
}

std::int32_t FileSource::readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (descriptor < 0 || position < 0 || count <= 0 || position >= length) {
        return 0;
    }
    const auto wanted = static_cast<DWORD>(std::min<std::int64_t>(count, length - position));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(position) & 0xFFFFFFFFU);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
    DWORD arrived = 0;
    if (ReadFile(static_cast<HANDLE>(handle), destination, wanted, &arrived, &at) == 0) {
        return 0;
    }
    return static_cast<std::int32_t>(arrived);
}

#else

// A folder opens for reading here; its type tells it, so no read has to fail.
// The open does not wait for a FIFO's writer, and the file stays
// non-blocking: a regular file reads the same, and a FIFO or device keeps no
// read waiting either.
bool FileSource::open(const char* path)
{
    close();
    int fd = -1;
    do {
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        (void)::close(fd);
        return false;
    }
    regular = S_ISREG(status.st_mode);
    length = regular ? static_cast<std::int64_t>(status.st_size) : unknownSize;
    descriptor = fd;
    return true;
}

std::int32_t FileSource::readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (descriptor < 0 || position < 0 || count <= 0 || position >= length) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(count, length - position));
    ssize_t arrived = -1;
    do {
        arrived = pread(descriptor, destination, wanted, static_cast<off_t>(position));
    } while (arrived < 0 && errno == EINTR);
    return arrived < 0 ? 0 : static_cast<std::int32_t>(arrived);
}

#endif
