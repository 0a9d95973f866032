#pragma once

#include <cstdint>
#include <vector>

#include "d88/ByteSource.h"

// A file opened by path, read with one positioned system call per read
// (pread, or ReadFile at an offset) and never a seek. Its size is the file's
// at open. Anything but a folder opens: a device or a pipe has no size, so
// each read asks it, and holdStream reads a pipe or FIFO, which cannot be
// read at a position, whole into memory.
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
    // Of the open file, not of its path, which may name another by now.
    bool isRegularFile() const { return regular; }
    // Whether the open file is a pipe, a FIFO or a socket.
    bool isStream() const { return stream; }

    // Reads an open stream to its end into memory, waiting for a FIFO's
    // writer, so that it is read from then on as a file of that size. False,
    // with error the system's reason, when a read is refused (ENOMEM when
    // the memory at hand cannot hold it); true at once for any other file.
    [[nodiscard]] bool holdStream(int& error);

    std::int64_t size() const override { return length; }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override;

private:
    int descriptor = -1;
#ifdef _WIN32
    // The system's handle of the descriptor, which every read takes.
    void* handle = nullptr;
#endif
    std::int64_t length = 0;
    bool regular = false;
    bool stream = false;
    // A stream's bytes, once held.
    std::vector<std::uint8_t> held;
    bool holding = false;
};
