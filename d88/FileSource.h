#pragma once

#include <cstdint>

#include "d88/ByteSource.h"

// A file opened for reading by path, read with one positioned system call per
// read (pread, or ReadFile at an offset on Windows) and no seek: the one file
// source of the D88 reader and the archive readers. Its size is the file's at
// open; a read never goes past it. Anything but a folder opens: a device or a
// pipe has no size, so each of its reads asks it, and a reader that needs a
// regular file asks isRegularFile() of the open file, not of its path.
class FileSource final : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens the file at path (UTF-8 on Windows) without waiting for a FIFO's
    // writer; false when it cannot be opened or is a folder. A file already
    // open is closed first.
    [[nodiscard]] bool open(const char* path);
    void close();
    bool isOpen() const { return descriptor >= 0; }
    bool isRegularFile() const { return regular; }

    std::int64_t size() const override { return length; }
    std::int32_t readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override;

private:
    int descriptor = -1;
#ifdef _WIN32
    // The system's handle of the descriptor, which every read takes.
    void* handle = nullptr;
#endif
    std::int64_t length = 0;
    bool regular = false;
};
