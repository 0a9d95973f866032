#pragma once

#include <cstddef>
#include <cstdint>

#include "d88/ByteOrder.h"

// The 688-byte header at the start of every disk in a D88 image.
//
//   offset  size  field
//   0x00    16    name, zero-padded (a 17th zero byte follows)
//   0x11    9     reserved
//   0x1A    1     write-protect flag
//   0x1B    1     media type
//   0x1C    4     disk size, this header included
//   0x20    656   164 track offsets, counted from the disk's first byte
struct DiskHeader {
    static constexpr int size = 0x2B0;
    static constexpr int nameLength = 16;
    static constexpr int trackCount = 164;

    static constexpr int mediaTypeAt = 0x1B;
    static constexpr int diskSizeAt = 0x1C;
    static constexpr int trackTableAt = 0x20;

    static std::uint8_t mediaType(const std::uint8_t* raw) { return raw[mediaTypeAt]; }
    static std::uint32_t diskSize(const std::uint8_t* raw) { return readLe32(raw + diskSizeAt); }
    static std::uint32_t trackOffset(const std::uint8_t* raw, int track)
    {
        return readLe32(raw + trackTableAt + std::ptrdiff_t{4} * track);
    }
};
