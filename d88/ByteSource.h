#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

// What one read of a source gave: the bytes that arrived and, when the
// system refused the read, its reason as an errno value (0 when it did
// not). Fewer bytes with no error is the end of the data.
struct SourceRead {
    std::int32_t count = 0;
    int error = 0;
};

// Where the readers' bytes come from, for the D88 reader and the archive
// readers alike: a positioned read and the size. Every read names its
// absolute position, so a source keeps no read position of its own, and the
// size lets a reader stop at the end without a read.
class ByteSource {
public:
    // The size of a source that cannot tell its size: every read asks it.
    static constexpr std::int64_t unknownSize = std::numeric_limits<std::int64_t>::max();

    ByteSource() = default;
    virtual ~ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Bytes from 0 to size() - 1 can be read.
    virtual std::int64_t size() const = 0;
    // Reads up to count bytes from position into destination. Nothing
    // arrives at or past the end; a read the system refused says why, with
    // the bytes that arrived before the refusal. A read of a device may
    // deliver fewer than it could: a reader that needs every byte asks again
    // for the rest.
    virtual SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) = 0;
};

// How a read of a whole stretch went: all of it, or not, and then the
// system's reason when it refused a read (0 when the data ended first).
struct ExactRead {
    bool whole = false;
    int error = 0;
    explicit operator bool() const { return whole; }
};

// Reads count bytes from position on, in as many reads as the source needs
// (a read's count is 32 bits; an archive's member may be larger).
ExactRead readExact(ByteSource& source, std::uint64_t position, std::uint8_t* destination, std::size_t count);

// The system's reason for a read it refused (an errno value), worded as the
// programs word their other reasons: "input/output error".
std::string refusalReason(int error);
