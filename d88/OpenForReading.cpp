#include "d88/OpenForReading.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

std::FILE* openForReading(const char* path, bool& regularFile)
{
    regularFile = false;
#ifdef _WIN32
    // Windows has no FIFO that a path finds; the open never waits.
    std::FILE* file = std::fopen(path, "rb");
    struct _stat64 status = {};
    if (file != nullptr && _fstat64(_fileno(file), &status) == 0) {
        regularFile = (status.st_mode & _S_IFMT) == _S_IFREG;
    }
    return file;
#else
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status = {};
    regularFile = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    // The file stays non-blocking: a regular file reads the same either way,
    // and a FIFO or device then keeps no read waiting either.
    std::FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        ::close(descriptor);
    }
    return file;
#endif
}
