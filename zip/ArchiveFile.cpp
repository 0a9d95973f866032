/*
 * Opens an archive on disk and serves its bytes by offset, with one implementation for Windows and
 * one for POSIX. In both, open records the handle and the length only after its last check, so a
 * failed open leaves the object closed with size 0. readAt repeats the system's read until count
 * is met, the recorded length is reached or a read brings nothing, and returns what arrived; on a
 * closed object that is 0.
 */
#include "zip/ArchiveFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#ifdef _WIN32
#include <windows.h>

#include <vector>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

ArchiveFile::~ArchiveFile() { close(); }

#ifdef _WIN32

bool ArchiveFile::open(const char* path)
{
    close();
    // The path is UTF-8 whatever the process's code page: it is widened here.
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    // The count includes the terminating zero, because the length was passed as -1; 0 means the
    // path is not valid UTF-8.
    if (wide <= 0) {
        return false;
    }
    std::vector<wchar_t> widePath(static_cast<std::size_t>(wide));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath.data(), wide) != wide) {
        return false;
    }
    // Sharing reads alone keeps other processes from opening the file to write while this handle
    // is held.
    HANDLE file = CreateFileW(widePath.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER fileSize{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 0) {
        CloseHandle(file);
        return false;
    }
    handle = file;
    length = static_cast<std::uint64_t>(fileSize.QuadPart);
    return true;
}

void ArchiveFile::close()
{
    if (handle != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle));
        handle = nullptr;
    }
    length = 0;
}

bool ArchiveFile::isOpen() const { return handle != nullptr; }

std::size_t ArchiveFile::readAt(std::uint64_t position, std::uint8_t* destination, std::size_t count)
{
    std::size_t got = 0;
    // Testing position against length first keeps the unsigned subtraction from wrapping.
    while (handle != nullptr && got < count && position < length && got < length - position) {
        const std::uint64_t at = position + got;
        OVERLAPPED place{};
        // The offset goes in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFU);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile counts in 32 bits, so a 3 GiB request takes at least three passes of 1 GiB.
        const auto ask = static_cast<DWORD>(std::min<std::size_t>(count - got, 1U << 30));
        DWORD arrived = 0;
        if (!ReadFile(static_cast<HANDLE>(handle), destination + got, ask, &arrived, &place) || arrived == 0) {
            break;
        }
        got += arrived;
    }
    return got;
}

#else

bool ArchiveFile::open(const char* path)
{
    close();
    // A FIFO put in an archive's place is opened without waiting for a
    // writer, then refused as no regular file.
    const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        return false;
    }
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        ::close(file);
        return false;
    }
    descriptor = file;
    length = static_cast<std::uint64_t>(status.st_size);
    return true;
}

void ArchiveFile::close()
{
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    length = 0;
}

bool ArchiveFile::isOpen() const { return descriptor >= 0; }

std::size_t ArchiveFile::readAt(std::uint64_t position, std::uint8_t* destination, std::size_t count)
{
    constexpr std::uint64_t largestOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    std::size_t got = 0;
    // An offset past what off_t holds would change value in the cast below, so the loop stops
    // before it.
    while (descriptor >= 0 && got < count && position < length && got < length - position &&
           position + got <= largestOffset) {
        const std::size_t ask = std::min<std::size_t>(count - got, 1U << 30);
        const ssize_t arrived = pread(descriptor, destination + got, ask, static_cast<off_t>(position + got));
        // A signal came before any byte did; got is unchanged, so the same read is repeated.
        if (arrived < 0 && errno == EINTR) {
            continue;
        }
        // Zero comes if the file has shrunk since open; without this the loop would not end.
        if (arrived <= 0) {
            break;
        }
        got += static_cast<std::size_t>(arrived);
    }
    return got;
}

#endif
