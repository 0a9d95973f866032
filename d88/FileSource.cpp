#include "d88/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <io.h>

#include <climits>
#include <cstring>
#include <string>

#include "d88/WindowsApi.h"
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

namespace {

// The path is UTF-8, the programs' code page by their manifest, and is
// opened through _wopen, in its long form past MAX_PATH; one that is no
// UTF-8 goes to _open as it is, which takes the code page as fopen does.
// Either refuses a folder.
int openForReading(const char* path)
{
    const std::size_t size = std::strlen(path);
    const int bytes = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, bytes, nullptr, 0);
    if (length <= 0) {
        return _open(path, _O_RDONLY | _O_BINARY);
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, bytes, wide.data(), length) != length) {
        return _open(path, _O_RDONLY | _O_BINARY);
    }
    return _wopen(longPathForm(wide).c_str(), _O_RDONLY | _O_BINARY);
}

}  // namespace

bool FileSource::open(const char* path)
{
    close();
    const int fd = openForReading(path);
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
