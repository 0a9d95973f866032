#pragma once

#include <cstdint>

#include "d88/ByteOrder.h"

// The 16-byte header in front of every sector's data.
//
//   offset  size  field
//   0       1     C, cylinder
//   1       1     H, head
//   2       1     R, sector number
//   3       1     N, size code (compared only; dataSize gives the length)
//   4       2     sectorCount, sectors in this track
//   6       1     density: 0x00 double (MFM), 0x40 single (FM)
//   7       1     deleted-data mark: 0x10 (any value but 0 is taken as one)
//   8       1     status the dumping tool recorded: 0x00 normal, 0x10 deleted
//                 data, 0xA0 ID CRC error, 0xB0 data CRC error, 0xE0 no
//                 address mark, 0xF0 no data mark
//   9       5     reserved (not read)
//   14      2     dataSize, data bytes that follow this header
struct SectorHeader {
    static constexpr int size = 16;
    // The largest size code whose size, 128 << N, fits a signed 32-bit count.
    static constexpr std::int32_t maxSizeCode = 23;
    // The bytes of a sector of size code n, 0 to maxSizeCode.
    static constexpr std::int32_t sizeOfCode(std::int32_t n) { return 128 << n; }

    std::uint8_t c = 0;
    std::uint8_t h = 0;
    std::uint8_t r = 0;
    std::uint8_t n = 0;
    std::uint16_t sectorCount = 0;
    std::uint8_t density = 0;
    std::uint8_t deleted = 0;
    std::uint8_t status = 0;
    std::uint16_t dataSize = 0;

    static constexpr std::uint8_t doubleDensity = 0x00;
    static constexpr std::uint8_t singleDensity = 0x40;
    static constexpr std::uint8_t deletedMark = 0x10;
    static constexpr std::uint8_t normalStatus = 0x00;

    static SectorHeader decode(const std::uint8_t* raw)
    {
        SectorHeader header;
        header.c = raw[0];
        header.h = raw[1];
        header.r = raw[2];
        header.n = raw[3];
        header.sectorCount = readLe16(raw + 4);
        header.density = raw[6];
        header.deleted = raw[7];
        header.status = raw[8];
        header.dataSize = readLe16(raw + 14);
        return header;
    }

    // C, H, R and N in one value, so that an identification compares at once.
    static std::uint32_t key(std::int32_t c, std::int32_t h, std::int32_t r, std::int32_t n)
    {
        return static_cast<std::uint32_t>(c) | static_cast<std::uint32_t>(h) << 8 |
               static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(n) << 24;
    }
    std::uint32_t key() const { return key(c, h, r, n); }

    bool matches(std::int32_t wantC, std::int32_t wantH, std::int32_t wantR, std::int32_t wantN) const
    {
        return c == wantC && h == wantH && r == wantR && n == wantN;
    }

    // A search for a sector ends at a header that gives 0 sectors, before
    // its identification is compared; a listing goes on past it.
    bool endsSearch() const { return sectorCount == 0; }

    bool hasDeletedMark() const { return deleted != 0; }
    // Not plain: a status other than normal, or a deleted-data mark. A
    // sector of single density alone is plain.
    bool flagged() const { return status != normalStatus || hasDeletedMark(); }

    // Every field read, compared: two such headers end or go on with any
    // search alike, and list alike.
    bool sameAs(const SectorHeader& other) const
    {
        return c == other.c && h == other.h && r == other.r && n == other.n && sectorCount == other.sectorCount &&
               density == other.density && deleted == other.deleted && status == other.status &&
               dataSize == other.dataSize;
    }
};
