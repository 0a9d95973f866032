#pragma once

#include <cstddef>
#include <cstdint>

#include "d88/ByteOrder.h"

// The 688-byte header at the start of every disk in a D88 image.
//
//   offset  size  field
//   0x00    16    name, zero-padded (a 17th zero byte follows)
//   0x11    9     reserved
//   0x1A    1     write-protect flag: any value but 0 protects (0x10 most often)
//   0x1B    1     media type: 0x00 2D, 0x10 2DD, 0x20 2HD, 0x30 1D, 0x40 1DD
//   0x1C    4     disk size, this header included
//   0x20    656   164 track offsets, counted from the disk's first byte
struct DiskHeader {
    static constexpr int size = 0x2B0;
    static constexpr int nameLength = 16;
    static constexpr int trackCount = 164;

    static constexpr int reservedAt = 0x11;
    static constexpr int reservedLength = 9;
    static constexpr int writeProtectAt = 0x1A;
    static constexpr int mediaTypeAt = 0x1B;
    static constexpr int diskSizeAt = 0x1C;
    static constexpr int trackTableAt = 0x20;

    static std::uint8_t writeProtect(const std::uint8_t* raw) { return raw[writeProtectAt]; }
    static std::uint8_t mediaType(const std::uint8_t* raw) { return raw[mediaTypeAt]; }
    static std::uint32_t diskSize(const std::uint8_t* raw) { return readLe32(raw + diskSizeAt); }
    static std::uint32_t trackOffset(const std::uint8_t* raw, int track)
    {
        return readLe32(raw + trackTableAt + std::ptrdiff_t{4} * track);
    }
};
