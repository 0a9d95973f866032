#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ImageBuilder.h"

// Builds LZH archives in memory, header by header, so that every test
// states the archive it reads. Members are stored (-lh0-) as they are, or
// carry a payload of compressed bytes made elsewhere; every field that
// matters can be overridden to plant a fault. The archive ends with the
// end marker, a 0 byte, unless told otherwise.

// One member. Left empty, each field holds what a writer would put there.
struct LzhEntryPlan {
    std::string name;
    Bytes data;  // the member's content: its CRC-16 and original size
    int level = 2;
    std::string method = "-lh0-";
    std::optional<Bytes> payload;  // the data as written, in place of data stored
    // A folder, in the extended header 0x02 (its parts ended by 0xFF) at
    // levels 1 and 2; level 0 has no extended headers.
    std::string folder;
    std::uint8_t osId = 'M';

    std::optional<std::uint16_t> crc;
    // The compressed size of the data (level 1: the builder adds the
    // extended headers to it, as the field counts them there).
    std::optional<std::uint32_t> compressedSize;
    std::optional<std::uint32_t> originalSize;
    // Levels 0 and 1: the checksum byte; levels 1 and 2: the header CRC-16
    // of the extended header 0x00, or none.
    std::optional<std::uint8_t> checksum;
    std::optional<std::uint16_t> headerCrc;
    bool withHeaderCrc = true;
    // The extended header 0x42, with these sizes in 64 bits.
    std::optional<std::uint64_t> compressedSize64;
    std::optional<std::uint64_t> originalSize64;
    // More extended headers at levels 1 and 2, each its type and data, after
    // the others.
    std::vector<Bytes> moreExtended;
    // A header level other than the one whose layout is written.
    std::optional<std::uint8_t> levelByte;
};

LzhEntryPlan lzhMember(const std::string& name, const Bytes& data, int level = 2);

class LzhBuilder {
public:
    LzhBuilder& member(const LzhEntryPlan& plan);
    // No end marker: the archive ends after its last member's data.
    LzhBuilder& noEndMarker();
    Bytes build() const;

private:
    std::vector<LzhEntryPlan> plans;
    bool endMarker = true;
};

// The CRC-16 of LZH archives (polynomial 0xA001 reflected, from 0), worked
// out here with a table, apart from the reader's own.
std::uint16_t lzhCrcOf(const Bytes& bytes);

// Bits written first into the highest bit of each byte, as the LZH methods
// read them; the last byte padded with zeros.
class BitWriter {
public:
    BitWriter& put(std::uint32_t value, int count);
    Bytes bytes() const;

private:
    Bytes out;
    int used = 0;  // bits of out's last byte in use, 0 when it is full
};
