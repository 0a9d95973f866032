#pragma once

#include <cerrno>
#include <cstdint>

#include "d88/MemorySource.h"
#include "tests/support/ImageBuilder.h"

// Bytes in memory whose reads the "system" refuses from a given byte on, as
// a failing medium read with direct I/O does: a read that reaches that byte
// is refused whole, with EIO, and delivers nothing; one that ends before it
// reads as usual. Given an end too, only the bytes from one to the other
// fail, as a bad stretch of a disk does, and reads past it succeed.
class FailingSource final : public ByteSource {
public:
    FailingSource(const Bytes& bytes, std::int64_t failFrom, std::int64_t failTo = ByteSource::unknownSize)
        : memory(bytes.data(), static_cast<std::int64_t>(bytes.size())), from(failFrom), to(failTo)
    {
    }

    std::int64_t size() const override { return memory.size(); }
    SourceRead readAt(std::int64_t position, std::uint8_t* destination, std::int32_t count) override
    {
        if (count > 0 && position + count > from && position < to && position < memory.size()) {
            ++refused;
            return {0, EIO};
        }
        return memory.readAt(position, destination, count);
    }

    MemorySource memory;
    std::int64_t from;
    std::int64_t to;
    std::int32_t refused = 0;
};
