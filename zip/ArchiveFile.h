#pragma once

#include <cstddef>
#include <cstdint>

#include "zip/ArchiveSource.h"

// An archive file opened for reading. Each read is one positioned read of the
// system (pread, or ReadFile at an offset), so reads leave no file position
// behind and need no seek. Its size is the file's size when it was opened.
class ArchiveFile final : public ArchiveSource {
public:
    ArchiveFile() = default;
    ~ArchiveFile() override;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Opens a regular file by its UTF-8 path, closing any file opened before;
    // false when it cannot be opened or is not a regular file.
    [[nodiscard]] bool open(const char* path);
    void close();
    bool isOpen() const;

    std::uint64_t size() const override { return length; }
    [[nodiscard]] std::size_t readAt(std::uint64_t position, std::uint8_t* destination, std::size_t count) override;

private:
#ifdef _WIN32
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif
    std::uint64_t length = 0;
};
