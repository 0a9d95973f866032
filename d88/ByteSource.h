#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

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
    // Reads up to count bytes from position into destination; the result is
    // the number of bytes that arrived, 0 at or past the end and on an error.
    // A file's read is one system call and may deliver fewer than it could
    // (a pipe, or a count close to 2 GiB): a reader that needs every byte
    // asks again for the rest.
    virtual std::int32_t readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) = 0;
};

// Reads count bytes from position on, in as many reads as the source needs
// (a read's count is 32 bits; an archive's member may be larger); false
// when they are not all there.
bool readExact(ByteSource& source, std::uint64_t position, std::uint8_t* destination, std::size_t count);
