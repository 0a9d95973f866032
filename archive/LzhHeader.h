#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "d88/ByteOrder.h"

// The base header of an LZH member, at each level, with its fields at named
// offsets and one decode that every reader of a header uses. All values
// are little-endian.
//
//   offset  size  levels 0 and 1                       level 2
//   0       1     the base header's size after its     (2 bytes) the whole
//                 first two bytes                      header's size, its
//   1       1     checksum: the low byte of the sum    extended headers and a
//                 of the bytes after the first two     writer's padding byte in
//   2       5     method, "-lh5-"                      method
//   7       4     compressed size (level 1: its        compressed size
//                 extended headers counted too)
//   11      4     original size                        original size
//   15      4     time                                 time
//   19      1     attribute                            reserved
//   20      1     level                                level
//   21      1     name length n                        (2 bytes) CRC-16 of the data
//   22      n     name
//   22+n    2     CRC-16 of the data                   (23, 1 byte) OS
//   24+n    1     level 1: OS                          (24, 2 bytes) size of the
//   25+n    2     level 1: size of the first           first extended header
//                 extended header                      (26) the extended headers
//
// Level 0 may end with bytes that some writers add, up to its size. At
// level 1 the extended headers follow the base header; at level 2 they lie
// inside it. Each extended header is its type (1 byte), its data, and the
// size of the next one (2 bytes, 0 after the last); its size counts all
// three.
struct LzhHeader {
    // Every header has this much: through the level and one byte more.
    static constexpr std::size_t fixedSize = 22;
    static constexpr std::size_t level2FixedSize = 26;

    static constexpr int sizeAt = 0;
    static constexpr int checksumAt = 1;
    static constexpr int methodAt = 2;
    static constexpr std::size_t methodLength = 5;
    static constexpr int compressedSizeAt = 7;
    static constexpr int originalSizeAt = 11;
    static constexpr int levelAt = 20;
    // Levels 0 and 1.
    static constexpr int nameLengthAt = 21;
    static constexpr int nameAt = 22;
    static constexpr std::size_t crcSize = 2;
    static constexpr std::size_t osSize = 1;
    static constexpr std::size_t extendedSizeSize = 2;
    // Level 2.
    static constexpr int level2CrcAt = 21;
    static constexpr int level2OsAt = 23;
    static constexpr int level2ExtendedSizeAt = 24;
    static constexpr int level2ExtendedAt = 26;

    // An extended header: its type, its data, the size of the next.
    static constexpr int extendedTypeAt = 0;
    static constexpr int extendedDataAt = 1;
    static constexpr std::size_t extendedFrame = 3;
    static constexpr std::uint8_t headerCrcType = 0x00;
    static constexpr std::uint8_t nameType = 0x01;
    static constexpr std::uint8_t folderType = 0x02;
    static constexpr std::uint8_t sizesType = 0x42;
    // The 64-bit sizes' data: compressed at 0, original at 8.
    static constexpr std::size_t sizesLength = 16;
    static constexpr int sizesOriginalAt = 8;

    int level = 0;
    // The base header's bytes: at levels 0 and 1 its size byte and the two
    // before it, at level 2 the whole header's.
    std::size_t baseSize = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t originalSize = 0;
    // Levels 0 and 1.
    std::size_t nameLength = 0;

    // "-lh?-" or "-lz?-" at the method's offset.
    static bool hasMethod(const std::uint8_t* raw)
    {
        const std::uint8_t* method = raw + methodAt;
        return method[0] == '-' && method[1] == 'l' && (method[2] == 'h' || method[2] == 'z') && method[4] == '-';
    }
    // The base header's bytes as its level counts them: at levels 0 and 1
    // after its first two.
    static std::size_t baseSizeOf(const std::uint8_t* raw, int level)
    {
        if (level == 2) {
            return readLe16(raw + sizeAt);
        }
        return static_cast<std::size_t>(raw[sizeAt]) + 2;
    }
    // The fields of the fixed part, fixedSize bytes from raw.
    static LzhHeader decode(const std::uint8_t* raw)
    {
        LzhHeader header;
        header.level = raw[levelAt];
        header.baseSize = baseSizeOf(raw, header.level);
        header.compressedSize = readLe32(raw + compressedSizeAt);
        header.originalSize = readLe32(raw + originalSizeAt);
        header.nameLength = raw[nameLengthAt];
        return header;
    }
    // The smallest base header of its level.
    std::size_t smallestBase() const { return level == 2 ? level2FixedSize : fixedSize; }
    // Levels 0 and 1: where the fields after the name lie, and the base
    // header's least size with them.
    std::size_t crcAt() const { return nameAt + nameLength; }
    std::size_t osAt() const { return crcAt() + crcSize; }
    std::size_t leastBaseWithName() const
    {
        return crcAt() + crcSize + (level == 1 ? osSize + extendedSizeSize : 0);
    }
};

// What a header's extended headers give: the name, the folder, the
// header's CRC-16 as stated, the 64-bit sizes.
struct LzhExtended {
    std::string name;
    std::string folder;
    std::optional<std::uint16_t> statedCrc;
    std::optional<std::uint64_t> compressed64;
    std::optional<std::uint64_t> original64;
};
