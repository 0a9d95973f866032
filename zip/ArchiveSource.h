#pragma once

#include <cstddef>
#include <cstdint>

// Where an archive's bytes come from: its file, or bytes already in memory.
// The archive reader asks for whole blocks at named positions and learns
// where the archive ends from size(), never from a short read.
class ArchiveSource {
public:
    ArchiveSource() = default;
    virtual ~ArchiveSource() = default;
    ArchiveSource(const ArchiveSource&) = delete;
    ArchiveSource& operator=(const ArchiveSource&) = delete;

    // The archive's size in bytes.
    virtual std::uint64_t size() const = 0;
    // Reads count bytes from position on; the result is the number of bytes
    // that arrived, fewer only at the end of the archive or on an error.
    [[nodiscard]] virtual std::size_t readAt(std::uint64_t position, std::uint8_t* destination,
                                             std::size_t count) = 0;
};
