#include "d88/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "d88/MemorySource.h"

#ifdef _WIN32
#include <io.h>

#include <climits>
#include <string>

#include "d88/WindowsApi.h"
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace {

// A held stream is read as bytes in memory are.
SourceRead copyHeld(const std::vector<std::uint8_t>& bytes, std::int64_t position, std::uint8_t* destination,
                    std::int32_t count)
{
    MemorySource memory(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return memory.readAt(position, destination, count);
}

// A stream is held a piece at a time.
constexpr std::size_t streamPiece = std::size_t{1} << 16;

// Makes room for a piece after the filled bytes; false when the memory at
// hand cannot hold it.
bool roomForPiece(std::vector<std::uint8_t>& bytes, std::size_t filled)
{
    if (bytes.size() - filled >= streamPiece) {
        return true;
    }
    try {
        bytes.resize(std::max(filled + streamPiece, bytes.size() * 2));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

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
    stream = false;
    held = std::vector<std::uint8_t>();
    holding = false;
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

// The system's reason for a refused read as the errno value that names it,
// so that both systems give the same reasons.
int errorOf(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    default:
        // A bad sector, a device or a network share gone, and the like.
        return EIO;
    }
}

// The end of a file or of a pipe whose writer is gone.
bool endOfData(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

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
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_DISK && GetFileSizeEx(file, &fileSize) != 0 && fileSize.QuadPart >= 0) {
        length = fileSize.QuadPart;
        regular = true;
    } else {
        length = unknownSize;
        stream = type == FILE_TYPE_PIPE;
    }
    descriptor = fd;
    handle = file;
    return true;
}

// A disk file's read goes on until every byte asked for has arrived, the
// file ends (it shrank) or the system refuses; a device's is one read.
SourceRead FileSource::readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (holding) {
        return copyHeld(held, position, destination, count);
    }
    if (descriptor < 0 || position < 0 || count <= 0 || position >= length) {
        return {};
    }
    const auto wanted = static_cast<DWORD>(std::min<std::int64_t>(count, length - position));
    DWORD got = 0;
    while (got < wanted) {
        const std::uint64_t from = static_cast<std::uint64_t>(position) + got;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFU);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD arrived = 0;
        if (ReadFile(static_cast<HANDLE>(handle), destination + got, wanted - got, &arrived, &at) == 0) {
            const DWORD error = GetLastError();
            if (endOfData(error)) {
                break;
            }
            return {static_cast<std::int32_t>(got), errorOf(error)};
        }
        got += arrived;
        if (arrived == 0 || !regular) {
            break;
        }
    }
    return {static_cast<std::int32_t>(got), 0};
}

bool FileSource::holdStream(int& error)
{
    error = 0;
    if (!stream || holding) {
        return true;
    }
    std::size_t filled = 0;
    for (;;) {
        if (!roomForPiece(held, filled)) {
            error = ENOMEM;
            return false;
        }
        const auto room = static_cast<DWORD>(std::min<std::size_t>(held.size() - filled, std::size_t{1} << 30));
        DWORD arrived = 0;
        if (ReadFile(static_cast<HANDLE>(handle), held.data() + filled, room, &arrived, nullptr) == 0) {
            const DWORD cause = GetLastError();
            if (endOfData(cause)) {
                break;
            }
            error = errorOf(cause);
            return false;
        }
        if (arrived == 0) {
            break;
        }
        filled += arrived;
    }
    held.resize(filled);
    held.shrink_to_fit();
    length = static_cast<std::int64_t>(filled);
    holding = true;
    return true;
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
    stream = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
    length = regular ? static_cast<std::int64_t>(status.st_size) : unknownSize;
    descriptor = fd;
    return true;
}

// A regular file's read goes on until every byte asked for has arrived, the
// file ends (it shrank) or the system refuses; a device's is one read.
SourceRead FileSource::readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count)
{
    if (holding) {
        return copyHeld(held, position, destination, count);
    }
    if (descriptor < 0 || position < 0 || count <= 0 || position >= length) {
        return {};
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(count, length - position));
    std::size_t got = 0;
    while (got < wanted) {
        const auto from = static_cast<off_t>(position + static_cast<std::int64_t>(got));
        const ssize_t arrived = pread(descriptor, destination + got, wanted - got, from);
        if (arrived < 0 && errno == EINTR) {
            continue;
        }
        if (arrived < 0) {
            return {static_cast<std::int32_t>(got), errno};
        }
        got += static_cast<std::size_t>(arrived);
        if (arrived == 0 || !regular) {
            break;
        }
    }
    return {static_cast<std::int32_t>(got), 0};
}

// The stream is read in order to its end, and its descriptor waits from now
// on: first for a FIFO's writer (a read with none gives the end at once,
// a poll waits for one), then for each read's bytes.
bool FileSource::holdStream(int& error)
{
    error = 0;
    if (!stream || holding) {
        return true;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        error = errno;
        return false;
    }
    pollfd writer{descriptor, POLLIN, 0};
    while (poll(&writer, 1, -1) < 0) {
        if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
    std::size_t filled = 0;
    for (;;) {
        if (!roomForPiece(held, filled)) {
            error = ENOMEM;
            return false;
        }
        const ssize_t arrived = ::read(descriptor, held.data() + filled, held.size() - filled);
        if (arrived < 0 && errno == EINTR) {
            continue;
        }
        if (arrived < 0) {
            error = errno;
            return false;
        }
        if (arrived == 0) {
            break;
        }
        filled += static_cast<std::size_t>(arrived);
    }
    held.resize(filled);
    held.shrink_to_fit();
    length = static_cast<std::int64_t>(filled);
    holding = true;
    return true;
}

#endif
